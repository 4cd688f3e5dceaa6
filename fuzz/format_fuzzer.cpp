// SPDX-License-Identifier: MIT
// Fuzz target of the format data file: any bytes, read from memory and from a file, give the
// same result, and every value that reading lets through obeys the file's checks.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "japanese/faces.h"
#include "model/format_data.h"

namespace {

using karvo::fuzz::require;
using karvo::model::FormatData;
using karvo::model::FormatReadResult;

// Messages are left out of the comparison, because the reading from the file runs with an empty
// report and collects none.
bool sameResult(const FormatReadResult& a, const FormatReadResult& b) {
    return a.ok == b.ok && a.placed == b.placed && a.fatal == b.fatal && a.data == b.data;
}

// An axis whose ends differ has both ends within the digit limit of its checked decimals.
bool axisShown(float mn, float mx, int decimals) {
    // Equal ends pass without a digit check: a Z line ending in "0, 0" gives ZMN == ZMX, which the
    // first test accepts for any number of decimals.
    return mn == mx || (karvo::model::fitsDigitLimit(mn, decimals) &&
                        karvo::model::fitsDigitLimit(mx, decimals));
}

// Checks in two stages: `placed` alone brings in the rules for font, angles, LWD, IPL and LDR,
// even when the reading stopped later; `ok` adds those for decimals and axis ranges.
void checkRules(const FormatReadResult& r, const std::vector<std::string>& messages) {
    const FormatData& d = r.data;
    if (!r.ok) {
        require(!r.fatal.empty(), "a stopped reading names its reason");
        // Other messages may come before the reason, but none after it.
        require(!messages.empty() && messages.back() == r.fatal, "the reason is the last message");
    } else {
        require(r.fatal.empty() && r.placed, "a whole reading has no reason to stop");
    }
    if (r.placed) {
        require(d.FNT == 0 || d.FNT == 1, "FNT is 0 or 1");
        require(d.LabelFace ==
                    (d.FNT == 1 ? karvo::japanese::kFaceGothicP : karvo::japanese::kFaceMinchoP),
                "the label face follows FNT");
        // Written as conditions that must hold, so a NaN angle fails as well; 0 passes and 90 does
        // not.
        require(d.FXD >= 0 && d.FXD < 90 && d.FYD >= 0 && d.FYD < 90, "angles in 0..90");
        require(d.LWD >= 1 && d.IPL >= 0, "LWD and IPL in range");
        require(d.LDR == -2 || d.LDR == -1 || d.LDR == 1 || d.LDR == 2, "LDR is -2, -1, 1 or 2");
    }
    if (r.ok) {
        require(d.XND >= 0 && d.XND <= 6 && d.YND >= 0 && d.YND <= 6 && d.ZND >= 0 && d.ZND <= 6,
                "decimals in 0..6");
        require(axisShown(d.XMN, d.XMX, d.XND) && axisShown(d.YMN, d.YMX, d.YND), "shown axes fit");
        // Only Z must be in ascending order; X and Y may run downwards. Equality stays allowed for
        // the automatic range.
        require(d.ZMN <= d.ZMX && axisShown(d.ZMN, d.ZMX, d.ZND), "a fixed Z range fits");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> messages;
    const karvo::model::Report report = [&](std::string_view text, std::string_view detail) {
        require(!detail.empty(), "every message says where in the file it arose");
        // Only the text is kept, since checkRules compares the last one with `fatal`.
        messages.emplace_back(text);
    };

    const FormatReadResult fromBytes = karvo::model::readFormatBytes(bytes, report);
    checkRules(fromBytes, messages);

    // Declared before the reading so that its path stays valid throughout.
    const karvo::fuzz::MemFile file(bytes);
    const FormatReadResult fromFile =
        karvo::model::readFormat(karvo::model::Source::file(file.path()), {});
    require(sameResult(fromBytes, fromFile), "file and bytes read alike, silent or not");
    return 0;
}
