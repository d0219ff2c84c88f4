/*
 * Checks race_ini_text mostly against whole expected files, so a change in key order, spacing or a
 * default shows up as a failure. The expected texts are glued together from shared pieces: a RACE
 * and SESSION_0 head written out in each test, middle(), the player's car, and optional tails for
 * opponents, weekend sessions and the server. Bounds on single values are checked through a table
 * and value_of instead. Most tests start from planned(), which leaves the numbers at the Session
 * defaults that the shared pieces rely on.
 */
#include "session/race_ini.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

namespace vd::session {
namespace {

using kept::SessionKind;

// The sections no session changes.
constexpr std::string_view k_fixed_middle = R"([GHOST_CAR]
RECORDING=1
PLAYING=1
SECONDS_ADVANTAGE=0
LOAD=1
FILE=

)";

// Holds values that come from Session defaults: grip 100, air 24, road 24 + 8 = 32, and weather
// index 1. A test that changes one of these cannot compare against middle().
constexpr std::string_view k_groove = R"([GROOVE]
VIRTUAL_LAPS=10
MAX_LAPS=30
STARTING_LAPS=0

[DYNAMIC_TRACK]
SESSION_START=100
SESSION_TRANSFER=50
RANDOMNESS=0
LAP_GAIN=1

[LAP_INVALIDATOR]
ALLOWED_TYRES_OUT=-1

[TEMPERATURE]
AMBIENT=24
ROAD=32

[WEATHER]
NAME=4_mid_clear

)";

// The sun angle belongs to the default hour 11: 11 * 16 - 208 = -32. The result ends with an empty
// line, so the player's car can follow directly.
std::string middle() {
    return std::string(k_fixed_middle) + "[LIGHTING]\nSUN_ANGLE=-32\nTIME_MULT=1\nCLOUD_SPEED=0.2\n\n" +
           std::string(k_groove);
}

// Sets only the kind and the texts. The numbers keep their defaults, such as 5 laps, start 6 and
// AI level 90, and the expected texts depend on them.
Session planned(SessionKind kind) {
    Session s;
    s.kind = kind;
    s.track = "vd_ring";
    s.track_config = "club";
    s.car = "vd_gt";
    s.skin = "a";
    s.driver_name = "Sam Rider";
    return s;
}

std::vector<Opponent> three_opponents() {
    return {{"vd_gt", "b", "A. Halvorsen"}, {"vd_gt", "c", "B. Okonkwo"}, {"vd_gt", "b", "C. Marchetti"}};
}

// The layout is empty while the planned one is "club", so an expected CONFIG_TRACK= proves that an
// empty server layout does not fall back to the plan's.
Remote a_server() {
    return Remote{.ip = "203.0.113.7",
                  .track = "vd_hill",
                  .track_config = "",
                  .name = "Friday Night",
                  .guid = "76561190000000001",
                  .port = 9600,
                  .http_port = 8081};
}

// Ends without an empty line because it can be the last section. Pieces that may follow it begin
// with a newline of their own, which makes the separator.
const std::string k_player_car = R"([CAR_0]
MODEL=vd_gt
MODEL_CONFIG=
SKIN=a
DRIVER_NAME=Sam Rider
NATIONALITY=
AI_LEVEL=96
)";

TEST(RaceIni, Practice) {
    EXPECT_EQ(race_ini_text(planned(SessionKind::Practice)), R"([RACE]
TRACK=vd_ring
CONFIG_TRACK=club
MODEL=vd_gt
MODEL_CONFIG=
CARS=1
AI_LEVEL=90
RACE_LAPS=0
FIXED_SETUP=0
PENALTIES=0

[SESSION_0]
NAME=Practice
TYPE=1
DURATION_MINUTES=30
LAPS=0
STARTING_POSITION=1
SPAWN_SET=PIT

)" + middle() + k_player_car);
}

// The default start of 6 is past the four cars, so STARTING_POSITION is 4, the last place. The
// opponents carry AI level 90 from the session, while the player's car has the fixed 96.
TEST(RaceIni, RaceWithOpponents) {
    Session s = planned(SessionKind::Race);
    s.opponents = three_opponents();
    s.penalties = true;
    EXPECT_EQ(race_ini_text(s), R"([RACE]
TRACK=vd_ring
CONFIG_TRACK=club
MODEL=vd_gt
MODEL_CONFIG=
CARS=4
AI_LEVEL=90
RACE_LAPS=5
FIXED_SETUP=0
PENALTIES=1

[SESSION_0]
NAME=Race
TYPE=3
DURATION_MINUTES=0
LAPS=5
STARTING_POSITION=4
SPAWN_SET=START

)" + middle() + k_player_car + R"(
[CAR_1]
MODEL=vd_gt
MODEL_CONFIG=
SKIN=b
SETUP=
DRIVER_NAME=A. Halvorsen
NATIONALITY=
AI_LEVEL=90

[CAR_2]
MODEL=vd_gt
MODEL_CONFIG=
SKIN=c
SETUP=
DRIVER_NAME=B. Okonkwo
NATIONALITY=
AI_LEVEL=90

[CAR_3]
MODEL=vd_gt
MODEL_CONFIG=
SKIN=b
SETUP=
DRIVER_NAME=C. Marchetti
NATIONALITY=
AI_LEVEL=90
)");
}

// The first newline in the raw string is the empty line after the preceding car section.
const std::string k_weekend_sessions = R"(
[SESSION_1]
NAME=Qualifying
TYPE=2
DURATION_MINUTES=10
SPAWN_SET=PIT

[SESSION_2]
NAME=Race
TYPE=3
DURATION_MINUTES=0
LAPS=5
SPAWN_SET=START
)";

// Fixes the order of a weekend's text: the opponent's car comes before SESSION_1 and SESSION_2.
// SESSION_0 lasts the 10 practice minutes, not the general 30.
TEST(RaceIni, WeekendWithOneOpponent) {
    Session s = planned(SessionKind::Weekend);
    s.opponents = {three_opponents()[0]};
    EXPECT_EQ(race_ini_text(s), R"([RACE]
TRACK=vd_ring
CONFIG_TRACK=club
MODEL=vd_gt
MODEL_CONFIG=
CARS=2
AI_LEVEL=90
RACE_LAPS=5
FIXED_SETUP=0
PENALTIES=0

[SESSION_0]
NAME=Practice
TYPE=1
DURATION_MINUTES=10
LAPS=0
STARTING_POSITION=1
SPAWN_SET=PIT

)" + middle() + k_player_car + R"(
[CAR_1]
MODEL=vd_gt
MODEL_CONFIG=
SKIN=b
SETUP=
DRIVER_NAME=A. Halvorsen
NATIONALITY=
AI_LEVEL=90
)" + k_weekend_sessions);
}

const std::string k_remote = R"(
[REMOTE]
ACTIVE=1
SERVER_IP=203.0.113.7
SERVER_PORT=9600
SERVER_HTTP_PORT=8081
SERVER_NAME=Friday Night
PASSWORD=open sesame
REQUESTED_CAR=vd_gt
GUID=76561190000000001
NAME=Sam Rider
)";

// A join races on the server's circuit, alone in its own grid, whatever the plan says.
TEST(RaceIni, JoiningDuringARacePlan) {
    // Three opponents and a start of 6 are left in the session on purpose: CARS=1 and
    // STARTING_POSITION=1 show that the join overrides both.
    Session s = planned(SessionKind::Race);
    s.opponents = three_opponents();
    s.remote = a_server();
    s.password = "open sesame";
    EXPECT_EQ(race_ini_text(s), R"([RACE]
TRACK=vd_hill
CONFIG_TRACK=
MODEL=vd_gt
MODEL_CONFIG=
CARS=1
AI_LEVEL=90
RACE_LAPS=5
FIXED_SETUP=0
PENALTIES=0

[SESSION_0]
NAME=Race
TYPE=3
DURATION_MINUTES=0
LAPS=5
STARTING_POSITION=1
SPAWN_SET=START

)" + middle() + k_player_car + k_remote);
}

TEST(RaceIni, JoiningDuringAWeekendPlanKeepsItsSessionsBeforeTheServer) {
    Session s = planned(SessionKind::Weekend);
    s.opponents = three_opponents();
    s.remote = a_server();
    s.password = "open sesame";
    const std::string text = race_ini_text(s);
    // The suffix begins at the player's car, so a CAR_1 section written by mistake before the
    // weekend sessions would break the match.
    EXPECT_TRUE(text.ends_with(k_player_car + k_weekend_sessions + k_remote)) << text;
    EXPECT_THAT(text, ::testing::HasSubstr("\nCARS=1\n"));
    EXPECT_THAT(text, ::testing::HasSubstr("[RACE]\nTRACK=vd_hill\nCONFIG_TRACK=\n"));
}

TEST(RaceIni, AServerWithoutACircuitRacesOnThePlannedOne) {
    Session s = planned(SessionKind::Practice);
    s.remote = a_server();
    s.remote->track = "";
    // A layout without a track must be ignored: the expected text has "club", not "gp".
    s.remote->track_config = "gp";
    s.password = "open sesame";
    EXPECT_EQ(race_ini_text(s), R"([RACE]
TRACK=vd_ring
CONFIG_TRACK=club
MODEL=vd_gt
MODEL_CONFIG=
CARS=1
AI_LEVEL=90
RACE_LAPS=0
FIXED_SETUP=0
PENALTIES=0

[SESSION_0]
NAME=Practice
TYPE=1
DURATION_MINUTES=30
LAPS=0
STARTING_POSITION=1
SPAWN_SET=PIT

)" + middle() + k_player_car + k_remote);
}

// The value of `key` in `section` ("" when either is missing).
std::string value_of(const std::string& text, std::string_view section, std::string_view key) {
    // The brackets and the newline make the name match in full, so CAR_1 does not find CAR_10.
    std::size_t at = text.find("[" + std::string(section) + "]\n");
    if (at == std::string::npos) return "";
    // A section ends at the empty line before the next one; the last section has none and runs to
    // the end of the text.
    std::size_t end = text.find("\n\n", at);
    std::string block = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // The leading newline ties the key to the start of a line, so NAME does not match inside
    // DRIVER_NAME or SERVER_NAME.
    std::string wanted = "\n" + std::string(key) + "=";
    std::size_t line = block.find(wanted);
    if (line == std::string::npos) return "";
    std::size_t from = line + wanted.size();
    // For the last key of a block, find returns npos. The count is then still larger than what
    // remains, and substr stops at the end of the block.
    return block.substr(from, block.find('\n', from) - from);
}

TEST(RaceIni, ValuesAreBoundedAsTheGameExpects) {
    // One row changes a ready session and names the single value to look up. The change is a plain
    // function pointer, so the lambdas in the table cannot capture anything.
    struct Case {
        std::string name;
        void (*change)(Session&);
        std::string_view section;
        std::string_view key;
        std::string want;
    };
    // A constant expression, so the lambdas can read it without a capture. In the road rows, max -
    // 3 leaves room for 3 while the default offset is 8, which forces the sum to saturate.
    constexpr auto max = std::numeric_limits<std::uint32_t>::max();
    const Case cases[] = {
        {"early hour", [](Session& s) { s.hour = 5; }, "LIGHTING", "SUN_ANGLE", "-80"},
        {"noon", [](Session& s) { s.hour = 13; }, "LIGHTING", "SUN_ANGLE", "0"},
        {"late hour", [](Session& s) { s.hour = 23; }, "LIGHTING", "SUN_ANGLE", "80"},
        {"slow field", [](Session& s) { s.ai_level = 50; }, "RACE", "AI_LEVEL", "70"},
        {"slow field car", [](Session& s) { s.ai_level = 50; }, "CAR_1", "AI_LEVEL", "70"},
        {"slow field player", [](Session& s) { s.ai_level = 50; }, "CAR_0", "AI_LEVEL", "96"},
        {"fast field", [](Session& s) { s.ai_level = 120; }, "RACE", "AI_LEVEL", "100"},
        {"fast field car", [](Session& s) { s.ai_level = 120; }, "CAR_1", "AI_LEVEL", "100"},
        {"unknown weather", [](Session& s) { s.weather = 9; }, "WEATHER", "NAME", "3_clear"},
        {"last weather", [](Session& s) { s.weather = 6; }, "WEATHER", "NAME", "1_heavy_fog"},
        {"no laps", [](Session& s) { s.laps = 0; }, "RACE", "RACE_LAPS", "1"},
        {"no laps race", [](Session& s) { s.laps = 0; }, "SESSION_0", "LAPS", "1"},
        {"practice laps", [](Session& s) { s.kind = SessionKind::Practice; }, "RACE", "RACE_LAPS", "0"},
        {"start 0", [](Session& s) { s.start = 0; }, "SESSION_0", "STARTING_POSITION", "1"},
        {"start 30 of 10",
         [](Session& s) {
             // Resizing adds six blank opponents to the three already there: nine and the player
             // make ten cars, so start 30 becomes 10.
             s.start = 30;
             s.opponents.resize(9);
         },
         "SESSION_0", "STARTING_POSITION", "10"},
        {"start 2 of 4", [](Session& s) { s.start = 2; }, "SESSION_0", "STARTING_POSITION", "2"},
        {"no qualifying",
         [](Session& s) {
             s.kind = SessionKind::Weekend;
             s.qualifying_minutes = 0;
         },
         "SESSION_1", "DURATION_MINUTES", "1"},
        {"no practice",
         [](Session& s) {
             s.kind = SessionKind::Weekend;
             s.practice_minutes = 0;
         },
         "SESSION_0", "DURATION_MINUTES", "0"},
        {"hot road", [](Session& s) { s.ambient_c = max; }, "TEMPERATURE", "ROAD", "4294967295"},
        {"hot road offset", [](Session& s) { s.ambient_c = max - 3; }, "TEMPERATURE", "ROAD", "4294967295"},
        {"track day", [](Session& s) { s.kind = SessionKind::TrackDay; }, "RACE", "CARS", "4"},
        {"track day laps", [](Session& s) { s.kind = SessionKind::TrackDay; }, "RACE", "RACE_LAPS", "0"},
        {"hotlap", [](Session& s) { s.kind = SessionKind::Hotlap; }, "SESSION_0", "TYPE", "4"},
        {"hotlap alone", [](Session& s) { s.kind = SessionKind::Hotlap; }, "RACE", "CARS", "1"},
        {"time attack", [](Session& s) { s.kind = SessionKind::TimeAttack; }, "SESSION_0", "NAME",
         "Time Attack"},
        {"drift", [](Session& s) { s.kind = SessionKind::Drift; }, "SESSION_0", "TYPE", "6"},
    };
    for (const Case& c : cases) {
        // A fresh session for each row, so changes cannot leak into the next one. The base is a
        // race with three opponents, which gives the CAR_1 rows a section to read and the track
        // day row its 4 cars.
        Session s = planned(SessionKind::Race);
        s.opponents = three_opponents();
        c.change(s);
        EXPECT_EQ(value_of(race_ini_text(s), c.section, c.key), c.want) << c.name;
    }
}

TEST(RaceIni, ControlCharactersInAValueCannotStartALineOfTheirOwn) {
    Session s = planned(SessionKind::Race);
    s.remote = a_server();
    // The printable part of the forged section must survive inside the value; only the line breaks
    // that would make it a section are removed.
    s.remote->name = "Evil\r\n[REMOTE]\r\nSERVER_IP=x";
    // The explicit length of 10 keeps the NUL and what follows it; built from the bare literal,
    // the string would stop there.
    s.password = std::string("pa\nss\0word", 10);
    // Tab and 0x1F go, while DEL stays because only characters below 0x20 are dropped.
    s.driver_name = std::string("Tab\tand\x1f\x7f", 9);
    s.opponents = three_opponents();
    const std::string text = race_ini_text(s);
    const auto count = [&](std::string_view needle) {
        std::size_t n = 0;
        for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
            ++n;
        return n;
    };
    // Both needles begin with a newline, so they count real lines and skip the same words inside
    // SERVER_NAME.
    EXPECT_EQ(count("\n[REMOTE]\n"), 1u);
    EXPECT_EQ(count("\nSERVER_IP="), 1u);
    EXPECT_EQ(value_of(text, "REMOTE", "SERVER_NAME"), "Evil[REMOTE]SERVER_IP=x");
    EXPECT_EQ(value_of(text, "REMOTE", "PASSWORD"), "password");
    EXPECT_EQ(value_of(text, "CAR_0", "DRIVER_NAME"), "Taband\x7f");
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

}  // namespace
}  // namespace vd::session
