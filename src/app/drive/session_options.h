#pragma once

// The option cards of a session: one card per planned value, with an icon, a label, the value in large
// accent text and one control (a slider, a switch or a row of chips). A change goes straight into the
// plan in memory; only the "Start the engineer" card saves a setting, and saves it at once.
//
// A plan value outside its slider's range (a hand-edited velodeck.json) is shown as it is and kept until
// the driver moves that slider.

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "kept/plan.h"
#include "kept/settings.h"
#include "kit/icons.h"
#include "session/opponents.h"
#include "session/session.h"

namespace vd::app {

enum class SessionOption : std::uint8_t {
    TimeOfDay,
    Weather,
    AirTemperature,
    TrackGrip,
    Length,
    Penalties,
    StartEngineer,
    Laps,
    Opponents,
    TheirPace,
    YouStart,
    TheyDrive,
    Practice,
    Qualifying,
};

std::string_view option_label(SessionOption option);
kit::IconKind option_icon(SessionOption option);

// What the cards edit. `save_settings` saves the whole settings file; its outcome is not shown (a failed
// save leaves the setting changed in memory for the next one).
struct SessionEdit {
    session::Session& session;
    kept::Settings& kept;
    std::uint32_t opponent_limit = session::k_most_opponents;  // of the chosen circuit layout
    std::function<void(const kept::Settings&)> save_settings;
};

// The opponents the grid holds: the plan's count, at most what the circuit takes.
std::uint32_t effective_opponents(const session::Session& session, std::uint32_t opponent_limit);

// The large value text of a card.
std::string option_value_text(const session::Session& session, const kept::Settings& kept,
                              std::uint32_t opponent_limit, SessionOption option);

// A slider card's control: the number shown and the slider's bounds and step. None for the cards with
// other controls.
struct SliderSpec {
    double shown = 0;
    double min = 0;
    double max = 0;
    double step = 1;
    bool operator==(const SliderSpec&) const = default;
};
std::optional<SliderSpec> option_slider(const session::Session& session, std::uint32_t opponent_limit,
                                        SessionOption option);

// A slider's number as a plan value: limited to 0..4294967295 and cut to a whole number.
std::uint32_t plan_number(double value);
// Stores the number a slider reported in the option's plan field (nothing for other options).
void store_option_value(session::Session& session, SessionOption option, double value);

// ---- drawing (GUI thread, inside a window) ----

// Draws the card of `option` in `rect` and applies the driver's change.
void draw_session_options(SessionEdit& edit, const ImRect& rect, SessionOption option);

// The Weather card's chips, wrapping within `width`: a click sets `weather`. True when it changed.
bool weather_choice(std::uint64_t& weather, float width);
// The They drive card's two chips: a click sets `field`. True when it changed.
bool field_choice(kept::Field& field);

}  // namespace vd::app
