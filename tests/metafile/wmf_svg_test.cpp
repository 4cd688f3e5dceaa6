// SPDX-License-Identifier: MIT
// The SVG player of the metafile recordings: window, polylines, polygons, paths and text as
// SVG elements, well-formed XML, and refusal of recordings it cannot play.
#include "metafile/wmf_svg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "metafile/wmf_reader.h"
#include "metafile/wmf_recorder.h"
#include "support/temp_files.h"

namespace karvo::surface {
namespace {

// What the tests see of a tag. The nesting is not kept, so a test that cares where an element
// stands goes by its position in the list. Attribute values and content stay as written, with
// entities such as &lt; not decoded.
struct Element {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::string content;  // of a <text>, as written
};

// The elements of an SVG written by the player, in document order (the <svg> element first):
// name, attributes and the text between a start and an end tag.
std::vector<Element> elements(const std::string& svg) {
    std::vector<Element> out;
    // Each '<' is taken for the start of a tag, which holds as long as the player escapes that
    // character in text and attribute values. End tags and the XML declaration are passed over, so
    // they take no place in the list.
    for (std::size_t at = svg.find('<'); at != std::string::npos; at = svg.find('<', at + 1)) {
        if (svg.compare(at, 2, "</") == 0 || svg.compare(at, 2, "<?") == 0) continue;
        // The name ends at a space, a slash or the closing bracket, so <defs>, <rect .../> and <g
        // transform=...> all give the bare name.
        std::size_t pos = svg.find_first_of(" />", at);
        Element e{svg.substr(at + 1, pos - at - 1), {}, {}};
        for (pos = svg.find_first_not_of(" \n", pos);
             pos != std::string::npos && svg[pos] != '/' && svg[pos] != '>';
             pos = svg.find_first_not_of(" \n", pos)) {
            // Values are taken to stand in double quotes: for x="0" the name is what lies before
            // =" and the value runs to the next double quote. The single quotes of a font-family
            // value therefore pass through as part of it.
            const std::size_t equals = svg.find("=\"", pos);
            const std::size_t close = svg.find('"', equals + 2);
            // A value without its closing quote ends the attributes here. The element is still
            // listed, with what was gathered so far.
            if (close == std::string::npos) break;
            e.attributes[svg.substr(pos, equals - pos)] =
                svg.substr(equals + 2, close - equals - 2);
            pos = close + 1;
        }
        // A self-closing tag stopped the loop at its slash and keeps an empty content. For an
        // element with children, the content is just the text before the first child's tag.
        if (pos != std::string::npos && svg[pos] == '>')
            e.content = svg.substr(pos + 1, svg.find('<', pos) - pos - 1);
        out.push_back(std::move(e));
    }
    return out;
}

// Searches the whole document at any depth and keeps document order, so the k-th result can be
// compared with the k-th thing drawn. A search for "rect" would also find the one inside the
// clipPath.
std::vector<Element> named(const std::string& svg, const std::string& name) {
    std::vector<Element> all = elements(svg);
    std::erase_if(all, [&](const Element& e) { return e.name != name; });
    return all;
}

std::string svgOf(const WmfRecorder& recorder) { return wmfToSvg(recorder.bytes(true)); }

WmfRecorder a4() { return WmfRecorder({0, 0}, {11906, 16838}); }

TEST(WmfSvg, SizesThePictureByItsWindowInRealUnitsAndCutsItThere) {
    // Width and height in millimetres; the viewBox in CSS pixels (15 twips), so that a program
    // that drops the viewBox (Inkscape's paste) still takes the picture at its size; the
    // drawing in twips, scaled to the pixels and clipped to the window.
    struct Case {
        DevPoint origin;
        DevPoint extent;
        const char* viewBox;
        const char* width;
        const char* height;
    };
    // In the second case the origin is not zero and has to reach the viewBox: 100 / 15 = 6.667 and
    // 200 / 15 = 13.333, then 5669 / 15 = 377.933 and 2835 / 15 = 189. The width is 5669 x 25.4 /
    // 1440 = 99.995 mm. The physical size does not depend on the origin.
    const Case cases[] = {
        {{0, 0}, {11906, 16838}, "0 0 793.733 1122.533", "210.009mm", "297.004mm"},
        {{100, 200}, {5669, 2835}, "6.667 13.333 377.933 189", "99.995mm", "50.006mm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewBox);
        const std::vector<Element> all = elements(svgOf(WmfRecorder(c.origin, c.extent)));
        // Fatal, because the checks below index the first five elements: svg, defs, clipPath, rect
        // and g.
        ASSERT_GE(all.size(), 5U);
        // Attributes are read with at(), so a missing one throws and fails the test instead of
        // comparing as an empty string.
        const auto& svg = all[0].attributes;
        EXPECT_EQ(svg.at("viewBox"), c.viewBox);
        EXPECT_EQ(svg.at("width"), c.width);
        EXPECT_EQ(svg.at("height"), c.height);
        EXPECT_EQ(svg.at("version"), "1.1");
        EXPECT_EQ(all[2].name, "clipPath");
        EXPECT_EQ(all[2].attributes.at("id"), "karvo-window");
        EXPECT_EQ(all[3].name, "rect");
        // The clip rectangle is in twips, not pixels. A clip path is applied in the coordinates of
        // the element that refers to it, here the g with its scale, so the rectangle is scaled
        // together with the drawing.
        EXPECT_EQ(all[3].attributes.at("x"), std::to_string(c.origin.x));
        EXPECT_EQ(all[3].attributes.at("y"), std::to_string(c.origin.y));
        EXPECT_EQ(all[3].attributes.at("width"), std::to_string(c.extent.x));
        EXPECT_EQ(all[3].attributes.at("height"), std::to_string(c.extent.y));
        EXPECT_EQ(all[4].name, "g");
        // 1 / 15, from twips to CSS pixels, written with six significant digits.
        EXPECT_EQ(all[4].attributes.at("transform"), "scale(0.0666667)");
        EXPECT_EQ(all[4].attributes.at("clip-path"), "url(#karvo-window)");
    }
}

TEST(WmfSvg, AnEmptyRecordingIsAnEmptyPictureOfItsWindow) {
    // The window's marking, a line of a null pen, shows nothing and is left out.
    const std::string svg = svgOf(WmfRecorder({567, 1134}, {2835, 3402}));
    const std::vector<Element> all = elements(svg);
    std::vector<std::string> names;
    for (const Element& e : all) names.push_back(e.name);
    // The window marked by a rectangle that shows nothing, as the metafile marks it.
    EXPECT_EQ(names, (std::vector<std::string>{"svg", "defs", "clipPath", "rect", "g", "rect"}))
        << svg;
    EXPECT_EQ(all[5].attributes.at("fill"), "none");
    EXPECT_EQ(all[5].attributes.at("width"), "2835");
    // The origin counts even with nothing drawn: 567 / 15 = 37.8 and 1134 / 15 = 75.6, then 2835 /
    // 15 = 189 and 3402 / 15 = 226.8.
    EXPECT_EQ(all[0].attributes.at("viewBox"), "37.8 75.6 189 226.8");
}

TEST(WmfSvg, DrawsOnePolylinePerPolylineRecord) {
    WmfRecorder recorder = a4();
    const DevPoint first[] = {{1000, 1000}, {5000, 2000}, {9000, 1000}};
    // One point lies left of the window. It is expected in the points as recorded, -30,40, since
    // cutting at the window is the work of the clip path and not of the coordinates.
    const DevPoint second[] = {{10, 20}, {-30, 40}};
    recorder.polyline(first, Pen{{0xFF, 0x80, 0}, 20});
    recorder.polyline(second, Pen{kBlack, 0});
    const auto lines = named(svgOf(recorder), "polyline");
    // Fatal, so that the loop below cannot run past the two cases.
    ASSERT_EQ(lines.size(), 2U);
    struct Case {
        const char* points;
        const char* stroke;
        const char* width;
    };
    // The first pen's 20 twips are more than a pixel's 15 and stay as they are. The colour's three
    // numbers come out as hex pairs in their order.
    const Case cases[] = {
        {"1000,1000 5000,2000 9000,1000", "#ff8000", "20"},
        {"10,20 -30,40", "#000000", "15"},  // the zero-width pen: one pixel at 96 dpi
    };
    for (std::size_t k = 0; k < lines.size(); ++k) {
        SCOPED_TRACE(cases[k].points);
        EXPECT_EQ(lines[k].attributes.at("points"), cases[k].points);
        EXPECT_EQ(lines[k].attributes.at("stroke"), cases[k].stroke);
        EXPECT_EQ(lines[k].attributes.at("stroke-width"), cases[k].width);
        EXPECT_EQ(lines[k].attributes.at("fill"), "none");
    }
}

// Every coordinate a metafile can hold is written as its number, in points and in the steps
// of a compact path, as std::to_string writes it: the negative ones in one window, the others
// in another.
TEST(WmfSvg, WritesEveryCoordinateAsItsNumber) {
    // The two windows together cover the signed 16-bit range: -32768 to -1, then 0 to 32767.
    for (const int low : {-32768, 0}) {
        SCOPED_TRACE(low);
        // The extent is the largest a signed 16-bit number holds, and all the points made below
        // lie within this window.
        WmfRecorder recorder({low, low}, {32767, 32767});
        std::vector<DevPoint> all;
        // x takes each of the 32768 values once. So does y, in scattered order, because 7919 is
        // odd and so shares no factor with 32768. From low the offsets of y run 12345, 20264,
        // 28183, then 36102 - 32768 = 3334. Steps of many sizes and both signs come out of it.
        for (int v = low; v < low + 32768; ++v)
            all.push_back({v, low + ((v - low) * 7919 + 12345) % 32768});
        // These two corners add the longest steps: x goes back by 32767 to reach the first, and
        // from there to the second x grows by 32767 while y falls by 32767.
        all.push_back({low, low + 32767});
        all.push_back({low + 32767, low});
        // Runs of 5001 points advance by 5000, so each line begins on the last point of the one
        // before and no step between neighbours is lost. The min shortens the last run to the 2770
        // points that remain.
        for (std::size_t k = 0; k < all.size(); k += 5000)
            recorder.polyline(
                std::span(all).subspan(k, std::min<std::size_t>(5001, all.size() - k)),
                Pen{kBlack, 1});
        const std::vector<std::uint8_t> wmf = recorder.bytes(true);

        // The expected text of both ways of writing, built side by side: absolute points with a
        // line break after each polyline, and one chain of relative steps.
        std::string points, steps;
        std::size_t count = 0;
        // Kept across the records, because in the compact path a new line also starts relative to
        // where the previous one ended.
        DevPoint last{};
        // The expectation comes from the records read back and not from the points handed in, so
        // it follows the lines as the recorder divided them.
        for (const WmfRecord& r : readWmf(wmf).records) {
            if (!r.is(WmfFunction::Polyline)) continue;
            const std::vector<DevPoint> line = r.points();
            for (std::size_t k = 0; k < line.size(); ++k) {
                const DevPoint p = line[k];
                if (k > 0) points += ' ';
                points += std::to_string(p.x);
                points += ',';
                points += std::to_string(p.y);
                // A step: its command, x, and y after a space unless its minus sign parts them.
                const auto step = [&steps](const char* command, int x, int y) {
                    steps += command;
                    steps += std::to_string(x);
                    if (y >= 0) steps += ' ';
                    steps += std::to_string(y);
                };
                const int dx = p.x - last.x, dy = p.y - last.y;
                // The very first point is absolute, the first of a later line is a relative move,
                // and the second point of a line carries the l that holds for the rest. After that
                // a number needs a space before it unless its minus sign does that work. Points
                // 10,20 then 7,25 then 9,24 give M10 20l-3 5 2-1.
                if (steps.empty())
                    step("M", p.x, p.y);
                else if (k == 0)
                    step("m", dx, dy);
                else
                    step(k == 1 ? "l" : dx < 0 ? "" : " ", dx, dy);
                last = p;
                ++count;
            }
            points += '\n';
        }
        // Without this check two empty strings could agree below and prove nothing.
        ASSERT_GE(count, 32768u) << "the recorder kept every point";

        std::string asRecorded;
        for (const Element& e : named(wmfToSvg(wmf), "polyline"))
            asRecorded += e.attributes.at("points") + '\n';
        // Compared as a truth value, so a mismatch reports two lengths and does not print strings
        // of several hundred thousand characters.
        EXPECT_TRUE(asRecorded == points) << asRecorded.size() << " against " << points.size();

        std::string compact;
        const auto appendCompact = [&](std::string_view piece) { compact += piece; };
        writeSvg(wmf, appendCompact, SvgLines::Compact);
        const std::vector<Element> paths = named(compact, "path");
        // All the lines have the same pen, and the compact way is expected to gather them in a
        // single path element.
        ASSERT_EQ(paths.size(), 1u);
        EXPECT_TRUE(paths[0].attributes.at("d") == steps)
            << paths[0].attributes.at("d").substr(0, 200) << "\nagainst\n"
            << steps.substr(0, 200);
    }
}

TEST(WmfSvg, FillsPolygonsWithTheBrushAndOutlinesThemWithThePen) {
    WmfRecorder recorder = a4();
    const DevPoint triangle[] = {{2000, 5000}, {6000, 5000}, {4000, 9000}};
    // The outline is 15 wide and has the colour of the fill, hence the same #ffffff for both
    // below. The triangle's first point is not repeated at its end, as an SVG polygon closes
    // itself.
    recorder.fillPolygon(triangle, kWhite, 15);
    const auto polygons = named(svgOf(recorder), "polygon");
    ASSERT_EQ(polygons.size(), 1U);
    EXPECT_EQ(polygons[0].attributes.at("points"), "2000,5000 6000,5000 4000,9000");
    EXPECT_EQ(polygons[0].attributes.at("fill"), "#ffffff");
    EXPECT_EQ(polygons[0].attributes.at("stroke"), "#ffffff");
    EXPECT_EQ(polygons[0].attributes.at("stroke-width"), "15");
}

TEST(WmfSvg, DrawsPathLegsOfOnePenAsOnePath) {
    WmfRecorder recorder = a4();
    const Pen axis{kBlack, 30};
    const Pen edge{{0, 0, 0xFF}, 1};
    // The pen changes after the second leg. The second path must therefore begin with a move to 0
    // 20, where the first one stopped, or the corner would come apart.
    const LineLeg frame[] = {{{0, 10}, axis}, {{0, 20}, axis}, {{10, 20}, edge}, {{10, 30}, edge}};
    recorder.strokePath({0, 0}, frame);
    // Clipped: the leg along x = 40000 is left out and the path moves to where it comes back.
    const LineLeg outside[] = {{{40000, 0}, edge}, {{40000, 100}, edge}, {{0, 100}, edge}};
    // The legs are cut at x = 32767, the largest coordinate a record can hold: the first ends
    // there, the second lies wholly beyond it, and the third comes in again at 32767 100. The pen
    // is that of the legs just before, yet a new call is expected to start a new path.
    recorder.strokePath({0, 0}, outside);
    const auto paths = named(svgOf(recorder), "path");
    struct Case {
        const char* d;
        const char* stroke;
        const char* width;
    };
    // A pen thinner than a screen pixel (15 twips) is drawn one pixel wide.
    const Case cases[] = {
        {"M0 0 L0 10 L0 20", "#000000", "30"},
        {"M0 20 L10 20 L10 30", "#0000ff", "15"},
        {"M0 0 L32767 0 M32767 100 L0 100", "#0000ff", "15"},
    };
    ASSERT_EQ(paths.size(), std::size(cases));
    for (std::size_t k = 0; k < paths.size(); ++k) {
        SCOPED_TRACE(cases[k].d);
        EXPECT_EQ(paths[k].attributes.at("d"), cases[k].d);
        EXPECT_EQ(paths[k].attributes.at("stroke"), cases[k].stroke);
        EXPECT_EQ(paths[k].attributes.at("stroke-width"), cases[k].width);
        EXPECT_EQ(paths[k].attributes.at("fill"), "none");
    }
}

TEST(WmfSvg, WritesTextDecodedFromCp932InTheFaceThatStandsForIt) {
    // Font size: cell height 300 over the face's cell per em; baseline 1802/2048 em below the
    // reference point; horizontal scale: width 200 over the face's average width per em.
    struct Case {
        const char* face;
        const char* family;
        const char* size;
        const char* baseline;
        const char* scale;
    };
    // For the first face the baseline is 272.22 x 1802 / 2048 = 239.521. The two faces without Ｐ
    // have an average width of half an em: 200 / (272.22 x 0.5) = 1.469 and 200 / (278.892 x 0.5)
    // = 1.434. Arial works out with numbers of its own: 300 / 1.1 = 272.727, and 0.88 em gives the
    // baseline 240.
    const Case cases[] = {
        {"ＭＳ Ｐ明朝", "'IPAPMincho', serif", "272.22", "239.521", "1.546"},
        {"ＭＳ Ｐゴシック", "'IPAPGothic', sans-serif", "278.892", "245.393", "1.536"},
        {"ＭＳ 明朝", "'IPAMincho', serif", "272.22", "239.521", "1.469"},
        {"ＭＳ ゴシック", "'IPAGothic', sans-serif", "278.892", "245.393", "1.434"},
        {"Arial", "'Arial', sans-serif", "272.727", "240", "1.467"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        WmfRecorder recorder = a4();
        // The escapement is in tenths of a degree, counter-clockwise. With y pointing down, SVG
        // turns clockwise for positive angles, so 900 becomes rotate(-90).
        recorder.selectFont({c.face, 300, 200, 900});
        recorder.drawText({1000, 15000}, "高さ <z> & \"q\"");
        recorder.restoreFont();
        const auto texts = named(svgOf(recorder), "text");
        ASSERT_EQ(texts.size(), 1U);
        // The Japanese characters come back as UTF-8 after their way through the recording, and
        // the markup characters are escaped, which also keeps the '<' in the text from being taken
        // for a tag by elements().
        EXPECT_EQ(texts[0].content, "高さ &lt;z&gt; &amp; &quot;q&quot;");
        EXPECT_EQ(texts[0].attributes.at("font-family"), c.family);
        EXPECT_EQ(texts[0].attributes.at("font-size"), c.size);
        EXPECT_EQ(texts[0].attributes.at("x"), "0");
        EXPECT_EQ(texts[0].attributes.at("y"), c.baseline);
        // SVG applies the rightmost transform first: the glyphs are stretched along their own
        // line, then turned, then moved to the reference point. With the scale on the other side
        // of the rotation, turned text would be stretched across the page. The move carries the
        // position, which is why x is 0 and y holds just the baseline.
        EXPECT_EQ(texts[0].attributes.at("transform"),
                  std::string("translate(1000 15000) rotate(-90) scale(") + c.scale + " 1)");
    }
}

TEST(WmfSvg, TurnsTextByItsEscapementOnly) {
    struct Case {
        int escapement;
        const char* transform;
    };
    // No rotate is written for an angle of zero. The sign is turned but the angle is not reduced
    // to a smaller one: -2700 gives 270, not -90. The stretch is the same for all three, 200 /
    // (272.22 x 0.5).
    const Case cases[] = {
        {0, "translate(10 20) scale(1.469 1)"},
        {450, "translate(10 20) rotate(-45) scale(1.469 1)"},
        {-2700, "translate(10 20) rotate(270) scale(1.469 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escapement);
        WmfRecorder recorder = a4();
        recorder.selectFont({"ＭＳ 明朝", 300, 200, c.escapement});
        recorder.drawText({10, 20}, "x");
        const auto texts = named(svgOf(recorder), "text");
        ASSERT_EQ(texts.size(), 1U);
        EXPECT_EQ(texts[0].attributes.at("transform"), c.transform);
    }
}

TEST(WmfSvg, IsWellFormedXml) {
    const char* const kXmllint = "/usr/bin/xmllint";
    if (!std::filesystem::exists(kXmllint))
        GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
    WmfRecorder recorder = a4();
    const DevPoint triangle[] = {{2000, 5000}, {6000, 5000}, {4000, 9000}};
    recorder.fillPolygon(triangle, kWhite, 15);
    recorder.polyline(triangle, Pen{kBlack, 2});
    const LineLeg legs[] = {{{100, 100}, Pen{kBlack, 1}}};
    recorder.strokePath({0, 0}, legs);
    recorder.selectFont({"ＭＳ Ｐゴシック", 300, 200, 0});
    // Holds the five characters that XML escapes, a tab, which XML allows, and the control
    // character 1, which XML 1.0 does not allow even as a character reference. Written through as
    // it is, that one would make xmllint fail.
    recorder.drawText({1000, 1000}, "<&>\"' \x01\t高さ");
    recorder.restoreFont();
    const test::TempDir dir;
    const std::string path = dir.write("picture.svg", svgOf(recorder));
    // With --noout xmllint parses the file and prints no copy of it. An exit status of 0 means
    // that it is well-formed, which says nothing of whether it is valid SVG.
    EXPECT_EQ(std::system((std::string(kXmllint) + " --noout '" + path + "'").c_str()), 0);
}

// `bytes` with the first occurrence of `from` replaced by `to` (same length).
std::vector<std::uint8_t> patched(std::vector<std::uint8_t> bytes,
                                  const std::vector<std::uint8_t>& from,
                                  const std::vector<std::uint8_t>& to) {
    const auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
    // Not fatal, since a fatal assertion needs a function that returns void. The copy is therefore
    // guarded on its own, and without a match the bytes go back unchanged.
    EXPECT_NE(at, bytes.end());
    if (at != bytes.end()) std::copy(to.begin(), to.end(), at);
    return bytes;
}

TEST(WmfSvg, RefusesRecordingsItCannotPlay) {
    WmfRecorder recorder({0, 0}, {100, 100});
    // Puts a record with the parameter 1 into the recording, which the first case finds and turns
    // into one of another number.
    recorder.setBkMode(WmfRecorder::kTransparent);
    const DevPoint line[] = {{0, 0}, {5, 5}};
    recorder.polyline(line, Pen{kBlack, 1});
    const std::vector<std::uint8_t> wmf = recorder.bytes(false);
    std::vector<std::uint8_t> misstatedLargest = wmf;
    // Without a placeable header the file header starts at byte 0, and this field lies at byte 12.
    // The value is 8 words, so raising the low byte makes 9 and carries nothing over.
    ++misstatedLargest[12];  // mtMaxRecord, low byte
    // A file that is not whole, or sets no window, is refused before any of it is written.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* message;
        bool refusedBeforeWriting;
    };
    // The patterns are little-endian words. 02 01 01 00 is function 0x0102 with parameter 1, and
    // swapping the first two bytes makes 0x0201. 2D 01 and F0 01 select and delete the object
    // whose slot follows. 02 00 08 00 is mtNoObjects 2 next to mtMaxRecord 8. 0C 02 64 00 sets the
    // window extent, whose first number goes from 100 to 0. Cutting two bytes takes away one word
    // of the length that mtSize counts.
    const Case cases[] = {
        {"record it does not know",
         patched(wmf, {0x02, 0x01, 0x01, 0x00}, {0x01, 0x02, 0x01, 0x00}),
         "the program's metafiles hold no record 0x0201", false},
        {"selects an empty slot", patched(wmf, {0x2D, 0x01, 0x00, 0x00}, {0x2D, 0x01, 0x07, 0x00}),
         "no object in slot 7", false},
        {"deletes an empty slot", patched(wmf, {0xF0, 0x01, 0x00, 0x00}, {0xF0, 0x01, 0x03, 0x00}),
         "no object in slot 3", false},
        {"table smaller than the objects alive",
         patched(wmf, {0x02, 0x00, 0x08, 0x00}, {0x01, 0x00, 0x08, 0x00}),
         "more objects alive than mtNoObjects", false},
        {"window of no extent", patched(wmf, {0x0C, 0x02, 0x64, 0x00}, {0x0C, 0x02, 0x00, 0x00}),
         "the metafile sets no window of positive extent", true},
        {"truncated", std::vector<std::uint8_t>(wmf.begin(), wmf.end() - 2),
         "mtSize does not match the file's length", true},
        {"largest record misstated", misstatedLargest, "mtMaxRecord is not the largest record",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            static_cast<void>(wmfToSvg(c.bytes));
            // Reached when nothing was thrown. An exception of another type is not caught here and
            // fails the test by itself.
            ADD_FAILURE() << "accepted";
        } catch (const WmfError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        bool written = false;
        EXPECT_THROW(writeSvg(c.bytes, [&](std::string_view) { written = true; }), WmfError);
        // For the other cases nothing is claimed, since the fault lies among the records and part
        // of the document may be out by then.
        if (c.refusedBeforeWriting) {
            EXPECT_FALSE(written);
        }
    }
}

// A page's document is written in pieces of about a megabyte that make the whole document.
TEST(WmfSvg, WritesLargeDocumentsInPieces) {
    WmfRecorder recorder({0, 0}, {30000, 30000});
    std::vector<DevPoint> line;
    // The points stay within the window: x goes up to 27993 and y from 10000 to 29999.
    for (int k = 0; k < 4000; ++k) line.push_back({k * 7, 10000 + (k * 37) % 20000});
    // 120 shapes of 4000 points, at some 11 characters a point, make over 5 MB of text, enough for
    // the more than three pieces asked for below.
    for (int n = 0; n < 60; ++n) {
        recorder.fillPolygon(line, kWhite, 1);
        recorder.polyline(line, Pen{kBlack, n});
    }
    const std::vector<std::uint8_t> wmf = recorder.bytes(true);
    std::vector<std::string> pieces;
    writeSvg(wmf, [&](std::string_view piece) { pieces.emplace_back(piece); });
    std::string joined;
    for (const std::string& p : pieces) joined += p;
    EXPECT_EQ(joined, wmfToSvg(wmf));
    ASSERT_GT(pieces.size(), 3u);
    // The last piece holds whatever is left and is not measured. The others lie between 1 MiB and
    // 5 x 2^18 bytes, which is 1.25 MiB: a piece may run past the megabyte by up to a quarter.
    for (std::size_t k = 0; k + 1 < pieces.size(); ++k) {
        EXPECT_GE(pieces[k].size(), std::size_t{1} << 20) << "piece " << k;
        EXPECT_LT(pieces[k].size(), std::size_t{5} << 18) << "piece " << k;
    }
    EXPECT_EQ(joined.rfind("<?xml", 0), 0u);
    EXPECT_TRUE(joined.ends_with("</svg>\n"));
}

// Played from the records while they are made, the document is writeSvg's of the finished
// metafile, byte for byte, in either way of writing lines; pieces of the document go out
// before the recording ends.
TEST(WmfSvg, AStreamOfRecordsGivesTheDocumentOfTheFinishedMetafile) {
    struct Case {
        const char* name;
        SvgLines lines;
        int repeats;
    };
    const Case cases[] = {
        {"as recorded", SvgLines::AsRecorded, 1},
        {"compact", SvgLines::Compact, 1},
        {"as recorded, many pieces", SvgLines::AsRecorded, 80},
        {"compact, many pieces", SvgLines::Compact, 80},
    };
    // One lambda draws for both recorders, so the two documents can differ only through the way
    // they are played. It takes in a filled polygon, lines of changing width, a path and turned
    // text.
    const auto draw = [](WmfRecorder& r, int repeats) {
        r.setBkMode(WmfRecorder::kTransparent);
        std::vector<DevPoint> line;
        for (int k = 0; k < 3000; ++k) line.push_back({k * 3, 5000 + (k * 37) % 4000});
        for (int n = 0; n < repeats; ++n) {
            r.fillPolygon(line, kWhite, 1);
            r.polyline(line, Pen{{0, 0, 200}, n % 3});
            // A short line right after a long one with the same pen, which the compact way has to
            // join to it or not in the same manner in both playings.
            r.polyline(std::span(line).first(10), Pen{{0, 0, 200}, n % 3});
        }
        const LineLeg legs[] = {{{500, 500}, Pen{kBlack, 1}}, {{900, 100}, Pen{kBlack, 1}}};
        r.strokePath({10, 10}, legs);
        r.selectFont({"ＭＳ ゴシック", 200, 100, 900});
        r.drawText({300, 600}, "Ｘ軸 <&>");
        r.restoreFont();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WmfRecorder whole({-100, 50}, {11906, 16838});
        draw(whole, c.repeats);
        std::string expected;
        const auto appendExpected = [&](std::string_view piece) { expected += piece; };
        writeSvg(whole.bytes(true), appendExpected, c.lines);

        std::string streamed;
        // The window is given twice, to the stream and to the recorder below, and has to be the
        // same: the stream writes its head before it sees a record and refuses a recording whose
        // window differs. The stream is declared first because the recorder's callback refers to
        // it.
        SvgStream svg(
            {-100, 50}, {11906, 16838}, [&](std::string_view piece) { streamed += piece; },
            c.lines);
        WmfRecorder recorder({-100, 50}, {11906, 16838}, {},
                             [&](std::span<const std::uint8_t> records) { svg.play(records); });
        draw(recorder, c.repeats);
        // Noted before the recording is finished, as finishing hands over the remaining records
        // and end() writes the rest of the document.
        const bool writtenWhileRecording = !streamed.empty();
        // Has to come before end(), which refuses a recording that has no EOF record.
        static_cast<void>(recorder.finishRecords(false));
        svg.end();
        EXPECT_TRUE(streamed == expected) << streamed.size() << " bytes, " << expected.size();
        // A single repeat may fit in the first piece, so an early write is asked of the long
        // recordings alone.
        if (c.repeats > 1) {
            EXPECT_TRUE(writtenWhileRecording);
        }
    }
}

// Played on a thread of its own, the stream writes the same document, every piece of it on
// that thread; more pieces than may wait at once make the recorder wait for the player.
TEST(WmfSvg, AStreamOnItsOwnThreadWritesTheSameDocument) {
    struct Case {
        const char* name;
        SvgLines lines;
        int repeats;
    };
    const Case cases[] = {
        {"nothing drawn", SvgLines::AsRecorded, 0},
        {"as recorded, one piece", SvgLines::AsRecorded, 1},
        {"as recorded, many pieces", SvgLines::AsRecorded, 120},
        {"compact, many pieces", SvgLines::Compact, 120},
    };
    const auto draw = [](WmfRecorder& r, int repeats) {
        std::vector<DevPoint> line;
        for (int k = 0; k < 2000; ++k) line.push_back({k * 5, 3000 + (k * 41) % 9000});
        for (int n = 0; n < repeats; ++n) {
            r.fillPolygon(line, kWhite, 1);
            r.polyline(line, Pen{{static_cast<std::uint8_t>(n % 256), 0, 0}, n % 4});
        }
        r.selectFont({"ＭＳ Ｐ明朝", 240, 110, 0});
        r.drawText({400, 800}, "Ｙ軸 \"");
        r.restoreFont();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string expected;
        // The expected document comes from a stream played on this thread with the same calls, so
        // the comparison isolates what the second thread adds.
        SvgStream direct(
            {0, 0}, {11906, 16838}, [&](std::string_view p) { expected += p; }, c.lines);
        WmfRecorder plain({0, 0}, {11906, 16838}, {},
                          [&](std::span<const std::uint8_t> records) { direct.play(records); });
        draw(plain, c.repeats);
        static_cast<void>(plain.finishRecords(true));
        direct.end();

        // The writer below refers to these variables from the player's thread. They are declared
        // before the stream so that they outlive it.
        std::string streamed;
        std::size_t pieces = 0;
        bool allOnThePlayer = true;
        const std::thread::id caller = std::this_thread::get_id();
        SvgStreamThread svg(
            {0, 0}, {11906, 16838},
            [&](std::string_view p) {
                streamed += p;
                ++pieces;
                // Gathered with &&, so one piece written on the calling thread is enough to turn
                // it false for good.
                allOnThePlayer = allOnThePlayer && std::this_thread::get_id() != caller;
            },
            c.lines);
        std::size_t handed = 0;
        WmfRecorder recorder({0, 0}, {11906, 16838}, {},
                             [&](std::span<const std::uint8_t> records) {
                                 svg.play(records);
                                 ++handed;
                             });
        draw(recorder, c.repeats);
        static_cast<void>(recorder.finishRecords(true));
        const std::size_t piecesBeforeEnd = pieces;
        svg.end();
        EXPECT_TRUE(streamed == expected) << streamed.size() << " bytes, " << expected.size();
        EXPECT_TRUE(allOnThePlayer);
        // Picks the two cases of 120 repeats. Their hand-overs have to exceed three times the
        // number of pieces that may wait, so that the recording is long enough to reach that
        // limit.
        if (c.repeats > 100) {
            EXPECT_GT(handed, 3 * SvgStreamThread::kPiecesAhead);
            EXPECT_GT(piecesBeforeEnd, 0u) << "written while recorded";
        }
    }
}

// A fault of the playing or of the writer comes back from the next hand-over or from the end,
// and nothing is written after it; a stream given up midway stops its thread.
TEST(WmfSvg, AStreamOnItsOwnThreadGivesBackItsFaults) {
    // Records a zigzag of 3000 points the given number of times and keeps a copy of each piece as
    // it was handed over, so that the blocks below can play the same pieces again, shorten one or
    // stop early.
    const auto recorded = [](int lines) {
        std::vector<std::vector<std::uint8_t>> pieces;
        WmfRecorder r({0, 0}, {30000, 30000}, {}, [&](std::span<const std::uint8_t> piece) {
            pieces.emplace_back(piece.begin(), piece.end());
        });
        std::vector<DevPoint> line;
        for (int k = 0; k < 3000; ++k) line.push_back({k * 9, (k * 37) % 30000});
        for (int n = 0; n < lines; ++n) r.polyline(line, Pen{kBlack, 1});
        static_cast<void>(r.finishRecords(false));
        return pieces;
    };
    const std::vector<std::vector<std::uint8_t>> pieces = recorded(200);
    // The blocks below index pieces up to the tenth, and the failing writer needs enough records
    // to be called a second time.
    ASSERT_GT(pieces.size(), 20u);

    // A writer that fails at its second piece: the fault is the writer's own.
    {
        int written = 0;
        SvgStreamThread svg({0, 0}, {30000, 30000}, [&](std::string_view) {
            if (++written == 2) throw std::runtime_error("disk full");
        });
        bool thrown = false;
        try {
            // The fault arises on the player's thread, and which call brings it back depends on
            // timing. All the hand-overs and the end therefore stand in one try.
            for (const auto& p : pieces) svg.play(p);
            svg.end();
        } catch (const std::runtime_error& e) {
            thrown = true;
            EXPECT_STREQ(e.what(), "disk full");
        }
        EXPECT_TRUE(thrown);
        // The count stops at the failing call, which shows that the writer was not called again
        // although more pieces were handed over.
        EXPECT_EQ(written, 2);
        EXPECT_THROW(svg.play(pieces.back()), std::runtime_error) << "the fault stays";
    }
    // A record cut short in the middle of the recording: WmfError, from play or from end.
    {
        std::vector<std::vector<std::uint8_t>> cut = pieces;
        // Takes three bytes off the sixth piece, so the size stated by its last record reaches
        // beyond the bytes that are there.
        cut[5].resize(cut[5].size() - 3);
        bool ended = false;
        SvgStreamThread svg({0, 0}, {30000, 30000}, [&](std::string_view piece) {
            // Looks for the closing tag in any piece. After a fault it must not appear, or a
            // broken drawing would pass for a complete document.
            ended = ended || piece.ends_with("</svg>\n");
        });
        bool thrown = false;
        try {
            for (const auto& p : cut) svg.play(p);
            svg.end();
        } catch (const WmfError& e) {
            thrown = true;
            EXPECT_STREQ(e.what(), "record size outside the pieces");
        }
        EXPECT_TRUE(thrown);
        EXPECT_FALSE(ended) << "a document ended after a fault";
    }
    // Given up midway, with pieces waiting: the destructor stops the thread and returns.
    {
        int written = 0;
        // Held by a pointer so that the destructor runs at reset(), without end() having been
        // called. If the thread did not stop, the test would hang there.
        auto svg = std::make_unique<SvgStreamThread>(DevPoint{0, 0}, DevPoint{30000, 30000},
                                                     [&](std::string_view) { ++written; });
        for (std::size_t k = 0; k < 10; ++k) svg->play(pieces[k]);
        svg.reset();
        EXPECT_LE(written, 10);
    }
    // A window of no extent is refused at once; ending twice is a mistake.
    EXPECT_THROW(SvgStreamThread({0, 0}, {1000, 0}, [](std::string_view) {}), WmfError);
    {
        const std::vector<std::vector<std::uint8_t>> few = recorded(1);
        SvgStreamThread svg({0, 0}, {30000, 30000}, [](std::string_view) {});
        for (const auto& p : few) svg.play(p);
        svg.end();
        // Calls after the end are an error of the caller and give std::logic_error, unlike the
        // WmfError of a bad recording.
        EXPECT_THROW(svg.end(), std::logic_error);
        EXPECT_THROW(svg.play(few.front()), std::logic_error);
    }
}

TEST(WmfSvg, AStreamRefusesWhatTheFinishedMetafileWouldNotHave) {
    // Joins the pieces into one run of records, the EOF record included, so that a test can cut it
    // at any byte. The drawing comes as a plain function pointer, to which a lambda without
    // captures converts.
    const auto recorded = [](void (*draw)(WmfRecorder&)) {
        std::vector<std::uint8_t> records;
        WmfRecorder r({0, 0}, {1000, 1000}, {}, [&](std::span<const std::uint8_t> piece) {
            records.insert(records.end(), piece.begin(), piece.end());
        });
        draw(r);
        static_cast<void>(r.finishRecords(false));
        return records;
    };
    const auto nothing = [](std::string_view) {};
    const std::vector<std::uint8_t> plain = recorded([](WmfRecorder&) {});
    const auto setWindow = [](WmfRecorder& r) { r.setWindow({0, 0}, {500, 1000}); };
    const std::vector<std::uint8_t> moved = recorded(setWindow);

    // Refused by the constructor, before any record is played.
    EXPECT_THROW(SvgStream({0, 0}, {0, 1000}, nothing), WmfError);
    {
        SvgStream svg({0, 0}, {1000, 1000}, nothing);
        // The records themselves are sound, so this is std::logic_error: the caller gave the
        // stream another window, 1000 wide where the recording sets 500.
        EXPECT_THROW(svg.play(moved), std::logic_error) << "a window unlike the head's";
    }
    {
        SvgStream svg({0, 0}, {1000, 1000}, nothing);
        EXPECT_THROW(svg.end(), WmfError) << "no EOF record";
    }
    {
        SvgStream svg({0, 0}, {1000, 1000}, nothing);
        svg.play(plain);
        EXPECT_THROW(svg.play(plain), WmfError) << "records after the EOF record";
    }
    {
        SvgStream svg({0, 0}, {1000, 1000}, nothing);
        // The EOF record is three words, six bytes. All but that record is played first, and then
        // the last four of its bytes, which are fewer than the six that the size and function of a
        // record take up.
        svg.play(std::span(plain).first(plain.size() - 6));
        EXPECT_THROW(svg.play(std::span(plain).last(4)), WmfError) << "a record cut short";
    }
    {
        SvgStream svg({0, 0}, {1000, 1000}, nothing);
        svg.play(plain);
        svg.end();
        // Ending a second time and playing after the end are both refused as mistakes of the
        // caller, the same as with the stream on its own thread.
        EXPECT_THROW(svg.end(), std::logic_error);
        EXPECT_THROW(svg.play(plain), std::logic_error);
    }
}

}  // namespace
}  // namespace karvo::surface
