// SPDX-License-Identifier: MIT
// karvo-render as scripts call it: its outputs, its messages on standard error and its exit
// status.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "metafile/wmf_reader.h"
#include "support/temp_files.h"
#include "surface/fast_paths.h"

namespace {

struct RenderRun {
    int status = -1;
    std::string err;
};

// Runs karvo-render with `args` (already quoted for the shell) in `cwd`, with the variables
// of `env` ("NAME=value ...") added to its environment.
RenderRun render(const std::string& cwd, const std::string& args, const std::string& env = {}) {
    // Standard error goes to a file of its own, never into the folder the run reads.
    char errName[] = "/tmp/karvo-render-stderr-XXXXXX";
    const int fd = ::mkstemp(errName);
    if (fd >= 0) ::close(fd);
    const std::string errFile = errName;
    const std::string cmd = "cd '" + cwd + "' && " + env + " '" KARVO_RENDER_EXE "' " + args +
                            " 2>'" + errFile + "' >/dev/null";
    RenderRun r;
    const int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(errFile);
    std::stringstream ss;
    ss << in.rdbuf();
    r.err = ss.str();
    std::remove(errFile.c_str());
    return r;
}

using karvo::test::bytesOf;

std::string exampleSlots() {
    std::ifstream in(KARVO_SOURCE_DIR "/examples/page.args");
    std::string line, args;
    while (std::getline(in, line))
        if (!line.empty()) args += "'" + line + "' ";
    return args;
}

TEST(KarvoRender, ExamplePageOnEveryOutput) {
    karvo::test::TempDir dir;
    const std::string examples = KARVO_SOURCE_DIR "/examples";
    struct Case {
        const char* name;
        std::string header;
    };
    const Case cases[] = {
        {"page.png", "\x89PNG"},
        {"page.pdf", "%PDF"},
        {"page.wmf", "\xD7\xCD\xC6\x9A"},
        {"page.svg", "<?xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = (dir.path() / c.name).string();
        const RenderRun r = render(examples, "-o '" + out + "' " + exampleSlots());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(bytesOf(out).substr(0, c.header.size()), c.header);
    }
    // The page picture is the A4 page at 96 dpi: 11907 × 16840 twips at 15 twips per pixel.
    const QImage png((dir.path() / "page.png").string().c_str());
    EXPECT_EQ(png.width(), 794);
    EXPECT_EQ(png.height(), 1123);
    const auto wmf = bytesOf((dir.path() / "page.wmf").string());
    const std::vector<std::uint8_t> bytes(wmf.begin(), wmf.end());
    const auto file = karvo::surface::readWmf(bytes);
    ASSERT_TRUE(file.placeable.has_value());
    // The whole page is recorded as drawn: the first hiding polygon closes 200 mm below corner
    // A of graph A (A.y = 19 + 25 + 50 · sin 30° = 69 mm), and those of the lower graphs
    // reach past the bottom of the page.
    int lowest = 0;
    std::optional<karvo::surface::WmfRecord> first;
    for (const auto& rec : file.records) {
        if (!rec.is(karvo::surface::WmfFunction::Polygon)) continue;
        if (!first) first = rec;
        for (const auto& p : rec.points()) lowest = std::max(lowest, p.y);
    }
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->points().front().y, static_cast<int>(std::nearbyint(269.0f * 56.692909f)));
    EXPECT_GT(lowest, 16840);
}

// Ink pixels (darker than mid grey) of `a` with no ink of `b` in the 3 x 3 pixels around.
int loneInk(const QImage& a, const QImage& b) {
    const auto ink = [](const QImage& image, int x, int y) {
        return x >= 0 && y >= 0 && x < image.width() && y < image.height() &&
               qGray(image.pixel(x, y)) < 128;
    };
    int lone = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (!ink(a, x, y)) continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) near = ink(b, x + dx, y + dy);
            lone += !near;
        }
    return lone;
}

// Visible lines: every output is written; the metafile and its SVG hold the seen runs of the
// curves only (no hiding polygon on a page whose graphs do not overlap), far smaller, as
// paths of relative steps in the SVG; the page picture has the painted page's ink.
TEST(KarvoRender, VisibleLinesOnEveryOutput) {
    karvo::test::TempDir dir;
    const std::string examples = KARVO_SOURCE_DIR "/examples";
    for (const char* kind : {"png", "pdf", "wmf", "svg"}) {
        for (const char* mode : {"painted", "visible"}) {
            SCOPED_TRACE(std::string(kind) + " " + mode);
            const std::string out = (dir.path() / (std::string(mode) + "." + kind)).string();
            const RenderRun r = render(
                examples, std::string("--lines ") + mode + " -o '" + out + "' " + exampleSlots());
            EXPECT_EQ(r.status, 0) << r.err;
        }
    }
    const auto painted = bytesOf((dir.path() / "painted.wmf").string());
    const auto visible = bytesOf((dir.path() / "visible.wmf").string());
    EXPECT_LT(visible.size() * 3, painted.size() * 2);
    const std::vector<std::uint8_t> bytes(visible.begin(), visible.end());
    int polylines = 0, polygons = 0;
    for (const auto& rec : karvo::surface::readWmf(bytes).records) {
        polygons += rec.is(karvo::surface::WmfFunction::Polygon);
        polylines += rec.is(karvo::surface::WmfFunction::Polyline);
    }
    EXPECT_GT(polylines, 0);
    // Only white cover where a lower graph rises over the drawing of the row above.
    EXPECT_LE(polygons, 6);
    const std::string svg = bytesOf((dir.path() / "visible.svg").string());
    EXPECT_EQ(svg.find("<polyline"), std::string::npos);
    const auto path = svg.find("<path d=\"M");
    ASSERT_NE(path, std::string::npos);
    const auto steps = svg.find('l', path);
    ASSERT_NE(steps, std::string::npos);
    EXPECT_NE(svg.find('m', steps), std::string::npos);
    EXPECT_LT(svg.size() * 2, bytesOf((dir.path() / "painted.svg").string()).size());

    const QImage a((dir.path() / "painted.png").string().c_str());
    const QImage b((dir.path() / "visible.png").string().c_str());
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(loneInk(a, b), 0);
    EXPECT_EQ(loneInk(b, a), 0);

    // Without --lines, the vector pages of a file (.pdf, .svg) have visible lines, as the
    // window's save writes them; the picture and the metafile keep the painted drawing.
    struct Default {
        const char* kind;
        const char* sameAs;
    };
    for (const Default& d : {Default{"svg", "visible"}, Default{"wmf", "painted"}}) {
        SCOPED_TRACE(d.kind);
        const std::string out = (dir.path() / (std::string("default.") + d.kind)).string();
        ASSERT_EQ(render(examples, "-o '" + out + "' " + exampleSlots()).status, 0);
        EXPECT_EQ(bytesOf(out),
                  bytesOf((dir.path() / (std::string(d.sameAs) + "." + d.kind)).string()));
    }
    const std::string pdf = (dir.path() / "default.pdf").string();
    ASSERT_EQ(render(examples, "-o '" + pdf + "' " + exampleSlots()).status, 0);
    // The visible page has no hiding polygons: a fifth smaller at least (its fonts are the same).
    EXPECT_LT(bytesOf(pdf).size() * 5, bytesOf((dir.path() / "painted.pdf").string()).size() * 4);
    const std::string png = (dir.path() / "default.png").string();
    ASSERT_EQ(render(examples, "-o '" + png + "' " + exampleSlots()).status, 0);
    EXPECT_EQ(QImage(png.c_str()), a);
}

// The PDF page is compressed at the program's zlib default level (see deflate_level.cpp),
// which the zlib header of every compressed stream tells: FLEVEL 1 is levels 2 to 5, and
// zlib's own default writes 2. The streams still inflate to the page's drawing.
TEST(KarvoRender, PdfStreamsAtTheProgramsDeflateLevel) {
    if (!karvo::surface::fastPathsOn())
        GTEST_SKIP() << "KARVO_GENERAL_PATHS: zlib deflates the streams at its own level";
    karvo::test::TempDir dir;
    const std::string out = (dir.path() / "page.pdf").string();
    const RenderRun r =
        render(KARVO_SOURCE_DIR "/examples", "--lines painted -o '" + out + "' " + exampleSlots());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string pdf = bytesOf(out);
    int zlibStreams = 0;
    std::size_t longest = 0;
    std::string page;
    for (std::size_t at = pdf.find("stream\n"); at != std::string::npos;
         at = pdf.find("stream\n", at + 1)) {
        if (at >= 3 && pdf.compare(at - 3, 3, "end") == 0) continue;
        const std::size_t begin = at + 7;
        const std::size_t end = pdf.find("endstream", begin);
        ASSERT_NE(end, std::string::npos);
        if (end - begin < 2 || static_cast<unsigned char>(pdf[begin]) != 0x78) continue;
        ++zlibStreams;
        EXPECT_EQ(static_cast<unsigned char>(pdf[begin + 1]) >> 6, 1) << "stream at " << begin;
        std::string inflated(64 << 20, '\0');
        uLongf size = inflated.size();
        const int status =
            ::uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size,
                         reinterpret_cast<const Bytef*>(pdf.data() + begin), end - begin);
        EXPECT_EQ(status, Z_OK) << "stream at " << begin;
        if (status == Z_OK && size > longest) {
            longest = size;
            page = inflated.substr(0, size);
        }
    }
    EXPECT_GT(zlibStreams, 0);
    // The page: mesh lines as path points, the white hiding polygons filled and outlined.
    EXPECT_NE(page.find(" l\n"), std::string::npos);
    EXPECT_NE(page.find("B*"), std::string::npos);
}

// What a PDF file draws: its inflated streams with the random tags of the font subsets left
// out, in a sorted order (the engine writes the fonts in no fixed order).
std::vector<std::string> pdfDrawing(const std::string& pdf) {
    std::vector<std::string> streams;
    for (std::size_t at = pdf.find("stream\n"); at != std::string::npos;
         at = pdf.find("stream\n", at + 1)) {
        if (at >= 3 && pdf.compare(at - 3, 3, "end") == 0) continue;
        const std::size_t begin = at + 7;
        const std::size_t end = pdf.find("endstream", begin);
        if (end == std::string::npos) break;
        std::string inflated(64 << 20, '\0');
        uLongf size = inflated.size();
        if (::uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size,
                         reinterpret_cast<const Bytef*>(pdf.data() + begin), end - begin) != Z_OK)
            continue;
        inflated.resize(size);
        for (std::size_t tag = inflated.find('+'); tag != std::string::npos;
             tag = inflated.find('+', tag + 1)) {
            if (tag < 7 || inflated[tag - 7] != '/') continue;
            const bool capitals = std::all_of(inflated.begin() + static_cast<long>(tag) - 6,
                                              inflated.begin() + static_cast<long>(tag),
                                              [](char c) { return c >= 'A' && c <= 'Z'; });
            if (capitals) inflated.replace(tag - 6, 6, "SUBSET");
        }
        streams.push_back(std::move(inflated));
    }
    std::sort(streams.begin(), streams.end());
    return streams;
}

// Every fast path gives way to the general one with KARVO_GENERAL_PATHS=1: the same pages, in
// pixels for pictures, in what is drawn for a PDF and byte for byte for the metafile and SVG.
TEST(KarvoRender, GeneralPathsDrawTheSamePages) {
    if (!karvo::surface::fastPathsOn()) GTEST_SKIP() << "the run is on the general paths already";
    karvo::test::TempDir dir;
    const std::string examples = KARVO_SOURCE_DIR "/examples";
    struct Case {
        const char* name;
        const char* options;
    };
    const Case cases[] = {
        {"page.png", ""},
        {"page.pdf", ""},
        {"page.wmf", ""},
        {"page.svg", ""},
        {"printer.png", "--target printer --printer-dpi 300"},
        {"hidpi.png", "--screen-dpi 192"},
        {"visible.pdf", "--lines visible"},
        {"selection.svg", "--selection 20,30,150,160"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string fast = (dir.path() / (std::string("fast-") + c.name)).string();
        const std::string general = (dir.path() / (std::string("general-") + c.name)).string();
        const std::string slots = " " + exampleSlots();
        const RenderRun f = render(examples, std::string(c.options) + " -o '" + fast + "'" + slots);
        const RenderRun g =
            render(examples, std::string(c.options) + " -o '" + general + "'" + slots,
                   "KARVO_GENERAL_PATHS=1");
        ASSERT_EQ(f.status, 0) << f.err;
        ASSERT_EQ(g.status, 0) << g.err;
        const std::string name = c.name;
        if (name.ends_with(".png")) {
            const QImage a(QString::fromStdString(fast)), b(QString::fromStdString(general));
            ASSERT_FALSE(a.isNull());
            EXPECT_EQ(a, b);
        } else if (name.ends_with(".pdf")) {
            const std::vector<std::string> a = pdfDrawing(bytesOf(fast));
            ASSERT_FALSE(a.empty());
            EXPECT_TRUE(a == pdfDrawing(bytesOf(general)));
        } else {
            EXPECT_EQ(bytesOf(fast), bytesOf(general));
        }
    }
}

TEST(KarvoRender, MetafileFontAndTextRecords) {
    using karvo::surface::WmfFunction;
    karvo::test::TempDir dir;
    karvo::test::FormatLines lines;
    // Only the Z numbers, size 4, on a flat base: O = (25, 45) mm, T = (25, 15) mm.
    lines.line1 = "30, 20, 30, 0, 5, 0, 0";
    lines.line2 = "0, 0, 1, 0, 1";
    lines.line3 = "0, 0, 0, 30";
    lines.line4 = "0, 0, 0, 40";
    lines.line5 = "4, 1, 0, 10";
    lines.line6 = "0, \"\"";
    lines.line7 = "0, \"\"";
    lines.line8 = "0, \"\"";
    dir.write("f.dat", lines.text());
    const RenderRun r = render(dir.path().string(), "-o out.wmf A=f.dat");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto wmf = bytesOf((dir.path() / "out.wmf").string());
    const auto file = karvo::surface::readWmf(std::vector<std::uint8_t>(wmf.begin(), wmf.end()));
    std::vector<karvo::surface::WmfRecord> fonts, texts;
    for (const auto& rec : file.records) {
        if (rec.is(WmfFunction::CreateFontIndirect)) fonts.push_back(rec);
        if (rec.is(WmfFunction::TextOut)) texts.push_back(rec);
    }
    ASSERT_EQ(texts.size(), 2u);
    // w = 2 · 15 twips per screen pixel · 4 = 120 twips, cell round(1.5 · 120) = 180.
    const auto font = std::find_if(fonts.begin(), fonts.end(),
                                   [](const auto& f) { return f.font().width == 120; });
    ASSERT_NE(font, fonts.end());
    EXPECT_EQ(font->font().height, 180);
    EXPECT_EQ(font->font().escapement, 0);
    EXPECT_EQ(font->font().weight, 500);
    EXPECT_EQ(font->font().charset, 128) << "SHIFTJIS_CHARSET: the texts are CP932";
    EXPECT_EQ(font->font().face, "\x82\x6C\x82\x72\x20\x82\x6F\x96\xBE\x92\xA9");  // ＭＳ Ｐ明朝
    EXPECT_EQ(texts[0].text(), "0.0");
    EXPECT_EQ(texts[1].text(), "10.0");
    // The floor number's cell top stands h / 1.5 above O, h = 180 / 56.692909 mm.
    const double h = 180 / 56.692909;
    EXPECT_EQ(texts[0].textPoint().y, static_cast<int>(std::nearbyint((45 - h / 1.5) * 56.692909)));
    EXPECT_EQ(texts[1].textPoint().y, static_cast<int>(std::nearbyint((15 - h / 3) * 56.692909)));
    EXPECT_LT(texts[0].textPoint().x, static_cast<int>(std::nearbyint(25 * 56.692909)));
}

TEST(KarvoRender, ScreenMessagesGoToStandardErrorInOrder) {
    karvo::test::TempDir dir;
    karvo::test::FormatLines bad;
    bad.line1 = "60, 40, 30, 0, 5, 0, 2";  // FNT
    bad.line2 = "95, 20, 1, 0, 1";         // FXD
    dir.write("a.dat", bad.text());
    dir.write("e.dat", karvo::test::FormatLines().text());
    dir.write("e_z.dat", "1 3 0 0 0");
    const RenderRun r = render(dir.path().string(), "-o out.png A=a.dat E=e.dat,e_z.dat");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(
        r.err,
        "[ 1st Format Data Error] FNT は 0, 1 から選んで下さい。FNT=0 として描画を継続します。\n"
        "  slot A, format file a.dat: line 4, value 7 (FNT) is 2; it must be 0 (Mincho) or 1 "
        "(Gothic); 0 is used\n"
        "[ 1st Format Data Error] FXD は 0 以上，90 未満に設定して下さい。FXD=30 "
        "として描画を継続します。\n"
        "  slot A, format file a.dat: line 6, value 1 (FXD) is 95; it must be at least 0 and "
        "below 90 degrees; 30 is used\n"
        "[] データ数が不正です。ファイルを見直して下さい。描画を中断します。\n"
        "  slot E, numeric file e_z.dat: XN = 1 and YN = 3 (the first two values): a grid needs "
        "at least 2 by 2 points\n");

    // The printer shows no message; the skipped graph is noted, with the same detail.
    const RenderRun p = render(dir.path().string(), "-o out.pdf A=a.dat E=e.dat,e_z.dat");
    EXPECT_EQ(p.status, 1);
    EXPECT_EQ(p.err.find("[ 1st"), std::string::npos);
    EXPECT_NE(p.err.find("karvo-render: slot E was not drawn: "
                         "データ数が不正です。ファイルを見直して下さい。描画を中断します。\n"
                         "  slot E, numeric file e_z.dat: XN = 1 and YN = 3"),
              std::string::npos)
        << p.err;
}

TEST(KarvoRender, BadArgumentsWriteNoPage) {
    karvo::test::TempDir dir;
    dir.write("a.dat", karvo::test::FormatLines().text());
    const char* cases[] = {
        "A=a.dat",                               // no output
        "-o out.bmp A=a.dat",                    // unknown kind of output
        "-o out.png G=a.dat",                    // no such slot
        "-o out.png A=a.dat A=a.dat",            // a slot twice
        "-o out.png A=a.dat,b,c,d",              // four files
        "-o out.png --screen-dpi 0 A=a.dat",     // resolution out of range
        "-o out.png --target metafile A=a.dat",  // a target the output cannot hold
        "-o out.wmf --selection 1,2,3 A=a.dat",  // three corners
        "-o no/such/folder/out.png A=a.dat",     // output folder missing
        "-o out.png --lines hidden A=a.dat",     // no such line mode
        "--frobnicate -o out.png",
        "-o out.png",                                  // no slot: a blank page nobody asked for
        "-o out.pdf --selection 10,10,50,50 A=a.dat",  // a PDF is the whole printed page
    };
    for (const char* args : cases) {
        SCOPED_TRACE(args);
        const RenderRun r = render(dir.path().string(), args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("karvo-render:"), std::string::npos);
        EXPECT_FALSE(std::ifstream((dir.path() / "out.png").string()).good());
    }
}

// The selection's corners are decimal numbers, blanks and a sign allowed: one too small for a
// float is that small number, a hexadecimal one is none.
TEST(KarvoRender, SelectionCornersAreDecimalNumbers) {
    struct Case {
        const char* selection;
        bool taken;
    };
    const Case cases[] = {
        {"1e-45,0,100,100", true},  {"+10, 10 ,100,100", true}, {"0x10,0,100,100", false},
        {"10,10,100,100mm", false}, {"10,,100,100", false},     {"nan,10,100,100", false},
        {"1e39,10,100,100", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection);
        karvo::test::TempDir dir;
        const std::string out = (dir.path() / "sel.svg").string();
        const RenderRun r =
            render(KARVO_SOURCE_DIR "/examples",
                   "--selection '" + std::string(c.selection) + "' -o '" + out + "' A=1_hill.dat");
        if (c.taken) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_TRUE(std::filesystem::is_regular_file(out));
        } else {
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.err, std::string("karvo-render: --selection takes four numbers X1,Y1,X2,Y2 "
                                         "in millimetres: ") +
                                 c.selection + "\n(see karvo-render --help)\n");
        }
    }
}

// A metafile's window holds 16-bit twips: a selection beyond them is refused before anything
// is drawn, with a usage error (it used to end the run by an uncaught exception).
TEST(KarvoRender, SelectionsBeyondTheMetafileRangeAreRefused) {
    struct Case {
        const char* selection;
        bool fits;
    };
    const Case cases[] = {
        {"0,0,577,577", true},        // the largest square
        {"-577,-577,0,0", true},      // the farthest top left corner
        {"577,577,-0.5,-0.5", true},  // corners in either order
        {"0,0,578,10", false},        // a side of more than 32767 twips
        {"-579,0,10,10", false},      // a corner below -32768 twips
        {"300,0,600,10", false},      // the far corner beyond the range
        {"0,0,1e30,10", false},       // beyond any device's coordinates
        {"-1e30,5,1e30,10", false},
    };
    for (const Case& c : cases) {
        for (const char* kind : {"wmf", "svg"}) {
            SCOPED_TRACE(std::string(c.selection) + " " + kind);
            karvo::test::TempDir dir;
            const std::string out = (dir.path() / (std::string("sel.") + kind)).string();
            const RenderRun r =
                render(KARVO_SOURCE_DIR "/examples", "--selection " + std::string(c.selection) +
                                                         " -o '" + out + "' " + exampleSlots());
            if (c.fits) {
                EXPECT_EQ(r.status, 0) << r.err;
                EXPECT_TRUE(std::filesystem::is_regular_file(out));
            } else {
                EXPECT_EQ(r.status, 2);
                EXPECT_EQ(r.err, std::string("karvo-render: --selection must lie within 578 mm of "
                                             "the page's top left corner: ") +
                                     c.selection + "\n(see karvo-render --help)\n");
                EXPECT_FALSE(std::filesystem::exists(out));
            }
        }
    }
}

// A page that cannot be written is a failure, never a success; a device named as the output
// is left where it is.
TEST(KarvoRender, FullDeviceIsAnError) {
    for (const char* kind : {"png", "pdf", "wmf", "svg"}) {
        SCOPED_TRACE(kind);
        karvo::test::TempDir dir;
        const std::string link = (dir.path() / (std::string("out.") + kind)).string();
        ASSERT_EQ(::symlink("/dev/full", link.c_str()), 0);
        const RenderRun r =
            render(KARVO_SOURCE_DIR "/examples", "-o '" + link + "' " + exampleSlots());
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find("karvo-render: cannot write"), std::string::npos) << r.err;
        EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
    }
}

TEST(KarvoRender, EmptyFieldsLeaveBoxesEmpty) {
    karvo::test::TempDir dir;
    dir.write("f.dat", karvo::test::FormatLines().text());
    dir.write("c.txt", "a comment\r\n");
    // B has a frame and comments but no numeric file; slots not named stay empty.
    const RenderRun r = render(dir.path().string(), "-o out.png B=f.dat,,c.txt");
    EXPECT_EQ(r.status, 0) << r.err;
    // A blank page is asked for by naming a slot and leaving it empty.
    const RenderRun none = render(dir.path().string(), "-o empty.svg A=");
    EXPECT_EQ(none.status, 0) << none.err;
}

// --selection cuts the page picture to the rectangle, as the window's "PNG as shown" does:
// 20..150 mm and 30..160 mm at 15 twips per pixel are the pixels 76..566 and 113..604.
TEST(KarvoRender, SelectionCutsThePagePicture) {
    karvo::test::TempDir dir;
    const std::string examples = KARVO_SOURCE_DIR "/examples";
    const std::string whole = (dir.path() / "whole.png").string();
    const std::string cut = (dir.path() / "cut.png").string();
    ASSERT_EQ(render(examples, "-o '" + whole + "' " + exampleSlots()).status, 0);
    const RenderRun r =
        render(examples, "--selection 20,30,150,160 -o '" + cut + "' " + exampleSlots());
    ASSERT_EQ(r.status, 0) << r.err;
    const QImage page(QString::fromStdString(whole));
    const QImage part(QString::fromStdString(cut));
    ASSERT_EQ(part.size(), QSize(491, 492));
    EXPECT_EQ(part.convertToFormat(QImage::Format_RGB32),
              page.copy(76, 113, 491, 492).convertToFormat(QImage::Format_RGB32));
}

// Standard input, /dev/stdin, a FIFO and a process substitution are read once, whole, in
// slot order: the page is the page of the same files on the disk, on every target.
TEST(KarvoRender, StreamsAreReadOnceWhole) {
    karvo::test::TempDir dir;
    const std::string ex = KARVO_SOURCE_DIR "/examples/";
    const std::string files = "'" + ex + "1_hill.dat','" + ex + "1_hill_z.dat','" + ex +
                              "1_hill.txt' B='" + ex + "2_saddle.dat','" + ex + "2_saddle_z.dat'";
    ASSERT_EQ(::mkfifo((dir.path() / "grid.fifo").c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string command;  // for bash, in the folder; writes out.KIND
    };
    const std::string render = std::string("'") + KARVO_RENDER_EXE + "'";
    const Case cases[] = {
        {"numeric file from standard input", render + " -o out.KIND A='" + ex + "1_hill.dat',-,'" +
                                                 ex + "1_hill.txt' B='" + ex + "2_saddle.dat','" +
                                                 ex + "2_saddle_z.dat' < '" + ex + "1_hill_z.dat'"},
        {"format file from /dev/stdin",
         "cat '" + ex + "2_saddle.dat' | " + render + " -o out.KIND A='" + ex + "1_hill.dat','" +
             ex + "1_hill_z.dat','" + ex + "1_hill.txt' B=/dev/stdin,'" + ex + "2_saddle_z.dat'"},
        {"every file from process substitutions",
         render + " -o out.KIND A=<(cat '" + ex + "1_hill.dat'),<(cat '" + ex +
             "1_hill_z.dat'),<(cat '" + ex + "1_hill.txt') B=<(cat '" + ex +
             "2_saddle.dat'),<(cat '" + ex + "2_saddle_z.dat')"},
        // The writer gives up after a while, should the run not open the FIFO.
        {"a FIFO written after the run starts",
         "(sleep 0.3; timeout 20 sh -c \"cat '" + ex + "2_saddle_z.dat' > grid.fifo\") & " +
             render + " -o out.KIND A='" + ex + "1_hill.dat','" + ex + "1_hill_z.dat','" + ex +
             "1_hill.txt' B='" + ex + "2_saddle.dat',grid.fifo; wait"},
    };
    for (const char* kind : {"png", "svg"}) {
        const std::string reference = (dir.path() / (std::string("reference.") + kind)).string();
        ASSERT_EQ(::render(dir.path().string(), "-o '" + reference + "' A=" + files).status, 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + kind);
            std::string command = c.command;
            command.replace(command.find("KIND"), 4, kind);
            const std::string out = (dir.path() / (std::string("out.") + kind)).string();
            std::filesystem::remove(out);
            const std::string script = dir.write(
                "run.sh", "cd '" + dir.path().string() + "' || exit 9\n" + command + "\n");
            const int raw = std::system(("bash '" + script + "' 2>/dev/null").c_str());
            ASSERT_TRUE(WIFEXITED(raw));
            EXPECT_EQ(WEXITSTATUS(raw), 0);
            if (std::string(kind) == "png")
                EXPECT_EQ(QImage(out.c_str()), QImage(reference.c_str()));
            else
                EXPECT_EQ(bytesOf(out), bytesOf(reference));
        }
    }
    // Standard input is read once: it may stand for one file only.
    const RenderRun twice =
        ::render(dir.path().string(), "-o out.png A=-,- < '" + ex + "1_hill_z.dat'");
    EXPECT_EQ(twice.status, 2);
    EXPECT_EQ(twice.err,
              "karvo-render: \"-\" (standard input) may stand for one file of the run only: it "
              "is read once\n(see karvo-render --help)\n");
}

// Heights outside a fixed Z range are drawn beyond the frame as the program draws them; every
// target says how many, with what to change, and the run ends with 1.
TEST(KarvoRender, HeightsBeyondAFixedRangeAreNoted) {
    karvo::test::TempDir dir;
    karvo::test::FormatLines fixed, automatic;
    fixed.line5 = "4, 1, 0, 10";
    automatic.line5 = "4, 1, 0, 0";
    dir.write("fixed.dat", fixed.text());
    dir.write("auto.dat", automatic.text());
    dir.write("inside_z.dat", "3 2 0 5 10 1 2 3");
    dir.write("outside_z.dat", "3 2 0 5 10.5 11 -1 3");
    std::string many = "100 100";
    for (int i = 0; i < 10000; ++i) many += i < 1234 ? " 12" : " 5";
    dir.write("many_z.dat", many);
    struct Case {
        const char* slots;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {"A=fixed.dat,inside_z.dat", 0, ""},
        {"A=auto.dat,outside_z.dat", 0, ""},
        {"A=fixed.dat,inside_z.dat C=fixed.dat,outside_z.dat", 1,
         "karvo-render: slot C: 3 of 6 heights lie outside ZMN..ZMX and are drawn beyond the "
         "frame\n"
         "  format file fixed.dat: line 13 gives ZMN = 0 and ZMX = 10, while the heights of the "
         "numeric file outside_z.dat run from -1 to 11 (ZMN = ZMX takes the range from the "
         "heights)\n"},
        {"B=fixed.dat,many_z.dat", 1,
         "karvo-render: slot B: 1 234 of 10 000 heights lie outside ZMN..ZMX and are drawn "
         "beyond the frame\n"
         "  format file fixed.dat: line 13 gives ZMN = 0 and ZMX = 10, while the heights of the "
         "numeric file many_z.dat run from 5 to 12 (ZMN = ZMX takes the range from the "
         "heights)\n"},
    };
    for (const Case& c : cases) {
        for (const char* kind : {"png", "pdf", "wmf"}) {
            SCOPED_TRACE(std::string(c.slots) + " " + kind);
            const RenderRun r =
                render(dir.path().string(), std::string("-o out.") + kind + " " + c.slots);
            EXPECT_EQ(r.status, c.status);
            EXPECT_EQ(r.err, c.err);
        }
    }
}

// karvo-render --template writes a format file the program reads like any other: a page
// drawn from it with the example's heights has no message.
TEST(KarvoRender, TheTemplateDrawsAPage) {
    karvo::test::TempDir dir;
    const std::string ex = KARVO_SOURCE_DIR "/examples/";
    const std::string command = std::string("cd '") + dir.path().string() + "' && '" +
                                KARVO_RENDER_EXE + "' --template > mine.dat";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string mine = bytesOf((dir.path() / "mine.dat").string());
    EXPECT_EQ(std::count(mine.begin(), mine.end(), '\n'), 20);
    const RenderRun r =
        render(dir.path().string(), "-o mine.png A=mine.dat,'" + ex + "1_hill_z.dat'");
    EXPECT_EQ(r.status, 0) << r.err;
    const QImage page((dir.path() / "mine.png").string().c_str());
    ASSERT_FALSE(page.isNull());
    // The graph is drawn: ink in slot A, from 25 mm right and 10 mm down (3.78 pixels a
    // millimetre at 96 dpi) over the 50 + 35 mm of its base and more.
    int ink = 0;
    for (int y = 38; y < 340; ++y)
        for (int x = 95; x < 400; ++x) ink += qGray(page.pixel(x, y)) < 128;
    EXPECT_GT(ink, 2000);
}

// A UTF-8 byte order mark at the start of a numeric or comment file is skipped, as in a format
// file: the page is that of the same files without it.
TEST(KarvoRender, AByteOrderMarkIsSkipped) {
    karvo::test::TempDir dir;
    const std::string ex = KARVO_SOURCE_DIR "/examples/";
    const std::string bom = "\xEF\xBB\xBF";
    for (const char* name : {"1_hill.dat", "1_hill_z.dat", "1_hill.txt"}) {
        dir.write(name, bytesOf(ex + name));
        dir.write(std::string("bom_") + name, bom + bytesOf(ex + name));
    }
    const RenderRun plain =
        render(dir.path().string(), "-o plain.png A=1_hill.dat,1_hill_z.dat,1_hill.txt");
    const RenderRun marked = render(
        dir.path().string(), "-o marked.png A=bom_1_hill.dat,bom_1_hill_z.dat,bom_1_hill.txt");
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(marked.status, 0) << marked.err;
    EXPECT_EQ(QImage((dir.path() / "marked.png").string().c_str()),
              QImage((dir.path() / "plain.png").string().c_str()));
}

}  // namespace
