// SPDX-License-Identifier: MIT
// Turning the graphs of a shown page with the mouse: the angles each slot is shown at, a drag's
// new angles from the pointer's way, and the steps back.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "render/graph.h"

namespace karvo::ui {

/// The angles a page's slots are shown at, as the user turns them.
class PageTurning {
  public:
    /// Degrees of FXD per millimetre of the pointer's way to the right, and of FYD per
    /// millimetre downwards.
    static constexpr float kDegreesPerMm = 2;
    /// The angles go in steps of half a degree, from 0 to the last step below 90.
    static constexpr float kStep = 0.5f;
    static constexpr float kLargest = 89.5f;

    using ShownAngles = std::array<std::optional<render::ViewAngles>, 6>;

    /// The angles of each slot (0 = A); none: its format file's.
    [[nodiscard]] const ShownAngles& shown() const { return m_shown; }
    /// Whether any slot is shown at angles other than its file's.
    [[nodiscard]] bool turned() const;

    /// A drag of slot `slot` begins at (`x`, `y`) page millimetres; `fileAngles` are the
    /// angles of its format file, which it starts from unless it is turned already.
    void begin(int slot, render::ViewAngles fileAngles, float x, float y);
    [[nodiscard]] bool dragging() const { return m_slot >= 0; }
    /// The slot of the drag, or -1.
    [[nodiscard]] int slot() const { return m_slot; }
    /// The pointer at (`x`, `y`): true when the slot's angles changed.
    bool move(float x, float y);
    /// Ends the drag; one that changed the angles is a step that undo takes back.
    void end();

    /// Takes the last step back; the slot it turned, or -1 when there is none.
    int undo();
    /// Every slot back at its file's angles, the steps forgotten.
    void reset();

    /// The slot turned last (by a drag or a step back), whose angles a write-back writes; -1.
    [[nodiscard]] int lastSlot() const { return m_lastSlot; }

    /// `degrees` on the steps, within 0 and kLargest.
    [[nodiscard]] static float onSteps(float degrees);

  private:
    struct Step {
        int slot;
        std::optional<render::ViewAngles> before;
    };
    ShownAngles m_shown;
    std::vector<Step> m_steps;
    int m_slot = -1;
    int m_lastSlot = -1;
    render::ViewAngles m_from;
    std::optional<render::ViewAngles> m_before;
    float m_x = 0, m_y = 0;
};

}  // namespace karvo::ui
