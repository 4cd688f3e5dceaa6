// SPDX-License-Identifier: MIT
// The PDF's identity made from its own bytes while the file is read in pieces: the same bytes
// as the identity made from the whole document at once, wherever its places fall among the
// pieces, and documents without one left alone.
#include "output/pdf_document_id.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QCryptographicHash>
#include <QString>
#include <QUuid>
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "support/temp_files.h"

namespace karvo::output {
namespace {

constexpr const char* kQtId = "5c7b1e2a-93d4-4f6e-8a1b-2c3d4e5f6a7b";

std::string hexOf(const std::string& text) {
    return QByteArray::fromStdString(text).toHex().toStdString();
}
std::string upperHexOf(const std::string& text) {
    return QByteArray::fromStdString(text).toHex().toUpper().toStdString();
}

// The identity made from the whole document in memory: every place of the id, its lower and
// its upper hexadecimal found in the whole bytes, written as '0' characters for the SHA-1, and
// the version 5 UUID of its first 16 bytes written over them.
std::string wholeDocumentId(std::string bytes) {
    const std::size_t at = bytes.find("uuid:");
    if (at == std::string::npos || bytes.size() < at + 5 + 36) return bytes;
    const std::string id = bytes.substr(at + 5, 36);
    if (QUuid::fromString(QString::fromStdString(id)).isNull()) return bytes;
    const std::string texts[] = {id, hexOf(id), upperHexOf(id)};
    std::vector<std::pair<std::size_t, int>> places;
    for (int t = 0; t < 3; ++t)
        for (std::size_t p = bytes.find(texts[t]); p != std::string::npos;
             p = bytes.find(texts[t], p + texts[t].size()))
            places.emplace_back(p, t);
    std::string zeroed = bytes;
    for (const auto& [p, t] : places) std::fill_n(zeroed.begin() + p, texts[t].size(), '0');
    QByteArray digest = QCryptographicHash::hash(QByteArrayView(zeroed.data(), zeroed.size()),
                                                 QCryptographicHash::Sha1)
                            .left(16);
    digest[6] = static_cast<char>((digest[6] & 0x0f) | 0x50);
    digest[8] = static_cast<char>((digest[8] & 0x3f) | 0x80);
    const std::string made =
        QUuid::fromRfc4122(digest).toString(QUuid::WithoutBraces).toLatin1().toStdString();
    const std::string now[] = {made, hexOf(made), upperHexOf(made)};
    for (const auto& [p, t] : places) bytes.replace(p, now[t].size(), now[t]);
    return bytes;
}

// Filler that changes from byte to byte, so that a piece read from the wrong place shows.
std::string filler(std::size_t size, unsigned seed) {
    std::string out(size, ' ');
    for (std::size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        out[i] = static_cast<char>('a' + (seed >> 16) % 26);
    }
    return out;
}

// A document as Qt 6.8 writes one: the id in the XMP metadata (twice), its hexadecimal in
// the trailer's /ID, and here its upper-case hexadecimal in a stream as well.
std::string qtDocument(const std::string& id, std::size_t stuffing) {
    return "%PDF-1.4\n" + filler(stuffing, 1) + "<xmpMM:DocumentID>uuid:" + id +
           "</xmpMM:DocumentID><xmpMM:InstanceID>uuid:" + id + "</xmpMM:InstanceID>\n" +
           filler(3 * stuffing + 17, 2) + "stream\n" + upperHexOf(id) + filler(stuffing, 3) +
           "\nendstream\ntrailer\n<< /ID [<" + hexOf(id) + "> <" + hexOf(id) +
           ">] >>\nstartxref\n123\n%%EOF\n";
}

class PdfDocumentId : public ::testing::Test {
  protected:
    // Writes `bytes` into a fresh file in writes of `chunk` bytes, runs idFromContent on it
    // with pieces of `piece` bytes and gives back what the file then holds.
    std::string patched(const std::string& bytes, std::size_t chunk, std::size_t piece) {
        const std::string path = (m_dir.path() / "page.pdf").string();
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        EXPECT_GE(fd, 0);
        for (std::size_t at = 0; at < bytes.size(); at += chunk) {
            const std::size_t n = std::min(chunk, bytes.size() - at);
            EXPECT_EQ(::write(fd, bytes.data() + at, n), static_cast<ssize_t>(n));
        }
        EXPECT_TRUE(idFromContent(fd, piece));
        ::close(fd);
        return test::bytesOf(path);
    }

    test::TempDir m_dir;
};

TEST_F(PdfDocumentId, IsTheOneOfTheWholeDocumentWhereverThePiecesEnd) {
    const std::string document = qtDocument(kQtId, 150);
    const std::string expected = wholeDocumentId(document);
    ASSERT_NE(expected, document);
    ASSERT_EQ(expected.size(), document.size());
    EXPECT_EQ(expected.find(kQtId), std::string::npos);
    EXPECT_EQ(expected.find(hexOf(kQtId)), std::string::npos);
    EXPECT_EQ(expected.find(upperHexOf(kQtId)), std::string::npos);
    // Every piece size from one byte to past the longest place (72 hexadecimal digits), and
    // more: each place straddles the end of a piece for many of them.
    std::vector<std::size_t> pieces;
    for (std::size_t p = 1; p <= 160; ++p) pieces.push_back(p);
    pieces.push_back(document.size() - 1);
    pieces.push_back(document.size());
    pieces.push_back(kDocumentIdPiece);
    const std::size_t hexAt = document.find(hexOf(kQtId));
    for (const std::size_t piece : pieces) {
        SCOPED_TRACE("piece " + std::to_string(piece));
        EXPECT_EQ(patched(document, 7, piece), expected);
    }
    // The first /ID's hexadecimal does cross a piece's end at 64 bytes.
    EXPECT_NE(hexAt / 64, (hexAt + 71) / 64);
}

TEST_F(PdfDocumentId, DoesNotDependOnQtsRandomId) {
    const std::string a = patched(qtDocument(kQtId, 300), 4096, 100);
    const std::string b = patched(qtDocument("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d", 300), 11, 33);
    EXPECT_EQ(a, b);
    // The identity made is a version 5 UUID in all three places.
    const std::size_t at = a.find("uuid:");
    ASSERT_NE(at, std::string::npos);
    const std::string made = a.substr(at + 5, 36);
    EXPECT_EQ(QUuid::fromString(QString::fromStdString(made)).version(), QUuid::Sha1);
    EXPECT_NE(a.find(hexOf(made)), std::string::npos);
    EXPECT_NE(a.find(upperHexOf(made)), std::string::npos);
}

TEST_F(PdfDocumentId, LeavesADocumentWithoutAnIdAsItIs) {
    const std::string cut = qtDocument(kQtId, 40);
    const std::string cases[] = {
        "%PDF-1.4\n" + filler(5000, 4) + "\n%%EOF\n",  // Qt 6.4 writes none
        "%PDF-1.4\nuuid:not-a-uuid-at-all-but-36-characters\n" + filler(500, 5),
        cut.substr(0, cut.find("uuid:") + 5 + 20),  // the id cut short by the end
        "",
    };
    for (const std::string& document : cases) {
        SCOPED_TRACE(document.substr(0, 40));
        EXPECT_EQ(wholeDocumentId(document), document);
        EXPECT_EQ(patched(document, 13, 16), document);
    }
}

TEST(PdfDocumentIdFile, ThatCannotBeReadIsAFailure) {
    int pipes[2];
    ASSERT_EQ(::pipe(pipes), 0);
    EXPECT_FALSE(idFromContent(pipes[1]));
    ::close(pipes[0]);
    ::close(pipes[1]);
}

}  // namespace
}  // namespace karvo::output
