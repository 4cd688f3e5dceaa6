// SPDX-License-Identifier: MIT
// The watch over a page's files.
#include "ui/file_follower.h"

#include <sys/stat.h>

#include <QFileInfo>
#include <QSet>

namespace karvo::ui {

FileState fileState(const QString& path) {
    struct stat st = {};
    FileState s;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return s;
    s.exists = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    s.changed = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
    return s;
}

FileFollower::FileFollower(QObject* parent) : QObject(parent) {
    m_still.setSingleShot(true);
    m_still.setInterval(kStillMs);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &FileFollower::seen);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &FileFollower::seen);
    connect(&m_still, &QTimer::timeout, this, &FileFollower::settle);
}

void FileFollower::follow(const QStringList& files) {
    stop();
    for (const QString& f : files)
        if (!f.isEmpty() && !m_files.contains(f)) m_files.append(f);
    if (m_files.isEmpty()) return;
    QSet<QString> folders;
    // A file named through a link is saved where the link leads: that folder is watched too.
    for (const QString& f : m_files) {
        folders.insert(QFileInfo(f).absolutePath());
        const QString target = QFileInfo(f).canonicalFilePath();
        if (!target.isEmpty()) folders.insert(QFileInfo(target).absolutePath());
    }
    for (const QString& folder : folders)
        if (QFileInfo(folder).isDir()) m_watcher.addPath(folder);
    watchAgain();
    m_drawn = states();
    m_seen = m_drawn;
}

void FileFollower::stop() {
    m_still.stop();
    if (!m_watcher.files().isEmpty()) m_watcher.removePaths(m_watcher.files());
    if (!m_watcher.directories().isEmpty()) m_watcher.removePaths(m_watcher.directories());
    m_files.clear();
    m_drawn.clear();
    m_seen.clear();
}

void FileFollower::watchAgain() {
    // A file renamed over a watched one, or removed and written anew, is no longer watched.
    const QStringList watched = m_watcher.files();
    for (const QString& f : m_files)
        if (!watched.contains(f) && QFileInfo::exists(f)) m_watcher.addPath(f);
}

std::vector<FileState> FileFollower::states() const {
    std::vector<FileState> s;
    s.reserve(static_cast<std::size_t>(m_files.size()));
    for (const QString& f : m_files) s.push_back(fileState(f));
    return s;
}

void FileFollower::seen() {
    if (!following()) return;
    watchAgain();
    // A change in a folder may be of another file there: only the page's files count.
    const std::vector<FileState> now = states();
    if (now == m_seen && !m_still.isActive()) return;
    m_seen = now;
    m_still.start();
}

void FileFollower::settle() {
    watchAgain();
    const std::vector<FileState> now = states();
    if (now != m_seen) {
        // Still being written: wait until it has been still again.
        m_seen = now;
        m_still.start();
        return;
    }
    if (now == m_drawn) return;
    m_drawn = now;
    Q_EMIT changed();
}

}  // namespace karvo::ui
