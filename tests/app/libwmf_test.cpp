// SPDX-License-Identifier: MIT
// Every kind of metafile karvo-render writes, read by an independent reader, libwmf's wmf2svg:
// whole pages, selections, empty pictures and a graph cut at the 16-bit edge. libwmf takes
// each one, sizes it as its window, and reads the texts the program's own reader finds; every
// font record says SHIFTJIS_CHARSET.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "japanese/cp932.h"
#include "metafile/wmf_reader.h"
#include "render_process.h"
#include "support/temp_files.h"

namespace {

namespace fs = std::filesystem;
using karvo::surface::WmfFunction;

constexpr const char* kWmf2svg = "/usr/bin/wmf2svg";

// The example page's slots, with their folder.
std::vector<std::string> exampleSlots() {
    const std::string dir = KARVO_SOURCE_DIR "/examples/";
    std::ifstream in(dir + "page.args");
    std::vector<std::string> slots;
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        // A=a.dat,b.dat,c.txt: every path gets the folder.
        std::string slot = line.substr(0, 2);
        std::size_t from = 2;
        for (std::size_t comma; (comma = line.find(',', from)) != std::string::npos;
             from = comma + 1)
            slot += dir + line.substr(from, comma - from) + ",";
        slots.push_back(slot + dir + line.substr(from));
    }
    return slots;
}

// The texts of the TEXTOUT records, decoded from CP932.
std::vector<std::string> textsOf(const karvo::surface::WmfFile& file) {
    std::vector<std::string> out;
    for (const auto& r : file.records)
        if (r.is(WmfFunction::TextOut)) out.push_back(karvo::japanese::decodeCp932(r.text()));
    return out;
}

// What libwmf made of a metafile: its SVG's size in pixels and the texts it wrote. libwmf
// copies a text's bytes into its SVG as they are, so they are CP932 there too.
struct LibwmfPicture {
    double width = 0;
    double height = 0;
    std::vector<std::string> texts;
};

// The value of the attribute `name` in the first element `tag` of `svg`; 0 when missing.
double attribute(const std::string& svg, const std::string& tag, const std::string& name) {
    const std::size_t element = svg.find("<" + tag + " ");
    if (element == std::string::npos) return 0;
    const std::size_t at = svg.find(" " + name + "=\"", element);
    if (at == std::string::npos || at > svg.find('>', element)) return 0;
    return std::atof(svg.c_str() + at + name.size() + 3);
}

LibwmfPicture parseLibwmfSvg(const std::string& svg) {
    LibwmfPicture out;
    out.width = attribute(svg, "svg", "width");
    out.height = attribute(svg, "svg", "height");
    // <text ...>CONTENT</text>: CP932 trail bytes are 0x40 and above, never '<' or '>'.
    for (std::size_t at = svg.find("<text "); at != std::string::npos;
         at = svg.find("<text ", at + 1)) {
        const std::size_t begin = svg.find('>', at) + 1;
        const std::size_t end = svg.find("</text>", begin);
        if (begin == 0 || end == std::string::npos) break;
        std::string t = karvo::japanese::decodeCp932(svg.substr(begin, end - begin));
        for (const auto& [entity, c] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}})
            for (std::size_t e; (e = t.find(entity)) != std::string::npos;)
                t.replace(e, std::string(entity).size(), c);
        out.texts.push_back(t);
    }
    return out;
}

TEST(Libwmf, ReadsEveryKindOfMetafileTheProgramWrites) {
    if (!fs::exists(kWmf2svg)) GTEST_SKIP() << "wmf2svg (libwmf-bin) is not installed";
    karvo::test::TempDir dir;
    // libwmf loads the PostScript base fonts before it draws anything and stops when they are
    // missing; a Fontmap naming an installed TrueType face stands in for them.
    std::string fontmap;
    for (const char* name : {"Times-Roman", "Helvetica", "Courier", "Symbol"})
        fontmap +=
            std::string("/") + name + " (/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf) ;\n";
    const std::string map = dir.write("Fontmap", fontmap);

    // A graph whose numeric file is cut short: it stops, and nothing of it is drawn.
    const std::string stops = "A=" + dir.write("f.dat", karvo::test::FormatLines{}.text()) + "," +
                              dir.write("short.dat", "3 3 1 2");
    // A graph at OffX 440 mm, running across x = 32767 twips.
    karvo::test::FormatLines far;
    far.line1 = "60, 40, 30, 440, 5, 0, 0";
    const std::string across = "B=" + dir.write("far.dat", far.text()) + "," +
                               dir.write("far_z.dat", "2 2 5 5 5 5") + "," +
                               dir.write("far.txt", "コメント");
    const std::vector<std::string> example = exampleSlots();
    const auto with = [](std::vector<std::string> args, const std::vector<std::string>& slots) {
        args.insert(args.end(), slots.begin(), slots.end());
        return args;
    };

    struct Case {
        const char* what;
        std::vector<std::string> args;       // besides -o
        std::vector<std::string> someTexts;  // that the metafile and libwmf must hold
        bool empty;                          // no text, line or polygon but the marking
    };
    const Case cases[] = {
        {"the example page", example, {"図 1　ガウス分布の山。", "温度 ℃"}, false},
        {"a selection of the example page",
         with({"--selection", "20,30,150,160"}, example),
         {"図 3　sin・cos の波紋。", "振幅"},
         false},
        // The first comment row of slot A crosses the band's bottom edge, the Z axis's top
        // number its top edge: both are kept whole.
        {"a selection that cuts a comment row",
         with({"--selection", "60,80,10,20"}, example),
         {"図 1　ガウス分布の山。", "1.0"},
         false},
        {"no slot filled", {"A="}, {}, true},
        {"no slot filled, a selection", {"--selection", "10,10,50,50", "A="}, {}, true},
        {"a selection of blank paper", with({"--selection", "0,0,8,8"}, example), {}, true},
        {"a page whose only graph stops", {stops}, {}, true},
        {"a graph across the 16-bit edge", {across}, {}, false},
        {"a selection reaching past the page",
         with({"--selection", "150,250,400,400"}, example),
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path wmfPath = dir.path() / "page.wmf";
        std::vector<std::string> args{"-o", wmfPath.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto run = karvo::test::startRender(args, dir.path() / "render.err");
        karvo::test::waitFor(run);
        ASSERT_TRUE(run.status == 0 || run.status == 1) << karvo::test::readAll(run.err);
        const std::string bytes = karvo::test::readAll(wmfPath);
        const auto file =
            karvo::surface::readWmf(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        ASSERT_TRUE(file.placeable.has_value());
        const double extX = file.placeable->right - file.placeable->left;
        const double extY = file.placeable->bottom - file.placeable->top;

        int drawn = 0;  // lines, polygons and texts, the marking's line not counted
        for (const auto& r : file.records) {
            drawn += r.is(WmfFunction::Polyline) || r.is(WmfFunction::Polygon) ||
                     r.is(WmfFunction::LineTo) || r.is(WmfFunction::TextOut);
            // Every font says SHIFTJIS_CHARSET: its face name and texts are CP932.
            if (r.is(WmfFunction::CreateFontIndirect)) {
                EXPECT_EQ(r.font().charset, 128);
            }
        }
        EXPECT_EQ(drawn == 1, c.empty) << drawn << " drawing records";

        const fs::path svgPath = dir.path() / "libwmf.svg";
        const fs::path errPath = dir.path() / "libwmf.err";
        fs::remove(svgPath);
        const std::string command = std::string(kWmf2svg) + " --wmf-gs-fontmap='" + map + "' -o '" +
                                    svgPath.string() + "' '" + wmfPath.string() + "' 2>'" +
                                    errPath.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const std::string errors = karvo::test::readAll(errPath);
        EXPECT_EQ(errors.find("ERROR"), std::string::npos) << errors;
        const LibwmfPicture picture = parseLibwmfSvg(karvo::test::readAll(svgPath));

        // libwmf sizes the picture by what it draws: the marking makes that the window.
        ASSERT_GT(picture.width, 0);
        ASSERT_GT(picture.height, 0);
        EXPECT_NEAR(picture.width / picture.height, extX / extY, 0.01 * extX / extY)
            << picture.width << " x " << picture.height << " for " << extX << " x " << extY;

        const std::vector<std::string> texts = textsOf(file);
        EXPECT_EQ(picture.texts, texts);
        for (const std::string& t : c.someTexts)
            EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
    }
}

}  // namespace
