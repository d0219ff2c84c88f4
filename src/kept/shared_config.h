#pragma once

// The family's shared configuration, `config.json` in the data folder. It belongs to the engineer, which
// reads and writes the same file; the launcher only needs the two game folders the player may have set
// there, and saves them from the SETTINGS page. Everything else is carried through untouched, including
// keys this version does not know (a newer engineer's), which keep their place in the file.

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.h"
#include "json/record.h"
#include "platform/platform.h"

namespace vd::kept {

enum class Language { English, Russian };
enum class PressureUnit { Psi, Bar, Kpa };
enum class TempUnit { Celsius, Fahrenheit };
enum class LanMode { Off, Share, OnAir, Watch, Both };

constexpr auto json_enum(const Language*) {
    using enum Language;
    return json::names<Language>({{English, "English"}, {Russian, "Russian"}});
}
constexpr auto json_enum(const PressureUnit*) {
    using enum PressureUnit;
    return json::names<PressureUnit>({{Psi, "Psi"}, {Bar, "Bar"}, {Kpa, "Kpa"}});
}
constexpr auto json_enum(const TempUnit*) {
    using enum TempUnit;
    return json::names<TempUnit>({{Celsius, "Celsius"}, {Fahrenheit, "Fahrenheit"}});
}
constexpr auto json_enum(const LanMode*) {
    using enum LanMode;
    return json::names<LanMode>(
        {{Off, "Off"}, {Share, "Share"}, {OnAir, "OnAir"}, {Watch, "Watch"}, {Both, "Both"}});
}

// The engineer's keyboard shortcuts. The launcher never interprets them.
struct KeyBindings {
    std::string help = "f1";
    std::string quit = "esc";
    std::string screenshot = "ctrl+s";
    std::string overlay_install = "i";
    std::string overlay_uninstall = "u";
    std::string overlay_diagnostics = "c";
    std::string language = "ctrl+l";
    std::string next_tab = "tab";
    std::string prev_tab = "shift+tab";
    std::string tab_dashboard = "1";
    std::string tab_telemetry = "2";
    std::string tab_engineer = "3";
    std::string tab_setup = "4";
    std::string tab_analysis = "5";
    std::string tab_strategy = "6";
    std::string tab_ffb = "7";
    std::string tab_settings = "8";
    std::string tab_guide = "9";
    std::string tab_lan = "0";
    std::string analysis_save = "s";
    std::string analysis_load = "l";
    std::string analysis_compare = "c";
    std::string analysis_export = "e";
    std::string analysis_filter = "f";
    std::string analysis_report = "r";
    std::string setup_browser = "b";
    std::string setup_download = "d";
    std::string lan_share = "s";
    std::string lan_watch = "w";
    std::string lan_pick = "enter";
    std::string lan_off = "o";
    std::string lan_announce = "a";
    std::string lan_type = "e";
    bool operator==(const KeyBindings&) const = default;
};

constexpr auto json_mapping(const KeyBindings*) {
    using namespace json;
    using K = KeyBindings;
    return record<K>(
        "KeyBindings", field("help", &K::help), field("quit", &K::quit), field("screenshot", &K::screenshot),
        field("overlay_install", &K::overlay_install), field("overlay_uninstall", &K::overlay_uninstall),
        field("overlay_diagnostics", &K::overlay_diagnostics), field("language", &K::language),
        field("next_tab", &K::next_tab), field("prev_tab", &K::prev_tab),
        field("tab_dashboard", &K::tab_dashboard), field("tab_telemetry", &K::tab_telemetry),
        field("tab_engineer", &K::tab_engineer), field("tab_setup", &K::tab_setup),
        field("tab_analysis", &K::tab_analysis), field("tab_strategy", &K::tab_strategy),
        field("tab_ffb", &K::tab_ffb), field("tab_settings", &K::tab_settings),
        field("tab_guide", &K::tab_guide), field("tab_lan", &K::tab_lan),
        field("analysis_save", &K::analysis_save), field("analysis_load", &K::analysis_load),
        field("analysis_compare", &K::analysis_compare), field("analysis_export", &K::analysis_export),
        field("analysis_filter", &K::analysis_filter), field("analysis_report", &K::analysis_report),
        field("setup_browser", &K::setup_browser), field("setup_download", &K::setup_download),
        field("lan_share", &K::lan_share), field("lan_watch", &K::lan_watch), field("lan_pick", &K::lan_pick),
        field("lan_off", &K::lan_off), field("lan_announce", &K::lan_announce),
        field("lan_type", &K::lan_type));
}

struct AlertsConfig {
    float tyre_pressure_min = 26.0f;
    float tyre_pressure_max = 28.5f;
    float tyre_temp_min = 70.0f;
    float tyre_temp_max = 105.0f;
    float brake_temp_max = 800.0f;
    float fuel_warning_laps = 3.0f;
    float wear_warning = 96.0f;
    float wear_critical = 85.0f;
    bool ffb_advice = true;
    bool operator==(const AlertsConfig&) const = default;
};

constexpr auto json_mapping(const AlertsConfig*) {
    using namespace json;
    using A = AlertsConfig;
    return record<A>(
        "AlertsConfig", field("tyre_pressure_min", &A::tyre_pressure_min),
        field("tyre_pressure_max", &A::tyre_pressure_max), field("tyre_temp_min", &A::tyre_temp_min),
        field("tyre_temp_max", &A::tyre_temp_max), field("brake_temp_max", &A::brake_temp_max),
        field("fuel_warning_laps", &A::fuel_warning_laps), field("wear_warning", &A::wear_warning),
        field("wear_critical", &A::wear_critical), field("ffb_advice", &A::ffb_advice));
}

struct OverlayConfig {
    bool show_telemetry = true;
    bool show_engineer = true;
    bool show_session = true;
    bool show_timing = true;
    bool show_fuel = true;
    std::uint8_t engineer_lines = 4;
    std::uint8_t debrief_lines = 8;
    bool startup_card = true;
    bool onboarding_done = false;
    std::string broadcast_to;
    bool broadcast_enabled = true;
    float broadcast_hz = 10.0f;
    std::string broadcast_name;
    std::string receive_from;
    bool receive_enabled = true;
    bool operator==(const OverlayConfig&) const = default;
};

constexpr auto json_mapping(const OverlayConfig*) {
    using namespace json;
    using O = OverlayConfig;
    return record<O>("OverlayConfig", field("show_telemetry", &O::show_telemetry),
                     field("show_engineer", &O::show_engineer), field("show_session", &O::show_session),
                     field("show_timing", &O::show_timing), field("show_fuel", &O::show_fuel),
                     field("engineer_lines", &O::engineer_lines), field("debrief_lines", &O::debrief_lines),
                     field("startup_card", &O::startup_card), field("onboarding_done", &O::onboarding_done),
                     field("broadcast_to", &O::broadcast_to),
                     field("broadcast_enabled", &O::broadcast_enabled),
                     field("broadcast_hz", &O::broadcast_hz), field("broadcast_name", &O::broadcast_name),
                     field("receive_from", &O::receive_from), field("receive_enabled", &O::receive_enabled));
}

struct LanConfig {
    LanMode mode = LanMode::Off;
    float share_hz = 30.0f;
    bool only_on_track = false;
    float quiet_after_s = 3.0f;
    bool announce = true;
    bool operator==(const LanConfig&) const = default;
};

constexpr auto json_mapping(const LanConfig*) {
    using namespace json;
    using L = LanConfig;
    return record<L>("LanConfig", field("mode", &L::mode), field("share_hz", &L::share_hz),
                     field("only_on_track", &L::only_on_track), field("quiet_after_s", &L::quiet_after_s),
                     field("announce", &L::announce));
}

inline constexpr std::uint32_t k_config_version = 2;

// The member values are the default record's. A text that lacks a key reads differently for three of
// them (see app_config_when_absent), so read it only through read_app_config.
struct AppConfig {
    std::uint32_t config_version = k_config_version;
    Language language = Language::English;
    std::uint64_t update_rate = 16;
    std::uint64_t history_size = 300;
    bool auto_save = true;
    std::string last_run_version = "0.0.0";
    PressureUnit pressure_unit = PressureUnit::Psi;
    TempUnit temp_unit = TempUnit::Celsius;
    std::uint32_t shift_point_offset = 200;
    float fuel_safety_margin = 1.0f;
    float target_tyre_pressure = 27.5f;
    float target_hot_pressure_front = 27.5f;
    float target_hot_pressure_rear = 27.0f;
    bool show_ghost_delta = true;
    bool review_banner_hidden = false;
    AlertsConfig alerts;
    KeyBindings keys;
    OverlayConfig overlay;
    LanConfig lan;
    std::string data_path = "./data";
    std::string ac_install_path;    // the game folder the player set; empty: not set
    std::string ac_documents_path;  // the Documents folder the player set; empty: not set
    std::string game;
    bool operator==(const AppConfig&) const = default;
};

constexpr auto json_mapping(const AppConfig*) {
    using namespace json;
    using C = AppConfig;
    return record<C>(
        "AppConfig", field("config_version", &C::config_version), field("language", &C::language),
        field("update_rate", &C::update_rate), field("history_size", &C::history_size),
        field("auto_save", &C::auto_save), field("last_run_version", &C::last_run_version),
        field("pressure_unit", &C::pressure_unit), field("temp_unit", &C::temp_unit),
        field("shift_point_offset", &C::shift_point_offset),
        field("fuel_safety_margin", &C::fuel_safety_margin),
        field("target_tyre_pressure", &C::target_tyre_pressure),
        field("target_hot_pressure_front", &C::target_hot_pressure_front),
        field("target_hot_pressure_rear", &C::target_hot_pressure_rear),
        field("show_ghost_delta", &C::show_ghost_delta),
        field("review_banner_hidden", &C::review_banner_hidden), field("alerts", &C::alerts),
        field("keys", &C::keys), field("overlay", &C::overlay), field("lan", &C::lan),
        field("data_path", &C::data_path, path), field("ac_install_path", &C::ac_install_path, path),
        field("ac_documents_path", &C::ac_documents_path, path), field("game", &C::game));
}

AppConfig default_app_config();
KeyBindings default_key_bindings();
// The data folder, looked up afresh: what an absent `data_path` reads as.
std::string default_data_path(const platform::Os& os);
// The values a text's absent keys take: version 1, no last run, the full data folder.
AppConfig app_config_when_absent(const platform::Os& os);

// One record at the reader's position, in object or array form.
Result<AppConfig> read_app_config(json::Reader& reader, const platform::Os& os);
// The file's text (two-space indent, no final line feed) and the compact text used to compare records.
// Both fail only for a path that is not valid UTF-8.
Result<std::string> write_app_config(const AppConfig& config);
Result<std::string> app_config_json(const AppConfig& config);

// Brings a record of this format version or older up to date and into range. Every float is finite
// afterwards, so the record always reads back once written.
void migrate_and_bound(AppConfig& config);

std::string shared_config_path(const platform::Os& os);

// Reads `config.json`:
//  - missing: the default record is written and returned (or the write's error);
//  - unreadable (no access, not UTF-8, any other failure): the error, and nothing is written;
//  - not a valid record: the file is copied to `config.json.bak` (or, when a folder has that name, the
//    next free of `config.json.bak.2` to `.bak.9`), then the defaults are written and returned; if the
//    copy fails, its error is returned and the file is left alone;
//  - a newer format version: returned as read (non-finite floats as their defaults), never written;
//  - otherwise: migrated and bounded, and written back only when that changed something. A failing
//    write-back still returns the record, so the folders read correctly are used.
Result<AppConfig> load_shared_config(const platform::Os& os);

// Writes the record over `config.json` through a file beside it. Members of the current file that the
// record does not know are kept in their place.
Result<void> save_shared_config(const platform::Os& os, const AppConfig& config);

// Loads afresh, sets the two folders (absent: not set) and saves. For a file of a newer format version
// only those two keys change. Errors come as one line for the player.
Result<void> save_shared_folders(const platform::Os& os, const std::optional<std::string>& install_folder,
                                 const std::optional<std::string>& documents_folder);

}  // namespace vd::kept
