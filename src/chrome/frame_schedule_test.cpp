#include "chrome/frame_schedule.h"

#include <gtest/gtest.h>

namespace vd::chrome {
namespace {

using namespace std::chrono_literals;
using Clock = FrameSchedule::Clock;

// Draws every frame that is due at `now` and says how many there were.
int drain_frames(FrameSchedule& schedule, Clock::time_point now, bool queued_input = false) {
    int frames = 0;
    while (schedule.begin_frame(now) && frames < 100) {
        ++frames;
        schedule.after_frame(queued_input);
        queued_input = false;
    }
    return frames;
}

TEST(FrameSchedule, AnIdleWindowDrawsNothingAndSleepsUntilAnEvent) {
    FrameSchedule schedule;
    const auto t0 = Clock::time_point{} + 1h;
    EXPECT_EQ(drain_frames(schedule, t0), 0);
    EXPECT_EQ(schedule.sleep_for(t0), std::nullopt);

    schedule.input();
    schedule.input();  // a burst of events earns no more than one settling pair
    EXPECT_EQ(schedule.sleep_for(t0), Clock::duration::zero());
    EXPECT_EQ(drain_frames(schedule, t0), 2);
    EXPECT_EQ(drain_frames(schedule, t0 + 10s), 0);
    EXPECT_EQ(schedule.sleep_for(t0 + 10s), std::nullopt);
}

TEST(FrameSchedule, ARepaintRequestDrawsOnceWhenItsTimeComesAndTheEarliestWins) {
    FrameSchedule schedule;
    const auto t0 = Clock::time_point{} + 1h;
    schedule.repaint_at(t0 + 2s);
    schedule.repaint_at(t0 + 500ms);
    schedule.repaint_at(t0 + 1s);
    EXPECT_EQ(drain_frames(schedule, t0), 0);
    EXPECT_EQ(schedule.sleep_for(t0), Clock::duration(500ms));
    EXPECT_EQ(drain_frames(schedule, t0 + 499ms), 0);
    EXPECT_EQ(drain_frames(schedule, t0 + 500ms), 1);
    // Taken: the later requests were merged into it, so nothing more is owed.
    EXPECT_EQ(drain_frames(schedule, t0 + 5s), 0);

    // A request for a time already past is drawn at once.
    schedule.repaint_at(t0);
    EXPECT_EQ(schedule.sleep_for(t0 + 6s), Clock::duration::zero());
    EXPECT_EQ(drain_frames(schedule, t0 + 6s), 1);
}

TEST(FrameSchedule, InputTheGuiHasNotTakenYetKeepsFramesComing) {
    FrameSchedule schedule;
    const auto t0 = Clock::time_point{} + 1h;
    schedule.input();
    ASSERT_TRUE(schedule.begin_frame(t0));
    schedule.after_frame(true);
    ASSERT_TRUE(schedule.begin_frame(t0));
    schedule.after_frame(true);
    ASSERT_TRUE(schedule.begin_frame(t0));
    schedule.after_frame(false);
    EXPECT_FALSE(schedule.begin_frame(t0));
}

TEST(FrameSchedule, RestingDrawsOnlyForInputAndArrivals) {
    FrameSchedule schedule;
    const auto t0 = Clock::time_point{} + 1h;
    schedule.repaint_at(t0 + 100ms);
    schedule.rest(true);  // the pulse that was due goes with it
    schedule.repaint_at(t0 + 50ms);
    EXPECT_EQ(schedule.sleep_for(t0), std::nullopt);
    EXPECT_EQ(drain_frames(schedule, t0 + 1s), 0);

    schedule.arrived();
    EXPECT_EQ(drain_frames(schedule, t0 + 1s), 1);
    schedule.input();
    EXPECT_EQ(drain_frames(schedule, t0 + 2s), 2);
    EXPECT_EQ(schedule.last_input(), t0 + 2s);

    schedule.rest(false);
    schedule.repaint_at(t0 + 3s);
    EXPECT_EQ(drain_frames(schedule, t0 + 3s), 1);
    EXPECT_EQ(schedule.last_input(), t0 + 2s);  // a repaint is not input
}

// Memory goes back at a pause after frames: not while frames follow each other closely, not twice for
// the same frames, and not again within the interval however often the window pauses.
TEST(GiveBackWatch, GivesBackAtAPauseAfterFramesAtMostOncePerInterval) {
    GiveBackWatch watch;
    const auto t0 = Clock::time_point{} + 1h;
    EXPECT_FALSE(watch.take_due(t0, std::nullopt));  // nothing drawn yet

    watch.drew();
    EXPECT_FALSE(watch.take_due(t0, 16ms));  // a scroll or an animation goes on
    EXPECT_TRUE(watch.take_due(t0, std::nullopt));
    EXPECT_FALSE(watch.take_due(t0 + 10s, std::nullopt));  // no frame since

    watch.drew();
    EXPECT_FALSE(watch.take_due(t0 + 1s, 100ms));  // too soon after the last
    EXPECT_TRUE(watch.take_due(t0 + GiveBackWatch::k_between, 100ms));

    // Given back at rest: that counts, so the pause that follows gives nothing back again.
    watch.drew();
    watch.gave_back(t0 + 1h);
    EXPECT_FALSE(watch.take_due(t0 + 1h, std::nullopt));
}

// The window comes to rest once a while after the last input, and again only after new input; the loop is
// told when to wake for it.
TEST(RestWatch, RestsOnceAWhileAfterEachSpellOfInput) {
    RestWatch watch;
    const auto t0 = Clock::time_point{} + 1h;
    EXPECT_EQ(watch.wake_at(std::nullopt), std::nullopt);
    EXPECT_FALSE(watch.take_due(t0 + 1h, std::nullopt));  // no input yet

    EXPECT_EQ(watch.wake_at(t0), t0 + RestWatch::k_after);
    EXPECT_FALSE(watch.take_due(t0 + RestWatch::k_after - 1ms, t0));
    EXPECT_TRUE(watch.take_due(t0 + RestWatch::k_after, t0));
    EXPECT_FALSE(watch.take_due(t0 + 1h, t0));  // at rest already
    EXPECT_EQ(watch.wake_at(t0), std::nullopt);

    const auto t1 = t0 + 2h;
    EXPECT_EQ(watch.wake_at(t1), t1 + RestWatch::k_after);
    EXPECT_TRUE(watch.take_due(t1 + 1h, t1));
}

}  // namespace
}  // namespace vd::chrome
