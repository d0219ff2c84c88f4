#pragma once

// The DRIVE page's own state in the App: kept in memory only, never saved.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/cards/picker_list.h"
#include "games/assetto_corsa/content/content_lists.h"
#include "games/assetto_corsa/content/liveries.h"

namespace vd::app {

struct App;

// The game's aids file as last read, and the Documents folder it was read for. Read again when that
// folder changes or after the launcher wrote the file; a file that could not be read is kept as no text.
struct AidsCache {
    std::string documents;
    std::optional<std::string> text;
    bool operator==(const AidsCache&) const = default;
};

// The chosen car's liveries, listed once per car and kept while it stays chosen.
struct ChosenCarLiveries {
    std::string car_id;                // the car the list was made for; empty before the first list
    std::vector<ac::Livery> liveries;  // by folder name, bytewise
    std::vector<std::optional<std::string>> previews;  // one per livery
    std::size_t index = 0;                             // the livery the DRIVE page shows
};

enum class DriveView : std::uint8_t { Car, Track, Session };

// Whether the game can be started on this machine, as last asked, and when.
struct StartCheck {
    std::string game_folder;
    bool steam_running = false;
    std::optional<std::string> problem;
    double asked_at = 0;
};

// A press of Drive made while Steam was not running: Steam has been started, and the game starts once
// the watcher sees it (`then`), or not at all when it does not come in time.
struct SteamWait {
    double since = 0;
    std::function<void(App&, double now)> then;
};

struct DrivePageState {
    // The picker shown: cars, circuits or the session.
    DriveView view = DriveView::Car;
    ChosenCarLiveries liveries;

    // Every aid row shown under the aids presets; a new App shows only the presets.
    bool every_aid = false;
    std::optional<AidsCache> aids_cache;

    std::string car_search;
    std::string track_search;
    PickerList cars;
    PickerList tracks;
    bool recent_cars_only = false;
    bool recent_tracks_only = false;
    std::optional<std::string> class_filter;
    ac::CarSort car_sort = ac::CarSort::Name;
    ac::TrackSort track_sort = ac::TrackSort::Name;
    std::optional<StartCheck> start_check;
    std::optional<SteamWait> steam_wait;
};

}  // namespace vd::app
