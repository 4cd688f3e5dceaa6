// The settings store written beside its file and renamed over it.
#include "store/settings_file.h"

#include <QFileInfo>
#include <string>

#include "model/file_replacement.h"

namespace karvo::store {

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
    model::FileReplacement file(path.toStdString(), model::LinkRule::ReplaceOwn,
                                model::FileAccess::Private);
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
    if (!file.commit()) return failed(file.error());
    // Reads the file again: nothing is pending in it, so nothing is written through it.
    settings.sync();
    return std::nullopt;
}

}  // namespace karvo::store
