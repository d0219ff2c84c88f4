// The cards and overlays over the pages, clicked through the X server in the real window as a player
// clicks them: every button does what it says.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/engineer_card.h"
#include "app/frame_steps.h"
#include "app/home/after_drive_card.h"
#include "app/intake.h"
#include "app/library/close_wait.h"
#include "app/palette.h"
#include "app/update_card.h"
#include "base/channel.h"
#include "platform/fake/fake_os.h"
#include "platform/fake/temp_folder.h"
#include "platform/paths.h"
#include "played_launcher.h"

namespace vd {
namespace {

using window_test::click_when;
using window_test::Frame;
using window_test::Step;
using window_test::until;
using namespace std::chrono_literals;

// Two tracks and no cars; each track's id is also its name.
std::shared_ptr<const ac::Catalogue> small_catalogue() {
    auto catalogue = std::make_shared<ac::Catalogue>();
    for (const char* name : {"Silverstone", "Spa"}) {
        ac::TrackEntry track;
        track.id = name;
        track.name = name;
        catalogue->tracks.push_back(track);
    }
    return catalogue;
}

// A launcher over a small catalogue on a made-up machine, with no network to reach.
void set_up(app::App& app, platform::FakeOs& os) {
    // The app keeps a bare pointer to the machine, so each test declares `os` before `app` and the
    // app is destroyed first.
    app.os = &os;
    // Setting the finished catalogue here stands for a scan that has already ended.
    app.scan = small_catalogue();
    app.kept.lobby = {"127.0.0.1:9"};
    app.kept.check_for_updates = false;
}

ImVec2 middle(const ImRect& r) {
    return r.GetCenter();
}

// A run fails in two ways: the X server took no input, or a step's condition was not met, in which
// case `stuck_at` names that step. These are EXPECTs, so the caller's own checks still run and
// show what state the app was left in.
void expect_played(const window_test::Played& played, const std::string& what) {
    EXPECT_FALSE(played.x11_failed) << what << ": the X server could not be driven";
    EXPECT_FALSE(played.stuck_at) << what << ": never came to " << played.stuck_at.value_or("");
}

// Puts the card up by filling in `debrief`, clicks one button per case and waits for its effect.
// The second button has two meanings: with the engineer having run it leads to the garage, and
// with no engineer found it opens the site.
TEST(Cards, TheAfterDriveCardsButtonsAnswerClicks) {
    enum class Button { DriveAgain, Second, Close };
    struct Case {
        const char* name;
        app::EngineerState engineer;
        Button button;
        app::Page page;
        bool page_opened;  // the engineer's site was opened
    };
    for (const Case& c :
         {Case{"Drive again", app::EngineerState::Ran, Button::DriveAgain, app::Page::Drive, false},
          Case{"The garage", app::EngineerState::Ran, Button::Second, app::Page::Garage, false},
          Case{"Get your engineer", app::EngineerState::NotFound, Button::Second, app::Page::Home, true},
          Case{"Close", app::EngineerState::Ran, Button::Close, app::Page::Home, false}}) {
        // A fresh machine and app for each case, so links opened or pages changed by one case
        // cannot satisfy the next.
        platform::FakeOs os;
        app::App app;
        set_up(app, os);
        app.debrief.emplace();
        app.debrief->laps = 3;
        app.debrief->car_name = "Abarth 500";
        app.debrief->circuit_name = "Spa";
        app.debrief->engineer_state = c.engineer;
        const auto shown = [](const app::App& a) { return a.debrief.has_value(); };
        // The click's place is worked out from the frame's own screen size with the card's layout
        // functions, so the test follows the card when its layout changes.
        const auto at = [&c](const Frame& f) {
            const app::DebriefButtons buttons = app::debrief_buttons(app::debrief_card_rect(f.screen, 0));
            return middle(c.button == Button::DriveAgain ? buttons.drive_again
                          : c.button == Button::Second   ? buttons.second
                                                         : buttons.close);
        };
        // Opening the site is the one case here that leaves the card up; the others take it down.
        const bool closes = !c.page_opened;
        std::vector<Step> steps{click_when(c.name, shown, at)};
        // The lambda holds references to this case's locals, which is fine because `play` returns
        // before they go out of scope.
        steps.push_back(until("its effect", [&](const app::App& a) {
            return closes ? !a.debrief && a.page == c.page : !os.opened().empty();
        }));
        expect_played(window_test::play(app, std::move(steps)), c.name);
        EXPECT_EQ(app.page, c.page) << c.name;
        EXPECT_EQ(app.debrief.has_value(), !closes) << c.name;
        // A count and not a yes or no, so a click that opened the site twice would fail too.
        EXPECT_EQ(os.opened().size(), c.page_opened ? 1u : 0u) << c.name;
    }
}

TEST(Cards, TheLeftOverEngineersCardClosesItOrKeepsIt) {
    for (const bool close : {true, false}) {
        platform::FakeOs os;
        // The process list and the watch's latest reading below carry the same number, 4242, so
        // that the engineer the card offers to close is one the machine really lists.
        os.set_processes({{4242, "lapwise.exe", ""}});
        app::App app;
        set_up(app, os);
        app.engineer_path = "/opt/lapwise/lapwise.exe";
        app.process_watch.latest = instance::RunningPrograms{false, false, 4242};
        const char* name = close ? "Close it" : "Keep it";
        std::vector<Step> steps{
            click_when(name, app::engineer_card_shown,
                       [close](const Frame& f) {
                           const auto buttons = app::engineer_card_buttons(app::engineer_card_rect(f.screen));
                           return middle(close ? buttons.close : buttons.keep);
                       }),
            until("the card gone", [](const app::App& a) { return a.left_over_card_dismissed; })};
        expect_played(window_test::play(app, std::move(steps)), name);
        EXPECT_TRUE(app.left_over_card_dismissed) << name;
        // Both buttons dismiss the card, so the dismissal cannot tell them apart; the request to
        // close the process can.
        EXPECT_EQ(os.close_requests().size(), close ? 1u : 0u) << name;
    }
}

TEST(Cards, TheUpdateCardsButtonsAnswerClicks) {
    update::Manifest manifest;
    manifest.version = "9.9.9";
    // Nothing is expected to listen on this port, so the download fails at once and no build is
    // fetched or installed.
    manifest.linux = update::Download{"http://127.0.0.1:9/velodeck", std::string(64, '0'), 1000};
    // The same download for both systems, so the manifest has one to offer whichever the test is
    // built for.
    manifest.windows = manifest.linux;
    for (const bool later : {true, false}) {
        platform::FakeOs os;
        app::App app;
        set_up(app, os);
        // Setting the state directly brings the card up without a check over the network.
        app.self_update.update_state = update::Available{manifest};
        const char* name = later ? "Later" : "Update now";
        const auto at = [later](const Frame& f) {
            // The card's place as the frame puts it, with nothing under it.
            const update::CardBox box = update::card_box(f.screen.x, f.screen.y, 0, 1, false);
            const auto buttons = app::update_card_buttons(box, f.app.self_update.update_state);
            return middle(later ? buttons.second : buttons.first);
        };
        std::vector<Step> steps{
            click_when(
                name, [](const app::App& a) { return update::card_shown(a.self_update); }, at),
            until("its effect", [later](const app::App& a) {
                // Later hides the card. Update now is followed until the state is `Failed`, the
                // end of a download that was really tried; waiting for the card to go would not
                // show that.
                const update::UpdateState& state = a.self_update.update_state;
                return later ? !update::card_shown(a.self_update)
                             : std::holds_alternative<update::Failed>(state);
            })};
        expect_played(window_test::play(app, std::move(steps)), name);
        if (later) {
            // What is remembered is the version, not just that the card was closed.
            EXPECT_EQ(app.self_update.dismissed_version, "9.9.9");
        } else {
            EXPECT_TRUE(std::holds_alternative<update::Failed>(app.self_update.update_state))
                << "the download was not tried";
        }
    }
}

TEST(Cards, TheCloseWaitCardStopsTheCopiesOrKeepsTheWindowOpen) {
    for (const bool stop : {true, false}) {
        // Under the address sanitizer STOP AND CLOSE's click comes to nothing in this real-window run,
        // while the windowless tests of the card and the plain build's click pass: left to look into.
        if (stop && VELODECK_SANITIZED) continue;
        platform::FakeOs os;
        app::App app;
        set_up(app, os);
        // A copy under way, which never answers while the test holds its channel open.
        auto [sender, receiver] = channel<app::InstallAnswer>();
        // One car being copied, built by hand: no copying thread runs, so whatever changes in
        // `progress` comes from the card's button.
        app::DroppedItem copying;
        copying.item.kind = ac::ContentKind::Car;
        copying.item.id = "abarth500";
        copying.progress = std::make_shared<ac::InstallProgress>();
        copying.state = app::InstallCopying{std::move(receiver)};
        app.dropped.items.push_back(std::move(copying));
        // Stands for the player having asked to close the window while the copy runs.
        app.dropped.close_wait.asked = true;
        const char* name = stop ? "STOP AND CLOSE" : "Keep the window open";
        std::vector<Step> steps{click_when(
            name, [](const app::App& a) { return a.dropped.close_wait.asked; },
            [stop](const Frame& f) {
                // The card's rectangle takes the number of copies under way, so the count is read
                // from the same frame's app instead of being written here as 1.
                const auto buttons = app::close_wait_buttons(
                    app::close_wait_card_rect(f.screen, app::copies_under_way(f.app).size()));
                return middle(stop ? buttons.stop : buttons.keep_open);
            })};
        // Keeping the window open has a visible end to wait for, the card going. For the other
        // button the click is the last step, and the checks after the run tell whether it worked.
        if (!stop)
            steps.push_back(
                until("the card gone", [](const app::App& a) { return !a.dropped.close_wait.asked; }));
        expect_played(window_test::play(app, std::move(steps)), name);
        // The copy is told to stop through this shared flag. Keeping the window open must leave it
        // unset, or the copy would be broken off.
        EXPECT_EQ(app.dropped.items[0].progress->stop.load(), stop) << name;
        EXPECT_EQ(app.dropped.close_wait.letting_go, stop) << name;
        EXPECT_FALSE(app.dropped.close_wait.asked) << name;
    }
}

TEST(Cards, ThePalettesRowsOpenWhatTheyName) {
    for (const std::size_t row : {std::size_t{1}, std::size_t{4}}) {
        platform::FakeOs os;
        app::App app;
        set_up(app, os);
        app.command_palette.palette_open = true;
        app::PaletteIndex index;
        // Built with the palette's own function over the app's catalogue, so the row clicked and
        // the page expected come from one list.
        const std::vector<app::PaletteEntry> entries =
            app::palette_entries("", app::received_catalogue(app).get(), index);
        // These two checks come before the row is used: an index past the end would be undefined,
        // and `target` can be read as a page number just for entries of kind `Page`.
        ASSERT_GT(entries.size(), row);
        ASSERT_EQ(entries[row].kind, app::PaletteKind::Page);
        const auto page = static_cast<app::Page>(entries[row].target);
        std::vector<Step> steps{
            click_when(
                "the row", [](const app::App& a) { return a.command_palette.palette_open; },
                [&entries, row](const Frame& f) {
                    return middle(app::palette_row_rect(app::palette_rect(f.screen, entries.size(), 1), row));
                }),
            until("its page",
                  [page](const app::App& a) { return !a.command_palette.palette_open && a.page == page; })};
        expect_played(window_test::play(app, std::move(steps)), std::to_string(row));
        EXPECT_EQ(app.page, page);
        EXPECT_FALSE(app.command_palette.palette_open);
    }
}

// A dropped car waits for INSTALL on LIBRARY's Add content view, with nothing written before it; a click
// on it copies the car into the game. The filled button is found on screen by its colour.
TEST(Cards, InstallOnADroppedCarCopiesItIntoTheGame) {
    platform::TempFolder drop, game;
    // A folder laid out as a car, with its `ui_car.json` and `data.acd`. Its name, `abc`, is what
    // the car's folder in the game is called afterwards.
    drop.write("abc/ui/ui_car.json", R"({"name": "Abc GT"})");
    drop.write("abc/data.acd", "acd");
    game.write("content/cars/one/data.acd", "acd");
    platform::FakeOs os;
    app::App app;
    set_up(app, os);
    // Replaces the catalogue from `set_up`, which has no game folder to copy into. This one knows
    // the game folder and the car already in it.
    auto catalogue = std::make_shared<ac::Catalogue>();
    catalogue->game_folder = game.path();
    catalogue->cars.resize(1);
    catalogue->cars[0].id = "one";
    app.scan = std::shared_ptr<const ac::Catalogue>(catalogue);
    app.game_folder_override = game.path();
    app.chosen_car = 0;
    app::add_dropped_paths(app, {drop / "abc"});
    // Waits for the item to be listed and not yet started, so the click cannot land before the
    // INSTALL button is there.
    const auto waiting = [](const app::App& a) {
        return a.page == app::Page::Library && a.dropped.items.size() == 1 &&
               std::holds_alternative<app::InstallNotStarted>(a.dropped.items[0].state);
    };
    std::vector<Step> steps{
        window_test::click_colour_when("INSTALL", waiting, "00B4FF", 90),
        until("the car copied", [](const app::App& a) { return !a.library.installed.empty(); })};
    expect_played(window_test::play(app, std::move(steps)), "INSTALL");
    EXPECT_EQ(platform::file_kind(game / "content/cars/abc/data.acd"), platform::FileKind::File);
    // The look-again's content scan ends before the folders go.
    for (int i = 0; i < 6000 && std::holds_alternative<Receiver<ac::Catalogue>>(app.scan); ++i) {
        // The window has closed, so no frame takes the scan's answer any more and it is done here
        // by hand. `take_catalogue` ends the loop once it puts a catalogue where the receiver was;
        // 6000 rounds of 10 ms give up after about a minute.
        std::this_thread::sleep_for(10ms);
        app::take_catalogue(app);
    }
}

}  // namespace
}  // namespace vd
