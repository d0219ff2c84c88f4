#pragma once

// Closing the window while something is being copied into the game (a dropped item's install, a patch
// build's fetch): the window stays open and says so, closes by itself once the copies have ended, and
// offers to stop them, which leaves the game as it was, or to keep the window open after all.

#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>
#include <string>
#include <vector>

namespace vd::app {

struct App;

// One line per copy under way: what it is and how far it has come.
std::vector<std::string> copies_under_way(const App& app);

// The window's close asked for: true (and the card shown) while a copy is under way, unless the player
// chose to stop them.
bool hold_close_for_copies(App& app);

// STOP AND CLOSE: every copy is asked to stop between two pieces (each puts the game back as it was) and
// the window closes; the program's end waits for them.
void stop_copies_and_close(App& app);

// Sends the close held for copies once none is under way any more (true), else asks to look again soon.
// Also called in place of the frames a minimised window does not draw.
bool close_when_copies_end(App& app);

// Where the card stands in the middle of a screen of `screen` points with `copies` lines of copies, and
// its two buttons on it.
ImRect close_wait_card_rect(ImVec2 screen, std::size_t copies);
struct CloseWaitButtons {
    ImRect stop;
    ImRect keep_open;
};
CloseWaitButtons close_wait_buttons(const ImRect& card);

// The card over the page while the close waits; sends the close once nothing is copying any more.
void draw_close_wait(App& app, ImVec2 screen);

}  // namespace vd::app
