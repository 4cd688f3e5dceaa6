// SPDX-License-Identifier: MIT
// The format file of karvo-render --template: a file the reader takes like any other, with
// the example graph's values and each value named above its line.
#include "model/format_template.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/format_data.h"
#include "model/text_file.h"

namespace karvo::model {
namespace {

TEST(FormatTemplate, ReadsWithoutAMessageAsTheExamplesFirstGraph) {
    std::vector<std::string> messages;
    const FormatReadResult t =
        readFormatBytes(kFormatTemplate, [&](std::string_view text, std::string_view detail) {
            messages.push_back(std::string(text) + " / " + std::string(detail));
        });
    ASSERT_TRUE(t.ok);
    EXPECT_TRUE(messages.empty()) << messages.front();

    std::ifstream in(KARVO_SOURCE_DIR "/examples/1_hill.dat", std::ios::binary);
    std::stringstream example;
    example << in.rdbuf();
    const FormatReadResult e = readFormatBytes(example.str(), {});
    ASSERT_TRUE(e.ok);
    // The same graph, with English labels.
    FormatData expected = e.data;
    expected.XLabel = "X position (mm)";
    expected.YLabel = "Y position (mm)";
    expected.ZLabel = "Intensity";
    EXPECT_EQ(t.data, expected);
}

// Each free line names, in English, the values of the line below it.
TEST(FormatTemplate, FreeLinesNameTheValuesBelowThem) {
    const std::vector<std::string> lines = splitLines(kFormatTemplate);
    ASSERT_EQ(lines.size(), 20u);
    struct Case {
        std::size_t valueLine;
        std::vector<std::string> names;  // on the free line just above, in order
    };
    const Case cases[] = {
        {4, {"Lx", "Ly", "Lz", "OffX", "OffY", "CmtSize", "FNT"}},
        {6, {"FXD", "FYD", "LWD", "IPL", "LDR"}},
        {9, {"XNumSize", "XND", "XMN", "XMX"}},
        {11, {"YNumSize", "YND", "YMN", "YMX"}},
        {13, {"ZNumSize", "ZND", "ZMN", "ZMX"}},
        {16, {"XLabSize", "XLabel"}},
        {18, {"YLabSize", "YLabel"}},
        {20, {"ZLabSize", "ZLabel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.valueLine);
        // Lines 7 and 8 are both free: the names stand on line 7.
        const std::string& above = lines[c.valueLine == 9 ? 6 : c.valueLine - 2];
        std::size_t at = 0;
        for (const std::string& name : c.names) {
            const std::size_t found = above.find(name, at);
            EXPECT_NE(found, std::string::npos) << name << " in " << above;
            if (found != std::string::npos) at = found + name.size();
        }
    }
}

}  // namespace
}  // namespace karvo::model
