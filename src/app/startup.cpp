#include "app/startup.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "app/app.h"
#include "app/window_icon.h"
#include "base/thread.h"
#include "chrome/window_runner.h"
#include "family/folders.h"
#include "instance/companions.h"
#include "instance/crash_note.h"
#include "instance/single_instance.h"
#include "kept/settings.h"
#include "platform/paths.h"
#include "update/install.h"
#include "update/own_executable.h"

namespace vd::app {

namespace {

chrome::WindowOptions window_options(const kept::Settings& settings, const platform::Os& os) {
    chrome::WindowOptions options;
    options.maximised = settings.full_screen;
    // Drawn, with the looks set up, beside the making of the window.
    auto icon = std::make_shared<std::vector<std::uint8_t>>();
    options.icon = icon;
    options.prepare = [settings, icon] {
        *icon = draw_window_icon(icon_colours(kit::palette_presets()));
        // The creator sets the looks up again in its place in the order; finding them done, it costs
        // nothing.
        set_up_looks(settings);
    };
    options.icon_width = k_icon_size;
    options.icon_height = k_icon_size;
    options.frame_log = os.env("VELODECK_FRAME_LOG").value_or("");
    options.close_after_first_frame = os.env("VELODECK_CLOSE_AFTER_FIRST_FRAME").has_value();
    return options;
}

}  // namespace

bool after_update_requested(std::span<char* const> args) {
    for (const char* arg : args) {
        if (arg && std::string_view(arg) == k_after_update_flag) return true;
    }
    return false;
}

std::optional<std::string> take_crash_note(std::string_view data_folder) {
    const std::string note = platform::join(data_folder, instance::k_crash_note_name);
    if (platform::own_file_kind(note) != platform::FileKind::File) return std::nullopt;
    std::string seen = platform::join(data_folder, k_seen_crash_note_name);
    if (!platform::rename_replacing(note, seen)) return std::nullopt;
    return seen;
}

Result<void> restart_after_update(platform::Os& os, const std::optional<std::string>& executable) {
    if (!executable) return fail("cannot tell where the launcher is");
    platform::StartRequest request;
    request.program = *executable;
    request.args = {std::string(k_after_update_flag)};
    request.keep_streams = true;  // the new copy's start-up errors go where this one's would
    if (auto started = os.start_detached(request); !started) {
        return fail("could not start " + *executable + ": " + started.error().text);
    }
    return {};
}

bool end_workers() {
    return program_workers().end(k_workers_grace, k_writers_grace);
}

int run_launcher(std::span<char* const> args) {
    platform::Os& os = platform::real_os();
    instance::install_crash_note([&os] { return family::data_folder(os); });
    instance::install_fault_note(family::data_folder(os));
    update::remember_own_executable(os);
    const bool after_update = after_update_requested(args);

    const std::uint16_t port = instance::knock_port(os);
    instance::InstanceClaim claim =
        after_update ? instance::claim_after_update(port) : instance::knock_or_listen(port);
    if (claim.role == instance::InstanceRole::Knocked) return 0;
    update::remove_interrupted_update(update::own_executable_path());

    const std::string data_folder = family::data_folder(os);
    StartupHandoff handoff;
    if (claim.role == instance::InstanceRole::Listening) handoff.listener = std::move(claim.listener);
    handoff.crash_note = take_crash_note(data_folder);

    handoff.data_folder = data_folder;
    const kept::Settings settings = kept::load_settings(data_folder);
    const chrome::WindowOptions options = window_options(settings, os);

    auto ran = chrome::run_window(options, [&os, handoff = std::move(handoff)](chrome::Gui& gui) mutable {
        return create_app(gui, os, std::move(handoff));
    });
    const bool workers_ended = end_workers();
    // The window is gone and with it the single-instance port, so a new start opens a window of its own;
    // companions still waiting out their pauses are started before the process ends.
    instance::companion_workers().wait_for_all();
    if (update::restart_requested()) {
        if (auto restarted = restart_after_update(os, update::own_executable_path()); !restarted) {
            std::fprintf(stderr, "velodeck: the update is installed but it could not be restarted: %s\n",
                         restarted.error().text.c_str());
        }
    }
    const int code = ran ? 0 : 1;
    if (!ran) std::fprintf(stderr, "velodeck: %s\n", ran.error().text.c_str());
    if (!workers_ended) {
        // A worker still runs: the program's static state must not be torn down under it.
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}

}  // namespace vd::app
