#pragma once

// The session set-up the DRIVE page edits and the race configuration is written from.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kept/plan.h"

namespace vd::session {

// One computer-driven car.
struct Opponent {
    std::string model;  // the car id
    std::string skin;   // a livery folder name; may be empty
    std::string driver_name;
    bool operator==(const Opponent&) const = default;
};

// The server part of a session while joining.
struct Remote {
    std::string ip;
    std::string track;         // empty when not known (a typed address)
    std::string track_config;  // may be empty
    std::string name;
    std::string guid;  // the identity the player presents to the server
    std::uint16_t port = 0;
    std::uint16_t http_port = 0;
    bool operator==(const Remote&) const = default;
};

struct Session {
    std::string track;
    std::string track_config;
    std::string car;
    std::string skin;
    std::string password;  // set only while a join writes the race configuration
    std::string driver_name;
    std::vector<Opponent> opponents;  // in grid order
    std::optional<Remote> remote;     // present only while a join writes the race configuration
    std::uint64_t weather = 1;        // index into the weather choices
    std::uint32_t minutes = 30;
    std::uint32_t hour = 11;
    std::uint32_t ambient_c = 24;
    std::uint32_t road_offset = 8;
    std::uint32_t grip = 100;
    std::uint32_t laps = 5;
    std::uint32_t opponent_count = 9;  // how many opponents the driver asked for
    std::uint32_t ai_level = 90;
    std::uint32_t start = 6;
    std::uint32_t practice_minutes = 10;
    std::uint32_t qualifying_minutes = 10;
    bool penalties = false;
    kept::Field field = kept::Field::SameCar;
    kept::SessionKind kind = kept::SessionKind::Practice;
    // Aids the driver chose that the game's aids file does not hold yet: written into it with race.ini.
    std::vector<kept::Aid> aids;

    bool operator==(const Session&) const = default;
};

// The game's aids file in its cfg folder, and the section the aids sit in.
inline constexpr std::string_view k_aids_file = "assists.ini";
inline constexpr std::string_view k_aids_section = "ASSISTS";
// At most this many aids are kept; the game knows about a dozen.
inline constexpr std::size_t k_most_kept_aids = 32;

// An aid as the game writes one: a key of capitals, digits and "_", a number for a value, each short.
// Anything else could break the file's lines and is never kept or written.
bool is_sound_aid(const kept::Aid& aid);
// Sets `key` to `value` among `aids`, keeping the order in which keys were first chosen.
void keep_aid(std::vector<kept::Aid>& aids, std::string_view key, std::string_view value);
// The aids file's text with the kept aids set in it: what the file will hold after the next start.
std::string with_kept_aids(std::string_view aids_file_text, const std::vector<kept::Aid>& aids);

// The defaults with every value the plan holds put in (of its aids, the first sound ones). The plan's texts
// (car, circuit) are not taken here: they are matched against the installed content once it is known.
Session session_from_plan(const kept::SessionPlan& plan);

// The plan to save: the session's texts and every planned value. The password, the driver, the road
// offset, the opponents and the server are not part of it.
kept::SessionPlan plan_from_session(const Session& session);

struct WeatherChoice {
    std::string_view id;  // what the game reads
    std::string_view label;
};

inline constexpr std::array<WeatherChoice, 7> k_weather = {{
    {"3_clear", "Clear"},
    {"4_mid_clear", "Mostly clear"},
    {"5_light_clouds", "Light cloud"},
    {"6_mid_clouds", "Cloud"},
    {"7_heavy_clouds", "Heavy cloud"},
    {"2_light_fog", "Light fog"},
    {"1_heavy_fog", "Fog"},
}};

// The choice at `index`; any index past the table is the first choice.
const WeatherChoice& weather_choice(std::uint64_t index);

// The opponents' names, by grid position modulo the table's length.
inline constexpr std::array<std::string_view, 24> k_opponent_names = {
    "A. Halvorsen", "B. Okonkwo",  "C. Marchetti", "D. Lindqvist", "E. Ferreira", "F. Kowalczyk",
    "G. Brennan",   "H. Tanaka",   "I. Vasquez",   "J. Holloway",  "K. Duvernay", "L. Mbeki",
    "M. Castellan", "N. Petrovic", "O. Saarinen",  "P. Ravensby",  "Q. Adebayo",  "R. Vontobel",
    "S. Kirkwall",  "T. Esposito", "U. Lindgren",  "V. Moravec",   "W. Achterby", "X. Quenard",
};

// Why a start failed.
struct NoGame {
    std::string game_folder;  // holds no file acs.exe
    bool operator==(const NoGame&) const = default;
};
struct NoDocuments {
    bool operator==(const NoDocuments&) const = default;
};
struct NotWritten {
    std::string reason;  // the system's text
    bool operator==(const NotWritten&) const = default;
};
struct NotStarted {
    std::string reason;  // the system's text, or why the game cannot be started on this machine
    bool operator==(const NotStarted&) const = default;
};
using LaunchError = std::variant<NoGame, NoDocuments, NotWritten, NotStarted>;

// The one line the drive bar shows for a failed start.
std::string launch_error_text(const LaunchError& error);

}  // namespace vd::session
