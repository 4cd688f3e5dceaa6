// SPDX-License-Identifier: MIT
// The main window Form1: the eighteen slot boxes of graph slots A to F, the three file
// browsers that fill them, the canvas size button, and the buttons that draw the page, open the
// help window and end the program.
#pragma once

#include <QColor>
#include <QPrinter>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "render/page_run.h"
#include "store/follow_setting.h"
#include "store/size_setting.h"
#include "store/stock_files.h"
#include "ui/canvas_window.h"
#include "ui/dialogs.h"
#include "ui/drawing_run.h"
#include "ui/file_browser.h"
#include "ui/form4.h"
#include "ui/twips.h"

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace karvo::ui {

/// What the main window is given besides its store.
struct Form1Options {
    /// The folder the program was started from: the browsers show it first.
    QString startFolder;
    /// The roots of the drive lists (mountedRoots when empty).
    std::function<QStringList()> driveRoots;
    /// Where the help window looks for the manual, in order (manualPlaces of the program).
    QStringList manualPlaces;
    /// The message boxes (real QMessageBox boxes when none).
    Dialogs* dialogs = nullptr;
    /// The printers of the help window (the default printer when empty).
    Form4::PrinterFactory printers;
    /// Whether the canvas window follows the page's files (none: it does not); outlives the
    /// main window.
    store::FollowSetting* follow = nullptr;
};

/// The main window. Made once at start-up, which places it and the hidden help window,
/// restores the canvas size from `size` and the browsers and slot boxes from `stocks`. Hidden,
/// never destroyed, while the canvas or the help window is shown. Closing it through its frame
/// ends the program, as "終了" does.
class Form1 : public QWidget {
    Q_OBJECT
  public:
    Form1(const store::StockFiles& stocks, store::SizeSetting& size, Form1Options options);
    ~Form1() override;

    /// SelectedBox: the slot box waiting for a file (11 to 16, 21 to 26, 31 to 36), 0 for none.
    [[nodiscard]] std::int16_t selectedBox() const { return m_SelectedBox; }

    /// Browser 1 (format), 2 (numeric) or 3 (comment).
    [[nodiscard]] FileBrowser& browser(int number) const;

    /// Slot box `number` (Text11 to Text36).
    [[nodiscard]] QLineEdit* slotBox(int number) const;

    /// The six slots as their boxes hold them now.
    [[nodiscard]] render::PageSlots pageSlots() const;

    /// The canvas window of the last drawing run, while it is open.
    [[nodiscard]] CanvasWindow* canvasWindow() const { return m_canvas.get(); }

    /// The help window (hidden until the help button).
    [[nodiscard]] Form4& helpWindow() const { return *m_help; }

    /// CanvasLeft, CanvasTop: where the next canvas window opens, in twips.
    [[nodiscard]] float canvasLeft() const { return m_CanvasLeft; }
    [[nodiscard]] float canvasTop() const { return m_CanvasTop; }

  Q_SIGNALS:
    /// "終了" of this window or of the canvas window, or this window closed: the program ends.
    void exitRequested();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void buildLayout();
    void restoreSize();
    void restoreSelection();
    void slotBoxClicked(int number);
    void fileClicked(int kind, const QString& path);
    void fileDropped(int number, const QString& path);
    void selectBox(int number);
    void sizeClicked();
    void helpClicked();
    void drawClicked();
    void canvasBack();
    [[nodiscard]] Dialogs& dialogs() const;

    const store::StockFiles& m_stocks;
    store::SizeSetting& m_size;
    Form1Options m_options;
    std::unique_ptr<Dialogs> m_ownDialogs;
    TwipScale m_scale;
    std::unique_ptr<DriveFolders> m_folders;
    std::array<FileBrowser*, 3> m_browsers{};
    std::array<QLineEdit*, 18> m_slotBoxes{};
    QPushButton* m_Command1 = nullptr;
    QPushButton* m_Command2 = nullptr;
    QPushButton* m_Command3 = nullptr;
    QPushButton* m_Command4 = nullptr;
    QPushButton* m_Command5 = nullptr;
    QPushButton* m_Command6 = nullptr;
    QPushButton* m_Command7 = nullptr;
    // The canvas size the size button shows, in kCanvasSizes: the button's caption is its
    // caption, never the other way round.
    std::size_t m_sizeIndex = 0;
    std::int16_t m_SelectedBox = 0;
    float m_CanvasLeft = 1000;
    float m_CanvasTop = 500;
    ViewSize m_view;
    std::unique_ptr<Form4> m_help;
    std::unique_ptr<CanvasWindow> m_canvas;
};

/// The captions of the main window's buttons and labels.
inline constexpr auto kDrawCaption = QT_TRANSLATE_NOOP("karvo", "描画開始");
inline constexpr auto kExitCaption = QT_TRANSLATE_NOOP("karvo", "終了");
inline constexpr auto kHelpCaption = QT_TRANSLATE_NOOP("karvo", "ヘルプ");
inline constexpr auto kFormatLabel = QT_TRANSLATE_NOOP("karvo", "書式データファイル");
inline constexpr auto kNumericLabel = QT_TRANSLATE_NOOP("karvo", "数値データファイル");
inline constexpr auto kCommentLabel = QT_TRANSLATE_NOOP("karvo", "コメントデータファイル");

/// The window caption of the main window.
inline constexpr auto kForm1Caption = QT_TRANSLATE_NOOP("karvo", "ＫＡＲＶＯ １．０４");

/// The armed slot box's background and hint.
inline const QColor kArmedBoxColor{0xff, 0xf4, 0xb8};
inline constexpr auto kArmedBoxHint =
    QT_TRANSLATE_NOOP("karvo", "ファイル一覧から選ぶか、ここへドロップして下さい");

/// Tooltips of the main window, with their keys (kExitTip is the canvas window's too).
inline constexpr auto kHelpTip = QT_TRANSLATE_NOOP("karvo", "使い方を表示します（F1）。");
inline constexpr auto kDrawTip =
    QT_TRANSLATE_NOOP("karvo", "選んだファイルでページを描画して、キャンバスに表示します。");
inline constexpr auto kSizeTip =
    QT_TRANSLATE_NOOP("karvo", "キャンバスの大きさを切り替えます。次の描画から使われます。");
inline constexpr auto kFileListTip = QT_TRANSLATE_NOOP(
    "karvo", "クリックするか Return キーを押すと、選んである枠にこのファイルが入ります。");

}  // namespace karvo::ui
