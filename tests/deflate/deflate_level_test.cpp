// SPDX-License-Identifier: MIT
// zlib as every program and test that links the surfaces has it (deflate_level.cpp): level 4
// where a caller asks for no level of its own, a longer stream deflated in pieces on several
// threads, and so the PDF pages Qt writes.
#include "deflate/deflate_level.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <zlib.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "painter/qt_printer_surface.h"
#include "surface/fast_paths.h"

namespace karvo::surface {
namespace {

constexpr std::size_t kPiece = kDeflatePieceBytes;

// Page text much as the PDF engine writes a mesh: "x y l" lines of slowly moving numbers.
std::string pathText(std::size_t bytes) {
    std::string text;
    for (int i = 0; text.size() < bytes; ++i)
        text += std::to_string(500 + i % 997) + " " + std::to_string(700 + (i * 7) % 1009) + " l\n";
    text.resize(bytes);
    return text;
}

// Bytes that do not deflate: every piece is longer deflated than stored.
std::string noise(std::size_t bytes) {
    std::mt19937 random(1234);
    std::string text(bytes, '\0');
    for (char& c : text) c = static_cast<char>(random() & 0xFF);
    return text;
}

Bytef* bytes(std::string& s) { return reinterpret_cast<Bytef*>(s.data()); }
const Bytef* bytes(const std::string& s) { return reinterpret_cast<const Bytef*>(s.data()); }

// How a stream is set up: through deflateInit2_, which the program leaves as zlib has it, or
// through deflateInit, the call whose default the program sets.
enum class SetUp { Init2, Init };

// `input` deflated in one call on a stream set up as `setUp` says.
std::string deflatedWith(SetUp setUp, const std::string& input, int level) {
    z_stream z{};
    EXPECT_EQ(setUp == SetUp::Init2
                  ? deflateInit2(&z, level, Z_DEFLATED, MAX_WBITS, 8, Z_DEFAULT_STRATEGY)
                  : deflateInit(&z, level),
              Z_OK);
    std::string out(deflateBound(&z, input.size()), '\0');
    z.next_in = const_cast<Bytef*>(bytes(input));
    z.avail_in = static_cast<uInt>(input.size());
    z.next_out = bytes(out);
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::string deflatedAt(const std::string& input, int level) {
    return deflatedWith(SetUp::Init2, input, level);
}

std::string deflatedByDefault(const std::string& input, int level) {
    return deflatedWith(SetUp::Init, input, level);
}

// compress(), whose deflateInit inside zlib takes the program's default; empty when it fails.
std::string compressed(const std::string& input, int* status = nullptr) {
    std::string out(compressBound(input.size()), '\0');
    uLongf size = out.size();
    const int done = ::compress(bytes(out), &size, bytes(input), input.size());
    if (status != nullptr) *status = done;
    EXPECT_EQ(done, Z_OK);
    out.resize(done == Z_OK ? size : 0);
    return out;
}

// `input` through a stream at the default level, handed over `inStep` bytes at a time, with
// `outStep` bytes of room at a time; the stream's adler and totals are checked at its end.
std::string deflatedInSteps(const std::string& input, std::size_t inStep, std::size_t outStep) {
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, Z_DEFAULT_COMPRESSION), Z_OK);
    std::string out, room(outStep, '\0');
    std::size_t offered = 0;
    for (int calls = 0; calls < 1000000; ++calls) {
        if (z.avail_in == 0 && offered < input.size()) {
            const std::size_t n = std::min(inStep, input.size() - offered);
            z.next_in = const_cast<Bytef*>(bytes(input)) + offered;
            z.avail_in = static_cast<uInt>(n);
            offered += n;
        }
        z.next_out = bytes(room);
        z.avail_out = static_cast<uInt>(room.size());
        const int status = deflate(&z, offered == input.size() ? Z_FINISH : Z_NO_FLUSH);
        out.append(room, 0, room.size() - z.avail_out);
        if (status == Z_STREAM_END) break;
        if (status != Z_OK) {
            ADD_FAILURE() << "deflate returned " << status << " after " << out.size() << " bytes";
            break;
        }
    }
    EXPECT_EQ(z.total_in, input.size());
    EXPECT_EQ(z.total_out, out.size());
    EXPECT_EQ(z.adler, adler32(1, bytes(input), static_cast<uInt>(input.size())));
    EXPECT_EQ(deflateEnd(&z), Z_OK);
    return out;
}

// What `deflated` inflates to; "(no zlib stream)" when it does not inflate whole.
std::string inflated(const std::string& deflated, std::size_t size) {
    std::string out(size + 1, '\0');
    uLongf n = out.size();
    if (::uncompress(bytes(out), &n, bytes(deflated), deflated.size()) != Z_OK)
        return "(no zlib stream)";
    out.resize(n);
    return out;
}

// Runs `work` with the calling thread held to one core: the pieces are deflated on it alone.
template <typename Work>
auto onOneCore(Work work) {
    cpu_set_t all, one;
    EXPECT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    EXPECT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    auto result = work();
    EXPECT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    return result;
}

// The program's zlib defaults are a fast path: on the general paths zlib is left as it is.
class DeflateLevel : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!fastPathsOn())
            GTEST_SKIP() << "KARVO_GENERAL_PATHS: zlib deflates every stream itself";
    }
};

TEST_F(DeflateLevel, DefaultIsFourAndALevelAskedForStays) {
    const std::string text = pathText(kPiece);  // one piece: zlib's own stream
    const std::string level4 = deflatedAt(text, 4);
    const std::string level6 = deflatedAt(text, 6);
    ASSERT_NE(level4, level6);  // the text tells the two levels apart
    EXPECT_EQ(deflatedByDefault(text, Z_DEFAULT_COMPRESSION), level4);
    EXPECT_EQ(deflatedByDefault(text, 6), level6);
    EXPECT_EQ(deflatedByDefault(text, 9), deflatedAt(text, 9));
    // compress() reaches deflateInit inside zlib: the default holds there too.
    EXPECT_EQ(compressed(text), level4);
    // A level asked for is zlib's own however long the stream.
    const std::string longer = pathText(3 * kPiece + 5);
    EXPECT_EQ(deflatedByDefault(longer, 6), deflatedAt(longer, 6));
}

// A stream at the default level inflates to its input at every length around the pieces'
// bounds; up to one piece it is zlib's level 4, beyond that the pieces (not zlib's one stream),
// the same bytes however the input and the room come, and on one core as on many. Even bytes
// that do not deflate stay within compressBound, as zlib's own do.
TEST_F(DeflateLevel, ALongStreamIsDeflatedInPiecesThatInflateToItsInput) {
    struct Case {
        std::size_t size;
        bool noisy;
    };
    const Case cases[] = {
        {0, false},
        {1, false},
        {1000, false},
        {kPiece - 1, false},
        {kPiece, false},
        {kPiece + 1, false},
        {kPiece + 20000, false},  // a last piece shorter than the window before it
        {2 * kPiece, false},
        {2 * kPiece + 1, false},
        {7 * kPiece + 12345, false},
        {kPiece, true},
        {kPiece + 1, true},
        {5 * kPiece + 777, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes" << (c.noisy ? " of noise" : ""));
        const std::string input = c.noisy ? noise(c.size) : pathText(c.size);
        const std::string whole = compressed(input);
        EXPECT_LE(whole.size(), compressBound(input.size()));
        EXPECT_EQ(inflated(whole, input.size()), input);
        ASSERT_GE(whole.size(), 2u);
        EXPECT_EQ(static_cast<unsigned char>(whole[1]) >> 6, 1);  // FLEVEL 1: levels 2 to 5
        if (c.size <= kPiece) {
            EXPECT_EQ(whole, deflatedAt(input, 4));
        } else {
            EXPECT_NE(whole, deflatedAt(input, 4));
        }
        EXPECT_EQ(deflatedByDefault(input, Z_DEFAULT_COMPRESSION), whole);
        EXPECT_EQ(onOneCore([&] { return compressed(input); }), whole);
        struct Steps {
            std::size_t in, out;
        };
        for (const Steps steps : {Steps{1000, 7}, Steps{kPiece, 65536}, Steps{kPiece + 3, 1 << 20},
                                  Steps{3 * kPiece - 1, 100}}) {
            SCOPED_TRACE(testing::Message()
                         << "input by " << steps.in << ", room by " << steps.out);
            if (steps.in < 10000 && c.size > 2 * kPiece) continue;  // the small steps are slow
            EXPECT_EQ(deflatedInSteps(input, steps.in, steps.out), whole);
        }
    }
}

// zlib's answers hold for a stream in pieces: too little room is Z_BUF_ERROR from compress(),
// no room or nothing to do is Z_BUF_ERROR from deflate, more after the end Z_STREAM_ERROR.
TEST_F(DeflateLevel, AStreamInPiecesAnswersAsZlibDoes) {
    const std::string input = pathText(3 * kPiece + 100);
    const std::string whole = compressed(input);
    for (const std::size_t room :
         {std::size_t{0}, std::size_t{1}, whole.size() / 2, whole.size() - 1}) {
        SCOPED_TRACE(testing::Message() << room << " bytes of room");
        std::string out(room + 1, '\0');
        uLongf size = room;
        EXPECT_EQ(::compress(bytes(out), &size, bytes(input), input.size()), Z_BUF_ERROR);
    }
    std::string out(whole.size(), '\0');
    uLongf size = out.size();
    ASSERT_EQ(::compress(bytes(out), &size, bytes(input), input.size()), Z_OK);
    EXPECT_EQ(size, whole.size());

    z_stream z{};
    ASSERT_EQ(deflateInit(&z, Z_DEFAULT_COMPRESSION), Z_OK);
    std::string room(whole.size() + 10, '\0');
    z.next_out = bytes(room);
    z.avail_out = 0;
    z.next_in = const_cast<Bytef*>(bytes(input));
    z.avail_in = static_cast<uInt>(input.size());
    EXPECT_EQ(deflate(&z, Z_NO_FLUSH), Z_BUF_ERROR);  // no room
    EXPECT_EQ(z.avail_in, input.size());
    z.avail_out = static_cast<uInt>(room.size());
    EXPECT_EQ(deflate(&z, Z_NO_FLUSH), Z_OK);
    EXPECT_EQ(z.avail_in, 0u);
    EXPECT_EQ(deflate(&z, Z_NO_FLUSH), Z_BUF_ERROR);  // nothing to do
    // Taken input makes the stream the pieces' to its end: other flushes are refused.
    EXPECT_EQ(deflate(&z, Z_SYNC_FLUSH), Z_STREAM_ERROR);
    EXPECT_EQ(deflateParams(&z, 9, Z_DEFAULT_STRATEGY), Z_STREAM_ERROR);
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(deflate(&z, Z_NO_FLUSH), Z_STREAM_ERROR);  // after the end
    room.resize(z.total_out);
    EXPECT_EQ(room, whole);
    EXPECT_EQ(deflateEnd(&z), Z_OK);

    // Ended before its end, as zlib says of its own.
    ASSERT_EQ(deflateInit(&z, Z_DEFAULT_COMPRESSION), Z_OK);
    z.next_in = const_cast<Bytef*>(bytes(input));
    z.avail_in = static_cast<uInt>(input.size());
    z.next_out = bytes(out);
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_NO_FLUSH), Z_OK);
    EXPECT_EQ(deflateEnd(&z), Z_DATA_ERROR);

    // Reset, it starts again from nothing.
    ASSERT_EQ(deflateInit(&z, Z_DEFAULT_COMPRESSION), Z_OK);
    z.next_in = const_cast<Bytef*>(bytes(input));
    z.avail_in = static_cast<uInt>(input.size() / 3);
    z.next_out = bytes(out);
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_NO_FLUSH), Z_OK);
    ASSERT_EQ(deflateReset(&z), Z_OK);
    z.next_in = const_cast<Bytef*>(bytes(input));
    z.avail_in = static_cast<uInt>(input.size());
    z.next_out = bytes(out);
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(out.substr(0, z.total_out), whole);
    EXPECT_EQ(deflateEnd(&z), Z_OK);
}

// Before it takes input, a stream given a level or a dictionary of its caller's is zlib's own.
TEST_F(DeflateLevel, AStreamSetUpFurtherBeforeItsInputIsZlibsOwn) {
    const std::string input = pathText(3 * kPiece + 100);
    const std::string dictionary = pathText(1000);
    struct Case {
        const char* name;
        bool dictionary;
    };
    for (const Case c : {Case{"level 1", false}, Case{"dictionary", true}}) {
        SCOPED_TRACE(c.name);
        std::string expected;
        {
            z_stream z{};
            ASSERT_EQ(deflateInit2(&z, c.dictionary ? 4 : 1, Z_DEFLATED, MAX_WBITS, 8,
                                   Z_DEFAULT_STRATEGY),
                      Z_OK);
            if (c.dictionary) {
                ASSERT_EQ(deflateSetDictionary(&z, bytes(dictionary),
                                               static_cast<uInt>(dictionary.size())),
                          Z_OK);
            }
            expected.resize(deflateBound(&z, input.size()));
            z.next_in = const_cast<Bytef*>(bytes(input));
            z.avail_in = static_cast<uInt>(input.size());
            z.next_out = bytes(expected);
            z.avail_out = static_cast<uInt>(expected.size());
            ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
            expected.resize(z.total_out);
            deflateEnd(&z);
        }
        z_stream z{};
        ASSERT_EQ(deflateInit(&z, Z_DEFAULT_COMPRESSION), Z_OK);
        if (c.dictionary) {
            ASSERT_EQ(
                deflateSetDictionary(&z, bytes(dictionary), static_cast<uInt>(dictionary.size())),
                Z_OK);
        } else {
            ASSERT_EQ(deflateParams(&z, 1, Z_DEFAULT_STRATEGY), Z_OK);
        }
        std::string out(deflateBound(&z, input.size()), '\0');
        z.next_in = const_cast<Bytef*>(bytes(input));
        z.avail_in = static_cast<uInt>(input.size());
        z.next_out = bytes(out);
        z.avail_out = static_cast<uInt>(out.size());
        ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
        out.resize(z.total_out);
        EXPECT_EQ(deflateEnd(&z), Z_OK);
        EXPECT_EQ(out, expected);
    }
}

// The longest zlib stream of the PDF at `path`: the page's.
std::string pageStream(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string pdf = file.readAll().toStdString();
    std::string longest;
    for (std::size_t at = pdf.find("stream\n"); at != std::string::npos;
         at = pdf.find("stream\n", at + 1)) {
        if (at >= 3 && pdf.compare(at - 3, 3, "end") == 0) continue;
        const std::size_t begin = at + 7;
        const std::size_t end = pdf.find("endstream", begin);
        EXPECT_NE(end, std::string::npos);
        if (end == std::string::npos) break;
        if (end - begin > longest.size()) longest = pdf.substr(begin, end - begin);
    }
    while (!longest.empty() && (longest.back() == '\n' || longest.back() == '\r'))
        longest.pop_back();
    return longest;
}

// The page stream Qt's PDF engine writes is the program's default deflation of its text:
// zlib's level 4 for a page of one piece, the pieces for a longer page (a Qt with a zlib of
// its own would write one level-6 stream).
TEST_F(DeflateLevel, PdfPageStreamIsDeflatedAtTheProgramsDefault) {
    struct Case {
        int points;
        bool pieces;
    };
    for (const Case c : {Case{6000, false}, Case{200000, true}}) {
        SCOPED_TRACE(testing::Message() << c.points << " points");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath("page.pdf");
        QString error;
        auto surface = QtPrinterSurface::toPdf(path, 600, &error);
        ASSERT_NE(surface, nullptr) << error.toStdString();
        std::vector<DevPoint> line;
        for (int i = 0; i < c.points; ++i)
            line.push_back(
                {100 + (i * 13) % 4000, 100 + static_cast<int>((std::int64_t{i} * i) % 6000)});
        surface->polyline(line, Pen{kBlack, 5});
        ASSERT_TRUE(surface->finish(&error)) << error.toStdString();

        const std::string stream = pageStream(path);
        ASSERT_GT(stream.size(), 2u);
        std::string text(64 << 20, '\0');
        uLongf size = text.size();
        ASSERT_EQ(::uncompress(bytes(text), &size, bytes(stream), stream.size()), Z_OK);
        text.resize(size);
        EXPECT_EQ(text.size() > kPiece, c.pieces) << text.size() << " bytes of page text";
        EXPECT_EQ(stream, compressed(text));
        EXPECT_EQ(stream == deflatedAt(text, 4), !c.pieces);
        EXPECT_NE(stream, deflatedAt(text, 6));
    }
}

}  // namespace
}  // namespace karvo::surface
