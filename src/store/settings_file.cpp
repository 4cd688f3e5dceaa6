// The settings store written beside its file and renamed over it.
#include "store/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QFileInfo>
#include <string>

#include "model/file_replacement.h"

namespace karvo::store {

namespace {

// Every QSettings of the process shares what it read of a file, and reads it again only when
// its size or its time of change (to the millisecond) differ. A new store of the same size
// (every size letter is one byte) written within the same tick of the file system's clock as
// the one that was read would be taken for it, and the old value would stay. So the new file
// is dated a millisecond later where its date would be the same.
void dateAfter(const std::string& oldPath, const std::string& newPath) {
    struct stat was {};
    struct stat now {};
    if (::stat(oldPath.c_str(), &was) != 0 || ::stat(newPath.c_str(), &now) != 0) return;
    const auto ms = [](const timespec& t) {
        return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
    };
    if (was.st_size != now.st_size || ms(was.st_mtim) < ms(now.st_mtim)) return;
    const long long later = ms(was.st_mtim) + 1;
    const timespec times[2] = {{0, UTIME_OMIT},
                               {static_cast<time_t>(later / 1000), (later % 1000) * 1'000'000}};
    ::utimensat(AT_FDCWD, newPath.c_str(), times, 0);
}

}  // namespace

std::optional<QString> writeSettings(QSettings& settings,
                                     const std::vector<std::pair<QString, QVariant>>& values) {
    const QString path = settings.fileName();
    const auto failed = [&](const std::string& why) {
        return std::optional<QString>(
            QStringLiteral("%1: %2").arg(path, QString::fromStdString(why)));
    };
    // The user's QSettings would write through a link planted at the file's name, and with the
    // umask's permissions. So the whole store, with the new values, is written by a QSettings
    // of its own into a new private file beside it, which then replaces the name itself.
    const std::string folderError =
        model::makePrivateFolder(QFileInfo(path).absolutePath().toStdString());
    if (!folderError.empty()) return failed(folderError);
    // QSettings writes by name: the new file has one.
    model::FileReplacement file(path.toStdString(), model::LinkRule::ReplaceOwn,
                                model::FileAccess::Private, model::NewFile::Named);
    if (!file.ok()) return failed(file.error());
    QSettings::Status written = QSettings::NoError;
    {
        // QSettings writes through a lock file and a temporary file of its own, which an
        // ending signal must not leave behind.
        const model::EndingSignalsHeld held;
        QSettings out(QString::fromStdString(file.newFilePath()), QSettings::IniFormat);
        for (const QString& key : settings.allKeys()) out.setValue(key, settings.value(key));
        for (const auto& [key, value] : values) out.setValue(key, value);
        out.sync();
        written = out.status();
    }
    if (written != QSettings::NoError) return failed("the settings could not be written");
    dateAfter(path.toStdString(), file.newFilePath());
    if (!file.commit()) return failed(file.error());
    // Reads the file again: nothing is pending in it, so nothing is written through it.
    settings.sync();
    return std::nullopt;
}

}  // namespace karvo::store
