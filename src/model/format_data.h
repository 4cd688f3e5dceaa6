// SPDX-License-Identifier: MIT
// The format data file of a graph slot: its fixed line layout, the checks with their
// replacement values (their messages are model/messages.h's), and the faces chosen by FNT.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "model/source.h"

namespace karvo::model {

/// The values of one format data file, named by their keys. Lengths and offsets are page
/// millimetres, angles degrees, character sizes screen pixels (a size s is a cell 2·s wide).
struct FormatData {
    float Lx = 0, Ly = 0, Lz = 0, OffX = 0, OffY = 0, CmtSize = 0;
    std::int16_t FNT = 0;
    float FXD = 0, FYD = 0;
    std::int16_t LWD = 1, IPL = 0, LDR = 1;
    float XNumSize = 0;
    std::int16_t XND = 0;
    float XMN = 0, XMX = 0;
    float YNumSize = 0;
    std::int16_t YND = 0;
    float YMN = 0, YMX = 0;
    float ZNumSize = 0;
    std::int16_t ZND = 0;
    float ZMN = 0, ZMX = 0;
    float XLabSize = 0;
    std::string XLabel;
    float YLabSize = 0;
    std::string YLabel;
    float ZLabSize = 0;
    std::string ZLabel;
    std::string LabelFace;    ///< face of numbers and labels, from FNT (japanese/faces.h)
    std::string CommentFace;  ///< face of the comment block, from FNT (japanese/faces.h)

    friend bool operator==(const FormatData&, const FormatData&) = default;
};

/// The lines of a format data file that are read: the last value line is line 20.
inline constexpr std::size_t kFormatFileLines = 20;

/// Digit limit of an axis with `decimals` decimals: 10 to the power 7 - decimals, rounded to
/// single precision. A value v fits when -limit < v < limit.
[[nodiscard]] float digitLimit(int decimals);
[[nodiscard]] bool fitsDigitLimit(float value, int decimals);
/// The digit limit of `decimals` in English, for a message's detail: "with ZND = 2 it must lie
/// strictly between -100000 and 100000 (at most 5 digits before the decimal point)".
[[nodiscard]] std::string digitRule(std::string_view decimalsKey, int decimals);

/// Receives each message of a reading in order, with its detail: where in the file it arose
/// and what stood there, in English ("line 6, value 3 (LWD) is 0; it must be 1 or more").
/// Empty on targets that show no messages.
using Report = std::function<void(std::string_view text, std::string_view detail)>;

/// Result of reading a format data file. When `ok` is false the graph stops: the file could
/// not be opened, ended before line 20, or held a value that its field cannot take; the
/// reason has been reported (last) and is kept in `fatal`. `placed` tells that value lines
/// 1 and 2 were read, so the graph's place on the page is known.
struct FormatReadResult {
    FormatData data;
    bool ok = false;
    bool placed = false;
    std::string fatal;
    std::string fatalDetail;  ///< the detail of `fatal`, as Report receives it
};

/// Reads and checks the format data file `source`; every failed check is reported (when
/// `report` is set) and replaced, and reading goes on. Only lines 1 to 20 are read from the
/// file (their bytes decide its encoding); what follows line 20 is never read or held.
[[nodiscard]] FormatReadResult readFormat(const Source& source, const Report& report);

/// The same for the file's bytes already in memory.
[[nodiscard]] FormatReadResult readFormatBytes(std::string_view bytes, const Report& report);

}  // namespace karvo::model
