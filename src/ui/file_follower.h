// SPDX-License-Identifier: MIT
// Following the files of a shown page: they are watched, with their folders, and told changed
// once they differ from what was drawn and have been still for a short while.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <vector>

namespace karvo::ui {

/// What a file is on the disk now, as far as a change of it shows: none, or its inode, size
/// and times (a file renamed over it is another inode; a file written in place has other times).
struct FileState {
    bool exists = false;
    std::uint64_t device = 0, inode = 0;
    std::int64_t size = 0;
    std::int64_t modified = 0, changed = 0;  ///< nanoseconds
    friend bool operator==(const FileState&, const FileState&) = default;
};

/// The state of `path` now.
[[nodiscard]] FileState fileState(const QString& path);

/// Watches a page's files. A file written in place or replaced by another renamed over it (as
/// editors and scripts save) is seen through the watch on the file and on its folder; the
/// watch on a replaced file is put back on the new one.
class FileFollower : public QObject {
    Q_OBJECT
  public:
    /// How long the files stay unchanged before they are drawn, in milliseconds: a file still
    /// being written is not drawn.
    static constexpr int kStillMs = 150;

    explicit FileFollower(QObject* parent = nullptr);

    /// Follows `files` (empty names are left out), taking their state now as the one drawn.
    void follow(const QStringList& files);
    /// Stops following and forgets the files.
    void stop();
    [[nodiscard]] bool following() const { return !m_files.isEmpty(); }
    /// The files followed.
    [[nodiscard]] const QStringList& files() const { return m_files; }

  Q_SIGNALS:
    /// The files are not as they were when last drawn, and have stayed as they are now for
    /// kStillMs; their state now is taken as the one drawn.
    void changed();

  private:
    void seen();
    void settle();
    void watchAgain();
    [[nodiscard]] std::vector<FileState> states() const;

    QFileSystemWatcher m_watcher;
    QTimer m_still;
    QStringList m_files;
    std::vector<FileState> m_drawn;
    std::vector<FileState> m_seen;
};

}  // namespace karvo::ui
