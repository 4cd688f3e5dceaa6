// SPDX-License-Identifier: MIT
// The angles of a turned page.
#include "ui/page_turning.h"

#include <algorithm>
#include <cmath>

namespace karvo::ui {

bool PageTurning::turned() const {
    return std::any_of(m_shown.begin(), m_shown.end(), [](const auto& a) { return a.has_value(); });
}

// Rounds to the nearest step, then clamps: 10.3 becomes 10.5, and 95 becomes 89.5.
float PageTurning::onSteps(float degrees) {
    const float stepped = std::nearbyint(degrees / kStep) * kStep;
    return std::clamp(stepped, 0.0f, kLargest);
}

// `slot` indexes the array unchecked, so it must be 0 to 5. `m_before` keeps the optional itself,
// so that undo can restore "no angles of its own".
void PageTurning::begin(int slot, render::ViewAngles fileAngles, float x, float y) {
    m_slot = slot;
    auto& shown = m_shown[static_cast<std::size_t>(slot)];
    m_before = shown;
    m_from = shown ? *shown : fileAngles;
    m_x = x;
    m_y = y;
}

// Angles are computed from the drag's starting point, not the previous move, so rounding does not
// build up: from 30 degrees, 3.2 mm to the right gives 36.4, shown as 36.5.
bool PageTurning::move(float x, float y) {
    if (!dragging()) return false;
    const render::ViewAngles to{onSteps(m_from.FXD + (x - m_x) * kDegreesPerMm),
                                onSteps(m_from.FYD + (y - m_y) * kDegreesPerMm)};
    auto& shown = m_shown[static_cast<std::size_t>(m_slot)];
    const render::ViewAngles now = shown ? *shown : m_from;
    // The file's angles may lie off the steps: they stay until the pointer moves a step.
    if (!shown && to == render::ViewAngles{onSteps(m_from.FXD), onSteps(m_from.FYD)}) return false;
    if (shown && to == now) return false;
    shown = to;
    m_lastSlot = m_slot;
    return true;
}

// A turned slot dragged back to its starting angles adds no step. `m_slot` is cleared last because
// the comparison and the step need it.
void PageTurning::end() {
    if (!dragging()) return;
    if (m_shown[static_cast<std::size_t>(m_slot)] != m_before)
        m_steps.push_back({m_slot, m_before});
    m_slot = -1;
}

// Refused during a drag, whose `m_before` would no longer match the restored angles.
int PageTurning::undo() {
    if (dragging() || m_steps.empty()) return -1;
    const Step step = m_steps.back();
    m_steps.pop_back();
    m_shown[static_cast<std::size_t>(step.slot)] = step.before;
    m_lastSlot = step.slot;
    return step.slot;
}

// Also drops a drag in progress: `move` and `end` then do nothing until the next `begin`.
void PageTurning::reset() {
    m_shown = {};
    m_steps.clear();
    m_slot = -1;
    m_lastSlot = -1;
}

}  // namespace karvo::ui
