/*
 * Feeds hand-made outcomes to `apply_settings_change` without drawing anything, and checks the App
 * in memory and the settings file on disk. Each request is tried alone, and a used preset also
 * together with a new scan, where the order of the steps decides which plan is left waiting. The
 * last test joins both functions: a snapshot is saved as a preset and later used.
 */
#include "app/settings/settings_requests.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "app/app.h"
#include "kept/settings.h"
#include "platform/fake/fake_os.h"
#include "platform/fake/temp_folder.h"
#include "platform/paths.h"
#include "support/app_world.h"

namespace vd::app {
namespace {

// Setting the car alone is enough to tell in a comparison which plan ended up where.
kept::SessionPlan plan_named(std::string car) {
    kept::SessionPlan plan;
    plan.car = std::move(car);
    return plan;
}

// An App with a data folder of its own and a catalogue that has already arrived. `saved` and
// `written` look at the disk and not at `app.kept`, so they show whether a write took place.
struct Settings {
    platform::TempFolder data;
    App app;
    Settings() {
        app.data_folder = data.path();
        app.scan = std::make_shared<const ac::Catalogue>(two_cars_two_layouts());
    }
    // What the settings file holds now.
    kept::Settings saved() const { return kept::load_settings(data.path()); }
    bool written() const {
        return platform::file_kind(data / kept::k_settings_file) == platform::FileKind::File;
    }
};

// The session's typed texts differ from the ids in the catalogue, so each result shows which
// source it came from. Index 1 is the last valid car and gives "ks_mazda_mx5".
TEST(SelectionSnapshot, TakesTheSessionAndTheChosenEntriesInsideTheirLists) {
    Settings s;
    s.app.session.car = "typed_car";
    s.app.session.track = "typed_track";
    s.app.session.skin = "red";
    s.app.session.grip = 97;
    s.app.chosen_car = 1;
    s.app.chosen_track = 1;
    kept::SessionPlan plan = selection_snapshot(s.app);
    EXPECT_EQ(plan.car, "ks_mazda_mx5");
    EXPECT_EQ(plan.track, "spa");
    EXPECT_EQ(plan.track_config, "gp");
    EXPECT_EQ(plan.skin, "red");
    EXPECT_EQ(plan.grip, 97u);
    EXPECT_TRUE(plan.qualifying_minutes && plan.field && plan.kind);

    // An index outside its list, or no catalogue yet, leaves the session's texts.
    s.app.chosen_car = 2;
    // Car index 2 is the first one past the two cars, the boundary of the range test; 7 is well
    // past the tracks.
    s.app.chosen_track = 7;
    plan = selection_snapshot(s.app);
    EXPECT_EQ(plan.car, "typed_car");
    EXPECT_EQ(plan.track, "typed_track");
    s.app.chosen_car = 0;
    // An empty receiver stands for a scan without an answer. Car index 0 would be valid in the
    // earlier catalogue, so the typed text can only come from the missing catalogue.
    s.app.scan = Receiver<ac::Catalogue>{};
    EXPECT_EQ(selection_snapshot(s.app).car, "typed_car");
}

// Every choice is filled in first, so an empty one afterwards was emptied by the call. The file
// stays unwritten, since a new scan changes nothing that is kept.
TEST(ApplySettingsChange, LookingAgainScansWithTheSetFolderAndForgetsTheChoices) {
    Settings s;
    platform::TempFolder game;
    s.app.os = &lasting_fake_os();
    s.app.game_folder_override = game.path();
    s.app.chosen_car = 1;
    s.app.chosen_track = 0;
    s.app.drive_page.liveries.car_id = "ks_mazda_mx5";
    s.app.drive_page.liveries.liveries.resize(2);
    s.app.dropped.items.push_back({});
    s.app.dropped.not_recognised.push_back("/tmp/nothing.zip");
    settings::SettingsOutcome outcome;
    outcome.look_again = true;
    apply_settings_change(s.app, outcome, plan_named("ks_mazda_mx5"));

    EXPECT_FALSE(s.app.chosen_car);
    EXPECT_FALSE(s.app.chosen_track);
    EXPECT_EQ(s.app.drive_page.liveries.car_id, "");
    EXPECT_TRUE(s.app.drive_page.liveries.liveries.empty());
    EXPECT_EQ(s.app.pending_plan, plan_named("ks_mazda_mx5"));
    EXPECT_TRUE(s.app.dropped.items.empty());
    EXPECT_TRUE(s.app.dropped.not_recognised.empty());
    EXPECT_FALSE(s.written());
    // The slot held a finished catalogue before the call; a receiver in it now proves that a new
    // scan was started.
    auto* scan = std::get_if<Receiver<ac::Catalogue>>(&s.app.scan);
    ASSERT_TRUE(scan);
    // The scan answers later, so the test waits for it, at most 20 seconds. The folder in the
    // answer shows that the override was handed on.
    const auto found = scan->receive_for(std::chrono::seconds(20));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->game_folder, game.path());
}

// The preset holds an hour and a kind but no grip or laps, so 7 and Race go in while 93 and 12
// stay. The livery is the exception: the empty one replaces "red".
TEST(ApplySettingsChange, UseCopiesOnlyTheHeldValuesAndTheLiveryAndGoesToDrive) {
    Settings s;
    s.app.session.grip = 93;
    s.app.session.laps = 12;
    s.app.session.skin = "red";
    kept::SessionPlan preset = plan_named("abarth500");
    preset.hour = 7;
    preset.kind = kept::SessionKind::Race;
    preset.skin = "";  // an empty livery is taken as it is
    settings::SettingsOutcome outcome;
    outcome.use_plan = preset;
    apply_settings_change(s.app, outcome, plan_named("snapshot"));
    EXPECT_EQ(s.app.session.hour, 7u);
    EXPECT_EQ(s.app.session.kind, kept::SessionKind::Race);
    EXPECT_EQ(s.app.session.grip, 93u);
    EXPECT_EQ(s.app.session.laps, 12u);
    EXPECT_EQ(s.app.session.skin, "");
    EXPECT_EQ(s.app.pending_plan, preset);
    EXPECT_EQ(s.app.page, Page::Drive);

    // With a folder change in the same frame the preset, not the snapshot, is chosen once scanned.
    outcome.look_again = true;
    // The new scan first leaves the snapshot waiting, then the used plan overwrites it.
    apply_settings_change(s.app, outcome, plan_named("snapshot"));
    EXPECT_EQ(s.app.pending_plan, preset);
}

// Each case starts from the same three presets, two of them named "Spa", and saves under one typed
// name. The order of the names shows whether an entry was replaced in place or appended at the
// end.
TEST(ApplySettingsChange, SaveTrimsReplacesInPlaceAppendsOtherCaseAndAlwaysWrites) {
    struct Case {
        std::string typed;
        std::vector<std::string> names;  // after the save
        std::size_t replaced;            // the index holding the snapshot, or names.size() for none
    };
    const Case cases[] = {
        {"  Monza evening \t", {"Spa", "Monza evening", "Spa"}, 1},
        {"Spa", {"Spa", "Monza evening", "Spa"}, 0},  // the first of two gets it, in its place
        {"spa", {"Spa", "Monza evening", "Spa", "spa"}, 3},
        {" \u3000 ", {"Spa", "Monza evening", "Spa"}, 3},  // blank: nothing added, still written
    };
    for (const Case& c : cases) {
        Settings s;
        s.app.kept.presets = {
            {"Spa", plan_named("a")}, {"Monza evening", plan_named("b")}, {"Spa", plan_named("c")}};
        // The field and the request are set separately: the name is taken from the request, and
        // the field is there to show that it is emptied.
        s.app.settings_page.preset_name_text = c.typed;
        settings::SettingsOutcome outcome;
        outcome.save_preset_as = c.typed;
        apply_settings_change(s.app, outcome, plan_named("snapshot"));
        std::vector<std::string> names;
        for (const kept::Preset& p : s.app.kept.presets)
            names.push_back(p.name);
        EXPECT_EQ(names, c.names) << c.typed;
        // Exactly one entry may hold the snapshot. For the blank name `replaced` is 3 while the
        // indices end at 2, so no entry may hold it.
        for (std::size_t i = 0; i < s.app.kept.presets.size(); ++i)
            EXPECT_EQ(s.app.kept.presets[i].what.car == "snapshot", i == c.replaced) << c.typed << " " << i;
        EXPECT_EQ(s.app.settings_page.preset_name_text, "");
        EXPECT_EQ(s.saved().presets, s.app.kept.presets) << c.typed;
    }
}

// Both "Spa" entries go, the first and the last, while "spa" stays because case counts. The
// remaining two keep their order.
TEST(ApplySettingsChange, ForgetRemovesEveryExactMatchAndWrites) {
    Settings s;
    s.app.kept.presets = {{"Spa", plan_named("a")},
                          {"spa", plan_named("b")},
                          {"Monza", plan_named("c")},
                          {"Spa", plan_named("d")}};
    settings::SettingsOutcome outcome;
    outcome.forget_preset = "Spa";
    apply_settings_change(s.app, outcome, {});
    const std::vector<kept::Preset> left = {{"spa", plan_named("b")}, {"Monza", plan_named("c")}};
    EXPECT_EQ(s.app.kept.presets, left);
    EXPECT_EQ(s.saved().presets, left);

    // With no request set nothing is written, so the write that follows comes from
    // `settings_changed` alone.
    Settings quiet;
    apply_settings_change(quiet.app, {}, {});
    EXPECT_FALSE(quiet.written());
    settings::SettingsOutcome changed;
    changed.settings_changed = true;
    quiet.app.kept.full_screen = false;
    apply_settings_change(quiet.app, changed, {});
    EXPECT_FALSE(quiet.saved().full_screen);
}

// The whole round: the choice becomes a snapshot, the snapshot a preset, and the preset a plan
// waiting for DRIVE.
TEST(ApplySettingsChange, ASavedPresetUsedLaterOpensDriveWithThatPlan) {
    Settings s;
    s.app.chosen_car = 1;
    s.app.chosen_track = 1;
    s.app.session.hour = 19;
    settings::SettingsOutcome save;
    save.save_preset_as = "spa evening";
    apply_settings_change(s.app, save, selection_snapshot(s.app));

    // The hour moves from 19 to 9 after the save, so finding 19 again shows that the preset kept
    // its own copy.
    s.app.session.hour = 9;
    settings::SettingsOutcome use;
    use.use_plan = s.app.kept.presets.at(0).what;
    // The snapshot passed here carries hour 9 but has no effect, as neither a scan nor a save is
    // asked for.
    apply_settings_change(s.app, use, selection_snapshot(s.app));
    EXPECT_EQ(s.app.page, Page::Drive);
    EXPECT_EQ(s.app.session.hour, 19u);
    ASSERT_TRUE(s.app.pending_plan);
    EXPECT_EQ(s.app.pending_plan->car, "ks_mazda_mx5");
    EXPECT_EQ(s.app.pending_plan->track_config, "gp");
}

}  // namespace
}  // namespace vd::app
