// SPDX-License-Identifier: MIT
// Reading and writing the three stock files: nine lines each, UTF-8, CR LF after every line.
#include "store/stock_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArrayView>
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <string>

#include "files/file_replacement.h"
#include "model/text_file.h"

namespace karvo::store {

namespace {

QString fileName(int number) { return QStringLiteral("stock%1.txt").arg(number); }

// The bytes of file `name` in `folder` up to the end of its ninth line, and never more than
// `maxBytes`; none when it cannot be opened or read, or is not a regular file: a link, a FIFO
// or a device at its name is opened without following it and without waiting, and refused.
std::optional<std::string> readHead(const model::OpenFolder& folder, const QString& name,
                                    std::size_t maxBytes) {
    if (!folder.ok()) return std::nullopt;
    const int fd = ::openat(folder.fd(), name.toStdString().c_str(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> bytes;
    struct stat st = {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        bytes.emplace();
        char buffer[1 << 16];
        while (bytes->size() < maxBytes && model::leadingLines(*bytes, 9).size() == bytes->size()) {
            const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, maxBytes - bytes->size()));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) bytes.reset();
            if (n <= 0) break;
            bytes->append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return bytes;
}

}  // namespace

StockWriter::StockWriter(const QString& folder,
                         const std::array<BrowserHead, kStockFileCount>& heads) {
    // The folder and the files are the user's alone; a link or anything else planted at a
    // file's name is replaced, never followed.
    const std::string clean = QDir::cleanPath(folder).toStdString();
    const std::string why = model::makePrivateFolder(clean);
    if (!why.empty()) {
        fail(QCoreApplication::translate("karvo", "フォルダを作れません: %1")
                 .arg(QString::fromStdString(why)));
        return;
    }
    // The folder itself is never followed when it is a link: the files are written in the
    // folder opened here, whatever takes its name meanwhile.
    const model::OpenFolder open(clean);
    if (!open.ok()) {
        fail(QStringLiteral("%1: %2").arg(QString::fromStdString(clean),
                                          QString::fromStdString(open.error())));
        return;
    }
    for (int i = 0; i < kStockFileCount; ++i) {
        const QString path = QDir(folder).filePath(fileName(i + 1));
        auto file = std::make_unique<model::FileReplacement>(open, fileName(i + 1).toStdString());
        if (!file->ok()) {
            fail(QStringLiteral("%1: %2").arg(path, QString::fromStdString(file->error())));
            continue;
        }
        m_files[static_cast<std::size_t>(i)] = std::move(file);
        writeLine(i, heads[static_cast<std::size_t>(i)].drive);
        writeLine(i, heads[static_cast<std::size_t>(i)].directory);
        writeLine(i, heads[static_cast<std::size_t>(i)].pattern);
    }
}

StockWriter::~StockWriter() {
    // Never finished: the files in place stay as they were.
    if (!m_finished)
        for (auto& f : m_files)
            if (f) f->cancel();
}

void StockWriter::addSlot(const QString& format, const QString& numeric, const QString& comment) {
    const bool drawn = !format.isEmpty();
    writeLine(0, drawn ? format : QString());
    writeLine(1, drawn ? numeric : QString());
    writeLine(2, drawn ? comment : QString());
}

void StockWriter::writeLine(int file, const QString& value) {
    model::FileReplacement* f = m_files[static_cast<std::size_t>(file)].get();
    if (!f) return;
    // A line holds one value: a value with a line break of its own (possible in a Linux file
    // name) would shift every following line, so it is kept out as an empty line.
    const bool oneLine = !value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r'));
    const QByteArray bytes = (oneLine ? value : QString()).toUtf8() + "\r\n";
    if (!f->write(bytes.constData(), static_cast<std::size_t>(bytes.size()))) failed(*f);
}

void StockWriter::fail(const QString& why) {
    if (!m_error) m_error = why;
}

void StockWriter::failed(const model::FileReplacement& file) {
    fail(QStringLiteral("%1: %2").arg(QString::fromStdString(file.path()),
                                      QString::fromStdString(file.error())));
}

std::optional<QString> StockWriter::finish() {
    if (!m_finished) {
        m_finished = true;
        // The three files are one selection: a slot's format file must not come back with
        // another run's numeric file. So all three are written out first, and put in place
        // only when each was written whole; otherwise the previous three stay.
        for (auto& f : m_files)
            if (f && !f->flush()) failed(*f);
        for (auto& f : m_files) {
            if (!f) continue;
            if (m_error)
                f->cancel();
            else if (!f->commit())
                failed(*f);
        }
    }
    return m_error;
}

StockFiles::StockFiles(QString folder) : m_folder(std::move(folder)) {}

QString StockFiles::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString StockFiles::path(int number) const { return QDir(m_folder).filePath(fileName(number)); }

std::optional<StockFile> StockFiles::read(int number) const {
    // Only the nine lines are read, each of at most kStockLineBytes: a line longer than that
    // is no value the program wrote, and it ends the reading there, so a file of any size
    // costs at most nine such lines.
    constexpr std::size_t kLines = 9;
    // A folder that is a link is not the program's: its files are not read.
    const model::OpenFolder folder(QDir::cleanPath(m_folder).toStdString());
    const std::optional<std::string> bytes =
        readHead(folder, fileName(number), kLines * (kStockLineBytes + 2));
    if (!bytes || bytes->empty()) return std::nullopt;
    // The lines kept decide the encoding, so that a line cut short cannot change it.
    std::size_t kept = 0;
    for (const std::string& line : model::splitLines(*bytes)) {
        if (kept == kLines || line.size() > kStockLineBytes) break;
        ++kept;
    }
    const std::vector<std::string> lines =
        model::splitLines(model::decodeText(model::leadingLines(*bytes, kept)));
    // Each line is a value as it was written: a U+FEFF at its start is part of it (only the
    // file's own byte-order mark is dropped, by decodeText).
    const auto value = [](const std::string& utf8) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return QString(decoder(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size()))));
    };
    StockFile out;
    auto line = [&](std::size_t i) -> std::optional<QString> {
        if (i >= lines.size()) return std::nullopt;
        return value(lines[i]);
    };
    out.drive = line(0);
    out.directory = line(1);
    out.pattern = line(2);
    for (std::size_t i = 3; i < lines.size() && i < kLines; ++i)
        out.slotPaths.push_back(value(lines[i]));
    return out;
}

std::unique_ptr<StockWriter> StockFiles::write(
    const std::array<BrowserHead, kStockFileCount>& heads) const {
    return std::make_unique<StockWriter>(m_folder, heads);
}

}  // namespace karvo::store
