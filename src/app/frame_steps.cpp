#include "app/frame_steps.h"

#include <algorithm>
#include <chrono>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/drive/drive_bar.h"
#include "app/engineer_card.h"
#include "app/game_watch.h"
#include "app/home/after_drive_card.h"
#include "app/intake.h"
#include "app/layer.h"
#include "app/library/close_wait.h"
#include "app/main_frame.h"
#include "app/media/screenshot_viewer.h"
#include "app/palette.h"
#include "app/status/toast.h"
#include "app/update_card.h"
#include "base/text.h"
#include "games/assetto_corsa/adding/install.h"
#include "games/assetto_corsa/adding/scan.h"
#include "kit/fonts.h"
#include "kit/widget.h"
#include "splash/splash.h"

namespace vd::app {

namespace {

std::optional<std::size_t> index_where(auto const& list, auto&& matches) {
    const auto found = std::ranges::find_if(list, matches);
    if (found == list.end()) return std::nullopt;
    return static_cast<std::size_t>(found - list.begin());
}

// The names the pages show, in whatever script, baked together before the next frame rather than one
// rebuild of the fonts for each page or scroll that shows a new one.
void bake_catalogue_names(const ac::Catalogue& catalogue) {
    for (const ac::CarEntry& car : catalogue.cars) {
        kit::bake_characters_of(car.name);
        kit::bake_characters_of(car.brand);
    }
    for (const ac::TrackEntry& track : catalogue.tracks) {
        kit::bake_characters_of(track.name);
        kit::bake_characters_of(track.country);
    }
}

}  // namespace

void take_catalogue(App& app) {
    if (auto* receiver = std::get_if<Receiver<ac::Catalogue>>(&app.scan)) {
        auto got = receiver->try_receive();
        if (got) {
            bake_catalogue_names(*got);
            app.scan = std::make_shared<const ac::Catalogue>(std::move(*got));
        } else if (got.error() == NoMessage::Closed) {
            app.scan = std::make_shared<const ac::Catalogue>();
        } else {
            return;
        }
    }
    const ac::Catalogue& catalogue = *std::get<std::shared_ptr<const ac::Catalogue>>(app.scan);
    if (app.pending_plan) {
        const kept::SessionPlan plan = *std::exchange(app.pending_plan, std::nullopt);
        app.chosen_car = index_where(catalogue.cars, [&](const ac::CarEntry& c) { return c.id == plan.car; });
        app.chosen_track = index_where(catalogue.tracks, [&](const ac::TrackEntry& t) {
            return t.id == plan.track && t.layout == plan.track_config;
        });
        app.session.skin = plan.skin;
    }
    if (!app.chosen_car && !catalogue.cars.empty()) app.chosen_car = 0;
    if (!app.chosen_track && !catalogue.tracks.empty()) app.chosen_track = 0;
}

void toggle_palette_on_key(App& app) {
    const ImGuiIO& io = ImGui::GetIO();
    if (!(io.KeyCtrl || io.KeySuper) || !ImGui::IsKeyPressed(ImGuiKey_K, false)) return;
    CommandPalette& palette = app.command_palette;
    palette.palette_open = !palette.palette_open;
    palette.palette_query.clear();
    palette.palette_row = 0;
}

void escape_goes_home(App& app) {
    if (app.command_palette.palette_open || app.debrief) return;
    // Only a viewer on screen holds Escape: not a shot left open on another page, nor one a reread
    // took from the list.
    if (screenshot_viewer_shown(app)) return;
    if (ImGui::IsKeyPressed(ImGuiKey_Escape, false)) app.page = Page::Home;
}

float page_entrance(App& app, double now, bool& moving) {
    if (app.page != app.previous_page) {
        app.previous_page = app.page;
        app.page_changed_at = now;
    }
    const double p = std::clamp((now - app.page_changed_at) / k_page_entrance_seconds, 0.0, 1.0);
    moving = p < 1;
    const float q = static_cast<float>(1 - p);
    return 1 - q * q * q;
}

bool network_may_start(App& app) {
    if (ImGui::GetFrameCount() > 1) return true;
    if (app.window) app.window->request_repaint();
    return false;
}

void app_update(App& app, chrome::Gui& gui) {
    const double now = ImGui::GetTime();
    const auto repaint = [&app] {
        if (app.window) app.window->request_repaint();
    };
    const auto repaint_after = [&app](double seconds) {
        if (app.window) app.window->request_repaint_after(std::chrono::duration<double>(seconds));
    };

    // Take in what arrived since the last frame.
    take_catalogue(app);                                                                                 // 1
    if (app.thumbnails && app.texture_uploader) app.thumbnails->take_thumbnails(*app.texture_uploader);  // 2
    take_install_answers(app.dropped);                                                                   // 3
    take_machine_check(app.machine_check);                                                               // 4
    poll_patch_builds(app.patch_builds);                                                                 // 5
    take_engineer_search(app.engineer_search, app.engineer_path, app.engineer_version,
                         *app.process_watch.engineer_name);  // 6
    watch_game_and_engineer(app, now);                       // 7
    follow_steam_wait(app, now);                             // 7, Drive's wait for Steam
    take_companion_starts(app, now);                         // 8
    add_dropped_paths(app, gui.take_dropped_files());        // 9
    app.files_hovering = gui.hovering_files() > 0;

    // The two global keys and the card's wait.
    toggle_palette_on_key(app);  // 10
    palette_takes_escape(app);
    poll_engineer_notes(app, now);  // 11
    escape_goes_home(app);          // 12
    bool entering = false;
    const float entrance = page_entrance(app, now, entering);  // 13
    if (entering) repaint();

    // The first frame is the splash alone: it covers the whole window, so what lies under it is drawn
    // from the next frame on and the window shows something as soon as it can.
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - app.started_at).count();
    if (ImGui::GetFrameCount() <= 1 && splash::splash_opacity(elapsed) >= 1.0f) {
        splash::draw_splash(elapsed, ImGui::GetMainViewport()->Size);
        repaint();
        return;
    }

    // 14: the central panel.
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->Pos);
    ImGui::SetNextWindowSize(viewport->Size);
    // The frame is cleared with the palette's background (`app_clear_color`): painting it again as the
    // panel's own background would cost a whole window of pixels each frame for the same picture.
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoSavedSettings |
                                       ImGuiWindowFlags_NoBringToFrontOnFocus |
                                       ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBackground;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::Begin("central", nullptr, flags);
    ImGui::PopStyleVar(3);
    const ImRect panel{viewport->Pos,
                       {viewport->Pos.x + viewport->Size.x, viewport->Pos.y + viewport->Size.y}};
    draw_main_frame(app, gui, panel, entrance);
    ImGui::End();

    // 22: the drop overlay, over the page and under every layer that follows.
    const ImVec2 screen = viewport->Size;
    if (const int hovering = gui.hovering_files(); hovering > 0) {
        begin_layer("drop-overlay", {0, 0, screen.x, screen.y}, false);
        splash::draw_drop_overlay(*ImGui::GetWindowDrawList(), hovering, screen);
        end_layer();
    }

    // The layers above it, bottom to top.
    const bool engineer_card = engineer_card_shown(app);
    draw_engineer_card(app, now, screen);  // 15
    if (const auto next = draw_notice_toast(app.notice, now, screen, page_title(app.page)))
        repaint_after(*next);                                                        // 16
    update_driver(app, gui, screen.x, screen.y, engineer_card ? 122.0f : 0.0f);      // 17
    if (app.page == Page::Library) draw_screenshot_viewer(app, screen.x, screen.y);  // 18
    // The palette is opened over whatever is shown, the after-drive card included.
    draw_after_drive_card(app, gui);    // 20
    draw_command_palette(app, screen);  // 19
    draw_close_wait(app, screen);
    if (const auto next = splash::draw_splash(elapsed, screen)) repaint_after(*next);  // 21
}

}  // namespace vd::app
