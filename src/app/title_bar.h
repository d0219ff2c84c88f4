#pragma once

// The row at the top of every page: the page's title, the search button and the window's own buttons.

#include <string_view>

#include <imgui.h>
#include <imgui_internal.h>

namespace vd::chrome {
class Gui;
}

namespace vd::app {

// Where the title starts, in points from the row's left edge, at entrance `e`: 16 sliding to 6, snapped
// to 1/32 of a point.
float title_indent(float e);

// Where the search button starts in a row ending at `row_right`: the whole field, or with
// `compact` its magnifier alone, which leaves the header's room to a notice.
float search_left(float row_right, bool compact);

// Draws the row over `row`; `search_pressed` is true on return exactly when the search button was pressed.
void draw_page_header(chrome::Gui& gui, const ImRect& row, std::string_view title, bool& search_pressed,
                      bool compact_search = false);
// The right-hand group: close, fill the screen, minimise, then the search button.
void draw_title_bar(chrome::Gui& gui, const ImRect& row, bool& search_pressed, bool compact_search = false);

}  // namespace vd::app
