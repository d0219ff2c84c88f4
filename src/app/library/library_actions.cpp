/*
 * Works out the LIBRARY page's layout and paths from plain values, and carries out what a detail
 * column asked for. The helpers above apply_library_action keep no state. apply_library_action is
 * where the App changes: it takes the one LibraryAction of a frame and sets the chosen car or
 * track and the page, toggles a star, or opens a folder.
 */
#include "app/library/library_actions.h"

#include <algorithm>

#include "app/app.h"
#include "instance/outside_programs.h"
#include "kept/lists.h"
#include "kept/settings.h"

namespace vd::app {

LibraryColumns library_columns(float width) {
    // The limit is 440 + 18 + 360 = 818: a page 1000 wide gives a list of 622, one 817 wide gives
    // the list the whole width.
    if (width >= k_library_list_min_width + k_detail_gap + k_detail_width)
        return {true, width - k_detail_gap - k_detail_width};
    return {false, width};
}

SearchPlace library_search_place(float row_width, float segments_width) {
    constexpr float gap = 10;
    // In a row of 700 with segments of 400, 290 is left and the field takes its limit of 270. In a
    // row of 500 with segments of 300 only 190 is left, so it moves to its own row.
    const float room = row_width - segments_width - gap;
    if (room >= 200) return {false, std::min(room, 270.0f)};
    return {true, std::min(row_width, 270.0f)};
}

GridGeometry library_grid(float column_width, std::size_t count) {
    return grid_geometry(column_width - 10, count, k_library_card_pitch);
}

std::optional<std::size_t> repaired_choice(std::optional<std::size_t> selected,
                                           std::optional<std::size_t> chosen, std::size_t count) {
    // Both choices may be left over from a longer list, hence the check against count for each.
    if (selected && *selected < count) return selected;
    if (chosen && *chosen < count) return chosen;
    if (count > 0) return 0;
    return std::nullopt;
}

std::string content_folder(std::string_view game_folder, std::string_view kind, std::string_view id) {
    std::string out(game_folder);
    for (std::string_view part : {std::string_view("content"), kind, id}) {
        // A game folder that already ends in a slash gets no second one, and an empty one gives a
        // relative path without a leading slash.
        if (!out.empty() && out.back() != '/' && out.back() != '\\') out.push_back('/');
        out.append(part);
    }
    return out;
}

std::string preview_livery(std::string_view preview_path) {
    const auto slash = [](char c) { return c == '/' || c == '\\'; };
    // For "skins/red_01/preview.jpg" end moves from 24 to 13, then to 12 past the slash, and start
    // stops at 6, which leaves "red_01". A path without a slash gives an empty string.
    std::size_t end = preview_path.size();
    while (end > 0 && !slash(preview_path[end - 1]))
        --end;  // past the file name
    while (end > 0 && slash(preview_path[end - 1]))
        --end;
    std::size_t start = end;
    while (start > 0 && !slash(preview_path[start - 1]))
        --start;
    return std::string(preview_path.substr(start, end - start));
}

void apply_library_action(App& app, const LibraryAction& action) {
    using Kind = LibraryAction::Kind;
    switch (action.kind) {
        case Kind::None:
            return;
        case Kind::DriveCar: {
            const auto& pick = app.library.livery_pick;
            // With no previews read, the session keeps the skin it had.
            if (pick && pick->shown < pick->previews.size()) {
                app.session.skin = preview_livery(pick->previews[pick->shown]);
                app.drive_page.liveries.car_id.clear();
            }
            app.chosen_car = action.index;
            app.page = Page::Drive;
            return;
        }
        case Kind::OpenGarage:
            app.chosen_car = action.index;
            app.page = Page::Garage;
            return;
        case Kind::DriveLayout:
            app.chosen_track = action.index;
            app.page = Page::Drive;
            return;
        case Kind::StarLayout:
            // Saved at once, so the star does not depend on a later save.
            kept::toggle_starred(app.kept.starred_tracks, action.text);
            kept::save_settings(app.data_folder, app.kept);
            return;
        case Kind::OpenFolder: {
            if (!app.os) return;
            auto opened = instance::open_folder(*app.os, action.text);
            if (opened) {
                // A success clears the message of an earlier failure, which would otherwise stay.
                app.library.folder_message.reset();
            } else {
                app.library.folder_message = opened.error().text;
            }
            return;
        }
    }
}

}  // namespace vd::app
