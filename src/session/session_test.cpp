/*
 * Covers the plan conversions in both directions, the filtering and writing of aids, the error
 * texts and the two constant tables. Several tests compare whole Session or plan values through
 * their equality operators, so a field forgotten in a conversion fails without a check of its own.
 * The round trip also goes through the JSON text, which shows that the values survive being saved
 * and read.
 */
#include "session/session.h"

#include <gtest/gtest.h>

#include "json/record.h"

namespace vd::session {
namespace {

TEST(Session, AnEmptyPlanGivesTheDefaultSetUp) {
    // The road offset and the driver's name are checked too, although the plan has no part in
    // them.
    const Session s = session_from_plan({});
    EXPECT_EQ(s.minutes, 30u);
    EXPECT_EQ(s.hour, 11u);
    EXPECT_EQ(s.ambient_c, 24u);
    EXPECT_EQ(s.road_offset, 8u);
    EXPECT_EQ(s.grip, 100u);
    EXPECT_EQ(s.laps, 5u);
    EXPECT_EQ(s.opponent_count, 9u);
    EXPECT_TRUE(s.opponents.empty());
    EXPECT_FALSE(s.remote);
    EXPECT_EQ(s.ai_level, 90u);
    EXPECT_EQ(s.start, 6u);
    EXPECT_EQ(s.practice_minutes, 10u);
    EXPECT_EQ(s.qualifying_minutes, 10u);
    EXPECT_EQ(s.kind, kept::SessionKind::Practice);
    EXPECT_EQ(s.field, kept::Field::SameCar);
    EXPECT_FALSE(s.penalties);
    EXPECT_EQ(s.weather, 1u);
    EXPECT_EQ(s.driver_name, "");
}

TEST(Session, EachValueThePlanHoldsReplacesItsDefaultAndNothingElse) {
    kept::SessionPlan only_laps;
    only_laps.laps = 12;
    // Comparing the whole session shows that setting the laps alone leaves the other fields at
    // their defaults.
    Session expected;
    expected.laps = 12;
    EXPECT_EQ(session_from_plan(only_laps), expected);

    // Each number and choice here differs from its default, so a value that is not copied shows
    // up. The zeros for opponents and practice minutes show that a stored 0 is not taken for a
    // missing value.
    kept::SessionPlan full;
    full.car = "ks_mazda_mx5_cup";  // texts wait for the content lists
    full.track = "magione";
    full.weather = 6;
    full.minutes = 45;
    full.hour = 18;
    full.ambient_c = 31;
    full.grip = 96;
    full.laps = 20;
    full.opponents = 0;
    full.ai_level = 100;
    full.start = 1;
    full.practice_minutes = 0;
    full.qualifying_minutes = 15;
    full.penalties = true;
    full.field = kept::Field::SameClass;
    full.kind = kept::SessionKind::Weekend;
    const Session s = session_from_plan(full);
    EXPECT_EQ(s.car, "");
    EXPECT_EQ(s.track, "");
    EXPECT_EQ(s.road_offset, 8u);  // never planned
    EXPECT_EQ(s.weather, 6u);
    EXPECT_EQ(s.minutes, 45u);
    EXPECT_EQ(s.hour, 18u);
    EXPECT_EQ(s.ambient_c, 31u);
    EXPECT_EQ(s.grip, 96u);
    EXPECT_EQ(s.laps, 20u);
    EXPECT_EQ(s.opponent_count, 0u);
    EXPECT_EQ(s.ai_level, 100u);
    EXPECT_EQ(s.start, 1u);
    EXPECT_EQ(s.practice_minutes, 0u);
    EXPECT_EQ(s.qualifying_minutes, 15u);
    EXPECT_TRUE(s.penalties);
    EXPECT_EQ(s.field, kept::Field::SameClass);
    EXPECT_EQ(s.kind, kept::SessionKind::Weekend);
}

TEST(Session, ThePlanReadBackKeepsEveryPlannedValue) {
    Session s;
    s.car = "vd_gt";
    s.skin = "a";
    s.track = "vd_ring";
    s.track_config = "club";
    s.weather = 9;  // kept as it is: only the writer bounds it
    s.minutes = 45;
    s.hour = 19;
    s.ambient_c = 31;
    s.grip = 96;
    s.laps = 20;
    s.opponent_count = 0;
    // Outside the 70 to 100 that race.ini allows, like the weather index above, so the round trip
    // would reveal any bounding done on the way.
    s.ai_level = 120;
    s.start = 30;
    s.practice_minutes = 0;
    s.qualifying_minutes = 15;
    s.penalties = true;
    s.field = kept::Field::SameClass;
    s.kind = kept::SessionKind::TrackDay;
    s.aids = {{"ABS", "2"}, {"IDEAL_LINE", "1"}};
    // Not part of the plan.
    s.password = "secret";
    s.driver_name = "Sam Rider";
    s.road_offset = 3;
    s.opponents = {{"vd_gt", "b", "A. Halvorsen"}};
    s.remote = Remote{};
    s.remote->ip = "203.0.113.7";

    const kept::SessionPlan plan = plan_from_session(s);
    auto text = json::write(plan);
    ASSERT_TRUE(text);
    // Searches the written text itself, so the password and the driver's name cannot slip in under
    // any key.
    EXPECT_EQ(text->find("secret"), std::string::npos);
    EXPECT_EQ(text->find("Sam Rider"), std::string::npos);
    auto read = json::read<kept::SessionPlan>(*text);
    ASSERT_TRUE(read) << read.error().text;
    EXPECT_EQ(*read, plan);

    Session back = session_from_plan(*read);
    // session_from_plan leaves the texts empty, so they are copied by hand before the comparison.
    back.car = read->car;
    back.skin = read->skin;
    back.track = read->track;
    back.track_config = read->track_config;
    // Starts from the original and resets just what the plan does not carry. The road offset
    // returns to its default of 8, not to the 3 set above.
    Session expected = s;
    expected.password.clear();
    expected.driver_name.clear();
    expected.road_offset = 8;
    expected.opponents.clear();
    expected.remote.reset();
    EXPECT_EQ(back, expected);
}

// The plan's file is outside input: an aid that could break the aids file's lines never reaches it.
TEST(Session, OnlySoundAidsAreTakenFromThePlan) {
    kept::SessionPlan plan;
    // The refused entries each break one rule: lower case, a newline in the key or the value, an
    // empty value, an empty key, an equals sign, and a key of 33 characters where 32 is the limit.
    plan.aids = {{"ABS", "2"},
                 {"STABILITY_CONTROL", "50"},
                 {"ABS", "1"},  // a repeat: the later value in the first place
                 {"abs", "1"},
                 {"ABS\nX", "1"},
                 {"DAMAGE", "1\n[VIDEO]"},
                 {"FUEL_RATE", ""},
                 {"", "1"},
                 {"A=B", "1"},
                 {std::string(33, 'K'), "1"},
                 {"TYRE_WEAR", "0.5"}};
    EXPECT_EQ(session_from_plan(plan).aids,
              (std::vector<kept::Aid>{{"ABS", "1"}, {"STABILITY_CONTROL", "50"}, {"TYRE_WEAR", "0.5"}}));

    // The index makes 40 different sound keys, ABS0 to ABS39, so only the limit can reduce them to
    // 32. Without it the repeats would collapse into one aid.
    plan.aids.assign(40, {"ABS", "1"});
    for (std::size_t i = 0; i < plan.aids.size(); ++i)
        plan.aids[i].key += std::to_string(i);
    EXPECT_EQ(session_from_plan(plan).aids.size(), k_most_kept_aids);
}

TEST(Session, KeptAidsAreSetInTheAidsFilesTextAndNothingElseChanges) {
    // An empty file gains the section as well as the key.
    EXPECT_EQ(with_kept_aids("", {{"ABS", "2"}}), "[ASSISTS]\nABS=2\n");
    // ABS changes only inside ASSISTS; the one under OTHER keeps its 7. The new key lands at the
    // end of its section, after the empty line and right before the next header.
    EXPECT_EQ(with_kept_aids("[ASSISTS]\nABS=0\nVISUALDAMAGE=1\n\n[OTHER]\nABS=7\n",
                             {{"ABS", "2"}, {"IDEAL_LINE", "1"}}),
              "[ASSISTS]\nABS=2\nVISUALDAMAGE=1\n\nIDEAL_LINE=1\n[OTHER]\nABS=7\n");
}

TEST(Session, LaunchErrorsReadAsOneLine) {
    EXPECT_EQ(launch_error_text(NoGame{"/games/ac"}), "there is no acs.exe in /games/ac");
    EXPECT_EQ(launch_error_text(NoDocuments{}),
              "the game's Documents folder could not be found, so the session could not be written");
    EXPECT_EQ(launch_error_text(NotWritten{"/d/cfg: Permission denied"}),
              "the session could not be written: /d/cfg: Permission denied");
    EXPECT_EQ(launch_error_text(NotStarted{"No such file or directory"}),
              "the game would not start: No such file or directory");
}

TEST(Session, WeatherPastTheTableIsClear) {
    EXPECT_EQ(weather_choice(0).label, "Clear");
    EXPECT_EQ(weather_choice(6).id, "1_heavy_fog");
    // The table has seven entries, so 7 is the first index past it; the largest 64-bit value below
    // checks the far end.
    EXPECT_EQ(weather_choice(7).id, "3_clear");
    EXPECT_EQ(weather_choice(~0ull).label, "Clear");
}

TEST(Session, OpponentNamesAreDistinctInitialAndSurname) {
    for (std::size_t i = 0; i < k_opponent_names.size(); ++i) {
        const std::string_view name = k_opponent_names[i];
        EXPECT_GE(name.size(), 7u) << name;
        EXPECT_LE(name.size(), 12u) << name;
        // Position 3 is the first letter of the surname, after the initial, the full stop and the
        // space.
        EXPECT_TRUE(name[0] >= 'A' && name[0] <= 'Z' && name.substr(1, 2) == ". " && name[3] >= 'A' &&
                    name[3] <= 'Z')
            << name;
        // Compares with earlier names only, which covers each pair once.
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(name, k_opponent_names[j]);
    }
}

}  // namespace
}  // namespace vd::session
