// SPDX-License-Identifier: MIT
// The save dialog and its file types.
#include "ui/save_dialog.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QStringList>
#include <QTreeView>
#include <algorithm>

#include "language/language.h"

namespace karvo::ui {
namespace {

// Asks for a file to save to and settles which type it is saved as. A type travels as its index in
// kSaveTypes, which is also the position of its filter in the dialog's list. The dialog returns
// the raw choice; resolveSaveAnswer is a separate step that reconciles the name's extension with
// the chosen filter.
QString text(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QString extensionOf(output::PageFileKind kind) {
    switch (kind) {
        case output::PageFileKind::Png:
            return QStringLiteral(".png");
        case output::PageFileKind::Pdf:
            return QStringLiteral(".pdf");
        case output::PageFileKind::Svg:
            return QStringLiteral(".svg");
        case output::PageFileKind::Wmf:
            return QStringLiteral(".wmf");
    }
    return {};
}

// The toolkit's own dialog opens at a size that cuts its file list's columns: it opens as large
// as a file list with every column shown needs, within the screen, in the detail view, the name
// column taking what is left.
void showColumns(QFileDialog& dialog, const QWidget* parent) {
    dialog.setViewMode(QFileDialog::Detail);
    const QScreen* screen = parent != nullptr && parent->screen() != nullptr
                                ? parent->screen()
                                : QGuiApplication::primaryScreen();
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (list == nullptr || screen == nullptr) return;
    QHeaderView* header = list->header();
    int columns = 0;
    for (int i = 1; i < header->count(); ++i) {
        header->setSectionResizeMode(i, QHeaderView::ResizeToContents);
        if (!header->isSectionHidden(i)) columns += std::max(header->sectionSizeHint(i), 80);
    }
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setStretchLastSection(false);
    const QRect room = screen->availableGeometry();
    // The name column is given room for long names; the side bar and the margins take the rest.
    const int width =
        std::min(room.width() * 9 / 10, columns + 2 * header->sectionSizeHint(0) + 420);
    const int height = std::min(room.height() * 9 / 10, 560);
    dialog.resize(std::max(width, dialog.width()), std::max(height, dialog.height()));
}

}  // namespace

std::size_t saveTypeIndex(const QString& id) {
    for (std::size_t i = 0; i < kSaveTypes.size(); ++i)
        if (text(kSaveTypes[i].id) == id) return i;
    return 0;
}

SaveAnswer resolveSaveAnswer(const SaveAnswer& answer) {
    const std::size_t chosen = answer.type < kSaveTypes.size() ? answer.type : 0;
    const std::optional<output::PageFileKind> named =
        output::pageFileKindOf(answer.path.toStdString());
    if (!named) return {answer.path + extensionOf(kSaveTypes[chosen].kind), chosen};
    // This test must precede the search: a ".png" name under index 2 keeps 600 dpi, where the loop
    // would return index 0. A ".pdf" name under index 0 goes on to the loop and gets 3, the first
    // PDF entry.
    if (*named == kSaveTypes[chosen].kind) return {answer.path, chosen};
    // The name's own type; a PNG named under another filter is the page picture as shown.
    for (std::size_t i = 0; i < kSaveTypes.size(); ++i)
        if (kSaveTypes[i].kind == *named) return {answer.path, i};
    return {answer.path, chosen};
}

std::optional<SaveAnswer> FileSaveDialog::ask(QWidget* parent, const SaveQuestion& question) {
    QFileDialog dialog(parent, language::text(kSaveCaption), question.folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const SaveType& t : kSaveTypes) filters << language::text(t.filter);
    dialog.setNameFilters(filters);
    const std::size_t type = question.type < kSaveTypes.size() ? question.type : 0;
    dialog.selectNameFilter(filters[static_cast<qsizetype>(type)]);
    // The dialog adds the filter's extension to a name without one, and asks before it
    // replaces a file of that name.
    const auto suffixOf = [&filters](const QString& filter) {
        const qsizetype i = filters.indexOf(filter);
        return extensionOf(kSaveTypes[static_cast<std::size_t>(i < 0 ? 0 : i)].kind).mid(1);
    };
    dialog.setDefaultSuffix(suffixOf(filters[static_cast<qsizetype>(type)]));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&](const QString& filter) { dialog.setDefaultSuffix(suffixOf(filter)); });
    dialog.selectFile(question.fileName + extensionOf(kSaveTypes[type].kind));
    showColumns(dialog, parent);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    const qsizetype filter = filters.indexOf(dialog.selectedNameFilter());
    return SaveAnswer{dialog.selectedFiles().constFirst(),
                      filter < 0 ? type : static_cast<std::size_t>(filter)};
}

}  // namespace karvo::ui
