#pragma once

// The LIBRARY page's state that the App keeps between frames.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/media/media_lists.h"
#include "games/assetto_corsa/adding/found_item.h"
#include "games/assetto_corsa/content/content_lists.h"

namespace vd::app {

enum class LibraryView : std::uint8_t { Cars, Circuits, Screenshots, Replays, AddContent };

// The liveries the car detail shows, read once per shown car.
struct DetailLiveries {
    std::string car_id;                 // the car the list was read for
    std::vector<std::string> previews;  // one preview per livery folder that has one, by folder path
    std::size_t shown = 0;              // the livery in the hero
};

// Something a drop installed, kept on show until dismissed or something else is dropped.
struct InstalledCard {
    ac::FoundItem item;
    std::string where;               // the folder it went into
    std::optional<std::string> car;  // a livery's car
    bool operator==(const InstalledCard&) const = default;
};

struct LibraryState {
    LibraryView view = LibraryView::Cars;
    // One search for both the Cars and the Circuits view.
    std::string search;
    // The page's own filter memos, apart from the DRIVE page's.
    ac::FilteredList cars_memo;
    ac::FilteredList tracks_memo;
    // The car and the layout in the detail column (indexes into the catalogue's lists).
    std::optional<std::size_t> selected_car;
    std::optional<std::size_t> selected_layout;
    // A narrow page shows the detail in the grid's place once a card was opened, until "back".
    bool detail_open = false;
    // Why the last "Show the folder" of a detail column failed; cleared by one that worked.
    std::optional<std::string> folder_message;
    // What the last drops installed, and a car or layout to open once the catalogue has it.
    std::vector<InstalledCard> installed;
    std::optional<std::pair<LibraryView, std::string>> open_when_found;
    // Absent until the first car detail is drawn.
    std::optional<DetailLiveries> livery_pick;
    // The game's screenshots and replays, read again when their view opens, when a folder of theirs
    // changes and on "Look again".
    std::optional<MediaLists> media;
    // The GUI frame the screenshots or replays were last drawn in, and which of them.
    int media_shown_in_frame = -2;
    bool media_shown_screenshots = false;
    // The screenshot shown full size.
    std::optional<std::size_t> open_shot;
    // Why the last "Open the folder" of the screenshots or replays failed.
    std::optional<std::string> media_folder_message;
};

}  // namespace vd::app
