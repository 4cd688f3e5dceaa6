// SPDX-License-Identifier: MIT
// The example page of the examples folder, for tests that draw a whole page.
#pragma once

#include <string>

#include "render/page_run.h"

namespace karvo::test {

/// The examples folder's six slots, A to F, each with its format, numeric and comment file.
[[nodiscard]] inline render::PageSlots examplePage() {
    const std::string dir = std::string(KARVO_SOURCE_DIR) + "/examples/";
    const char* names[] = {"1_hill", "2_saddle", "3_ripple", "4_sinc", "5_temperature", "6_ramp"};
    render::PageSlots slots;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const std::string n = dir + names[i];
        slots[i] = render::slotFiles(n + ".dat", n + "_z.dat", n + ".txt");
    }
    return slots;
}

}  // namespace karvo::test
