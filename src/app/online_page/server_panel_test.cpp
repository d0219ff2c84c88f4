/*
 * Checks the panel's text helpers without drawing anything: how car ids become names, how the
 * missing cars are listed, and when a reason for Join being off is given.
 */
#include "app/online_page/server_panel.h"

#include <gtest/gtest.h>

#include "app/online_page/join.h"

#include <string>
#include <vector>

namespace vd::app {
namespace {

TEST(ServerPanel, MissingCarsAreNamedAndCountedPastAFew) {
    struct Case {
        std::string_view id, name;
    };
    // The last two rows are the edges: a prefix with no word after it is kept, and an id of
    // separators alone comes back unchanged.
    static constexpr Case k_cases[] = {
        {"ks_ferrari_488_gt3", "Ferrari 488 GT3"},
        {"bmw_m3_e30", "BMW M3 E30"},
        {"rss_formula_hybrid_2021", "RSS Formula Hybrid 2021"},
        {"ks", "KS"},
        {"__", "__"},
    };
    for (const Case& c : k_cases)
        EXPECT_EQ(readable_car_id(c.id), c.name) << c.id;

    const std::vector<std::string> many = {"ks_audi_r8", "lotus_49", "abarth500", "ks_porsche_911_gt3_r",
                                           "tatuus"};
    EXPECT_EQ(missing_cars_line(std::span(many).first(2)), "Not installed here: Audi R8, Lotus 49");
    // Uses the default limit of three, so five ids leave two to be counted.
    EXPECT_EQ(missing_cars_line(many), "Not installed here: Audi R8, Lotus 49, Abarth500 and 2 more");
    EXPECT_EQ(missing_cars_line({}), "");
}

TEST(ServerPanel, SaysWhyJoinIsOff) {
    PanelModel model;
    EXPECT_EQ(join_off_reason(model, false), std::string(k_no_game_to_join));
    EXPECT_EQ(join_off_reason(model, true),
              "none of its cars is installed here, so there is nothing to join in");
    // With a car present and the game found, neither reason applies, though Join is still off.
    model.car = "ks_bmw";
    model.circuit_missing = "Circuit not installed: spa";
    EXPECT_EQ(join_off_reason(model, true), std::nullopt);  // the circuit line says it
    model.busy = true;
    // Waiting silences even the missing game, which is otherwise the first reason.
    EXPECT_EQ(join_off_reason(model, false), std::nullopt);
    model = PanelModel{};
    model.joinable = true;
    EXPECT_EQ(join_off_reason(model, true), std::nullopt);
}

}  // namespace
}  // namespace vd::app
