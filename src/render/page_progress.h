// SPDX-License-Identifier: MIT
// How far down the page one run of one target has come.
#pragma once

namespace karvo::render {

/// Page progress in page millimetres, owned by the drawing run of one target.
struct PageProgress {
    float RowY = 10;        ///< top of the current row of slots
    float PageBottom = 0;   ///< lowest y reached by any frame or comment block
    float FrameBottom = 0;  ///< lowest y of the last frame drawn
    /// A slot of a later row is drawn below PageBottom. When none is, PageBottom counts only
    /// whether the page runs over its end: a comment block that has run past the end of the
    /// page and below what the target shows stops counting its rows there.
    bool laterRowsFollow = true;
};

}  // namespace karvo::render
