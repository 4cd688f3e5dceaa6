// SPDX-License-Identifier: MIT
// What the window tests share: message boxes that are recorded instead of shown, finding
// controls by name, clicking list entries as a user does, and a main window on temporary
// folders that never touches the user's own files.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QString>
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "store/size_setting.h"
#include "store/stock_files.h"
#include "support/temp_files.h"
#include "ui/dialogs.h"
#include "ui/form1.h"

/// QStrings in test messages as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace karvo::test {

/// One message box as the user would have seen it.
struct ShownBox {
    QString title;
    QString text;
    QWidget* parent = nullptr;
    bool parentVisible = false;
    QString details;  ///< the box's details, empty when it has none
};

/// Records the boxes, in order, and returns at once as if OK had been clicked.
class RecordingDialogs : public ui::Dialogs {
  public:
    void warning(QWidget* parent, const QString& title, const QString& text,
                 const QString& details = QString()) override {
        boxes.push_back({title, text, parent, parent != nullptr && parent->isVisible(), details});
    }
    /// Recorded as the boxes are, answered with `answer`.
    bool confirm(QWidget* parent, const QString& title, const QString& text) override {
        boxes.push_back({title, text, parent, parent != nullptr && parent->isVisible(), {}});
        return answer;
    }
    std::vector<ShownBox> boxes;
    bool answer = true;
};

inline QString q(const std::string& utf8) { return QString::fromStdString(utf8); }
inline QString q(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

/// The child of `window` named `name`; a test failure when there is none.
template <typename T>
T* child(const QWidget& window, const char* name) {
    T* w = window.findChild<T*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << "no control " << name;
    return w;
}

/// The entry of `list` whose text is `text`, or null.
inline QListWidgetItem* entry(QListWidget* list, const QString& text) {
    const auto found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

/// A mouse click on the entry `text` of `list`.
inline void clickEntry(QListWidget* list, const QString& text) {
    QListWidgetItem* item = entry(list, text);
    ASSERT_NE(item, nullptr) << "no entry " << text.toStdString();
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

/// A double click on the directory list entry of `path`.
inline void doubleClickDirectory(QListWidget* list, const QString& path) {
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        if (item->data(Qt::UserRole).toString() != path) continue;
        list->scrollToItem(item);
        // The events of a real double click: QTest's double click alone has no press before it.
        const QPoint at = list->visualItemRect(item).center();
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
        return;
    }
    ADD_FAILURE() << "no directory entry " << path.toStdString();
}

/// Writes `bytes` to `path`, making its folders.
inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

/// Runs the deletions the windows have asked for.
inline void runDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

/// A main window on temporary folders: the start folder, the stock folder, the settings
/// file and the manual are all below one temporary folder.
class MainWindowTest : public ::testing::Test {
  protected:
    MainWindowTest()
        : m_start(m_dir.path() / "start"),
          m_stockFolder(m_dir.path() / "stock"),
          m_settingsFile(m_dir.path() / "tqrkvo.conf"),
          m_manual(m_dir.path() / "karvo.txt") {
        std::filesystem::create_directories(m_start / "sub");
        for (const char* name :
             {"a.dat", "B.DAT", "c.dat2", "n_z.dat", "note.txt", "x.doc", ".hidden.dat"})
            write(m_start / name, "x\r\n");
        write(m_start / "sub" / "s.dat", "x\r\n");
    }

    static void write(const std::filesystem::path& path, const std::string& bytes) {
        writeFile(path, bytes);
    }

    ui::Form1Options options() {
        ui::Form1Options o;
        o.startFolder = q(m_start);
        o.driveRoots = [this] { return m_roots; };
        o.manualPlaces = {q(m_manual)};
        o.dialogs = &m_dialogs;
        o.printers = [this](QString* whyNot) { return m_printers(whyNot); };
        return o;
    }

    /// Starts the window, as the program does, and shows it.
    ui::Form1& start() {
        m_stocks = std::make_unique<store::StockFiles>(q(m_stockFolder));
        m_size = std::make_unique<store::SizeSetting>(q(m_settingsFile));
        m_form = std::make_unique<ui::Form1>(*m_stocks, *m_size, options());
        m_form->show();
        return *m_form;
    }

    /// Ends the window and starts it again from what it stored.
    ui::Form1& restart() {
        m_form.reset();
        runDeferredDeletes();
        return start();
    }

    /// Clicks slot box `number`, then the file `name` in file list `list` (1 to 3).
    void assign(int number, int list, const QString& name) {
        QTest::mouseClick(m_form->slotBox(number), Qt::LeftButton);
        clickEntry(m_form->browser(list).fileList(), name);
    }

    void TearDown() override {
        m_form.reset();
        runDeferredDeletes();
    }

    TempDir m_dir;
    std::filesystem::path m_start;
    std::filesystem::path m_stockFolder;
    std::filesystem::path m_settingsFile;
    std::filesystem::path m_manual;
    QStringList m_roots{QStringLiteral("/")};
    RecordingDialogs m_dialogs;
    ui::Form4::PrinterFactory m_printers = [](QString* whyNot) -> std::unique_ptr<QPrinter> {
        *whyNot = QStringLiteral("no printer in the tests");
        return nullptr;
    };
    std::unique_ptr<store::StockFiles> m_stocks;
    std::unique_ptr<store::SizeSetting> m_size;
    std::unique_ptr<ui::Form1> m_form;
};

}  // namespace karvo::test
