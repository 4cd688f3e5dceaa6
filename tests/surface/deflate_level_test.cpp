// zlib's default level as every program and test that links the surfaces has it: 4 where a
// caller asks for no level of its own (deflate_level.cpp), and so in the PDF pages Qt writes.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "surface/qt_printer_surface.h"

namespace karvo::surface {
namespace {

// Page text much as the PDF engine writes a mesh: "x y l" lines of slowly moving numbers.
std::string pathText() {
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += std::to_string(500 + i % 997) + " " + std::to_string(700 + (i * 7) % 1009) + " l\n";
    return text;
}

// `input` deflated in one call with deflateInit2_, which the program leaves as zlib has it.
std::string deflatedAt(const std::string& input, int level) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&z, input.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    z.avail_in = static_cast<uInt>(input.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// `input` deflated through deflateInit, the call whose default the program sets.
std::string deflatedByDefault(const std::string& input, int level) {
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, level), Z_OK);
    std::string out(deflateBound(&z, input.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    z.avail_in = static_cast<uInt>(input.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

TEST(DeflateLevel, DefaultIsFourAndALevelAskedForStays) {
    const std::string text = pathText();
    const std::string level4 = deflatedAt(text, 4);
    const std::string level6 = deflatedAt(text, 6);
    ASSERT_NE(level4, level6);  // the text tells the two levels apart
    EXPECT_EQ(deflatedByDefault(text, Z_DEFAULT_COMPRESSION), level4);
    EXPECT_EQ(deflatedByDefault(text, 6), level6);
    EXPECT_EQ(deflatedByDefault(text, 9), deflatedAt(text, 9));
    // compress() reaches deflateInit inside zlib: the default holds there too.
    std::string out(compressBound(text.size()), '\0');
    uLongf size = out.size();
    ASSERT_EQ(::compress(reinterpret_cast<Bytef*>(out.data()), &size,
                         reinterpret_cast<const Bytef*>(text.data()), text.size()),
              Z_OK);
    out.resize(size);
    EXPECT_EQ(out, level4);
}

// The page stream Qt's PDF engine writes is the level-4 deflation of its text: the program's
// default reaches the engine that prints (a Qt with a zlib of its own would write level 6).
TEST(DeflateLevel, PdfPageStreamIsDeflatedAtLevelFour) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("page.pdf");
    QString error;
    auto surface = QtPrinterSurface::toPdf(path, 600, &error);
    ASSERT_NE(surface, nullptr) << error.toStdString();
    std::vector<DevPoint> line;
    for (int i = 0; i < 20000; ++i) line.push_back({100 + i % 4000, 100 + (i * 7) % 6000});
    surface->polyline(line, Pen{kBlack, 5});
    ASSERT_TRUE(surface->finish(&error)) << error.toStdString();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string pdf = file.readAll().toStdString();
    // The longest zlib stream is the page's.
    std::string longest;
    for (std::size_t at = pdf.find("stream\n"); at != std::string::npos;
         at = pdf.find("stream\n", at + 1)) {
        if (at >= 3 && pdf.compare(at - 3, 3, "end") == 0) continue;
        const std::size_t begin = at + 7;
        const std::size_t end = pdf.find("endstream", begin);
        ASSERT_NE(end, std::string::npos);
        if (end - begin > longest.size()) longest = pdf.substr(begin, end - begin);
    }
    while (!longest.empty() && (longest.back() == '\n' || longest.back() == '\r'))
        longest.pop_back();
    ASSERT_GT(longest.size(), 2u);
    std::string inflated(64 << 20, '\0');
    uLongf size = inflated.size();
    ASSERT_EQ(::uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size,
                           reinterpret_cast<const Bytef*>(longest.data()), longest.size()),
              Z_OK);
    inflated.resize(size);
    EXPECT_EQ(longest, deflatedAt(inflated, 4));
    EXPECT_NE(longest, deflatedAt(inflated, 6));
}

}  // namespace
}  // namespace karvo::surface
