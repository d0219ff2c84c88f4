#pragma once

// The launcher's one application record and its creation. The window runner owns it from the first
// frame to the last; only the GUI thread reads or changes it, inside the frame.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/companions_page/companions_page.h"
#include "app/drive/drive_state.h"
#include "app/game_places.h"
#include "app/game_watch.h"
#include "app/garage/garage_data.h"
#include "app/intake.h"
#include "app/library/library_state.h"
#include "app/media/media_lists.h"
#include "app/media/records.h"
#include "app/online_page/online_state.h"
#include "app/pages.h"
#include "app/palette.h"
#include "app/settings/folders.h"
#include "app/settings/game/game_view.h"
#include "app/settings/settings_state.h"
#include "app/settings/settings_view.h"
#include "app/shaders/shaders_state.h"
#include "art/art_paths.h"
#include "art/thumbs.h"
#include "base/channel.h"
#include "chrome/window_runner.h"
#include "games/assetto_corsa/content/catalogue.h"
#include "games/assetto_corsa/content/liveries.h"
#include "games/assetto_corsa/machine/machine_check.h"
#include "instance/process_watch.h"
#include "instance/single_instance.h"
#include "kept/plan.h"
#include "kept/settings.h"
#include "platform/platform.h"
#include "session/session.h"
#include "update/driver.h"
#include "updater/engineer.h"

namespace vd::app {

// The one notice line. `shown_at` is the GUI clock (seconds) when it was set.
struct Notice {
    std::string text;
    double shown_at = 0;
    bool operator==(const Notice&) const = default;
};

// What the entry function hands to the creator.
struct StartupHandoff {
    // Where the launcher's files are (found once by the entry function).
    std::string data_folder;
    // The previous run's crash note, already moved to its "seen" name.
    std::optional<std::string> crash_note;
    // The single-instance port, held when this is the first launcher (closed otherwise).
    platform::LoopbackSocket listener;
};

// The command palette (Ctrl K).
struct CommandPalette {
    std::string palette_query;
    std::size_t palette_row = 0;
    bool palette_open = false;
    PaletteIndex index;
};

// Every time stamp in seconds is the GUI clock; `started_at` alone is the monotonic clock.
struct App {
    Page page = Page::Home;
    Page previous_page = Page::Home;
    double page_changed_at = 0;
    std::chrono::steady_clock::time_point started_at = std::chrono::steady_clock::now();

    kept::Settings kept;
    kept::SessionPlan plan;
    // The loaded plan, waiting for the content lists to match its car and circuit against.
    std::optional<kept::SessionPlan> pending_plan;
    session::Session session;
    std::optional<std::size_t> chosen_car;
    std::optional<std::size_t> chosen_track;

    // Folders set in the family's shared configuration, when set.
    std::optional<std::string> game_folder_override;
    std::optional<std::string> documents_override;
    // Where the game reads its per-user files, as last looked up (see game_places.h).
    GamePlacesMemo game_places;

    // The installed content: the "scan-content" worker's channel until its catalogue arrives.
    std::variant<Receiver<ac::Catalogue>, std::shared_ptr<const ac::Catalogue>> scan;
    // What the "ask-the-machine" worker found: no check until a page that shows it starts one.
    ac::MachineCheck machine_check;

    // Answers a second start by bringing the window forward.
    std::unique_ptr<instance::KnockListener> knocks;
    // Steam, the game and the engineer, as the "watch-processes" worker last saw them.
    instance::ProcessWatch process_watch;
    // Pictures made small by the "read-pictures-" workers, and the GPU side that holds them.
    std::unique_ptr<art::TextureCache> thumbnails;
    std::unique_ptr<art::TextureUploader> texture_uploader;

    // The machine the launcher runs on (closing programs, opening pages) and the window, for repaints
    // asked from inside the frame. Both outlive the record; none in tests that need neither.
    platform::Os* os = nullptr;
    std::shared_ptr<chrome::WindowHandle> window;
    // Where the launcher's own files are.
    std::string data_folder;

    // Dropped content and the workers' one-answer channels.
    DroppedContent dropped;
    PatchBuilds patch_builds;
    // The SHADERS page's module switches with the folders they were read for, its chips and message line.
    ShadersPageState shaders_page;
    // The "ask-the-engineer" worker's one answer, taken by the frame update into the two fields below.
    Receiver<updater::FoundEngineer> engineer_search;
    std::optional<std::string> engineer_path;
    std::optional<std::string> engineer_version;
    std::optional<Receiver<instance::CompanionStarted>> companion_starts;

    // The game's watch: the drive under way and the card after it.
    std::vector<StartedCompanion> started_companions;
    std::optional<double> start_pending_since;
    std::optional<DriveRecord> current_drive;
    std::optional<Debrief> debrief;
    std::optional<std::string> launch_message;
    std::optional<Notice> notice;

    // The last question and answer of the livery preview lookup, so a frame that asks again reads no disk.
    std::optional<art::PreviewMemo> preview_memo;

    // Files are being dragged over the window this frame, where the system tells.
    bool files_hovering = false;

    LibraryState library;
    RecordsPageState records_page;
    SettingsPageState settings_page;
    CompanionsPageState companions_page;
    GarageState garage;
    OnlinePageState online;
    update::SelfUpdate self_update;
    CommandPalette command_palette;
    bool engineer_started_with_drive = false;
    DrivePageState drive_page;
    bool left_over_card_dismissed = false;
};

inline constexpr float k_min_zoom = 0.75f;
inline constexpr float k_max_zoom = 1.6f;
// The settings' zoom as the window applies it (the settings keep what was stored).
float clamp_zoom(float zoom);

// The colour each frame is cleared with: the theme's background, opaque.
std::array<float, 4> app_clear_color(const App& app);

// Installs the theme the settings choose and builds the fonts for their zoom. True when the font atlas
// was rebuilt (done once, ahead of the window, when nothing changed since).
bool set_up_looks(const kept::Settings& settings);

// The installed content once the scan's catalogue has arrived; null while it is still being read.
std::shared_ptr<const ac::Catalogue> received_catalogue(const App& app);

// Builds the record: the saved plan, the settings, the shared configuration, the Steam user, and the
// start-up workers. Never fails: whatever cannot be read takes its default. The content scan is not
// waited for, so `os` must outlive it (the real one lives for the whole program).
// `window` (none in tests) is what the workers ask for a repaint through.
App new_app(platform::Os& os, const std::string& data_folder, std::shared_ptr<chrome::WindowHandle> window);

// The runner's creator: sets the GUI's look and zoom, builds the record and puts the crash notice in.
std::unique_ptr<chrome::Application> create_app(chrome::Gui& gui, platform::Os& os, StartupHandoff handoff);
// The same without handing the record over, for checking it.
App prepare_app(chrome::Gui& gui, platform::Os& os, StartupHandoff handoff);

// One frame.
void app_update(App& app, chrome::Gui& gui);

}  // namespace vd::app
