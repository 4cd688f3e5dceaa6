// SPDX-License-Identifier: MIT
// Tests of the save dialog's types: the name of the stored type, and the file and type an
// answer of the dialog gives.
#include "ui/save_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QTimer>
#include <QTreeView>

#include "support/temp_files.h"
#include "ui_support.h"

namespace karvo::ui {
namespace {

TEST(SaveTypes, StoredNamesFindTheirTypeAndAnyOtherTheFirst) {
    EXPECT_EQ(saveTypeIndex("png"), 0u);
    EXPECT_EQ(saveTypeIndex("png300"), 1u);
    EXPECT_EQ(saveTypeIndex("png600"), 2u);
    EXPECT_EQ(saveTypeIndex("pdf"), 3u);
    EXPECT_EQ(saveTypeIndex("pdf-painted"), 4u);
    EXPECT_EQ(saveTypeIndex("svg"), 5u);
    EXPECT_EQ(saveTypeIndex("svg-painted"), 6u);
    EXPECT_EQ(saveTypeIndex("wmf"), 7u);
    EXPECT_EQ(saveTypeIndex(""), 0u);
    EXPECT_EQ(saveTypeIndex("SVG"), 0u);
    EXPECT_EQ(saveTypeIndex("emf"), 0u);
}

TEST(SaveTypes, TheNamesExtensionChoosesTheTypeAndANameWithoutOneGetsTheFilters) {
    struct Case {
        const char* path;
        std::size_t filter;
        const char* savedAs;
        std::size_t type;
    };
    const Case cases[] = {
        {"/d/page", 0, "/d/page.png", 0},
        {"/d/page", 2, "/d/page.png", 2},
        {"/d/page", 3, "/d/page.pdf", 3},
        {"/d/page", 4, "/d/page.pdf", 4},
        {"/d/page", 5, "/d/page.svg", 5},
        {"/d/page", 6, "/d/page.svg", 6},
        {"/d/page", 7, "/d/page.wmf", 7},
        {"/d/ページ.v2", 7, "/d/ページ.v2.wmf", 7},
        // The name's extension wins; a PNG keeps a sharper PNG filter's resolution, a PDF or
        // SVG the painted filter of its type; under another type's filter it has only the
        // lines that are seen.
        {"/d/page.svg", 0, "/d/page.svg", 5},
        {"/d/page.svg", 4, "/d/page.svg", 5},
        {"/d/page.svg", 6, "/d/page.svg", 6},
        {"/d/page.PDF", 7, "/d/page.PDF", 3},
        {"/d/page.pdf", 6, "/d/page.pdf", 3},
        {"/d/page.pdf", 4, "/d/page.pdf", 4},
        {"/d/page.png", 1, "/d/page.png", 1},
        {"/d/page.png", 5, "/d/page.png", 0},
        {"/d/page.wmf", 7, "/d/page.wmf", 7},
        {"/d/page.wmf", 6, "/d/page.wmf", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const SaveAnswer saved = resolveSaveAnswer({QString::fromUtf8(c.path), c.filter});
        EXPECT_EQ(saved.path, QString::fromUtf8(c.savedAs));
        EXPECT_EQ(saved.type, c.type);
    }
}

TEST(FileSaveDialog, OpensInTheFolderWithTheTypeAndAddsItsExtension) {
    test::TempDir dir;
    const QString folder = test::q(dir.path());
    QStringList filters;
    QString selectedFilter, suffix, directory;
    QList<int> cutColumns;
    int listWidth = 0;
    bool found = false;
    // The dialog runs its own loop: it is looked at and answered from inside it.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        found = true;
        filters = dialog->nameFilters();
        selectedFilter = dialog->selectedNameFilter();
        suffix = dialog->defaultSuffix();
        directory = dialog->directory().absolutePath();
        // The file list shows its columns whole: each as wide as its header needs at least.
        auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        if (list != nullptr && list->isVisible()) {
            const QHeaderView* header = list->header();
            for (int i = 0; i < header->count(); ++i) {
                if (header->isSectionHidden(i)) continue;
                if (header->sectionSize(i) < header->sectionSizeHint(i)) cutColumns << i;
            }
            listWidth = list->width();
        }
        // Another filter chosen: its extension is the one added.
        dialog->selectNameFilter(filters[7]);
        Q_EMIT dialog->filterSelected(filters[7]);
        dialog->selectFile(QStringLiteral("図"));
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    FileSaveDialog dialog;
    const std::optional<SaveAnswer> answer = dialog.ask(nullptr, {folder, 5, "1_hill"});
    ASSERT_TRUE(found) << "no file dialog was shown";
    EXPECT_EQ(
        filters,
        QStringList({"PNG 画像・画面と同じ解像度 (*.png)", "PNG 画像・300 dpi (*.png)",
                     "PNG 画像・600 dpi (*.png)", "PDF・印刷するページ・見える線だけ (*.pdf)",
                     "PDF・印刷するページ・隠れた線を白で塗る (*.pdf)", "SVG・見える線だけ (*.svg)",
                     "SVG・隠れた線を白で塗る (*.svg)", "WMF メタファイル (*.wmf)"}));
    EXPECT_EQ(selectedFilter, "SVG・見える線だけ (*.svg)");
    EXPECT_EQ(suffix, "svg");
    EXPECT_EQ(directory, folder);
    EXPECT_TRUE(cutColumns.isEmpty()) << "columns cut: " << cutColumns.size();
    EXPECT_GE(listWidth, 400) << "the file list is too narrow to show its columns";
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->path, folder + "/図.wmf");
    EXPECT_EQ(answer->type, 7u);
}

}  // namespace
}  // namespace karvo::ui
