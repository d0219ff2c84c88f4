#pragma once

// The card over the page after a drive ends: the best lap now against before, the laps the engineer
// counted and what it says to change, or that its notes are awaited; then where to go next.

#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/app.h"
#include "app/game_watch.h"

namespace vd::chrome {
class Gui;
}

namespace vd::app {

struct App;

struct Verdict {
    std::string text;
    bool warm = false;
    bool operator==(const Verdict&) const = default;
};
Verdict debrief_verdict(std::optional<std::uint32_t> best_before, std::optional<std::uint32_t> best_now);

// What the card says when the engineer had nothing to say and nothing is awaited.
std::string_view engineer_state_text(EngineerState state);

// "YOUR ENGINEER: {} THING(S)".
std::string findings_heading(std::size_t findings);

enum class DebriefPress : std::uint8_t { Garage, Engineer };
struct SecondButton {
    std::string_view label;
    DebriefPress press = DebriefPress::Garage;
    bool operator==(const SecondButton&) const = default;
};
SecondButton debrief_second_button(EngineerState state, bool findings_shown);

// The card's height for its findings: three rows at most, one when there are none.
float debrief_height(std::size_t findings);

// Where the card stands once it has come in, in the middle of a screen of `screen` points, and where its
// buttons stand on it.
ImRect debrief_card_rect(ImVec2 screen, std::size_t findings);
struct DebriefButtons {
    ImRect drive_again;
    ImRect second;  // the garage or the engineer
    ImRect close;
};
DebriefButtons debrief_buttons(const ImRect& card);

// What the buttons asked for, applied after the row: the engineer's page or settings, then a page (which
// closes the card), else Escape closes it.
struct DebriefOutcome {
    std::optional<Page> page;
    bool engineer = false;
    bool escape = false;
};
void apply_debrief_outcome(App& app, const DebriefOutcome& outcome);

// Draws the card while `debrief` holds one and applies its buttons.
void draw_after_drive_card(App& app, chrome::Gui& gui);

}  // namespace vd::app
