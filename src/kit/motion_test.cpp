/*
 * Runs the entrance, pulse and drift functions inside frames of a test GUI at chosen clock times,
 * then compares the values and any repaint request left behind. Requests stay pending until taken,
 * so the order of drawing and taking matters. The fixture restores the previous looks after each
 * test.
 */
#include "kit/motion.h"

#include <gtest/gtest.h>

#include "kit/context_memory.h"
#include "kit/theme.h"
#include "support/test_gui.h"

namespace vd::motion {
namespace {

// Inside this namespace the fixture hides the setting's enum of the same name, which is why the
// tests write vd::Motion.
class Motion : public ::testing::Test {
  protected:
    void SetUp() override { saved_ = kit::current_looks(); }
    void TearDown() override { kit::install_theme(saved_); }
    static void use(vd::Motion m) { kit::install_theme({"Terminal", false, Corners::Soft, m}); }

    Looks saved_;
    kit::TestGui gui_;
};

TEST_F(Motion, EntranceFollowsTheClockAndTheSetting) {
    const struct {
        vd::Motion motion;
        double at;  // seconds after first seen
        float value;
        bool repaint;
    } cases[] = {
        {vd::Motion::Full, 0.0, 0.0f, true},       {vd::Motion::Full, 0.1, 0.0f, true},
        {vd::Motion::Full, 0.26, 0.875f, true},    {vd::Motion::Full, 0.42, 1.0f, false},
        {vd::Motion::Full, 3.0, 1.0f, false},      {vd::Motion::Reduced, 0.05, 0.0f, true},
        {vd::Motion::Reduced, 0.13, 0.875f, true}, {vd::Motion::Reduced, 0.21, 1.0f, false},
        {vd::Motion::Off, 0.0, 1.0f, false},
    };
    double t = 10.0;
    ImGuiID id = 1;
    // Each case uses a fresh id and a later time, so no earlier record can answer for it. Reduced
    // reaches 0.875 at 0.13 s where Full needs 0.26 s: wait and entrance both take half as long.
    for (const auto& c : cases) {
        use(c.motion);
        ++id;
        t += 10.0;
        float value = -1.0f;
        gui_.frame_at(t, [&] { value = appear(id, 0.1f); });  // first seen
        if (c.at > 0.0) {
            // Discards the request of the first-seen frame, so the check below sees just the
            // second one. A case at 0 s checks the first frame's own request.
            kit::take_repaint_request();
            gui_.frame_at(t + c.at, [&] { value = appear(id, 0.1f); });
        }
        EXPECT_NEAR(value, c.value, 1e-4f) << int(c.motion) << " at " << c.at;
        EXPECT_EQ(kit::take_repaint_request().has_value(), c.repaint) << int(c.motion) << " at " << c.at;
    }
}

TEST_F(Motion, FirstFrameStartsAtZeroAndAsksForMore) {
    use(vd::Motion::Full);
    float value = -1.0f;
    gui_.frame_at(1.0, [&] { value = appear(7, 0.0f); });
    EXPECT_EQ(value, 0.0f);
    // A delay of 0 asks for the next frame at once, unlike the pulse's slower rate.
    EXPECT_EQ(kit::take_repaint_request(), 0.0);
}

TEST_F(Motion, KeyedEntrancesReplayWhenTheKeyChanges) {
    use(vd::Motion::Full);
    float a = -1, b = -1, c = -1, d = -1;
    gui_.frame_at(1.0, [&] { a = appear_for_text(5, "Monza"); });
    gui_.frame_at(2.0, [&] { b = appear_for_text(5, "Monza"); });
    // The new key restarts an entrance that had finished, so the value is back at 0.
    gui_.frame_at(2.1, [&] { c = appear_for_text(5, "Spa"); });
    gui_.frame_at(2.2, [&] { d = appear_for_key(6, 41, 0.0f); });
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(b, 1.0f);
    EXPECT_EQ(c, 0.0f);
    EXPECT_EQ(d, 0.0f);
    gui_.frame_at(9.0, [&] {
        d = appear_for_key(6, 41, 0.0f);
        c = appear(5, 0.0f);  // the unkeyed form is one more key: the id replays once more
    });
    EXPECT_EQ(d, 1.0f);
    EXPECT_EQ(c, 0.0f);
    // An item that returns after a long absence keeps its first-seen time.
    gui_.frame_at(30.0, [&] { c = appear(5, 0.0f); });
    EXPECT_EQ(c, 1.0f);
}

TEST_F(Motion, PulseRunsOnTheClockUnlessMotionIsOff) {
    const struct {
        vd::Motion motion;
        double at;
        float value;
    } cases[] = {
        {vd::Motion::Full, 1.4, 0.0f},    {vd::Motion::Full, 2.1, 1.0f},    {vd::Motion::Full, 2.45, 0.5f},
        {vd::Motion::Reduced, 4.2, 0.0f}, {vd::Motion::Reduced, 4.9, 1.0f}, {vd::Motion::Off, 5.25, 0.5f},
    };
    // With a period of 1.4 s, 2.1 is one and a half periods and gives 1, while 2.45 is one and
    // three quarters and gives 0.5. Reduced pulses at the same speed as Full.
    for (const auto& c : cases) {
        use(c.motion);
        float value = -1.0f;
        gui_.frame_at(c.at, [&] { value = pulse(1.4f); });
        EXPECT_NEAR(value, c.value, 1e-4f) << c.at;
        const auto next = kit::take_repaint_request();
        EXPECT_EQ(next.has_value(), c.motion != vd::Motion::Off);
        if (next) {
            EXPECT_GE(*next, 0.05);  // a modest rate, not every frame
        }
    }
    // Behind other windows it stands still.
    use(vd::Motion::Full);
    ImGui::GetIO().AddFocusEvent(false);
    gui_.frame_at(6.0, [&] { pulse(1.4f); });
    EXPECT_FALSE(kit::take_repaint_request());
    ImGui::GetIO().AddFocusEvent(true);
}

TEST_F(Motion, DriftMovesPicturesOnlyWithAmbientMotion) {
    const ImRect picture(ImVec2(0, 0), ImVec2(1000, 500));
    use(vd::Motion::Full);
    ImRect half_way, start, unwanted;
    bool on = false;
    // 14 s is half of the 28 s cycle, where the drift is greatest: the width grows by 5% to 1050
    // and the centre moves from 500 to 480.
    gui_.frame_at(14.0, [&] {
        half_way = drift_rect(picture, true);
        unwanted = drift_rect(picture, false);
        on = ambient_motion_on(true);
    });
    // A whole cycle later the picture is back at its own size.
    gui_.frame_at(28.0, [&] { start = drift_rect(picture, true); });
    EXPECT_TRUE(on);
    EXPECT_NEAR(half_way.GetWidth(), 1050.0f, 1e-3f);
    EXPECT_NEAR(half_way.GetHeight(), 525.0f, 1e-3f);
    EXPECT_NEAR(half_way.GetCenter().x, 480.0f, 1e-3f);
    EXPECT_NEAR(half_way.GetCenter().y, 245.0f, 1e-3f);
    EXPECT_NEAR(start.GetWidth(), 1000.0f, 1e-2f);
    EXPECT_EQ(unwanted.Min.x, 0.0f);
    EXPECT_EQ(unwanted.Max.x, 1000.0f);
    // Drifting asks for no frames; whoever draws the picture has to keep the window going.
    EXPECT_FALSE(kit::take_repaint_request().has_value());

    for (vd::Motion m : {vd::Motion::Reduced, vd::Motion::Off}) {
        use(m);
        // Times start from 42, again half-way through a cycle, so a drift that was wrongly left on
        // would show.
        gui_.frame_at(42.0 + int(m), [&] {
            on = ambient_motion_on(true);
            half_way = drift_rect(picture, true);
        });
        EXPECT_FALSE(on);
        EXPECT_EQ(half_way.Max.x, 1000.0f);
    }

    use(vd::Motion::Full);
    // Losing the focus stops ambient motion even at Full, and regaining it starts it again.
    ImGui::GetIO().AddFocusEvent(false);
    gui_.frame_at(70.0, [&] { on = ambient_motion_on(true); });
    EXPECT_FALSE(on);
    ImGui::GetIO().AddFocusEvent(true);
    gui_.frame_at(71.0, [&] { on = ambient_motion_on(true); });
    EXPECT_TRUE(on);
}

}  // namespace
}  // namespace vd::motion
