/*
 * Holds the table that ties each page to its label, icon, title, sidebar place and draw function,
 * and looks rows up in it. A lookup uses the enum value as the index, so the row order is a rule,
 * checked while compiling. Rows whose draw function needs other arguments than `App` and
 * `PageFrame` adapt them in a small lambda.
 */
#include "app/pages.h"

#include <string>

#include "app/app.h"
#include "app/companions_page/companions_page.h"
#include "app/drive/drive_page.h"
#include "app/garage/garage_page.h"
#include "app/home/home_page.h"
#include "app/library/library_page.h"
#include "app/main_frame.h"
#include "app/media/records_page.h"
#include "app/online_page/online_page.h"
#include "app/settings/settings_page.h"
#include "app/shaders/shaders_page.h"

namespace vd::app {

using kit::IconKind;

// The Drive and Garage rows dereference both the catalogue and its game folder without a test.
// They rely on the true in their row, which keeps the frame from drawing them before both exist.
constexpr std::array<PageEntry, 9> k_pages = {{
    {Page::Home, "Home", IconKind::Home, "Home", false, SidebarPlace::Listed, show_home_page},
    {Page::Drive, "Drive", IconKind::Flag, "Quick drive", true, SidebarPlace::Listed,
     [](App& app, const PageFrame& frame) {
         draw_drive_page(app, *frame.catalogue->game_folder, *frame.catalogue);
     }},
    {Page::Garage, "Garage", IconKind::Wrench, "Garage", true, SidebarPlace::Listed,
     [](App& app, const PageFrame& frame) {
         draw_garage_page(app, *frame.catalogue->game_folder, frame.catalogue->cars, frame.catalogue->tracks);
     }},
    {Page::Online, "Online", IconKind::Globe, "Online", false, SidebarPlace::Listed,
     [](App& app, const PageFrame& frame) {
         // The public list needs no game: without one it is still there to browse, and Join says why it is
         // off.
         static const ac::Catalogue k_no_content;
         const ac::Catalogue& shown = frame.catalogue ? *frame.catalogue : k_no_content;
         // A missing folder becomes an empty string, which the server panel takes to mean that no
         // game was found.
         const std::string game = shown.game_folder.value_or(std::string());
         if (!game.empty()) refresh_chosen_car_liveries(app, game, shown.cars);
         draw_online_page(app, game, shown.cars, shown.tracks, shown.generation);
     }},
    {Page::Library, "Library", IconKind::Box, "Library", false, SidebarPlace::Listed,
     [](App& app, const PageFrame& frame) { draw_library_page(app, frame.catalogue); }},
    {Page::Records, "Records", IconKind::Trophy, "Your best laps", false, SidebarPlace::Listed,
     [](App& app, const PageFrame&) { draw_records_page(app); }},
    {Page::Companions, "Companions", IconKind::People, "Companions", true, SidebarPlace::Listed,
     show_companions_page},
    {Page::Shaders, "Shaders", IconKind::Sparkle, "Custom Shaders Patch", false, SidebarPlace::Listed,
     show_shaders_page},
    {Page::Settings, "Settings", IconKind::Gear, "Settings", false, SidebarPlace::Pinned,
     [](App& app, const PageFrame& frame) { draw_settings_frame(app, frame.gui, frame.panel); }},
}};

namespace {
// `page_entry` finds a row by its enum value, and the sidebar lists the pinned rows after the others.
constexpr bool rows_in_order() {
    // A row left out of the nine would be filled in as `Page::Home` at the end and fail this
    // comparison too.
    for (std::size_t i = 0; i < k_pages.size(); ++i) {
        if (k_pages[i].page != static_cast<Page>(i)) return false;
        if (i > 0 && k_pages[i - 1].place == SidebarPlace::Pinned && k_pages[i].place == SidebarPlace::Listed)
            return false;
    }
    return true;
}
// Turns a misplaced row into a build error instead of a wrong page at run time.
static_assert(rows_in_order());
}  // namespace

const PageEntry& page_entry(Page page) {
    // There is no range check, so `page` must be one of the enum's named values.
    return k_pages[static_cast<std::size_t>(page)];
}

std::string_view page_title(Page page) {
    return page_entry(page).title;
}

}  // namespace vd::app
