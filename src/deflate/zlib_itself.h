// SPDX-License-Identifier: MIT
// zlib's own definitions of the deflate calls that the program's (deflate_level.cpp) stand in
// front of, for the deflation in pieces, whose raw streams need none of the program's look-ups.
#pragma once

#include <zlib.h>

namespace karvo::surface {

/// zlib's definitions of the calls deflate_level.cpp defines too (dlsym's next definition);
/// a member is nullptr where zlib has none.
struct ZlibCalls {
    int (*deflate)(z_streamp, int);
    int (*deflateEnd)(z_streamp);
    int (*deflateReset)(z_streamp);
    int (*deflateSetDictionary)(z_streamp, const Bytef*, uInt);
    int (*deflateGetDictionary)(z_streamp, Bytef*, uInt*);
    int (*deflateCopy)(z_streamp, z_streamp);
    int (*deflateParams)(z_streamp, int, int);
    int (*deflateTune)(z_streamp, int, int, int, int);
    int (*deflatePending)(z_streamp, unsigned*, int*);
    int (*deflatePrime)(z_streamp, int, int);
};

/// zlib's own calls, looked up once.
[[nodiscard]] const ZlibCalls& zlib();

}  // namespace karvo::surface
