// SPDX-License-Identifier: MIT
// The numeric data file of a graph slot: the grid counts, the heights and their extremes,
// read as one stream of numbers with the graph's stops.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/source.h"

namespace karvo::model {

/// The height grid of one graph. Heights are stored for nodes 1..XN by 1..YN, the X index
/// running fastest, as the file writes them.
struct GraphData {
    std::int16_t XN = 0;
    std::int16_t YN = 0;
    std::vector<float> ZGrid;
    float ZDataMin = 10000000.0f;
    float ZDataMax = -10000000.0f;

    /// Height at node (ix, iy), both counted from 1.
    [[nodiscard]] float z(int ix, int iy) const {
        return ZGrid[static_cast<std::size_t>(iy - 1) * static_cast<std::size_t>(XN) +
                     static_cast<std::size_t>(ix - 1)];
    }
};

/// Why a graph stops while its numeric data file is read.
enum class NumericStop {
    None,
    BadCount,    ///< XN or YN is 1 or less
    DigitLimit,  ///< a height does not fit the digit limit of ZND
    BadData,     ///< unreadable file or value, a count beyond 16 bits, or too few heights
    FlatRange,   ///< automatic Z range and every height equal
};

/// What the reading checks besides the file's own shape.
struct NumericChecks {
    int ZND = 0;             ///< decimals of the Z numbers: the heights' digit limit
    bool autoRange = false;  ///< ZMN equals ZMX: the range comes from the heights
    /// Called with the counts before any height is read (the working arrays are sized
    /// then); returning false stops the graph as BadData.
    std::function<bool(std::int16_t xn, std::int16_t yn)> beforeHeights;
    /// Asked now and then while the heights are read (every 64 Ki heights or block of the
    /// file); true ends the reading at once as BadData: nobody wants its result any more.
    std::function<bool()> abandoned;
};

struct NumericReadResult {
    GraphData data;
    NumericStop stop = NumericStop::None;
    /// Where the reading stopped and what stood there, in English, for the stop message's
    /// detail ("line 3, value 14 (height 12 of 100): \"NaN\" is not a number", "the file ends
    /// after 98 of 100 heights (XN = 10, YN = 10)"); empty when it did not stop.
    std::string detail;
};

/// How the heights of a large file are converted on several threads; the result is the
/// same whichever way they are read.
struct NumericThreads {
    /// Threads converting the heights; 0: the caller and a helper for every 2 MiB of the file
    /// (at least one), as many as the cores the process may run on allow.
    unsigned threads = 0;
    /// Files smaller than this are read on the calling thread alone.
    std::size_t fromBytes = std::size_t{1} << 20;
    /// Bytes of the file converted at a time by each thread (memory besides the heights).
    std::size_t bytesPerThread = std::size_t{512} << 10;
};

/// Reads the numeric data file `source` (a file that cannot be opened is BadData). A UTF-8
/// byte order mark at its start is skipped. Memory
/// follows what the file holds: a file that claims a grid far larger than its heights never
/// allocates the claimed grid. The heights of a large file are converted on threads and
/// checked in file order, so the first fault in the file decides the stop as when read alone.
/// A heights source (Source::heights) is read as the file of its counts and heights would be;
/// a height that no file could hold (not finite) is BadData.
[[nodiscard]] NumericReadResult readNumeric(const Source& source, const NumericChecks& checks,
                                            const NumericThreads& threads = {});

}  // namespace karvo::model
