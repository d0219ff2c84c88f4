/*
 * Draws the row at the top of a page: the title on the left, and on the right the window's buttons
 * and the search button. draw_page_header paints the title and hands the rest to draw_title_bar,
 * which lays its group out from the right edge leftwards. Search presses go back to the caller
 * through a reference, while the window's buttons send their commands straight to the window.
 * search_left holds the same arithmetic as the layout, so other code can tell where the group
 * begins without drawing it.
 */
#include "app/title_bar.h"

#include <cmath>
#include <string>

#include "chrome/window_runner.h"
#include "kit/colour.h"
#include "kit/icons.h"
#include "kit/marks.h"
#include "kit/motion.h"
#include "kit/theme.h"
#include "kit/widget.h"

namespace vd::app {

namespace {

using kit::Slot;

// Also the width of the search button when it is folded to its magnifier.
constexpr float k_chrome_width = 34;
constexpr float k_chrome_height = 46;
constexpr float k_search_width = 230;
constexpr float k_search_height = 34;

// Paints either shape and returns whether it was clicked in this frame. Both shapes share one id,
// so hover state carries over when the search folds or unfolds.
bool search_button(const ImRect& rect, bool compact) {
    const kit::Response r = kit::interact(ImGui::GetID("title-search"), rect, kit::Sense::Click);
    const float l = kit::animate_amount(kit::purpose_id(r.id, kit::Purpose::Hover), r.hovered, 0.14f);
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    const float radius = kit::corner_radius(11, 17);
    kit::fill_rect(painter, rect, radius, kit::scaled(kit::surface_colour(), 0.9f));
    kit::stroke_inside(painter, rect, radius, 1.0f,
                       kit::blend(kit::theme_colour(Slot::line), kit::theme_colour(Slot::accent), l));
    const float middle = rect.GetCenter().y;
    const kit::Colour text = kit::theme_colour(Slot::text);
    // The icon is 14 points wide: centred when folded, else 11 points in from the left edge.
    const float icon_left = compact ? rect.GetCenter().x - 7 : rect.Min.x + 11;
    kit::draw_icon(painter, kit::IconKind::Magnifier, {icon_left, middle - 7, icon_left + 14, middle + 7},
                   kit::scaled(text, 0.5f + 0.4f * l));
    if (r.hovered) kit::show_pointing_hand();
    // The label and the key cap need the full field's width, so the folded shape ends here.
    if (compact) return r.clicked;
    const kit::TextStyle label{kit::Family::Proportional, 12};
    const char* words = "Search everything";
    kit::paint_text(painter, {rect.Min.x + 34, middle - kit::text_size(words, label).y / 2}, words, label,
                    kit::scaled(text, 0.5f + 0.3f * l));
    const ImRect cap{rect.Max.x - 56, middle - 10, rect.Max.x - 8, middle + 10};
    kit::fill_rect(painter, cap, kit::corner_radius(3, 5), kit::scaled(text, 0.08f));
    kit::paint_text_centred(painter, cap.GetCenter(), "Ctrl K", {kit::Family::Monospace, 10},
                            kit::scaled(text, 0.55f));
    return r.clicked;
}

}  // namespace

// For a row ending at 1258, three buttons take 102 and the gap 14, leaving 1142: the full field
// starts at 912, the magnifier at 1108. Change this together with the steps in draw_title_bar, or
// the search gets the wrong width.
float search_left(float row_right, bool compact) {
    return row_right - 3 * k_chrome_width - 14 - (compact ? k_chrome_width : k_search_width);
}

// At e = 0.33 the indent is 12.7, which times 32 is 406.4; it rounds to 406 and gives 12.6875.
float title_indent(float e) {
    return std::round(((1 - e) * 10 + 6) * 32) / 32;
}

void draw_title_bar(chrome::Gui& gui, const ImRect& row, bool& search_pressed, bool compact_search) {
    const float middle = row.GetCenter().y;
    float right = row.Max.x;
    // Steps one button to the left and puts the cursor there; it has to run before each button is
    // drawn.
    const auto next_chrome = [&] {
        right -= k_chrome_width;
        ImGui::SetCursorScreenPos({right, middle - k_chrome_height / 2});
    };
    const auto& window = gui.window();
    next_chrome();
    // The button call comes first in the condition on purpose: with no window it is still drawn,
    // and a press does nothing. Testing the window first would make the button vanish.
    if (kit::window_chrome_button("\u00d7", "close") && window) window->send(chrome::ViewportCommand::Close);
    next_chrome();
    if (kit::window_chrome_button("\u25a1", "fill the screen") && window) {
        window->send(gui.maximised() ? chrome::ViewportCommand::LeaveFullScreen
                                     : chrome::ViewportCommand::FillScreen);
    }
    next_chrome();
    if (kit::window_chrome_button("\u2013", "minimise") && window)
        window->send(chrome::ViewportCommand::Minimise);
    // The three steps and this gap add up to what search_left subtracts, so the search comes out
    // exactly 230 or 34 wide.
    right -= 14;
    const ImRect search{search_left(row.Max.x, compact_search), middle - k_search_height / 2, right,
                        middle + k_search_height / 2};
    // Assigned on every call, so a press from an earlier frame does not linger.
    search_pressed = search_button(search, compact_search);
}

void draw_page_header(chrome::Gui& gui, const ImRect& row, std::string_view title, bool& search_pressed,
                      bool compact_search) {
    // The one value e drives both the title's slide and its opacity, so the two finish together.
    const float e = motion::appear_for_text(ImGui::GetID("page-title"), title);
    const kit::TextStyle style{kit::Family::Display, 29.12f};
    const ImVec2 size = kit::text_size(title, style);
    kit::paint_text(*ImGui::GetWindowDrawList(),
                    {row.Min.x + title_indent(e), row.GetCenter().y - size.y / 2}, title, style,
                    kit::scaled(kit::theme_colour(Slot::text), e));
    draw_title_bar(gui, row, search_pressed, compact_search);
}

}  // namespace vd::app
