// SPDX-License-Identifier: MIT
// One file browser of the main window: a pattern box, a file list, a drive list and a
// directory list that follow one another, and the full path of a clicked file.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QComboBox;
class QLineEdit;
class QListWidget;
class QWidget;

namespace karvo::ui {

/// The full path of file `name` of a file list showing `directory`: "/" between the two,
/// except when the directory already ends with "/" (the root), so no separator is doubled.
[[nodiscard]] QString fullPath(const QString& directory, const QString& name);

/// A file list's filter: wildcards "*" (any run of characters) and "?" (one character),
/// matched without regard to case; ";" separates alternatives, blanks around each are
/// ignored. "*.*" matches every name, as does a filter with no alternative at all.
class FilePattern {
  public:
    /// The filter of `text`; none when a file list refuses it (a "/" or a NUL character:
    /// a filter names files of the list's own folder).
    [[nodiscard]] static std::optional<FilePattern> parse(const QString& text);

    /// True when file name `name` passes the filter.
    [[nodiscard]] bool matches(const QString& name) const;

  private:
    std::vector<QString> m_alternatives;  // case-folded
    bool m_all = false;
};

/// The roots of the mounted file systems as a drive list shows them: "/" first, then the
/// others in order of their paths; packaged read-only images (squashfs) are left out.
[[nodiscard]] QStringList mountedRoots();

/// The drive of `path`: the longest root of `roots` that holds it ("/" when none does).
[[nodiscard]] QString driveOf(const QString& path, const QStringList& roots);

/// The current directory of each drive, shared by the browsers of one window: choosing a
/// drive goes back to the directory last chosen on it, as the original platform keeps one
/// current directory per drive. Nothing here changes the process's current directory.
class DriveFolders {
  public:
    /// `roots` gives the drive roots each time the lists are filled (mountedRoots in the
    /// program; a fixed list in tests).
    explicit DriveFolders(std::function<QStringList()> roots);

    [[nodiscard]] QStringList roots() const;

    /// The directory last chosen on drive `root`, when it still exists; otherwise the root.
    [[nodiscard]] QString currentOf(const QString& root) const;

    /// `directory` becomes the current directory of its drive.
    void setCurrent(const QString& directory);

  private:
    std::function<QStringList()> m_roots;
    std::map<QString, QString> m_current;
};

/// The four controls of one browser, children of the main window, and their links: a drive
/// choice moves the directory list to that drive's current directory, a directory choice moves
/// the file list there, every change of the pattern box's text becomes the file list's filter.
/// Drives, folders and files that cannot be read give no message: the lists stay as they were
/// or show nothing.
class FileBrowser : public QObject {
    Q_OBJECT

  public:
    struct Setup {
        int number = 1;          ///< 1, 2, 3: the controls are Text1, File1, Drive1, Dir1, ...
        QString patternText;     ///< the pattern box's first text
        QString listFilter;      ///< the file list's first filter (may differ from the box)
        QString defaultPattern;  ///< what a refused or empty stored pattern falls back to
        QString startFolder;     ///< the directory both lists show first
    };

    /// Makes the four controls as children of `window`; the window places them.
    FileBrowser(QWidget& window, const Setup& setup, DriveFolders& folders);

    [[nodiscard]] QLineEdit* patternBox() const { return m_patternBox; }
    [[nodiscard]] QListWidget* fileList() const { return m_fileList; }
    [[nodiscard]] QComboBox* driveList() const { return m_driveList; }
    [[nodiscard]] QListWidget* dirList() const { return m_dirList; }

    /// The drive list's drive (a root path such as "/").
    [[nodiscard]] QString drive() const { return m_drive; }
    /// The directory list's full path.
    [[nodiscard]] QString directory() const { return m_directory; }
    /// The file list's own directory.
    [[nodiscard]] QString fileListPath() const { return m_fileListPath; }
    /// The file list's filter.
    [[nodiscard]] QString filter() const { return m_filter; }
    /// The pattern box's text.
    [[nodiscard]] QString patternText() const;
    /// The names the file list shows, in its order.
    [[nodiscard]] QStringList fileNames() const;
    /// The default pattern of this browser.
    [[nodiscard]] const QString& defaultPattern() const { return m_defaultPattern; }

    /// Chooses drive `root`, as the user does in the drive list: the directory list moves to
    /// the drive's current directory. False, and nothing changes, when the drive is not one of
    /// the list's or cannot be read.
    bool chooseDrive(const QString& root);

    /// Chooses directory `path` in the directory list; the file list follows. False, and
    /// nothing changes, when `path` is not a directory that can be read.
    bool chooseDirectory(const QString& path);

    /// A stored pattern line: an empty line gives the default pattern; then the file list
    /// filters by exactly what the pattern box shows.
    void restorePattern(const QString& line);

    /// Reads the disk again for the directory list, and for the file list.
    void refreshDirectories();
    void refreshFiles();

    /// Takes the drive and then the directory of `other` (the "▲" buttons).
    void takeFrom(const FileBrowser& other);

  Q_SIGNALS:
    /// A file of the file list was clicked; `path` by the full-path rule.
    void fileClicked(const QString& path);

  private:
    void patternChanged(const QString& text);
    void setFilter(const QString& filter);
    void fillDriveList();
    void showDriveInList();

    DriveFolders& m_folders;
    QString m_defaultPattern;
    QString m_drive;
    QString m_directory;
    QString m_fileListPath;
    QString m_filter;
    std::optional<FilePattern> m_pattern;
    QLineEdit* m_patternBox = nullptr;
    QListWidget* m_fileList = nullptr;
    QComboBox* m_driveList = nullptr;
    QListWidget* m_dirList = nullptr;
};

}  // namespace karvo::ui
