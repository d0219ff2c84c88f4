/*
 * Checks the machine view in two steps: first the plain mapping from machine facts to labelled
 * rows, then the drawn view, with its button pressed against files in temporary folders. The drawn
 * test puts facts into the App's check slot by hand, draws, activates the button by its id and
 * passes the outcome to finish_settings_frame, after which the slot fills again from a new check.
 * That order matters, because each draw reads what the step before it left in the App.
 */
#include "app/settings/this_machine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/settings/settings_page.h"
#include "platform/fake/eventually.h"
#include "platform/fake/fake_os.h"
#include "platform/fake/temp_folder.h"
#include "platform/paths.h"
#include "support/app_world.h"
#include "support/widget_test_gui.h"

namespace vd::settings {
namespace {

using MachineRows = std::vector<std::pair<std::string_view, std::optional<std::string>>>;

TEST(MachineView, WhatEachAnswerShows) {
    ac::MachineFacts none;  // no game, no Documents folder, no Steam user
    const MachineView bare = machine_view(none);
    // A fact that is missing gives its row no value at all, which the rows keep apart from a value
    // that is empty.
    EXPECT_EQ(bare.game.rows,
              (MachineRows{{"INSTALLED AT", std::nullopt}, {"WHAT IS STARTED", std::nullopt}}));
    EXPECT_EQ(bare.session.rows,
              (MachineRows{{"RACE.INI", std::nullopt},
                           {"IT IS THERE", "not yet \u2014 it is written when you press DRIVE"}}));
    EXPECT_EQ(bare.driver.rows, (MachineRows{{"NAME", std::nullopt}}));
    EXPECT_EQ(bare.patch.rows, (MachineRows{{"INSTALLED", std::nullopt}}));
    EXPECT_FALSE(bare.offer_take_it_out);

    ac::MachineFacts found;
    found.game_folder = "/games/ac";
    found.race_ini = "/docs/Assetto Corsa/cfg/race.ini";
    found.race_ini_ok = true;
    // The last field is the name and is empty on purpose: the NAME row must then hold an empty
    // string and not fall back to the account "lena_k".
    found.steam_user = ac::SteamUser{"7656", "lena_k", ""};
    found.patch = ac::ShaderPatchState{"0.2.3", true, true};
    const MachineView all = machine_view(found);
    EXPECT_EQ(all.game.rows, (MachineRows{{"INSTALLED AT", "/games/ac"},
                                          {"WHAT IS STARTED", platform::join("/games/ac", "acs.exe")}}));
    EXPECT_EQ(all.session.rows[1].second, "yes");
    EXPECT_EQ(all.driver.rows, (MachineRows{{"NAME", ""}, {"STEAM ACCOUNT", "lena_k"}, {"STEAM ID", "7656"}}))
        << "an empty name is shown empty";
    EXPECT_EQ(all.patch.rows, (MachineRows{{"INSTALLED", "0.2.3"}}));

    // TAKE IT OUT while any of the patch is left.
    struct Case {
        ac::ShaderPatchState patch;
        bool offered;
    };
    // One remaining half is enough for the offer, and only with both gone is it withdrawn. The
    // version is unset in all three cases, so the offer cannot hang on a known version.
    for (const Case& c : {Case{{std::nullopt, false, true}, true}, Case{{std::nullopt, true, false}, true},
                          Case{{std::nullopt, false, false}, false}}) {
        found.patch = c.patch;
        EXPECT_EQ(machine_view(found).offer_take_it_out, c.offered)
            << c.patch.has_loader << c.patch.has_folder;
    }
    found.patch = ac::ShaderPatchState{};
    EXPECT_EQ(machine_view(found).patch.rows,
              (MachineRows{{"INSTALLED", "not installed \u2014 the game has no Lua apps without it"}}));
}

class ThisMachine : public kit::WidgetGui {
  protected:
    ThisMachine() {
        app.os = &app::lasting_fake_os();
        app.data_folder = data.path();
    }
    SettingsOutcome draw() {
        SettingsOutcome outcome;
        frame([&] { draw_this_machine_view(app, game.path(), outcome); });
        return outcome;
    }
    // ImGui hashes a label together with the id stack, so the id is made inside a frame with the
    // card's title pushed, as it is when the button is drawn.
    ImGuiID take_it_out_id() {
        ImGuiID id = 0;
        frame([&] {
            ImGui::PushID("CUSTOM SHADERS PATCH");
            id = ImGui::GetID("TAKE IT OUT");
            ImGui::PopID();
        });
        return id;
    }
    // Both folders are declared before the App and so destroyed after it; they still exist while
    // the App is being torn down.
    platform::TempFolder data;
    platform::TempFolder game;
    app::App app;
    chrome::Gui gui{nullptr};
};

TEST_F(ThisMachine, TakeItOutSaysWhatWentAndShowsLookingUntilTheNewAnswer) {
    const std::string loader = game.write("dwrite.dll", "MZ");
    ac::MachineFacts facts;
    facts.game_folder = game.path();
    facts.patch = ac::detect_shader_patch(game.path());
    app.machine_check.slot = facts;
    app.machine_check.checked_game_folder = facts.game_folder;
    EXPECT_EQ(draw(), SettingsOutcome{});

    // The id is worked out in a frame of its own before the activation is queued. ImGui applies
    // the activation in the next frame, which is the draw below.
    ImGui::ActivateItemByID(take_it_out_id());
    const SettingsOutcome pressed = draw();
    EXPECT_TRUE(pressed.recheck_machine);
    EXPECT_EQ(app.settings_page.machine_last_press, "removed " + loader);
    EXPECT_NE(platform::file_kind(loader), platform::FileKind::File);

    // The page frame asks for a new check: LOOKING until it answers, then the patch as it is now.
    app::finish_settings_frame(app, gui, pressed, game.path(), {});
    EXPECT_FALSE(std::holds_alternative<ac::MachineFacts>(app.machine_check.slot));
    EXPECT_EQ(draw(), SettingsOutcome{});
    // The answer does not come at once, so the check is polled until it stops waiting, and only
    // then is the slot read.
    EXPECT_TRUE(
        platform::eventually([&] { return app.machine_check.poll() != ac::MachineCheck::Poll::Waiting; }));
    const auto* now = std::get_if<ac::MachineFacts>(&app.machine_check.slot);
    ASSERT_TRUE(now);
    EXPECT_FALSE(machine_view(*now).offer_take_it_out);
    EXPECT_EQ(draw(), SettingsOutcome{});
    EXPECT_EQ(app.settings_page.machine_last_press, "removed " + loader) << "kept for the App's life";
}

}  // namespace
}  // namespace vd::settings
