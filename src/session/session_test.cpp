#include "session/session.h"

#include <gtest/gtest.h>

namespace vd::session {
namespace {

TEST(Session, AnEmptyPlanGivesTheDefaultSetUp) {
    const Session s = session_from_plan({});
    EXPECT_EQ(s.minutes, 30u);
    EXPECT_EQ(s.hour, 11u);
    EXPECT_EQ(s.ambient_c, 24u);
    EXPECT_EQ(s.road_offset, 8u);
    EXPECT_EQ(s.grip, 100u);
    EXPECT_EQ(s.laps, 5u);
    EXPECT_EQ(s.opponents, 9u);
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
    kept::Last only_laps;
    only_laps.laps = 12;
    Session expected;
    expected.laps = 12;
    EXPECT_EQ(session_from_plan(only_laps), expected);

    kept::Last full;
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
    EXPECT_EQ(s.opponents, 0u);
    EXPECT_EQ(s.ai_level, 100u);
    EXPECT_EQ(s.start, 1u);
    EXPECT_EQ(s.practice_minutes, 0u);
    EXPECT_EQ(s.qualifying_minutes, 15u);
    EXPECT_TRUE(s.penalties);
    EXPECT_EQ(s.field, kept::Field::SameClass);
    EXPECT_EQ(s.kind, kept::SessionKind::Weekend);
}

}  // namespace
}  // namespace vd::session
