// SPDX-License-Identifier: MIT
// Pages drawn into memory: the bytes of the file that writePageFile writes for the same slots and
// options, for every kind of page, and the reason when no page is made.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "output/page_files.h"
#include "support/example_page.h"
#include "support/temp_files.h"

namespace karvo::output {
namespace {

// Reads in binary, so no byte is translated. A file that cannot be opened gives an empty string,
// which the size check in the comparison below keeps from passing as a match.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PageBytes, AreThoseOfThePageFile) {
    struct Case {
        const char* name;
        PageFileKind kind;
        bool printerPicture;
        render::Selection selection;
        render::LineMode lines;
    };
    const Case cases[] = {
        {"screen png", PageFileKind::Png, false, {}, render::LineMode::Painted},
        {"printer png", PageFileKind::Png, true, {}, render::LineMode::Visible},
        {"wmf", PageFileKind::Wmf, false, {}, render::LineMode::Painted},
        {"wmf of a selection",
         PageFileKind::Wmf,
         false,
         {20, 30, 150, 160},
         render::LineMode::Visible},
        {"svg", PageFileKind::Svg, false, {}, render::LineMode::Painted},
        {"svg of a selection",
         PageFileKind::Svg,
         false,
         {20, 30, 150, 160},
         render::LineMode::Visible},
    };
    // One folder and one path serve all cases, so each write has to replace the file of the case
    // before it, or the comparison fails.
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageFileOptions options;
        options.kind = c.kind;
        options.printerPicture = c.printerPicture;
        options.printerDpi = 100;
        options.selection = c.selection;
        options.lines = c.lines;
        const std::string path = (dir.path() / "page").string();
        ASSERT_EQ(writePageFile(path, test::examplePage(), options), std::nullopt);
        // Starts filled, so that a page appended to the old text instead of replacing it would
        // differ from the file.
        std::string bytes = "what was there before";
        ASSERT_EQ(drawPageBytes(bytes, test::examplePage(), options), std::nullopt);
        EXPECT_GT(bytes.size(), 1000u);
        // Compared inside EXPECT_TRUE, so a mismatch does not print two whole binary files.
        EXPECT_TRUE(bytes == fileBytes(path));
    }
}

TEST(PageBytes, PdfIsAWholeDocument) {
    PageFileOptions options;
    options.kind = PageFileKind::Pdf;
    options.printerDpi = 100;
    std::string bytes;
    ASSERT_EQ(drawPageBytes(bytes, test::examplePage(), options), std::nullopt);
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
    // The search starts 8 bytes before the end and the marker takes 5, so at most 3 bytes, such as
    // a line end, may follow it.
    EXPECT_NE(bytes.find("%%EOF", bytes.size() - 8), std::string::npos);
}

TEST(PageBytes, NoPageLeavesNoBytes) {
    PageFileOptions options;
    options.kind = PageFileKind::Svg;
    options.selection = {0, 0, 600, 10};
    // Filled beforehand, so the last check shows that a refused page also clears what the string
    // held.
    std::string bytes = "old";
    const auto error = drawPageBytes(bytes, test::examplePage(), options);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, "the selection lies beyond what a metafile's window can hold");
    EXPECT_TRUE(bytes.empty());
}

// The run asks before each slot; what it throws there ends the run and reaches the caller.
TEST(PageBytes, BeforeSlotMayEndTheRun) {
    // A type of the test's own: EXPECT_THROW accepts no other exception in its place.
    struct Ended {};
    for (const PageFileKind kind : {PageFileKind::Png, PageFileKind::Pdf, PageFileKind::Svg}) {
        PageFileOptions options;
        options.kind = kind;
        options.printerDpi = 100;
        int asked = 0;
        // The index is compared before the count goes up, so slots must come as 0, 1, 2; the call
        // for index 2 makes the count 3 and throws.
        options.beforeSlot = [&](int index, const render::SlotFiles&) {
            EXPECT_EQ(index, asked);
            if (++asked == 3) throw Ended{};
        };
        std::string bytes;
        EXPECT_THROW(static_cast<void>(drawPageBytes(bytes, test::examplePage(), options)), Ended);
        // Still 3 after the throw: no further slot was asked about.
        EXPECT_EQ(asked, 3);
    }
}

}  // namespace
}  // namespace karvo::output
