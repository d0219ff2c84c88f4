#pragma once

// The session plan: what the driver last chose on the DRIVE page. Kept in velodeck.json in the data
// folder, and as the `what` of every preset in the settings file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "json/record.h"

namespace vd::kept {

enum class SessionKind : std::uint8_t { Practice, Race, Weekend, TrackDay, Hotlap, TimeAttack, Drift };
enum class Field : std::uint8_t { SameCar, SameClass };

// A driving aid as the game's aids file (cfg/assists.ini, section ASSISTS) names it.
struct Aid {
    std::string key;
    std::string value;
    bool operator==(const Aid&) const = default;
};

constexpr auto json_mapping(const Aid*) {
    using json::field;
    using json::required;
    return json::record<Aid>("Aid", field("key", &Aid::key, required), field("value", &Aid::value, required));
}

// No range is checked here: a weather index above 6 or a huge lap count is kept as read, and whoever uses
// a value as an index or a count must bound it.
struct SessionPlan {
    std::string car;
    std::string skin;
    std::string track;
    std::string track_config;
    std::optional<std::uint32_t> hour;
    std::optional<std::uint32_t> ambient_c;
    std::optional<std::uint64_t> weather;
    std::optional<std::uint32_t> grip;
    std::optional<bool> penalties;
    std::optional<SessionKind> kind;
    std::optional<std::uint32_t> minutes;
    std::optional<std::uint32_t> laps;
    std::optional<std::uint32_t> opponents;
    std::optional<std::uint32_t> ai_level;
    std::optional<std::uint32_t> start;
    std::optional<Field> field;
    std::optional<std::uint32_t> practice_minutes;
    std::optional<std::uint32_t> qualifying_minutes;
    // Aids chosen that the game's aids file does not hold yet (it is not there before the game's first
    // run under Proton): written into it at the next start.
    std::vector<Aid> aids;

    bool operator==(const SessionPlan&) const = default;
};

constexpr auto json_enum(const SessionKind*) {
    using enum SessionKind;
    return json::names<SessionKind>({{Practice, "Practice"},
                                     {Race, "Race"},
                                     {Weekend, "Weekend"},
                                     {TrackDay, "TrackDay"},
                                     {Hotlap, "Hotlap"},
                                     {TimeAttack, "TimeAttack"},
                                     {Drift, "Drift"}});
}

constexpr auto json_enum(const Field*) {
    using enum Field;
    return json::names<Field>({{SameCar, "SameCar"}, {SameClass, "SameClass"}});
}

constexpr auto json_mapping(const SessionPlan*) {
    using json::field;
    return json::record<SessionPlan>(
        "SessionPlan", field("car", &SessionPlan::car), field("skin", &SessionPlan::skin),
        field("track", &SessionPlan::track), field("track_config", &SessionPlan::track_config),
        field("hour", &SessionPlan::hour), field("ambient_c", &SessionPlan::ambient_c),
        field("weather", &SessionPlan::weather), field("grip", &SessionPlan::grip),
        field("penalties", &SessionPlan::penalties), field("kind", &SessionPlan::kind),
        field("minutes", &SessionPlan::minutes), field("laps", &SessionPlan::laps),
        field("opponents", &SessionPlan::opponents), field("ai_level", &SessionPlan::ai_level),
        field("start", &SessionPlan::start), field("field", &SessionPlan::field),
        field("practice_minutes", &SessionPlan::practice_minutes),
        field("qualifying_minutes", &SessionPlan::qualifying_minutes), field("aids", &SessionPlan::aids));
}

inline constexpr std::string_view k_plan_file = "velodeck.json";

// The plan in velodeck.json under `data_folder`; anything wrong with the file gives the empty plan.
SessionPlan load_session_plan(std::string_view data_folder);
// Writes the plan beside the file and renames it in; failures are dropped (the drive goes on).
void save_session_plan(std::string_view data_folder, const SessionPlan& plan);

}  // namespace vd::kept
