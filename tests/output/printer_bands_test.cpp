// SPDX-License-Identifier: MIT
// The printer target's PNG drawn in bands of rows: the same file as the picture drawn whole,
// for the page and for a selection, however many bands.
#include <gtest/gtest.h>

#include <string>

#include "output/page_files.h"
#include "support/example_page.h"
#include "support/temp_files.h"

namespace karvo::output {
namespace {

using test::examplePage;

TEST(PrinterBands, ABandedPictureIsThePictureDrawnWhole) {
    struct Case {
        const char* what;
        render::Selection selection;
        std::size_t bandRows;  // 0: the picture whole
    };
    // At 150 dpi the page is 1240 × 1754 pixels.
    constexpr int kDpi = 150;
    constexpr std::size_t kRowBytes = 1240 * 4;
    const render::Selection part{30, 40, 150, 200};  // millimetres: x1, y1, x2, y2
    const Case cases[] = {
        {"page in bands of 97 rows", {}, 97},        {"page in bands of 61 rows", {}, 61},
        {"page in bands of 13 rows", {}, 13},        {"page in bands of 700 rows", {}, 700},
        {"selection in bands of 61 rows", part, 61},
    };
    const test::TempDir dir;
    const auto written = [&](const render::Selection& selection, std::size_t bandBytes) {
        PageFileOptions options;
        options.kind = PageFileKind::Png;
        options.printerPicture = true;
        options.printerDpi = kDpi;
        options.screen = {15, 15};
        options.selection = selection;
        options.pictureOfSelection = true;
        options.printerBandBytes = bandBytes;
        const std::string path = (dir.path() / "page.png").string();
        EXPECT_EQ(writePageFile(path, examplePage(), options), std::nullopt);
        return test::bytesOf(path);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string whole = written(c.selection, kPrinterBandBytes);
        const std::string banded = written(c.selection, c.bandRows * kRowBytes);
        EXPECT_GT(whole.size(), 10000U);
        EXPECT_TRUE(banded == whole) << banded.size() << " bytes against " << whole.size();
    }
}

}  // namespace
}  // namespace karvo::output
