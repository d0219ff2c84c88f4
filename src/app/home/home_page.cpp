/*
 * Turns the app's state into the home page's words, sizes and choices, and carries out what was
 * clicked. Each frame show_home_page polls the lobby, builds a HomeView, has it drawn and applies
 * the returned action. The text and layout functions read just their arguments, so they need
 * neither a window nor the App. Changes to settings and to the current page happen in
 * press_engineer and apply_home_action, after the drawing is done.
 */
#include "app/home/home_page.h"

#include <algorithm>
#include <utility>
#include <variant>

#include <fmt/format.h>
#include <imgui.h>

#include "app/app.h"
#include "app/companions_page/companions_page.h"
#include "app/media/records.h"
#include "app/online_page/online_page.h"
#include "app/online_page/server_list.h"
#include "art/art_paths.h"
#include "base/text.h"
#include "instance/outside_programs.h"
#include "kit/text.h"

namespace vd::app {

OnlineSummary online_summary(const ac::Listings& servers) {
    OnlineSummary summary;
    summary.servers = servers.size();
    // One pass, drawn every frame over thousands of servers: the two busiest, the earlier first on a tie.
    const ac::Listing* first = nullptr;
    const ac::Listing* second = nullptr;
    for (const ac::Listing& server : servers) {
        summary.drivers += server.clients;
        // Strictly greater, so a tie keeps the earlier server. For 5, 9, 9 drivers the first 9
        // takes the lead and pushes 5 down to second, then the other 9 replaces that 5.
        if (!first || server.clients > first->clients) {
            second = std::exchange(first, &server);
        } else if (!second || server.clients > second->clients) {
            second = &server;
        }
    }
    // With fewer than two servers one or both pointers are still null and are skipped.
    for (const ac::Listing* busy : {first, second}) {
        if (busy) summary.busiest.push_back({busy->name, busy->clients, busy->maxclients});
    }
    return summary;
}

// Goes over the catalogue twice, starred cars first and then the others, each in catalogue order,
// and stops at five. With eight cars and numbers 2 and 6 starred the result is 2, 6, 0, 1, 3. A
// starred id that matches no car adds nothing.
std::vector<std::size_t> your_car_indexes(std::span<const ac::CarEntry> cars,
                                          std::span<const std::string> starred) {
    std::vector<std::size_t> picked;
    for (const bool want_starred : {true, false}) {
        for (std::size_t i = 0; i < cars.size() && picked.size() < 5; ++i) {
            const bool is_starred = std::ranges::find(starred, cars[i].id) != starred.end();
            if (is_starred == want_starred) picked.push_back(i);
        }
    }
    return picked;
}

namespace {

// The joint between car and circuit. It must equal the text make_home_view puts between the two
// names, because the headline and the subline cut the caption here.
constexpr std::string_view k_at = " at ";

}  // namespace

std::string home_kicker(const HomeView& view) {
    const std::string_view word = view.last_drive ? "WELCOME BACK" : "WELCOME";
    if (view.driver_name.empty()) return std::string(word);
    return fmt::format("{}, {}", word, to_upper(view.driver_name));
}

// A missing game comes before everything else, even a known last drive. While the catalogue is
// still awaited the state is Looking, which reads like a found game without a drive.
std::string home_headline(const HomeView& view) {
    if (view.game == GameState::NotFound) return "Assetto Corsa not found";
    if (!view.last_drive) return "Ready when you are";
    const std::string& caption = *view.last_drive;
    const auto at = caption.find(k_at);
    return at == std::string::npos ? caption : caption.substr(0, at);
}

// Takes the other half of the caption that home_headline cuts: "GT4 at Monza" gives "GT4" there
// and "at Monza" here. A caption without a circuit leaves this line empty.
std::string home_subline(const HomeView& view) {
    if (view.game == GameState::NotFound) {
        return "Show the launcher where it is installed, or start it once from Steam.";
    }
    if (!view.last_drive)
        return "Drive \u2014 and your engineer tells you what to change before the next run.";
    const std::string& caption = *view.last_drive;
    const auto at = caption.find(k_at);
    return at == std::string::npos ? std::string() : "at " + caption.substr(at + k_at.size());
}

// Follows the same order of cases as the headline, so the words and the buttons agree. The first
// button is the accented one in each case.
std::vector<HomeButton> home_buttons(const HomeView& view) {
    if (view.game == GameState::NotFound)
        return {{"Show where it is", HomeActionKind::ShowWhereItIs, true, 220}};
    if (!view.last_drive) return {{"Start driving", HomeActionKind::Drive, true, 220}};
    return {{"Drive again", HomeActionKind::DriveAgain, true, 220},
            {"Choose another", HomeActionKind::Drive, false, 190}};
}

std::vector<TileLine> online_tile_lines(const HomeView& view) {
    // No summary means that no servers are held. The failure flag then tells a failed request from
    // one that is still awaited.
    if (!view.online_summary) {
        return {{view.lobby_failed ? "Server list unreachable" : "Asking the lobby\u2026", 56, 14,
                 LineTone::Quiet},
                {"Every public server, as a list.", 80, 12, LineTone::Faint}};
    }
    const OnlineSummary& s = *view.online_summary;
    std::vector<TileLine> lines = {
        {kit::counted(s.drivers, "driver", "drivers"), 56, 24, LineTone::Text},
        {"on " + kit::counted(s.servers, "public server", "public servers"), 80, 12, LineTone::Quiet}};
    const float ys[] = {106, 126};
    // The limit of 2 guards `ys`, which has a place for just two lines, whatever the summary
    // holds.
    for (std::size_t i = 0; i < s.busiest.size() && i < 2; ++i) {
        const BusyServer& b = s.busiest[i];
        lines.push_back({fmt::format("{}/{}  {}", b.clients, b.max_clients, server_name_text(b.name)), ys[i],
                         12, LineTone::Accent});
    }
    return lines;
}

std::vector<TileLine> garage_tile_lines(const HomeView& view) {
    if (!view.garage_car) {
        return {{view.game == GameState::NotFound ? "Your setups, once the game is found"
                                                  : "Choose a car on DRIVE first.",
                 56, 14, LineTone::Quiet}};
    }
    // Stays when the count is unknown, which is not the same as zero: a count of 0 says that no
    // setups are saved.
    std::string setups = "Its setups, value by value";
    if (view.setup_count) {
        const std::size_t n = *view.setup_count;
        setups = n == 0 ? "No setups saved yet" : n == 1 ? "1 setup" : fmt::format("{} setups", n);
    }
    return {{kit::shown_text(*view.garage_car), 56, 18, LineTone::Text},
            {setups, 84, 14, LineTone::Accent},
            {"and what the engineer said about it", 108, 12, LineTone::Faint}};
}

std::vector<TileLine> engineer_tile_lines(const HomeView& view) {
    std::vector<TileLine> lines = {{"Lapwise", 56, 18, LineTone::Text}};
    switch (view.engineer) {
        case EngineerSetup::NotFound:
            lines.push_back({"Reads every lap, says what to change \u2014", 84, 12, LineTone::Quiet});
            lines.push_back({"Get it free", 106, 12.5f, LineTone::Warm});
            break;
        case EngineerSetup::NotStarting:
            lines.push_back({"Not set to start with the game", 84, 12, LineTone::Quiet});
            lines.push_back({"Turn it on", 106, 12.5f, LineTone::Warm});
            break;
        case EngineerSetup::StartsWithGame: {
            lines.push_back({"Starts with the game", 84, 12.5f, LineTone::Good});
            // Counts the enabled companions through the member projection. At zero the line is
            // left out.
            const auto more = std::ranges::count_if(view.companions, &HomeCompanion::enabled);
            if (more > 0)
                lines.push_back({fmt::format("and {} more beside it", more), 106, 12, LineTone::Dim});
            break;
        }
    }
    return lines;
}

// Shares the height between the hero and one row of five cards. For 1248 by 900 with cars, a card
// is 240 wide and its row 182.4 high, the base is 324 and 197.6 is spare. Cards grow by 48 and the
// hero stops at 473.6; then 473.6 + 196 + 230.4 fills the 900 exactly.
HomeLayout home_layout(float width, float height, bool has_cars) {
    HomeLayout layout;
    // Five cards and four gaps of 12 fill the width, but a card never gets narrower than 150.
    layout.card_width = std::max((width - 48) / 5, 150.0f);
    layout.card_row_height = 0.56f * layout.card_width + 48;
    const float base = std::clamp(0.36f * height, 210.0f, 360.0f);
    // Zero without cars, which pins the hero to its base height, and zero when the window is too
    // short for base, tiles and a full row.
    const float spare = has_cars ? std::max(0.0f, height - base - 196 - layout.card_row_height) : 0.0f;
    const float grow = std::min(spare, 0.2f * layout.card_width);
    layout.hero_height = std::min(std::max(0.55f * height, base), base + spare - grow);
    // In a short window the cards give way first, down to 90. At 1248 by 500 the hero is 210 and
    // the cards get the remaining 94.
    layout.card_height =
        std::min(std::max(height - (layout.hero_height + 196), 90.0f), layout.card_row_height + grow);
    return layout;
}

HomeView make_home_view(App& app) {
    HomeView view;
    // Held for the whole function, so the raw pointer below stays valid. It is null until a
    // catalogue has been received, and each use has to allow for that.
    const std::shared_ptr<const ac::Catalogue> owned = received_catalogue(app);
    const ac::Catalogue* catalogue = owned.get();
    const std::optional<std::string> game_folder = catalogue ? catalogue->game_folder : std::nullopt;

    view.hero_art = art::selected_livery_preview(app.plan, catalogue, app.preview_memo, game_folder);
    view.driver_name = app.session.driver_name;
    if (catalogue) {
        const auto car = std::ranges::find(catalogue->cars, app.plan.car, &ac::CarEntry::id);
        // A planned car that the catalogue lacks leaves last_drive empty, and the page then greets
        // the driver as if there had been no drive.
        if (car != catalogue->cars.end()) {
            view.hero_placeholder = car_placeholder(*car);
            const auto layout = std::ranges::find_if(catalogue->tracks, [&](const ac::TrackEntry& t) {
                return t.id == app.plan.track && t.layout == app.plan.track_config;
            });
            // An unknown layout leaves the car's name alone, which makes the subline empty.
            view.last_drive =
                layout == catalogue->tracks.end() ? car->name : car->name + " at " + layout->name;
        }
    }
    // With no car planned at all, the first car of the catalogue lends its placeholder so the hero
    // has something to show.
    if (!view.hero_placeholder && app.plan.car.empty() && catalogue && !catalogue->cars.empty()) {
        view.hero_placeholder = car_placeholder(catalogue->cars.front());
    }
    if (!app.plan.car.empty()) {
        if (const auto best = best_time_for(app, app.plan.car, app.plan.track, app.plan.track_config)) {
            view.best_lap = lap_time_text(*best);
        }
    }
    if (catalogue) {
        for (const std::size_t i : your_car_indexes(catalogue->cars, app.kept.starred_cars)) {
            if (auto card = car_card(*catalogue, i)) view.your_cars.push_back(std::move(*card));
        }
    }
    if (!app.online.servers.empty()) view.online_summary = online_summary(app.online.servers);
    // An error counts as failure just when no servers are held; an earlier list stays on show
    // despite a failed refresh.
    view.lobby_failed = app.online.error.has_value() && app.online.servers.empty();
    // The choice is kept as an index, so it is checked against the size of the catalogue at hand
    // before use.
    if (catalogue && app.chosen_car && *app.chosen_car < catalogue->cars.size()) {
        const ac::CarEntry& car = catalogue->cars[*app.chosen_car];
        view.garage_car = car.name;
        // The garage may still hold another car's setups, and their number would be wrong here;
        // the count then stays unset.
        if (app.garage.loaded_for && app.garage.loaded_for->car_id == car.id)
            view.setup_count = app.garage.saved.size();
    }
    for (const kept::Companion& companion : app.kept.companions)
        view.companions.push_back({companion.name, companion.enabled});
    if (!app.engineer_path) {
        view.engineer = EngineerSetup::NotFound;
    } else if (app.kept.mention_the_engineer && app.kept.start_engineer_with_game) {
        view.engineer = EngineerSetup::StartsWithGame;
    } else {
        view.engineer = EngineerSetup::NotStarting;
    }
    // No catalogue yet means still looking; a catalogue without a game folder means the search
    // ended without finding the game.
    view.game = !catalogue ? GameState::Looking : game_folder ? GameState::Found : GameState::NotFound;
    view.ambient = !app.kept.calm;
    return view;
}

// Does whatever the tile offers at the moment: opens the web page when the engineer isn't found,
// shows the companions page when it already starts with the game, and otherwise turns both
// settings on and saves them. The after-drive card calls it too. A failure to open the page ends
// up in launch_message.
void press_engineer(App& app) {
    if (!app.engineer_path) {
        if (app.os) {
            if (auto opened = instance::open_web_page(*app.os, k_engineer_site); !opened) {
                app.launch_message = opened.error().text;
            }
        }
    } else if (app.kept.mention_the_engineer && app.kept.start_engineer_with_game) {
        app.page = Page::Companions;
    } else {
        app.kept.mention_the_engineer = true;
        app.kept.start_engineer_with_game = true;
        kept::save_settings(app.data_folder, app.kept);
    }
}

// Drive and DriveAgain lead to the same page; they differ in their button labels alone, since the
// plan already holds the last choice.
void apply_home_action(App& app, const HomeAction& action) {
    switch (action.kind) {
        case HomeActionKind::Drive:
        case HomeActionKind::DriveAgain:
            app.page = Page::Drive;
            break;
        case HomeActionKind::OpenOnline:
            app.page = Page::Online;
            break;
        case HomeActionKind::OpenGarage:
            app.page = Page::Garage;
            break;
        case HomeActionKind::ShowWhereItIs:
            app.page = Page::Settings;
            app.settings_page.view = settings::SettingsView::Folders;
            break;
        case HomeActionKind::PickCar:
            // The index refers to the catalogue the view was built from. Setting the car view as
            // well makes the drive page open on the picked car.
            app.chosen_car = action.car_index;
            app.drive_page.view = DriveView::Car;
            app.page = Page::Drive;
            break;
        case HomeActionKind::Engineer:
            press_engineer(app);
            break;
        case HomeActionKind::None:
            break;
    }
}

void show_home_page(App& app, const PageFrame&) {
    // Polled first so the view is built from the newest list. The action comes last, so the page
    // is drawn from one unchanging view.
    poll_lobby_list(app, ImGui::GetTime());
    const HomeView view = make_home_view(app);
    const HomeAction action = draw_home_page(app.thumbnails.get(), view);
    apply_home_action(app, action);
}

}  // namespace vd::app
