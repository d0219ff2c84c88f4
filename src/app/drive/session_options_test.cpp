/*
 * Checks the session option cards on two levels. The plain tests hand plans straight to the
 * functions that give a card's text, its slider and the number a slider stores, so they need no
 * window. The fixture tests draw cards at fixed screen places and move, press and release a
 * pointer with a frame drawn after each step, because the controls take input only while they are
 * drawn. Both levels hold to one rule: showing a plan value outside its slider's range leaves the
 * plan alone, and only a control changes it.
 */
#include "app/drive/session_options.h"

#include <gtest/gtest.h>

#include "support/widget_test_gui.h"

namespace vd::app {
namespace {

using O = SessionOption;

// Starts from the default plan, so a case names just the field it is about. The parameter is a
// plain function pointer, so the lambdas passed here cannot capture anything.
session::Session plan_with(void (*change)(session::Session&)) {
    session::Session s;
    change(s);
    return s;
}

TEST(SessionOptions, ValueTextsAndSliders) {
    struct Case {
        const char* what;
        session::Session s;
        std::uint32_t limit;
        O option;
        std::string text;
        // Empty for a card whose control is not a slider, so the table also checks that such a
        // card offers none.
        std::optional<SliderSpec> slider;
    };
    // A limit of 5 gives 6 places, five opponents and the driver, so the start slider runs from 1
    // to 6: a start of 5 is still "P5", while 6 and 40 both read "Last". These cases leave the
    // opponent count at its default and rely on that being 5 or more. An hour of 7 stays 7 in the
    // slider although its minimum is 8, whereas opponents and start are shown already limited.
    const Case cases[] = {
        {"an hour below the range shows as it is", plan_with([](auto& s) { s.hour = 7; }), 23, O::TimeOfDay,
         "07:00", SliderSpec{7, 8, 18, 1}},
        {"no time limit", plan_with([](auto& s) { s.minutes = 0; }), 23, O::Length, "No limit",
         SliderSpec{0, 0, 120, 5}},
        {"a weather past the table", plan_with([](auto& s) { s.weather = 9; }), 23, O::Weather, "Clear", {}},
        {"more opponents than pit boxes", plan_with([](auto& s) { s.opponent_count = 9; }), 5, O::Opponents,
         "5", SliderSpec{5, 1, 5, 1}},
        {"no layout chosen", plan_with([](auto& s) { s.opponent_count = 30; }), 23, O::Opponents, "23",
         SliderSpec{23, 1, 23, 1}},
        {"one pit box", plan_with([](auto& s) { s.opponent_count = 9; }), 1, O::Opponents, "1",
         SliderSpec{1, 1, 1, 1}},
        {"on pole", plan_with([](auto& s) { s.start = 1; }), 5, O::YouStart, "On pole",
         SliderSpec{1, 1, 6, 1}},
        {"a start of 0 is pole", plan_with([](auto& s) { s.start = 0; }), 5, O::YouStart, "On pole",
         SliderSpec{1, 1, 6, 1}},
        {"mid-grid", plan_with([](auto& s) { s.start = 5; }), 5, O::YouStart, "P5", SliderSpec{5, 1, 6, 1}},
        {"behind every opponent", plan_with([](auto& s) { s.start = 6; }), 5, O::YouStart, "Last",
         SliderSpec{6, 1, 6, 1}},
        {"past the grid", plan_with([](auto& s) { s.start = 40; }), 5, O::YouStart, "Last",
         SliderSpec{6, 1, 6, 1}},
        {"practice in fives", plan_with([](auto& s) { s.practice_minutes = 20; }), 23, O::Practice, "20 min",
         SliderSpec{20, 5, 60, 5}},
        {"qualifying by the minute", plan_with([](auto& s) { s.qualifying_minutes = 7; }), 23, O::Qualifying,
         "7 min", SliderSpec{7, 5, 60, 1}},
        {"temperature", session::Session{}, 23, O::AirTemperature, "24°C", SliderSpec{24, 4, 40, 1}},
        {"grip", session::Session{}, 23, O::TrackGrip, "100%", SliderSpec{100, 80, 100, 1}},
        {"pace", session::Session{}, 23, O::TheirPace, "90%", SliderSpec{90, 70, 100, 1}},
        {"laps", session::Session{}, 23, O::Laps, "5", SliderSpec{5, 1, 50, 1}},
        {"penalties", plan_with([](auto& s) { s.penalties = true; }), 23, O::Penalties, "On", {}},
        {"same class",
         plan_with([](auto& s) { s.field = kept::Field::SameClass; }),
         23,
         O::TheyDrive,
         "Same class",
         {}},
    };
    const kept::Settings kept;
    for (const Case& c : cases) {
        EXPECT_EQ(option_value_text(c.s, kept, c.limit, c.option), c.text) << c.what;
        EXPECT_EQ(option_slider(c.s, c.limit, c.option), c.slider) << c.what;
    }
    // The engineer card reads the settings and not the plan, so it is checked apart from the
    // table. The untouched `kept` must have the toggle on by default for the second check to hold.
    kept::Settings off;
    off.start_engineer_with_game = false;
    EXPECT_EQ(option_value_text({}, off, 23, O::StartEngineer), "Off");
    EXPECT_EQ(option_value_text({}, kept, 23, O::StartEngineer), "With the game");
}

TEST(SessionOptions, ASliderNumberIsStoredWholeWithinU32) {
    struct Case {
        double value;
        std::uint32_t stored;
    };
    // The fraction is cut, not rounded, so 12.9 gives 12. Converting a negative number such as -3,
    // a number as large as 5e9 or a NaN directly to a 32-bit unsigned integer is undefined in C++,
    // so these inputs need handling before the cast.
    for (const Case& c : {Case{12.9, 12}, Case{-3, 0}, Case{5e9, 4294967295u},
                          Case{4294967295.0, 4294967295u}, Case{std::nan(""), 0}})
        EXPECT_EQ(plan_number(c.value), c.stored) << c.value;

    session::Session s;
    s.opponent_count = 9;
    store_option_value(s, O::Opponents, 3);
    EXPECT_EQ(s.opponent_count, 3u);
    store_option_value(s, O::TimeOfDay, 8.7);
    EXPECT_EQ(s.hour, 8u);
    store_option_value(s, O::Weather, 3);  // not a slider: nothing stored
    EXPECT_EQ(s.weather, session::Session{}.weather);
}

class SessionOptionCards : public kit::WidgetGui {};

TEST_F(SessionOptionCards, APlanValueStaysUntilItsSliderMovesAndTheEngineerToggleSaves) {
    session::Session s;
    s.hour = 7;
    s.opponent_count = 9;
    kept::Settings kept;
    int saves = 0;
    // The edit refers to `s` and `kept` themselves, so the checks below read what the cards
    // changed. The callback only counts the saves.
    SessionEdit edit{s, kept, 5, [&](const kept::Settings&) { ++saves; }};
    const ImRect hour_card({20, 20}, {420, 112});
    const ImRect opponents_card({20, 130}, {420, 222});
    const ImRect engineer_card({20, 240}, {420, 332});
    const auto draw = [&] {
        draw_session_options(edit, hour_card, O::TimeOfDay);
        draw_session_options(edit, opponents_card, O::Opponents);
        draw_session_options(edit, engineer_card, O::StartEngineer);
    };
    // Frames without any click: writing a shown value back while drawing would turn the 9 planned
    // opponents into 5 here.
    frames(5, draw);
    EXPECT_EQ(s.hour, 7u);
    EXPECT_EQ(s.opponent_count, 9u);  // shown as 5, kept as planned

    // The slider's track runs across the control area (38..402); its far left is the lowest value.
    pointer(39, 20 + 50 + 11);
    // Hover, press and release each get a frame of their own, since a change of the button is
    // noticed from one frame to the next.
    frame(draw);
    button(true);
    frame(draw);
    button(false);
    frame(draw);
    EXPECT_EQ(s.hour, 8u);

    pointer(39, 130 + 50 + 11);
    frame(draw);
    button(true);
    frame(draw);
    button(false);
    frame(draw);
    EXPECT_EQ(s.opponent_count, 1u);

    pointer(38 + 20, 240 + 50 + 11);
    frame(draw);
    button(true);
    frame(draw);
    button(false);
    frame(draw);
    EXPECT_FALSE(kept.start_engineer_with_game);
    // The count covers the two slider moves above as well, so they must not have saved anything.
    EXPECT_EQ(saves, 1);
}

TEST_F(SessionOptionCards, WeatherChipsWrapAndSetTheIndex) {
    // No chip has index 9, and drawing alone must not pull it into the range of the chips.
    std::uint64_t weather = 9;
    ImVec2 fog;
    ImVec2 fog_end;
    const auto draw = [&] {
        ImGui::SetCursorScreenPos({20, 20});
        weather_choice(weather, 260);
        // The last item after the call is the last chip, so its place is read back instead of
        // repeating the wrapping sums. Clicking it must store its index, 6.
        fog = ImGui::GetItemRectMin();
        fog_end = ImGui::GetItemRectMax();
    };
    frames(3, draw);
    EXPECT_EQ(weather, 9u);
    EXPECT_GT(fog.y, 20 + 26);  // the last chip went to a later line
    EXPECT_LE(fog_end.x, 20 + 260);
    pointer(fog.x + 5, fog.y + 10);
    frame(draw);
    button(true);
    frame(draw);
    button(false);
    frame(draw);
    EXPECT_EQ(weather, 6u);
}

}  // namespace
}  // namespace vd::app
