// Vector arithmetic on the toolkit's points.
#define IMGUI_DEFINE_MATH_OPERATORS

#include "app/drive/session_options.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "kit/card.h"
#include "kit/controls.h"
#include "kit/text_block.h"
#include "kit/theme.h"
#include "kit/widget.h"

namespace vd::app {

namespace {

struct OptionLook {
    std::string_view label;
    kit::IconKind icon;
};

constexpr std::array<OptionLook, 14> k_looks = {{
    {"Time of day", kit::IconKind::Sun},
    {"Weather", kit::IconKind::Cloud},
    {"Air temperature", kit::IconKind::Thermometer},
    {"Track grip", kit::IconKind::Road},
    {"Length", kit::IconKind::Clock},
    {"Penalties", kit::IconKind::Flag},
    {"Start the engineer", kit::IconKind::Pulse},
    {"Laps", kit::IconKind::Flag},
    {"Opponents", kit::IconKind::People},
    {"Their pace", kit::IconKind::Pulse},
    {"You start", kit::IconKind::Grid},
    {"They drive", kit::IconKind::Car},
    {"Practice", kit::IconKind::Clock},
    {"Qualifying", kit::IconKind::Stopwatch},
}};

const OptionLook& look_of(SessionOption option) {
    return k_looks[static_cast<std::size_t>(option)];
}

// The grid's place of the driver as the You start card shows it: 0 counts as pole.
std::uint32_t shown_start(const session::Session& session, std::uint32_t cars) {
    return std::clamp<std::uint32_t>(session.start, 1, cars);
}

}  // namespace

std::string_view option_label(SessionOption option) {
    return look_of(option).label;
}

kit::IconKind option_icon(SessionOption option) {
    return look_of(option).icon;
}

std::uint32_t effective_opponents(const session::Session& session, std::uint32_t opponent_limit) {
    return std::min(session.opponent_count, opponent_limit);
}

std::string option_value_text(const session::Session& s, const kept::Settings& kept,
                              std::uint32_t opponent_limit, SessionOption option) {
    const auto minutes = [](std::uint32_t m) { return fmt::format("{} min", m); };
    switch (option) {
        case SessionOption::TimeOfDay:
            return fmt::format("{:02}:00", s.hour);
        case SessionOption::Weather:
            return std::string(session::weather_choice(s.weather).label);
        case SessionOption::AirTemperature:
            return fmt::format("{}°C", s.ambient_c);
        case SessionOption::TrackGrip:
            return fmt::format("{}%", s.grip);
        case SessionOption::Length:
            return s.minutes == 0 ? "No limit" : minutes(s.minutes);
        case SessionOption::Penalties:
            return s.penalties ? "On" : "Off";
        case SessionOption::StartEngineer:
            return kept.start_engineer_with_game ? "With the game" : "Off";
        case SessionOption::Laps:
            return fmt::format("{}", s.laps);
        case SessionOption::Opponents:
            return fmt::format("{}", effective_opponents(s, opponent_limit));
        case SessionOption::TheirPace:
            return fmt::format("{}%", s.ai_level);
        case SessionOption::YouStart: {
            // A start of 0 is where the grid puts the driver: on pole, not "P0".
            const std::uint32_t opponents = effective_opponents(s, opponent_limit);
            if (s.start <= 1) return "On pole";
            if (s.start > opponents) return "Last";
            return fmt::format("P{}", s.start);
        }
        case SessionOption::TheyDrive:
            return s.field == kept::Field::SameClass ? "Same class" : "Same car";
        case SessionOption::Practice:
            return minutes(s.practice_minutes);
        case SessionOption::Qualifying:
            return minutes(s.qualifying_minutes);
    }
    return {};
}

std::optional<SliderSpec> option_slider(const session::Session& s, std::uint32_t opponent_limit,
                                        SessionOption option) {
    const auto plain = [](std::uint32_t value, double min, double max, double step = 1) {
        return SliderSpec{static_cast<double>(value), min, max, step};
    };
    const std::uint32_t opponents = effective_opponents(s, opponent_limit);
    switch (option) {
        case SessionOption::TimeOfDay:
            return plain(s.hour, 8, 18);
        case SessionOption::AirTemperature:
            return plain(s.ambient_c, 4, 40);
        case SessionOption::TrackGrip:
            return plain(s.grip, 80, 100);
        case SessionOption::Length:
            return plain(s.minutes, 0, 120, 5);
        case SessionOption::Laps:
            return plain(s.laps, 1, 50);
        case SessionOption::Opponents:
            return plain(opponents, 1, std::max<std::uint32_t>(opponent_limit, 1));
        case SessionOption::TheirPace:
            return plain(s.ai_level, 70, 100);
        case SessionOption::YouStart: {
            const std::uint32_t cars = opponents + 1;
            return plain(shown_start(s, cars), 1, cars);
        }
        case SessionOption::Practice:
            return plain(s.practice_minutes, 5, 60, 5);
        case SessionOption::Qualifying:
            return plain(s.qualifying_minutes, 5, 60);
        case SessionOption::Weather:
        case SessionOption::Penalties:
        case SessionOption::StartEngineer:
        case SessionOption::TheyDrive:
            return std::nullopt;
    }
    return std::nullopt;
}

std::uint32_t plan_number(double value) {
    if (!(value > 0)) return 0;  // NaN too
    if (value >= 4294967295.0) return 4294967295u;
    return static_cast<std::uint32_t>(value);
}

void store_option_value(session::Session& s, SessionOption option, double value) {
    const std::uint32_t n = plan_number(value);
    switch (option) {
        case SessionOption::TimeOfDay:
            s.hour = n;
            break;
        case SessionOption::AirTemperature:
            s.ambient_c = n;
            break;
        case SessionOption::TrackGrip:
            s.grip = n;
            break;
        case SessionOption::Length:
            s.minutes = n;
            break;
        case SessionOption::Laps:
            s.laps = n;
            break;
        case SessionOption::Opponents:
            s.opponent_count = n;
            break;
        case SessionOption::TheirPace:
            s.ai_level = n;
            break;
        case SessionOption::YouStart:
            s.start = n;
            break;
        case SessionOption::Practice:
            s.practice_minutes = n;
            break;
        case SessionOption::Qualifying:
            s.qualifying_minutes = n;
            break;
        case SessionOption::Weather:
        case SessionOption::Penalties:
        case SessionOption::StartEngineer:
        case SessionOption::TheyDrive:
            break;
    }
}

// ---- drawing ----

bool weather_choice(std::uint64_t& weather, float width) {
    bool changed = false;
    const ImVec2 start = ImGui::GetCursorScreenPos();
    float x = start.x;
    float line_top = start.y;
    for (std::size_t i = 0; i < session::k_weather.size(); ++i) {
        const std::string_view label = session::k_weather[i].label;
        const float chip = kit::text_size(label, {kit::Family::Proportional, 12.0f}).x + 20.0f;
        if (i > 0) {
            if (x + 6.0f + chip <= start.x + width) {
                x += 6.0f;
            } else {
                x = start.x;
                line_top += 26.0f + 6.0f;
            }
        }
        ImGui::SetCursorScreenPos({x, line_top});
        if (kit::choice_chip(label, weather == i).clicked && weather != i) {
            weather = i;
            changed = true;
        }
        x += chip;
    }
    return changed;
}

bool field_choice(kept::Field& field) {
    const kept::Field before = field;
    if (kit::choice_chip("Same car", field == kept::Field::SameCar).clicked) field = kept::Field::SameCar;
    ImGui::SameLine();
    if (kit::choice_chip("Same class", field == kept::Field::SameClass).clicked)
        field = kept::Field::SameClass;
    return field != before;
}

void draw_session_options(SessionEdit& edit, const ImRect& rect, SessionOption option) {
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    const kit::Colour accent = kit::theme_colour(kit::Slot::accent);
    ImGui::PushID(static_cast<int>(option));

    kit::paint_card_surface(painter, rect, 0.0f);
    kit::draw_icon(painter, option_icon(option), ImRect(rect.Min + ImVec2(14, 21), rect.Min + ImVec2(28, 35)),
                   accent);
    kit::paint_small_heading(painter, rect.Min + ImVec2(36, 22), option_label(option));
    const std::string value = option_value_text(edit.session, edit.kept, edit.opponent_limit, option);
    constexpr kit::TextStyle big{kit::Family::Proportional, 16.0f};
    const ImVec2 size = kit::text_size(value, big);
    kit::paint_text(painter, ImVec2(rect.Max.x - 18.0f - size.x, rect.Min.y + 28.0f - size.y * 0.5f), value,
                    big, accent);

    const ImRect area(rect.Min + ImVec2(18, 50), rect.Max - ImVec2(18, 10));
    ImGui::SetCursorScreenPos(area.Min);
    if (std::optional<SliderSpec> slider = option_slider(edit.session, edit.opponent_limit, option)) {
        double shown = slider->shown;
        if (kit::stepped_slider(static_cast<std::uint64_t>(option), shown, slider->min, slider->max,
                                slider->step, area.GetWidth()))
            store_option_value(edit.session, option, shown);
    } else {
        switch (option) {
            case SessionOption::Weather:
                weather_choice(edit.session.weather, area.GetWidth());
                break;
            case SessionOption::TheyDrive:
                field_choice(edit.session.field);
                break;
            case SessionOption::Penalties:
                kit::toggle_switch("penalties", edit.session.penalties);
                break;
            case SessionOption::StartEngineer:
                if (kit::toggle_switch("engineer", edit.kept.start_engineer_with_game).changed &&
                    edit.save_settings)
                    edit.save_settings(edit.kept);
                break;
            default:
                break;
        }
    }
    ImGui::PopID();
}

}  // namespace vd::app
