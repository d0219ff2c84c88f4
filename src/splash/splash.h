#pragma once

// The splash over the first 1.9 s of the run, and the overlay shown while files are dragged over the
// window. Neither takes input.

#include <chrono>
#include <optional>
#include <string>

#include <imgui.h>

namespace vd::splash {

inline constexpr double k_splash_seconds = 1.9;

// The splash's opacity `elapsed` seconds after start: whole until 1.254 s, gone at 1.9 s.
float splash_opacity(double elapsed);
// Whether the emblem's underline dash is on: it blinks 2.4 times a second, starting on.
bool splash_dash_on(double elapsed);

// In how many seconds after `elapsed` the splash next looks different: the dash's next blink while it is
// whole, 0 while it fades.
double splash_next_change(double elapsed);

// Paints the splash on a layer of its own while it lasts, and tells when it next changes; nothing once it
// is gone.
std::optional<double> draw_splash(double elapsed, ImVec2 screen);

// "DROP IT HERE" for one file, "DROP ALL {n} HERE" for more.
std::string drop_heading(int files);
// How much of the page the overlay's shade covers: what shows through is a faint hint of it.
inline constexpr float k_drop_shade = 0.94f;
// Paints the overlay over the central panel with `painter` while `files` > 0 hover over the window.
void draw_drop_overlay(ImDrawList& painter, int files, ImVec2 screen);

}  // namespace vd::splash
