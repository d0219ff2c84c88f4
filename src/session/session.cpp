/*
 * Converts between the saved plan and the Session that is edited and written, and holds the
 * helpers for aids, weather and start errors. Loading lays the plan's values over the Session
 * defaults and filters its aids; saving copies the values back as they are. Numbers are not
 * range-checked in either direction, so an odd value survives a load and save.
 */
#include "session/session.h"

#include <fmt/format.h>

#include <algorithm>

#include "games/assetto_corsa/formats/ini.h"

namespace vd::session {

Session session_from_plan(const kept::SessionPlan& plan) {
    Session s;
    // The member initialisers of Session are the only source of defaults: a value missing from the
    // plan falls back to what s already holds. A present 0 is a value and replaces the default.
    s.weather = plan.weather.value_or(s.weather);
    s.minutes = plan.minutes.value_or(s.minutes);
    s.hour = plan.hour.value_or(s.hour);
    s.ambient_c = plan.ambient_c.value_or(s.ambient_c);
    s.grip = plan.grip.value_or(s.grip);
    s.laps = plan.laps.value_or(s.laps);
    s.opponent_count = plan.opponents.value_or(s.opponent_count);
    s.ai_level = plan.ai_level.value_or(s.ai_level);
    s.start = plan.start.value_or(s.start);
    s.practice_minutes = plan.practice_minutes.value_or(s.practice_minutes);
    s.qualifying_minutes = plan.qualifying_minutes.value_or(s.qualifying_minutes);
    s.penalties = plan.penalties.value_or(s.penalties);
    s.field = plan.field.value_or(s.field);
    s.kind = plan.kind.value_or(s.kind);
    for (const kept::Aid& aid : plan.aids) {
        // Counts the aids kept so far, so unsound or repeated entries use up no place. Once 32 are
        // held, reading stops, even for a later repeat of a kept key.
        if (s.aids.size() == k_most_kept_aids) break;
        if (is_sound_aid(aid)) keep_aid(s.aids, aid.key, aid.value);
    }
    return s;
}

kept::SessionPlan plan_from_session(const Session& s) {
    kept::SessionPlan plan;
    plan.car = s.car;
    plan.skin = s.skin;
    plan.track = s.track;
    plan.track_config = s.track_config;
    plan.hour = s.hour;
    plan.ambient_c = s.ambient_c;
    plan.weather = s.weather;
    plan.grip = s.grip;
    plan.penalties = s.penalties;
    plan.kind = s.kind;
    plan.minutes = s.minutes;
    plan.laps = s.laps;
    // The number asked for is saved, not the size of the opponents list.
    plan.opponents = s.opponent_count;
    plan.ai_level = s.ai_level;
    plan.start = s.start;
    plan.field = s.field;
    plan.practice_minutes = s.practice_minutes;
    plan.qualifying_minutes = s.qualifying_minutes;
    plan.aids = s.aids;
    return plan;
}

bool is_sound_aid(const kept::Aid& aid) {
    const auto key_char = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; };
    const auto number_char = [](char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-'; };
    // all_of is true for an empty string, so the empty checks are needed to refuse a missing key
    // or value.
    return !aid.key.empty() && aid.key.size() <= 32 && std::ranges::all_of(aid.key, key_char) &&
           !aid.value.empty() && aid.value.size() <= 16 && std::ranges::all_of(aid.value, number_char);
}

// Neither checks soundness nor limits the count; session_from_plan does both before calling it.
// Keys match exactly, by a linear search.
void keep_aid(std::vector<kept::Aid>& aids, std::string_view key, std::string_view value) {
    const auto same = std::ranges::find(aids, key, &kept::Aid::key);
    if (same != aids.end())
        same->value = std::string(value);
    else
        aids.push_back({std::string(key), std::string(value)});
}

std::string with_kept_aids(std::string_view aids_file_text, const std::vector<kept::Aid>& aids) {
    std::string text(aids_file_text);
    // Each round works on the text the previous one returned, so the settings add up. With no aids
    // the text comes back unchanged.
    for (const kept::Aid& aid : aids)
        text = ac::ini_set(text, k_aids_section, aid.key, aid.value);
    return text;
}

const WeatherChoice& weather_choice(std::uint64_t index) {
    // The reference points into a constant table, so callers may hold on to it.
    return index < k_weather.size() ? k_weather[index] : k_weather[0];
}

std::string launch_error_text(const LaunchError& error) {
    // One overload for each alternative of LaunchError: a new alternative without an overload here
    // does not compile.
    struct Text {
        std::string operator()(const NoGame& e) const {
            return fmt::format("there is no acs.exe in {}", e.game_folder);
        }
        std::string operator()(const NoDocuments&) const {
            return "the game's Documents folder could not be found, so the session could not be written";
        }
        std::string operator()(const NotWritten& e) const {
            return fmt::format("the session could not be written: {}", e.reason);
        }
        std::string operator()(const NotStarted& e) const {
            return fmt::format("the game would not start: {}", e.reason);
        }
    };
    return std::visit(Text{}, error);
}

}  // namespace vd::session
