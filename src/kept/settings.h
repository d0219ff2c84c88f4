#pragma once

// The launcher's own settings, kept whole in velodeck-settings.json in the data folder. The App holds one
// copy for the whole run; every change is followed by a save of the whole record.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "json/record.h"
#include "kept/plan.h"
#include "kept/presets.h"
#include "kit/looks.h"

namespace vd {

// Stored by name. Found by the JSON records through argument-dependent lookup, so they live beside the
// enums' own namespace.
constexpr auto json_enum(const Corners*) {
    using enum Corners;
    return json::names<Corners>({{Square, "Square"}, {Soft, "Soft"}, {Round, "Round"}});
}

constexpr auto json_enum(const Motion*) {
    using enum Motion;
    return json::names<Motion>({{Full, "Full"}, {Reduced, "Reduced"}, {Off, "Off"}});
}

}  // namespace vd

namespace vd::kept {

std::string default_palette();

// Field order is the order of the keys in the file and of the values in its array form.
struct Settings {
    std::vector<Preset> presets;
    bool full_screen = true;
    bool close_when_driving = false;
    bool close_engineer_on_exit = false;
    bool mention_the_engineer = true;
    bool start_engineer_with_game = true;
    bool check_for_updates = true;
    bool update_by_itself = true;
    std::optional<std::string> last_server;
    std::vector<std::string> starred_cars;
    std::vector<std::string> starred_tracks;
    std::vector<std::string> recent_cars;
    // Circuit id, or circuit id "/" layout id when a layout is chosen.
    std::vector<std::string> recent_tracks;
    std::optional<std::string> engineer_at;
    bool calm = false;
    std::string palette = default_palette();
    Corners corners = Corners::Soft;
    Motion motion = Motion::Full;
    bool monospace = false;
    float zoom = 1.0f;  // unbounded here; the window clamps what it applies
    std::vector<Companion> companions;
    std::vector<std::string> starred_servers;
    std::vector<std::string> lobby;

    bool operator==(const Settings&) const = default;
};

constexpr auto json_mapping(const Settings*) {
    using json::field;
    return json::record<Settings>(
        "Settings", field("presets", &Settings::presets), field("full_screen", &Settings::full_screen),
        field("close_when_driving", &Settings::close_when_driving),
        field("close_engineer_on_exit", &Settings::close_engineer_on_exit),
        field("mention_the_engineer", &Settings::mention_the_engineer),
        field("start_engineer_with_game", &Settings::start_engineer_with_game),
        field("check_for_updates", &Settings::check_for_updates),
        field("update_by_itself", &Settings::update_by_itself), field("last_server", &Settings::last_server),
        field("starred_cars", &Settings::starred_cars), field("starred_tracks", &Settings::starred_tracks),
        field("recent_cars", &Settings::recent_cars), field("recent_tracks", &Settings::recent_tracks),
        field("engineer_at", &Settings::engineer_at, json::path), field("calm", &Settings::calm),
        field("palette", &Settings::palette), field("corners", &Settings::corners),
        field("motion", &Settings::motion), field("monospace", &Settings::monospace),
        field("zoom", &Settings::zoom), field("companions", &Settings::companions),
        field("starred_servers", &Settings::starred_servers), field("lobby", &Settings::lobby));
}

inline constexpr std::string_view k_settings_file = "velodeck-settings.json";
inline constexpr std::string_view k_settings_backup = "velodeck-settings.json.bak";
inline constexpr float k_default_zoom = 1.0f;
inline constexpr float k_unreadable_delay = 120.0f;

Settings default_kept();

// One settings record in object or array form; the reader stands after it. A zoom or delay too large for
// a float would be written as null and then refused, so it reads as the default zoom, and a delay as the
// longest the starter waits (a negative one as no wait).
Result<Settings> read_kept(json::Reader& reader);

// The file's text, as saved. Fails only for a path that is not UTF-8.
Result<std::string> settings_text(const Settings& kept);

// The settings in velodeck-settings.json under `data_folder`; the defaults when the file is missing or
// anything in it is wrong. Nothing is reported or written.
Settings load_settings(std::string_view data_folder);

// Writes the whole record beside the file and renames it in. A file that is there but would not load is
// first copied to velodeck-settings.json.bak (or, when a folder has that name, the next free of
// velodeck-settings.json.bak.2 to .bak.9), so whatever the player kept in it can be recovered; when that
// copy cannot be made, nothing is written. Failures are dropped.
void save_settings(std::string_view data_folder, const Settings& kept);

}  // namespace vd::kept
