#pragma once

// HOME: the greeting, the plan's car and circuit, the next step, the tiles and the driver's cars.
// Each frame the main frame builds the view from the `App`, draws it and applies the one press it returns.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/cards/content_marks.h"
#include "app/pages.h"
#include "kit/text.h"
#include "peers/lobby.h"

namespace vd::art {
class TextureCache;
}

namespace vd::app {

struct App;

enum class EngineerSetup : std::uint8_t { NotStarting, StartsWithGame, NotFound };
enum class GameState : std::uint8_t { NotFound, Found, Looking };

struct BusyServer {
    std::string name;
    std::uint32_t clients = 0;
    std::uint32_t max_clients = 0;
    bool operator==(const BusyServer&) const = default;
};

struct OnlineSummary {
    std::uint64_t servers = 0;
    std::uint64_t drivers = 0;        // summed wide: a lobby's counts cannot wrap it
    std::vector<BusyServer> busiest;  // at most two, most drivers first
    bool operator==(const OnlineSummary&) const = default;
};

struct HomeCompanion {
    std::string name;
    bool enabled = false;
    bool operator==(const HomeCompanion&) const = default;
};

// All that HOME shows, looked up and formatted from the `App`.
struct HomeView {
    std::optional<std::string> hero_art;
    std::optional<kit::PlaceholderArt> hero_placeholder;  // the hero car's, shown while its picture is not
    std::string driver_name;
    std::optional<std::string> last_drive;  // "{car} at {circuit}", or the car alone
    std::optional<OnlineSummary> online_summary;
    std::optional<std::string> best_lap;
    std::vector<HomeCompanion> companions;
    std::vector<CarCard> your_cars;  // at most five, starred first
    std::optional<std::string> garage_car;
    std::optional<std::size_t> setup_count;
    EngineerSetup engineer = EngineerSetup::NotFound;
    GameState game = GameState::Looking;
    bool ambient = false;
    bool lobby_failed = false;
};

enum class HomeActionKind : std::uint8_t {
    None,
    Drive,
    DriveAgain,
    OpenOnline,
    OpenGarage,
    Engineer,
    ShowWhereItIs,
    PickCar
};

// What a press on HOME asks for; at most one a frame.
struct HomeAction {
    HomeActionKind kind = HomeActionKind::None;
    std::size_t car_index = 0;  // PickCar
    bool operator==(const HomeAction&) const = default;
};

// ---- what the view holds ----

OnlineSummary online_summary(const ac::Listings& servers);
// Starred cars first, both parts in catalogue order; at most five.
std::vector<std::size_t> your_car_indexes(std::span<const ac::CarEntry> cars,
                                          std::span<const std::string> starred);

// ---- what the page says ----

std::string home_kicker(const HomeView& view);
std::string home_headline(const HomeView& view);
std::string home_subline(const HomeView& view);

struct HomeButton {
    std::string label;
    HomeActionKind action = HomeActionKind::None;
    bool accent = false;
    float width = 0;
    bool operator==(const HomeButton&) const = default;
};
std::vector<HomeButton> home_buttons(const HomeView& view);

// How a tile's line is coloured.
enum class LineTone : std::uint8_t { Quiet, Faint, Text, Accent, Warm, Good, Dim };
struct TileLine {
    std::string text;
    float y = 0;  // below the tile's top
    float size = 12;
    LineTone tone = LineTone::Quiet;
    bool operator==(const TileLine&) const = default;
};
std::vector<TileLine> online_tile_lines(const HomeView& view);
std::vector<TileLine> garage_tile_lines(const HomeView& view);
std::vector<TileLine> engineer_tile_lines(const HomeView& view);

// Where the hero, tiles and cards go in a page `width` x `height` points.
struct HomeLayout {
    float card_width = 150;
    float card_row_height = 0;
    float hero_height = 0;
    float card_height = 0;  // of "Your cars"
};
HomeLayout home_layout(float width, float height, bool has_cars);

// ---- the frame ----

HomeView make_home_view(App& app);
HomeAction draw_home_page(art::TextureCache* thumbnails, const HomeView& view);
void apply_home_action(App& app, const HomeAction& action);

// What the engineer's tile (and the after-drive card's engineer button) does: without an engineer, its
// web page; with one that starts with the game, COMPANIONS; otherwise it is set to start with the game.
void press_engineer(App& app);

// The page in the frame: the lobby polled, the view made and drawn, and its action applied.
void show_home_page(App& app, const PageFrame& frame);

}  // namespace vd::app
