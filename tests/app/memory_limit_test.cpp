// SPDX-License-Identifier: MIT
// karvo-render under limits of address space: a page of six 800 × 800 grids on every output,
// from a limit where the program cannot even start its toolkit to one where every page fits.
// Each run writes its page or ends with exit 2 and the memory message, the old file kept;
// never a signal.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "render_process.h"
#include "support/temp_files.h"

namespace {

namespace fs = std::filesystem;
using karvo::test::readAll;
using karvo::test::TempDir;

const std::string kNoMemory = "there is not enough memory for the page";

// An n × n grid of smooth heights, as a measurement would give them.
std::string smoothGrid(int n) {
    std::string out = std::to_string(n) + " " + std::to_string(n) + "\r\n";
    char value[32];
    for (int iy = 0; iy < n; ++iy) {
        for (int ix = 0; ix < n; ++ix) {
            std::snprintf(value, sizeof value, "%.4f ", std::sin(ix * 0.05) * std::cos(iy * 0.07));
            out += value;
        }
        out += "\r\n";
    }
    return out;
}

// The start of every page file of each kind.
bool looksWhole(const std::string& bytes, const std::string& extension) {
    if (extension == ".png") return bytes.starts_with("\x89PNG");
    if (extension == ".pdf")
        return bytes.starts_with("%PDF") && bytes.find("%%EOF") != std::string::npos;
    if (extension == ".wmf") return bytes.starts_with("\xd7\xcd\xc6\x9a");
    return bytes.find("</svg>") != std::string::npos;
}

TEST(MemoryLimit, EveryOutputWritesItsPageOrSaysThereIsNotEnoughMemory) {
    if (karvo::test::kSanitizedBuild)
        GTEST_SKIP() << "a sanitizer's runtime reserves terabytes of address space";
    TempDir dir;
    // Comments, spline interpolation (IPL 3) and the heights' own range.
    karvo::test::FormatLines lines;
    lines.line1 = "60, 40, 30, 0, 5, 3.5, 0";
    lines.line2 = "30, 20, 1, 3, 1";
    lines.line5 = "4, 1, 0, 0";
    const std::string format = dir.write("f.dat", lines.text());
    const std::string numeric = dir.write("z.dat", smoothGrid(800));
    const std::string comment = dir.write("c.txt", "測定値\r\n800 × 800\r\n");
    std::vector<std::string> slots;
    for (char slot = 'A'; slot <= 'F'; ++slot)
        slots.push_back(std::string(1, slot) + "=" + format + "," + numeric + "," + comment);

    struct Output {
        const char* extension;
        std::vector<std::string> options;
    };
    const Output outputs[] = {
        {".png", {}}, {".png", {"--target", "printer"}},
        {".pdf", {}}, {".pdf", {"--lines", "visible"}},
        {".wmf", {}}, {".wmf", {"--lines", "visible"}},
        {".svg", {}}, {".svg", {"--lines", "visible"}},
    };
    constexpr unsigned long long kMiB = 1ULL << 20;
    for (const unsigned long long limit : {100 * kMiB, 150 * kMiB, 300 * kMiB, 600 * kMiB}) {
        for (const Output& o : outputs) {
            std::string name = std::to_string(limit / kMiB) + "-" + o.extension;
            for (const std::string& option : o.options) name += option;
            SCOPED_TRACE(name);
            const fs::path out = dir.path() / ("page" + std::string(o.extension));
            const std::string old = "the page of the run before";
            dir.write(out.filename().string(), old);
            std::vector<std::string> args = o.options;
            args.insert(args.end(), {"-o", out.string()});
            args.insert(args.end(), slots.begin(), slots.end());
            auto run = karvo::test::startRender(args, dir.path() / "err.txt", limit);
            karvo::test::waitFor(run);
            ASSERT_GE(run.pid, 0) << "karvo-render could not be started";
            const std::string err = readAll(run.err);
            // 0 and 1: the page; 2: none, for want of memory; anything else is a signal.
            ASSERT_TRUE(run.status == 0 || run.status == 1 || run.status == 2)
                << "status " << run.status << "\n"
                << err;
            const std::string written = readAll(out);
            if (run.status == 2) {
                EXPECT_NE(err.find(kNoMemory), std::string::npos) << err;
                EXPECT_EQ(written, old);
            } else {
                EXPECT_TRUE(looksWhole(written, o.extension)) << err;
            }
            // Nothing is left beside the page (new files are hidden ones).
            for (const auto& entry : fs::directory_iterator(dir.path()))
                EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
        }
    }
}

}  // namespace
