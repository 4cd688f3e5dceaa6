// SPDX-License-Identifier: MIT
// The settings file read into a memory file that QSettings parses, and written beside its
// place and renamed over it.
#include "store/settings_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <string>

#include "files/file_replacement.h"

namespace karvo::store {

namespace {

// The bytes of the settings file at `path`: none when it is missing, not a regular file (a
// link, a FIFO, a device: opened without following and without waiting), larger than
// kSettingsFileBytes or unreadable.
std::optional<std::string> readSmallFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    struct stat st = {};
    bool whole = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                 static_cast<std::size_t>(st.st_size) <= kSettingsFileBytes;
    if (whole) {
        // One byte more than may be held tells a file that grew since.
        bytes.resize(kSettingsFileBytes + 1);
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                whole = n == 0;
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
        whole = whole && got <= kSettingsFileBytes;
    }
    ::close(fd);
    if (!whole) return std::nullopt;
    return bytes;
}

}  // namespace

SettingsFile::SettingsFile()
    : SettingsFile(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                   QLatin1Char('/') + QLatin1String(kSettingsFileName)) {}

SettingsFile::SettingsFile(QString path) : m_path(std::move(path)) { load(); }

SettingsFile::~SettingsFile() {
    m_settings.reset();
    if (m_copy >= 0) ::close(m_copy);
}

void SettingsFile::load() {
    // QSettings reads only files it opens itself, and would wait on a FIFO and read a file of
    // gigabytes whole: it reads a copy in memory of what may be read, or of nothing.
    const std::optional<std::string> bytes = readSmallFile(m_path.toStdString());
    const int copy = ::memfd_create(kSettingsFileName, MFD_CLOEXEC);
    if (copy >= 0 && bytes) {
        std::size_t put = 0;
        while (put < bytes->size()) {
            const ssize_t n = ::write(copy, bytes->data() + put, bytes->size() - put);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            put += static_cast<std::size_t>(n);
        }
        if (put < bytes->size()) static_cast<void>(::ftruncate(copy, 0));
    }
    // Every QSettings of the process shares what it read of a file by its name, and reads it
    // again only when its size or its time of change differ; the names of memory files are
    // those of their descriptors, used again. Each copy is dated by its own inode number,
    // which no other memory file has, so that what was read of another is never taken for it.
    struct stat st = {};
    if (copy >= 0 && ::fstat(copy, &st) == 0) {
        const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(st.st_ino), 0}};
        ::futimens(copy, times);
    }
    // The new copy is opened before the old one is closed: its name, that of its descriptor,
    // is then not the old one's, which QSettings may keep what it read of.
    m_settings.reset();
    if (m_copy >= 0) ::close(m_copy);
    m_copy = copy;
    const QString name = copy >= 0 ? QStringLiteral("/proc/self/fd/%1").arg(copy) : QString();
    m_settings = std::make_unique<QSettings>(name, QSettings::IniFormat);
}

QVariant SettingsFile::value(const QString& key, const QVariant& fallback) const {
    return m_settings->value(key, fallback);
}

std::optional<QString> SettingsFile::write(
    const std::vector<std::pair<QString, QVariant>>& values) {
    const auto failed = [&](const std::string& why) {
        return std::optional<QString>(
            QStringLiteral("%1: %2").arg(m_path, QString::fromStdString(why)));
    };
    // The whole store, with the new values, is written by a QSettings of its own into a new
    // private file beside the file, which then replaces the name itself.
    const std::string folderError =
        model::makePrivateFolder(QFileInfo(m_path).absolutePath().toStdString());
    if (!folderError.empty()) return failed(folderError);
    // QSettings writes by name: the new file has one.
    model::FileReplacement file(m_path.toStdString(), model::LinkRule::ReplaceOwn,
                                model::FileAccess::Private, model::NewFile::Named);
    if (!file.ok()) return failed(file.error());
    QSettings::Status written = QSettings::NoError;
    {
        // QSettings writes through a lock file and a temporary file of its own, which an
        // ending signal must not leave behind.
        const model::EndingSignalsHeld held;
        QSettings out(QString::fromStdString(file.newFilePath()), QSettings::IniFormat);
        for (const QString& key : m_settings->allKeys()) out.setValue(key, m_settings->value(key));
        for (const auto& [key, value] : values) out.setValue(key, value);
        out.sync();
        written = out.status();
    }
    if (written != QSettings::NoError) return failed("the settings could not be written");
    if (!file.commit()) return failed(file.error());
    load();
    return std::nullopt;
}

}  // namespace karvo::store
