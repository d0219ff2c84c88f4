/*
 * Creates the launcher's record and joins it to the window runner. create_app goes through
 * prepare_app, which sets the looks before new_app loads the saved state and starts the workers,
 * and then hands the record to a Launcher. From there the runner's callbacks drive it: a normal
 * frame goes to app_update, while a minimised window gets a shorter round that follows the game
 * and finishes copies. Workers never touch the record from here; their callbacks hold the window
 * handle and ask it for a repaint or to come forward.
 */
#include "app/app.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include <imgui.h>

#include "app/library/close_wait.h"
#include "games/assetto_corsa/content/content_scan.h"
#include "games/assetto_corsa/machine/steam.h"
#include "kept/shared_config.h"
#include "kit/fonts.h"
#include "kit/looks.h"
#include "kit/text.h"
#include "kit/theme.h"
#include "platform/paths.h"

namespace vd::app {

namespace {

// The runner's application object: the record and the two callbacks.
class Launcher final : public chrome::Application {
  public:
    explicit Launcher(App app) : app_(std::move(app)) {}
    // This body runs before app_ is destroyed, so the cache and the uploader it needs both still
    // exist.
    ~Launcher() override {
        // Textures go while the GL context is still there.
        if (app_.thumbnails && app_.texture_uploader) app_.thumbnails->release_all(*app_.texture_uploader);
    }
    void before_frame(chrome::Gui& gui) override {
        // Done ahead of the frame, since the font atlas must not change while ImGui is building
        // one.
        if (kit::apply_pending_fonts()) gui.fonts_changed();
    }
    void update(chrome::Gui& gui) override {
        app_update(app_, gui);
        // The two clocks are read together, so that while_minimised can carry ImGui's time
        // forward: that clock stands still when no frame is drawn.
        last_frame_ = {ImGui::GetTime(), std::chrono::steady_clock::now()};
    }
    // The game is followed while the window is minimised, on the frames' clock.
    void while_minimised(chrome::Gui&) override {
        const std::chrono::duration<double> since = std::chrono::steady_clock::now() - last_frame_.at;
        // If the last frame was at GUI time 50.0 and three seconds have passed since, the watch is
        // given 53.0. Time stamps set here therefore compare correctly with those set in drawn
        // frames.
        watch_game_and_engineer(app_, last_frame_.time + since.count());
        take_install_answers(app_.dropped);
        close_when_copies_end(app_);
    }
    std::array<float, 4> clear_colour() const override { return app_clear_color(app_); }
    bool hold_close() override { return hold_close_for_copies(app_); }
    void at_rest(chrome::Gui&) override {
        if (app_.thumbnails && app_.texture_uploader)
            app_.thumbnails->keep_only_what_is_on_screen(*app_.texture_uploader);
    }

  private:
    App app_;
    struct {
        double time = 0;  // ImGui's
        std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now();
    } last_frame_;
};

}  // namespace

float clamp_zoom(float zoom) {
    // std::clamp would hand NaN straight back, as both of its comparisons are false. The
    // infinities need no such case and end at the limits.
    if (std::isnan(zoom)) return 1.0f;
    return std::clamp(zoom, k_min_zoom, k_max_zoom);
}

std::array<float, 4> app_clear_color(const App&) {
    const kit::Colour c = kit::theme_colour(kit::Slot::background);
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f};
}

bool set_up_looks(const kept::Settings& settings) {
    kit::install_theme(Looks{settings.palette, settings.monospace, settings.corners, settings.motion});
    return kit::set_up_fonts(clamp_zoom(settings.zoom));
}

std::shared_ptr<const ac::Catalogue> received_catalogue(const App& app) {
    if (const auto* c = std::get_if<std::shared_ptr<const ac::Catalogue>>(&app.scan)) return *c;
    return nullptr;
}

App new_app(platform::Os& os, const std::string& data_folder, std::shared_ptr<chrome::WindowHandle> window) {
    App app;
    app.os = &os;
    app.window = window;
    app.data_folder = data_folder;
    app.plan = kept::load_session_plan(data_folder);
    app.pending_plan = app.plan;
    app.kept = kept::load_settings(data_folder);
    // An empty path in the shared file counts as not set, so the override stays empty instead of
    // pointing at "".
    if (auto shared = kept::load_shared_config(os)) {
        if (!shared->ac_install_path.empty()) app.game_folder_override = shared->ac_install_path;
        if (!shared->ac_documents_path.empty()) app.documents_override = shared->ac_documents_path;
    }
    app.session = session::session_from_plan(app.plan);
    // Must follow session_from_plan, whose result replaces the whole session and would wipe the
    // name.
    if (auto user = ac::read_login_users(os)) app.session.driver_name = user->persona_name;
    // Needs the override read above, so the shared configuration has to be loaded before the scan
    // starts.
    app.scan = ac::start_content_scan(os, app.game_folder_override, /*finish_installs=*/true);
    app.engineer_search = updater::start_engineer_search(os, app.kept.engineer_at);
    art::TextureCacheSetup thumbs;
    thumbs.cache_folder = platform::join(platform::join(data_folder, "launcher-cache"), "thumbs");
    // The callback holds its own share of the window handle, so the handle lives as long as the
    // cache may call it. Without a window, as in tests, it does nothing.
    thumbs.repaint = [window] {
        if (window) window->request_repaint();
    };
    app.thumbnails = std::make_unique<art::TextureCache>(std::move(thumbs));
    app.started_at = std::chrono::steady_clock::now();
    app.process_watch = instance::start_process_watch(os, [window] {
        if (window) window->request_repaint();
    });
    if (app.game_folder_override)
        app.settings_page.folder_form.install_text = kit::path_text(*app.game_folder_override);
    if (app.documents_override)
        app.settings_page.folder_form.documents_text = kit::path_text(*app.documents_override);
    if (app.kept.engineer_at) app.settings_page.engineer_at_text = kit::path_text(*app.kept.engineer_at);
    return app;
}

App prepare_app(chrome::Gui& gui, platform::Os& os, StartupHandoff handoff) {
    const kept::Settings settings = kept::load_settings(handoff.data_folder);
    // The looks come before the record is built, and the GUI is told only when the atlas was
    // really rebuilt.
    if (set_up_looks(settings)) gui.fonts_changed();
    gui.set_zoom(clamp_zoom(settings.zoom));
    std::unique_ptr<instance::KnockListener> knocks;
    if (handoff.listener.is_open()) {
        // Only the socket is moved out of the handoff; its folder and crash note are still read
        // below.
        auto started = instance::KnockListener::start(std::move(handoff.listener), [window = gui.window()] {
            window->send(chrome::ViewportCommand::BringForward);
        });
        // If the listener cannot start, knocks stays null and the launcher opens all the same.
        if (started) knocks = std::move(*started);
    }
    App app = new_app(os, handoff.data_folder, gui.window());
    app.knocks = std::move(knocks);
    if (handoff.crash_note) {
        app.notice = Notice{
            "The launcher stopped unexpectedly last time \u2014 what happened is in " + *handoff.crash_note,
            0};
    }
    return app;
}

std::unique_ptr<chrome::Application> create_app(chrome::Gui& gui, platform::Os& os, StartupHandoff handoff) {
    App app = prepare_app(gui, os, std::move(handoff));
    // Set here and not in prepare_app, so a record can be built and checked without a GL texture
    // uploader.
    app.texture_uploader = art::gl_texture_uploader();
    return std::make_unique<Launcher>(std::move(app));
}

}  // namespace vd::app
