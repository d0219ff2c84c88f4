#pragma once

// The pages the main frame can show, in one table that the sidebar, the header strip, the command
// palette and the frame all read. Adding a page is a row here and a folder of its own.
//
// The frame opens the content area (a child window under the header strip, already slid and faded by the
// page entrance) and calls the current page's draw function inside it, once per frame, on the GUI thread.
// A page draws into the current window and may change the `App` as it draws; the clock is ImGui's
// (`ImGui::GetTime()`), the machine is `*app.os` and repaints go through `app.window`.

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include <imgui.h>
#include <imgui_internal.h>

#include "chrome/window_runner.h"
#include "games/assetto_corsa/content/catalogue.h"
#include "kit/icons.h"

namespace vd::app {

struct App;

// The page the main frame shows; numbered in the table's order.
enum class Page : std::uint8_t {
    Home,
    Drive,
    Garage,
    Online,
    Library,
    Records,
    Companions,
    Shaders,
    Settings
};

// What the frame hands a page's draw function.
struct PageFrame {
    chrome::Gui& gui;
    ImRect panel;  // the central panel, sidebar included
    // The installed content, null while the scan runs; a page that waits for the catalogue is only drawn
    // with one that has a game folder.
    std::shared_ptr<const ac::Catalogue> catalogue;
};

using DrawPage = void (*)(App& app, const PageFrame& frame);

// Where a page's row stands in the sidebar: in the list from the top, or pinned above the machine block.
enum class SidebarPlace : std::uint8_t { Listed, Pinned };

struct PageEntry {
    Page page;
    std::string_view label;  // in the sidebar and the palette
    kit::IconKind icon;
    std::string_view title;  // in the header strip
    // The frame shows "looking for the game" or "no Assetto Corsa installation was found" instead.
    bool waits_for_catalogue = false;
    SidebarPlace place = SidebarPlace::Listed;
    DrawPage draw = nullptr;
};

// One row per page, in the enum's order, which is the sidebar's order (the pinned rows last).
extern const std::array<PageEntry, 9> k_pages;

const PageEntry& page_entry(Page page);
std::string_view page_title(Page page);

}  // namespace vd::app
