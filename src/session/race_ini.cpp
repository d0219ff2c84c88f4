/*
 * Builds race.ini in one pass: race_ini_text works out the few facts that several sections share,
 * then appends section after section to an IniText and takes the finished string. Out-of-range
 * input is tolerated, because hour, AI level, laps, start and weather are bounded while they are
 * written and the Session itself stays untouched. Text values pass through without_controls inside
 * IniText, so a new text key gets the same filtering without any work by its caller.
 */
#include "session/race_ini.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

namespace vd::session {

namespace {

using kept::SessionKind;

// Decides both the CARS count and whether the CAR_1 and later sections are written, so the two
// agree. A join gives false even when the opponents list is filled.
bool has_opponent_sections(const Session& s) {
    return !s.remote &&
           (s.kind == SessionKind::Race || s.kind == SessionKind::Weekend || s.kind == SessionKind::TrackDay);
}

// Narrower than has_opponent_sections: a track day has opponents but no lap count, so its
// RACE_LAPS is 0.
bool counts_laps(SessionKind kind) {
    return kind == SessionKind::Race || kind == SessionKind::Weekend;
}

std::uint32_t clamped_ai_level(const Session& s) {
    return std::clamp<std::uint32_t>(s.ai_level, 70, 100);
}

// Compares against the maximum minus b, since a + b could already have wrapped. With a =
// 4294967292 and b = 8 the limit is 4294967287, so the result stays at 4294967295 instead of
// becoming 4.
std::uint32_t saturating_sum(std::uint32_t a, std::uint32_t b) {
    return a > std::numeric_limits<std::uint32_t>::max() - b ? std::numeric_limits<std::uint32_t>::max()
                                                             : a + b;
}

// The grid position of a race: 0 asks for the front, anything past the last car gives the last place.
std::uint64_t race_start(const Session& s) {
    // The player is the extra car. The default start of 6 with three opponents gives 4; in a join
    // there is one car, so the result is 1.
    const std::uint64_t cars = s.remote ? 1 : s.opponents.size() + 1;
    return s.start == 0 ? 1 : std::min<std::uint64_t>(s.start, cars);
}

// Append-only writer: open a section first, then add its lines, and call take last because it
// moves the text out.
class IniText {
  public:
    IniText() { text_.reserve(512); }

    void section(std::string_view name) {
        // The empty line goes before a section, not after it, so the text neither begins nor ends
        // with one.
        if (!text_.empty()) text_ += '\n';
        text_ += '[';
        text_ += name;
        text_ += "]\n";
    }
    void line(std::string_view key, std::string_view value) {
        text_ += key;
        text_ += '=';
        // Only the value is filtered. Keys and section names are written as given; here they are
        // literals or CAR_ with a number.
        text_ += without_controls(value);
        text_ += '\n';
    }
    // The constraint keeps string literals out of this template. Without it a const char* would
    // match here exactly and miss the filtering overload above.
    template <class Number>
        requires std::is_integral_v<Number>
    void line(std::string_view key, Number value) {
        fmt::format_to(std::back_inserter(text_), "{}={}\n", key, value);
    }

    std::string take() { return std::move(text_); }

  private:
    std::string text_;
};

// What differs between kinds in SESSION_0. The name and spawn views point at string literals, so
// they stay valid after first_session returns.
struct FirstSession {
    std::string_view name;
    int type;
    std::uint64_t minutes;
    std::uint64_t laps;
    std::uint64_t start;
    std::string_view spawn;
};

FirstSession first_session(const Session& s) {
    switch (s.kind) {
        case SessionKind::Practice:
            return {"Practice", 1, s.minutes, 0, 1, "PIT"};
        case SessionKind::Race:
            return {"Race", 3, 0, std::max<std::uint32_t>(s.laps, 1), race_start(s), "START"};
        case SessionKind::Weekend:
            // A weekend opens with its practice; qualifying and the race follow as SESSION_1 and
            // SESSION_2. Zero practice minutes are written as 0, while qualifying is raised to at
            // least 1.
            return {"Practice", 1, s.practice_minutes, 0, 1, "PIT"};
        case SessionKind::TrackDay:
            return {"Track day", 1, s.minutes, 0, 1, "PIT"};
        case SessionKind::Hotlap:
            return {"Hotlap", 4, 0, 0, 1, "PIT"};
        case SessionKind::TimeAttack:
            return {"Time Attack", 5, s.minutes, 0, 1, "PIT"};
        case SessionKind::Drift:
            return {"Drift", 6, s.minutes, 0, 1, "PIT"};
    }
    // Reached only by a kind outside the listed enumerators, which is written as practice.
    return {"Practice", 1, s.minutes, 0, 1, "PIT"};
}

}  // namespace

std::string without_controls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
        // text would lose them. DEL (0x7F) is kept.
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
    return out;
}

std::string race_ini_text(const Session& s) {
    const bool opponents = has_opponent_sections(s);
    // Track and layout switch together, so the server's layout is never paired with the planned
    // track.
    const bool remote_track = s.remote && !s.remote->track.empty();
    const std::uint32_t ai_level = clamped_ai_level(s);
    IniText ini;

    ini.section("RACE");
    ini.line("TRACK", remote_track ? s.remote->track : s.track);
    ini.line("CONFIG_TRACK", remote_track ? s.remote->track_config : s.track_config);
    ini.line("MODEL", s.car);
    ini.line("MODEL_CONFIG", "");
    ini.line("CARS", opponents ? static_cast<std::uint64_t>(s.opponents.size()) + 1 : 1);
    ini.line("AI_LEVEL", ai_level);
    ini.line("RACE_LAPS", counts_laps(s.kind) ? std::max<std::uint32_t>(s.laps, 1) : 0);
    ini.line("FIXED_SETUP", 0);
    ini.line("PENALTIES", s.penalties ? 1 : 0);

    const FirstSession first = first_session(s);
    ini.section("SESSION_0");
    ini.line("NAME", first.name);
    ini.line("TYPE", first.type);
    ini.line("DURATION_MINUTES", first.minutes);
    ini.line("LAPS", first.laps);
    ini.line("STARTING_POSITION", first.start);
    ini.line("SPAWN_SET", first.spawn);

    ini.section("GHOST_CAR");
    ini.line("RECORDING", 1);
    ini.line("PLAYING", 1);
    ini.line("SECONDS_ADVANTAGE", 0);
    ini.line("LOAD", 1);
    ini.line("FILE", "");

    ini.section("LIGHTING");
    // Each hour is 16 degrees with zero at 13: hour 8 gives -80, 11 gives -32 and 18 gives 80. The
    // cast comes before the subtraction because unsigned arithmetic would wrap for hours before
    // 13.
    ini.line("SUN_ANGLE", static_cast<std::int64_t>(std::clamp<std::uint32_t>(s.hour, 8, 18)) * 16 - 208);
    ini.line("TIME_MULT", 1);
    ini.line("CLOUD_SPEED", "0.2");

    ini.section("GROOVE");
    ini.line("VIRTUAL_LAPS", 10);
    ini.line("MAX_LAPS", 30);
    ini.line("STARTING_LAPS", 0);

    ini.section("DYNAMIC_TRACK");
    ini.line("SESSION_START", s.grip);
    ini.line("SESSION_TRANSFER", 50);
    ini.line("RANDOMNESS", 0);
    ini.line("LAP_GAIN", 1);

    ini.section("LAP_INVALIDATOR");
    ini.line("ALLOWED_TYRES_OUT", -1);

    ini.section("TEMPERATURE");
    ini.line("AMBIENT", s.ambient_c);
    ini.line("ROAD", saturating_sum(s.ambient_c, s.road_offset));

    ini.section("WEATHER");
    ini.line("NAME", weather_choice(s.weather).id);

    ini.section("CAR_0");
    ini.line("MODEL", s.car);
    ini.line("MODEL_CONFIG", "");
    ini.line("SKIN", s.skin);
    ini.line("DRIVER_NAME", s.driver_name);
    ini.line("NATIONALITY", "");
    ini.line("AI_LEVEL", 96);

    if (opponents) {
        for (std::size_t i = 0; i < s.opponents.size(); ++i) {
            const Opponent& o = s.opponents[i];
            // Numbering starts at 1 because CAR_0 is the player; three opponents end at CAR_3 with
            // CARS=4.
            ini.section(fmt::format("CAR_{}", i + 1));
            ini.line("MODEL", o.model);
            ini.line("MODEL_CONFIG", "");
            ini.line("SKIN", o.skin);
            ini.line("SETUP", "");
            ini.line("DRIVER_NAME", o.driver_name);
            ini.line("NATIONALITY", "");
            ini.line("AI_LEVEL", ai_level);
        }
    }

    if (s.kind == SessionKind::Weekend) {
        ini.section("SESSION_1");
        ini.line("NAME", "Qualifying");
        ini.line("TYPE", 2);
        ini.line("DURATION_MINUTES", std::max<std::uint32_t>(s.qualifying_minutes, 1));
        ini.line("SPAWN_SET", "PIT");
        ini.section("SESSION_2");
        ini.line("NAME", "Race");
        ini.line("TYPE", 3);
        ini.line("DURATION_MINUTES", 0);
        ini.line("LAPS", std::max<std::uint32_t>(s.laps, 1));
        ini.line("SPAWN_SET", "START");
    }

    // The password is written only in this section, so a session without a server never puts it in
    // the text.
    if (s.remote) {
        const Remote& r = *s.remote;
        ini.section("REMOTE");
        ini.line("ACTIVE", 1);
        ini.line("SERVER_IP", r.ip);
        ini.line("SERVER_PORT", r.port);
        ini.line("SERVER_HTTP_PORT", r.http_port);
        ini.line("SERVER_NAME", r.name);
        ini.line("PASSWORD", s.password);
        ini.line("REQUESTED_CAR", s.car);
        ini.line("GUID", r.guid);
        ini.line("NAME", s.driver_name);
    }
    return ini.take();
}

}  // namespace vd::session
