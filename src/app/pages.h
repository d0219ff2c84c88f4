#pragma once

// The nine pages the main frame can show, one function each, each in a folder of its own.
//
// The frame opens the content area (a child window under the header strip, already slid and faded by the
// page entrance) and calls the current page's function inside it, once per frame, on the GUI thread. A
// page draws into the current window and may change the `App` as it draws; the clock is ImGui's
// (`ImGui::GetTime()`), the machine is `*app.os` and repaints go through `app.window`.
//
// Before DRIVE, GARAGE, ONLINE and COMPANIONS the frame shows the catalogue gate ("looking for the game",
// "no Assetto Corsa installation was found"), so those pages are only called with a game folder and the
// catalogue's lists.
//
//   HOME        home/home_page.h              make_home_view, draw_home_page, apply_home_action
//   DRIVE       drive/drive_page.h            draw_drive_page
//   GARAGE      garage/garage_page.h          draw_garage_page
//   ONLINE      online_page/online_page.h     draw_online_page
//   LIBRARY     library/library_page.h        draw_library_page
//   RECORDS     media/records_page.h          draw_records_page
//   COMPANIONS  companions_page/companions_page.h   draw_companions_page (inside the frame's scroll area)
//   SHADERS     shaders/shaders_page.h        draw_shaders_page (inside the frame's scroll area)
//   SETTINGS    settings_page/settings_page.h draw_settings_frame

#include <string_view>

#include "app/companions_page/companions_page.h"
#include "app/drive/drive_page.h"
#include "app/garage/garage_page.h"
#include "app/home/home_page.h"
#include "app/library/library_page.h"
#include "app/media/records_page.h"
#include "app/online_page/online_page.h"
#include "app/settings/settings_page.h"
#include "app/shaders/shaders_page.h"

namespace vd::app {

// What a page that is not there yet shows instead: a card naming what will be on it.
void missing_page_note(std::string_view what_is_missing);

}  // namespace vd::app
