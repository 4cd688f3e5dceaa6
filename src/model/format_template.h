// SPDX-License-Identifier: MIT
// The format data file that `karvo-render --template` writes: the example graph's values, each
// named in English (with its Japanese name) on the free line above it.
#pragma once

#include <string_view>

namespace karvo::model {

/// A whole format data file (UTF-8, CR LF line ends) that the readers take like any other:
/// the values of the example page's first graph (examples/1_hill.dat) with English labels,
/// and on the free lines the name, unit and range of each value below them.
extern const std::string_view kFormatTemplate;

}  // namespace karvo::model
