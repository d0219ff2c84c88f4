#pragma once

// The small set of time-based values the launcher's movement is built from: eased entrances, a pulse,
// whether ambient motion runs, and the slow drift of large pictures. Each is a function of the GUI clock,
// an item id and the installed motion setting; none draws anything. Called on the GUI thread, inside a
// frame.

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <string_view>

#include "kit/looks.h"

namespace vd::motion {

inline constexpr float k_entrance_seconds = 0.32f;
inline constexpr double k_drift_cycle_seconds = 28.0;

// ---- the rules on their own ----

float ease_out_cubic(float p);

struct Entrance {
    float value = 1.0f;   // 0..1, eased
    bool moving = false;  // still on its way: ask for another frame
};
// An item first seen at `first_seen` with `delay` full-motion seconds of wait.
Entrance entrance_at(double now, double first_seen, float delay, Motion motion);

float pulse_at(double now, float period, Motion motion);
bool ambient_on(bool wanted, Motion motion, bool window_focused);
// The drift amount of the cycle at `now`: 0 at its start, 1 half-way.
float drift_phase(double now);
ImRect drift_at(const ImRect& rect, float phase);

// ---- in the GUI context ----

// Entrance progress 0..1 of the item `id`, first seen at its first call. The keyed forms play the
// entrance again from the frame their key changes.
float appear(ImGuiID id, float delay);
float appear_for_texts(ImGuiID id, std::string_view key, float delay);
float appear_for_text(ImGuiID id, std::string_view key);
float appear_for_key(ImGuiID id, std::uint64_t key, float delay);

// Whether the window has gone untouched long enough for what moves to stand still: set by the frame
// before it draws. Pulses and sweeps that show a state (starting, running) hold still then and ask for
// no frame, as the background does.
void set_resting(bool resting);
bool resting();

// 0..1 and back over `period` seconds; 0.5 with motion off or at rest. Keeps the window drawing while
// used and in front.
float pulse(float period);

// True when the caller wants ambient motion, motion is Full and the window has the input focus (a
// window whose focus was never reported counts as focused).
bool ambient_motion_on(bool wanted);

// The rectangle, slowly zoomed and shifted up-left while ambient motion is on; unchanged otherwise.
ImRect drift_rect(const ImRect& rect, bool wanted);

}  // namespace vd::motion
