// SPDX-License-Identifier: MIT
// zlib as karvo-render sets it up, for Qt's PDF engine in a Python process (see qt_zlib.cpp).
#pragma once

namespace karvo::python {

/// Points the zlib calls of Qt's GUI and core libraries at the program's own
/// (deflate/deflate_level.cpp), so that a PDF is deflated as karvo-render deflates it. True when
/// they now reach them; false where that cannot be done (another processor, no Qt library loaded),
/// and Qt keeps zlib's own calls: the pages' content is the same, their deflated bytes are not.
bool useProgramZlibInQt();

}  // namespace karvo::python
