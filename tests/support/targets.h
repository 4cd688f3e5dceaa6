// SPDX-License-Identifier: MIT
// The target of a set of rules, made by that target's own factory, for tests that run one
// case on every target.
#pragma once

#include <stdexcept>

#include "render/target.h"

namespace karvo::test {

/// The target whose rules are `rules`, made by its factory on `page` with `screen` as its
/// screen picture (the screen target measures on `page` itself), on a screen of 15 twips
/// per pixel and a printer of 2.4.
[[nodiscard]] inline render::Target targetOf(const render::TargetRules& rules,
                                             surface::DrawSurface& page,
                                             surface::DrawSurface& screen,
                                             render::MessageSink* messages = nullptr) {
    const render::TwipsPerPixel screenTpp{15, 15};
    if (rules == render::kScreenRules)
        return render::screenTarget(screenTpp, page, nullptr, messages);
    if (rules == render::kPrinterRules)
        return render::printerTarget(screenTpp, {2.4f, 2.4f}, page, screen, messages);
    if (rules == render::kMetafileRules)
        return render::metafileTarget(screenTpp, page, screen, messages);
    throw std::invalid_argument("rules of no target");
}

}  // namespace karvo::test
