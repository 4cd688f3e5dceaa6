// SPDX-License-Identifier: MIT
// The PDF's identity made from its own bytes: the file searched and hashed a piece at a time,
// then its places written over.
#include "output/pdf_document_id.h"

#include <unistd.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QCryptographicHash>
#include <QString>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace karvo::output {
namespace {

constexpr std::size_t kIdLength = 36;

// Up to `size` bytes at `at` into `into`, fewer at the end of the file; none when reading fails.
std::optional<std::size_t> readAt(int fd, std::uint64_t at, char* into, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, into + got, size - got, static_cast<off_t>(at + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

bool writeAt(int fd, std::uint64_t at, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
        at += static_cast<std::uint64_t>(n);
    }
    return true;
}

// One place of one of the texts searched for.
struct Place {
    std::uint64_t at;
    std::size_t text;  // its index among the texts
};

// Where `texts` stand in the file, found as std::string::find finds them in the whole bytes,
// each search going on after the text found: by text, then by place; with `firstOnly` only the
// first place of the first text. The file is read in windows of `piece` new bytes after the
// last bytes of the window before, one fewer than the longest text, so that every place lies
// whole in some window. None when reading fails.
std::optional<std::vector<Place>> findPlaces(int fd, const std::vector<std::string>& texts,
                                             std::size_t piece, bool firstOnly) {
    std::size_t longest = 1;
    for (const std::string& text : texts) longest = std::max(longest, text.size());
    const std::size_t keep = longest - 1;
    std::string window(keep + piece, '\0');
    std::vector<std::uint64_t> next(texts.size(), 0);  // where each text's search goes on
    std::vector<std::vector<std::uint64_t>> found(texts.size());
    std::uint64_t base = 0;  // the file's offset of the window's first byte
    std::size_t held = 0;    // the window's bytes that hold the file's
    for (;;) {
        const std::optional<std::size_t> got =
            readAt(fd, base + held, window.data() + held, window.size() - held);
        if (!got) return std::nullopt;
        held += *got;
        const std::string_view view(window.data(), held);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const std::string& text = texts[i];
            const std::size_t from = next[i] > base ? static_cast<std::size_t>(next[i] - base) : 0;
            for (std::size_t p = view.find(text, from); p != std::string_view::npos;
                 p = view.find(text, p + text.size())) {
                found[i].push_back(base + p);
                next[i] = base + p + text.size();
                if (firstOnly) return std::vector<Place>{{base + p, i}};
            }
        }
        if (*got == 0 || held < window.size()) break;
        // The window's last bytes begin the next one.
        std::memmove(window.data(), window.data() + held - keep, keep);
        base += held - keep;
        held = keep;
    }
    std::vector<Place> places;
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (const std::uint64_t at : found[i]) places.push_back({at, i});
    return places;
}

// The SHA-1 of the file's bytes with each place's text written as '0' characters, read a
// piece at a time; none when reading fails.
std::optional<QByteArray> hashWithout(int fd, const std::vector<Place>& places,
                                      const std::vector<std::string>& texts, std::size_t piece) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    std::string block(piece, '\0');
    for (std::uint64_t at = 0;;) {
        const std::optional<std::size_t> got = readAt(fd, at, block.data(), block.size());
        if (!got) return std::nullopt;
        if (*got == 0) break;
        const std::uint64_t end = at + *got;
        for (const Place& p : places) {
            const std::uint64_t from = std::max(p.at, at);
            const std::uint64_t to = std::min(p.at + texts[p.text].size(), end);
            if (from < to)
                std::fill(block.begin() + static_cast<std::ptrdiff_t>(from - at),
                          block.begin() + static_cast<std::ptrdiff_t>(to - at), '0');
        }
        hash.addData(QByteArrayView(block.data(), static_cast<qsizetype>(*got)));
        at = end;
    }
    return hash.result();
}

}  // namespace

bool idFromContent(int fd, std::size_t piece) {
    piece = std::max<std::size_t>(piece, 1);
    const std::optional<std::vector<Place>> key = findPlaces(fd, {"uuid:"}, piece, true);
    if (!key) return false;
    if (key->empty()) return true;
    std::string id(kIdLength, '\0');
    const std::optional<std::size_t> got = readAt(fd, key->front().at + 5, id.data(), kIdLength);
    if (!got) return false;
    if (*got < kIdLength) return true;
    if (QUuid::fromString(QString::fromStdString(id)).isNull()) return true;
    const QByteArray idBytes = QByteArray::fromStdString(id);
    const std::vector<std::string> texts = {id, idBytes.toHex().toStdString(),
                                            idBytes.toHex().toUpper().toStdString()};
    const std::optional<std::vector<Place>> places = findPlaces(fd, texts, piece, false);
    if (!places) return false;
    const std::optional<QByteArray> sha1 = hashWithout(fd, *places, texts, piece);
    if (!sha1) return false;
    QByteArray digest = sha1->left(16);
    // A name-based UUID (version 5, RFC 4122 variant).
    digest[6] = static_cast<char>((digest[6] & 0x0f) | 0x50);
    digest[8] = static_cast<char>((digest[8] & 0x3f) | 0x80);
    const QByteArray made = QUuid::fromRfc4122(digest).toString(QUuid::WithoutBraces).toLatin1();
    const std::vector<std::string> now = {made.toStdString(), made.toHex().toStdString(),
                                          made.toHex().toUpper().toStdString()};
    for (const Place& p : *places)
        if (!writeAt(fd, p.at, now[p.text])) return false;
    return true;
}

}  // namespace karvo::output
