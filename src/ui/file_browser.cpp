// SPDX-License-Identifier: MIT
// The file browser's controls and their links; the full-path rule and the filter of a file list.
#include "ui/file_browser.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QStorageInfo>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>

namespace karvo::ui {

namespace {

// Links a pattern box, a file list, a drive list and a directory list so that a choice in one
// carries through to the others. A drive choice is turned into a directory, and a successful
// directory choice goes through chooseDirectory, which records the state, tells the shared
// DriveFolders and then refills the lists. Pattern text takes a separate path: it is parsed into a
// FilePattern, and the file list is read again only once a directory has been set. Refused input
// is reported by a return value or dropped silently, with the previous state kept.
constexpr int kPathRole = Qt::UserRole;
constexpr int kDepthRole = Qt::UserRole + 1;
constexpr int kIndentPixels = 8;

// A relative path is resolved against the process's current directory; "." and ".." are then
// removed from the text alone, so symbolic links stay as written.
QString cleanDirectory(const QString& path) { return QDir::cleanPath(QDir(path).absolutePath()); }

bool readableDirectory(const QString& path) {
    const QFileInfo info(path);
    // Listing a directory needs read permission, and reaching what lies inside it needs execute
    // permission.
    return info.isDir() && info.isReadable() && info.isExecutable();
}

// "*" and "?" over code points, on names and patterns already case-folded.
bool wildcardMatch(const QList<uint>& pattern, const QList<uint>& name) {
    // `star` is the last "*" passed (-1 for none) and `resume` the name position its run currently
    // ends at. On a mismatch that run grows by one character and matching restarts just after the
    // star. With "a*b" and "acbb", the run grows from empty to "c" and then "cb", and the last "b"
    // matches. Going back to the latest star is enough, so no recursion is needed.
    qsizetype p = 0, n = 0, star = -1, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || (pattern[p] != '*' && pattern[p] == name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star >= 0) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The name is used up here, so what is left of the pattern may only be stars, which match
    // nothing at all.
    return p == pattern.size();
}

// Indents each directory by its depth in the tree, as a directory list draws its path.
class DirectoryDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem indented(option);
        // Only the left edge moves, so the row keeps its right end and loses width as depth grows:
        // depth 3 starts 24 pixels in.
        indented.rect.adjust(index.data(kDepthRole).toInt() * kIndentPixels, 0, 0, 0);
        QStyledItemDelegate::paint(painter, indented, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The indent is added to the width as well, so that the hint covers the shifted text.
        size.rwidth() += index.data(kDepthRole).toInt() * kIndentPixels;
        return size;
    }
};

// A drive list that reads the mounted drives again whenever it opens, so that a medium
// mounted since start-up can be chosen.
class DriveComboBox : public QComboBox {
  public:
    DriveComboBox(QWidget* parent, std::function<void()> beforePopup)
        : QComboBox(parent), m_beforePopup(std::move(beforePopup)) {}
    void showPopup() override {
        // The refill must come before the base call, which opens the popup with the rows present
        // at that moment.
        m_beforePopup();
        QComboBox::showPopup();
    }

  private:
    std::function<void()> m_beforePopup;
};

}  // namespace

QString fullPath(const QString& directory, const QString& name) {
    if (directory.endsWith(QLatin1Char('/'))) return directory + name;
    return directory + QLatin1Char('/') + name;
}

std::optional<FilePattern> FilePattern::parse(const QString& text) {
    if (text.contains(QLatin1Char('/')) || text.contains(QChar(0))) return std::nullopt;
    FilePattern pattern;
    for (const QString& piece : text.split(QLatin1Char(';'))) {
        const QString alternative = piece.trimmed();
        // Empty pieces, as in "*.png;;*.jpg" or after a closing ";", are skipped and add no
        // alternative.
        if (alternative.isEmpty()) continue;
        // As a plain wildcard "*.*" would demand a dot; the flag lets names without one pass too.
        if (alternative == QLatin1String("*.*")) pattern.m_all = true;
        pattern.m_alternatives.push_back(alternative.toCaseFolded());
    }
    if (pattern.m_alternatives.empty()) pattern.m_all = true;
    return pattern;
}

bool FilePattern::matches(const QString& name) const {
    if (m_all) return true;
    // Both sides are case-folded and compared as code points, so "?" also stands for one character
    // that UTF-16 stores as two units.
    const QList<uint> folded = name.toCaseFolded().toUcs4();
    return std::any_of(m_alternatives.begin(), m_alternatives.end(),
                       [&](const QString& a) { return wildcardMatch(a.toUcs4(), folded); });
}

QStringList mountedRoots() {
    QStringList roots{QStringLiteral("/")};
    QStringList others;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady()) continue;
        if (volume.fileSystemType() == "squashfs") continue;
        const QString root = QDir::cleanPath(volume.rootPath());
        // A path mounted more than once is listed once, and "/" is left out because it already
        // heads the list.
        if (root != QLatin1String("/") && !others.contains(root)) others.push_back(root);
    }
    others.sort();
    return roots + others;
}

QString driveOf(const QString& path, const QStringList& roots) {
    const QString clean = QDir::cleanPath(path);
    QString best = QStringLiteral("/");
    for (const QString& root : roots) {
        const QString r = QDir::cleanPath(root);
        // The separator is part of the comparison, so "/mnt/usb" holds "/mnt/usb/a" but not
        // "/mnt/usb2". The root already ends in "/" and gets no second one.
        const bool holds =
            clean == r || clean.startsWith(r.endsWith(QLatin1Char('/')) ? r : r + '/');
        if (holds && r.size() > best.size()) best = r;
    }
    return best;
}

DriveFolders::DriveFolders(std::function<QStringList()> roots) : m_roots(std::move(roots)) {}

QStringList DriveFolders::roots() const { return m_roots(); }

QString DriveFolders::currentOf(const QString& root) const {
    const auto it = m_current.find(QDir::cleanPath(root));
    // The remembered directory is checked at each request, since it may have been removed or
    // become unreadable; the entry itself stays in the map.
    if (it != m_current.end() && readableDirectory(it->second)) return it->second;
    return QDir::cleanPath(root);
}

void DriveFolders::setCurrent(const QString& directory) {
    // The key is a cleaned root from driveOf, the same form currentOf looks up.
    m_current[driveOf(directory, roots())] = QDir::cleanPath(directory);
}

// The window owns this object and the controls, while `folders` is held by reference and must
// outlive the browser. Filter and drive are set before the first chooseDirectory, which uses both.
// The signals are connected last, so filling the controls here does not run the handlers.
FileBrowser::FileBrowser(QWidget& window, const Setup& setup, DriveFolders& folders)
    : QObject(&window), m_folders(folders), m_defaultPattern(setup.defaultPattern) {
    const QString n = QString::number(setup.number);
    m_patternBox = new QLineEdit(&window);
    // A file dropped here is for the main window (the armed slot box), not the pattern.
    m_patternBox->setAcceptDrops(false);
    m_patternBox->setObjectName(QStringLiteral("Text") + n);
    m_fileList = new QListWidget(&window);
    m_fileList->setObjectName(QStringLiteral("File") + n);
    m_driveList = new DriveComboBox(&window, [this] { fillDriveList(); });
    m_driveList->setObjectName(QStringLiteral("Drive") + n);
    m_dirList = new QListWidget(&window);
    m_dirList->setObjectName(QStringLiteral("Dir") + n);
    m_dirList->setItemDelegate(new DirectoryDelegate(m_dirList));
    // Like the lists of the original platform: no horizontal bar; a long name shows whole in
    // its tooltip.
    m_fileList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_dirList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // The first text of the pattern box is not yet the list's filter.
    m_patternBox->setText(setup.patternText);
    setFilter(setup.listFilter);
    const QString start = cleanDirectory(setup.startFolder);
    m_drive = driveOf(start, m_folders.roots());
    fillDriveList();
    // When the start folder cannot be read, the browser opens at the root of the drive that would
    // hold it.
    if (!chooseDirectory(start)) chooseDirectory(m_drive);

    connect(m_patternBox, &QLineEdit::textChanged, this, &FileBrowser::patternChanged);
    // activated comes from a user's choice only, so setting the index from code does not choose a
    // drive again.
    connect(m_driveList, &QComboBox::activated, this, [this](int index) {
        // A drive that cannot be read: the list shows the drive it had, and nothing is said.
        if (!chooseDrive(m_driveList->itemText(index))) showDriveInList();
    });
    connect(m_dirList, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { chooseDirectory(item->data(kPathRole).toString()); });
    auto clicked = [this](QListWidgetItem* item) {
        Q_EMIT fileClicked(fullPath(m_fileListPath, item->text()));
    };
    connect(m_fileList, &QListWidget::itemClicked, this, clicked);
    connect(m_fileList, &QListWidget::itemActivated, this, clicked);
}

QString FileBrowser::patternText() const { return m_patternBox->text(); }

QStringList FileBrowser::fileNames() const {
    QStringList names;
    for (int i = 0; i < m_fileList->count(); ++i) names.push_back(m_fileList->item(i)->text());
    return names;
}

bool FileBrowser::chooseDrive(const QString& root) {
    const QString clean = QDir::cleanPath(root);
    if (root.isEmpty() || !m_folders.roots().contains(clean) || !readableDirectory(clean))
        return false;
    // The remembered directory can still fail between currentOf's check and this call; the drive's
    // root is then tried.
    if (!chooseDirectory(m_folders.currentOf(clean))) return chooseDirectory(clean);
    return true;
}

bool FileBrowser::chooseDirectory(const QString& path) {
    // QDir takes an empty path as the process's current directory, so it has to be refused before
    // cleaning.
    if (path.isEmpty()) return false;
    const QString dir = cleanDirectory(path);
    if (!readableDirectory(dir)) return false;
    // Every check is done by now, so a refused path changes nothing. The members are set before
    // the calls that read them: the drive list shows m_drive, refreshDirectories reads m_directory
    // and refreshFiles reads m_fileListPath.
    m_directory = dir;
    m_drive = driveOf(dir, m_folders.roots());
    m_folders.setCurrent(dir);
    showDriveInList();
    refreshDirectories();
    m_fileListPath = dir;
    refreshFiles();
    return true;
}

void FileBrowser::refreshDirectories() {
    const QStyle* style = m_dirList->style();
    const QIcon open = style->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style->standardIcon(QStyle::SP_DirClosedIcon);
    m_dirList->clear();
    // The path from the root down, each folder open, then the folders inside the current one.
    QStringList parts = m_directory.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString at = QStringLiteral("/");
    auto add = [&](const QString& name, const QString& path, int depth, const QIcon& icon) {
        auto* item = new QListWidgetItem(icon, name, m_dirList);
        item->setData(kPathRole, path);
        item->setData(kDepthRole, depth);
        item->setToolTip(path);
        return item;
    };
    // For "/srv/data" holding "in", the rows are "/" at depth 0, "srv" at 1, "data" at 2 and "in"
    // at 3. `current` ends on "data", the last folder of the path, and the children do not change
    // it.
    QListWidgetItem* current = add(at, at, 0, open);
    int depth = 0;
    for (const QString& part : parts) {
        at = fullPath(at, part);
        current = add(part, at, ++depth, open);
    }
    const QStringList children =
        QDir(m_directory)
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& child : children)
        add(child, fullPath(m_directory, child), depth + 1, closed);
    m_dirList->setCurrentItem(current);
    m_dirList->scrollToItem(current, QAbstractItemView::PositionAtTop);
}

void FileBrowser::refreshFiles() {
    m_fileList->clear();
    if (!m_pattern) return;
    const QStringList names =
        QDir(m_fileListPath).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names)
        if (m_pattern->matches(name)) {
            auto* item = new QListWidgetItem(name, m_fileList);
            item->setToolTip(name);
        }
}

void FileBrowser::takeFrom(const FileBrowser& other) {
    chooseDrive(other.drive());
    // Choosing the drive lands on its remembered directory; this call then moves to the other
    // browser's own, and is tried even if the drive was refused.
    chooseDirectory(other.directory());
}

void FileBrowser::restorePattern(const QString& line) {
    m_patternBox->setText(line.isEmpty() ? m_defaultPattern : line);
    // The box is read back instead of `line`, since patternChanged may have replaced a refused
    // text by the default. The explicit call is needed because setText sends no signal when the
    // text is unchanged, although the list's filter may differ from it.
    setFilter(m_patternBox->text());
}

void FileBrowser::patternChanged(const QString& text) {
    if (!FilePattern::parse(text)) {
        // The box falls back to its default; that change sets the list's filter.
        m_patternBox->setText(m_defaultPattern);
        return;
    }
    setFilter(text);
}

void FileBrowser::setFilter(const QString& filter) {
    std::optional<FilePattern> pattern = FilePattern::parse(filter);
    // A refused filter leaves both the old text and the old pattern in force.
    if (!pattern) return;
    m_filter = filter;
    m_pattern = std::move(pattern);
    // Before the first directory is chosen the path is empty, which QDir would read as the
    // process's current directory.
    if (!m_fileListPath.isEmpty()) refreshFiles();
}

void FileBrowser::fillDriveList() {
    const QSignalBlocker block(m_driveList);
    m_driveList->clear();
    m_driveList->addItems(m_folders.roots());
    // Clearing lost the selection, so the row of m_drive is chosen again; the drive itself does
    // not change.
    showDriveInList();
}

void FileBrowser::showDriveInList() {
    const QSignalBlocker block(m_driveList);
    int index = m_driveList->findText(m_drive);
    if (index < 0) {
        // A drive no longer among the roots, such as one just unmounted, gets a row at the end so
        // that the list still shows the browser's actual drive.
        m_driveList->addItem(m_drive);
        index = m_driveList->count() - 1;
    }
    m_driveList->setCurrentIndex(index);
}

}  // namespace karvo::ui
