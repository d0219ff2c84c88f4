/*
 * Shows a short-lived notice in the header and tells the caller when to paint again. Once a frame,
 * draw_notice_toast drops an expired notice from the caller's optional, or takes its opacity and
 * slide from toast_look and its box from notice_place_of, then paints it. The box is worked out
 * from search_left, so the header must be drawn with the same compact_search value, or the notice
 * would lie over the search field.
 */
#include "app/status/toast.h"

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/layer.h"
#include "app/main_frame.h"
#include "app/title_bar.h"
#include "kit/theme.h"
#include "kit/widget.h"

namespace vd::app {

namespace {

// The header row's middle, as the main frame lays it out.
constexpr float k_header_middle = 33;
constexpr float k_clearance = 16;
// The text's margins in the box: the dot and a gap before it, a gap after.
constexpr float k_padding = 48;
constexpr float k_two_lines = 52;
// The notice comes in over its first 0.3 s and fades out over its last 0.6 s.
constexpr double k_entrance_seconds = 0.3;
constexpr double k_fade_seconds = 0.6;

}  // namespace

// The entrance is a cubic ease-out, fast at first. At age 0.15, p is 0.5 and u is 1 - 0.125 =
// 0.875, with no fade yet. At age 5.7 the fade is 0.3 / 0.6, so alpha is 0.5; at 6 it reaches 0.
ToastLook toast_look(double age) {
    const float p = static_cast<float>(std::min(age / k_entrance_seconds, 1.0));
    const float u = 1 - (1 - p) * (1 - p) * (1 - p);
    const float fade = static_cast<float>(std::min((k_notice_seconds - age) / k_fade_seconds, 1.0));
    return {u, std::max(0.0f, fade) * u};
}

NoticePlace notice_place_of(const Notice& notice, float screen_width, std::string_view page_title) {
    // The same font and size as draw_page_header paints with, so the measured width is the title's
    // real one.
    const float title_width =
        page_title.empty() ? 0.0f : kit::text_size(page_title, {kit::Family::Display, 29.12f}).x;
    // The title as the main frame lays it out: after the sidebar, at the header's indent.
    const float left = k_sidebar_width + 38 + title_width + k_clearance;
    const float row_right = screen_width - 22;
    const float one_line = kit::text_size(notice.text, {kit::Family::Proportional, 14}).x + k_padding;
    // Centres between `left` and the given right limit; x is rounded to a whole point.
    const auto centred = [&](float right, float width, float height) {
        const float x = std::round((left + right - width) / 2);
        return ImRect{x, k_header_middle - height / 2, x + width, k_header_middle + height / 2};
    };
    // On a screen 1280 wide the row ends at 1258, the full search field starts at 912, and the
    // notice may reach 896. Folded, the search starts at 1108 and the limit moves to 1092, a gain
    // of 196 points.
    const float beside_search = search_left(row_right, false) - k_clearance;
    if (one_line <= beside_search - left) return {centred(beside_search, one_line, k_notice_height)};
    const float right = search_left(row_right, true) - k_clearance;
    if (one_line <= right - left) return {centred(right, one_line, k_notice_height), 14, 0, true};
    const float wrap = right - left - k_padding;
    // A narrow window can leave no width at all, so wrap is checked before measuring. The text may
    // be 42 points tall, which keeps 5 points free above and below in the 52-point box.
    if (wrap > 0 && kit::text_size(notice.text, {kit::Family::Proportional, 13}, wrap).y <= k_two_lines - 10)
        return {centred(right, right - left, k_two_lines), 13, wrap, true};
    // compact_search stays false here: the box stands clear of the search, so folding it would
    // gain nothing.
    const ImRect over_name{8, 4, k_sidebar_width + 30, 62};
    return {over_name, 13, over_name.GetWidth() - k_padding, false};
}

std::optional<double> draw_notice_toast(std::optional<Notice>& notice, double now, ImVec2 screen,
                                        std::string_view page_title) {
    if (!notice) return std::nullopt;
    const double age = now - notice->shown_at;
    if (age > k_notice_seconds) {
        notice.reset();
        return std::nullopt;
    }
    // A clock reading earlier than shown_at gives a negative age, which would push the eased value
    // below 0.
    const ToastLook look = toast_look(std::max(0.0, age));
    const float a = look.alpha;
    const NoticePlace place = notice_place_of(*notice, screen.x, page_title);
    const kit::TextStyle style{kit::Family::Proportional, place.text_size};
    const ImVec2 text = kit::text_size(notice->text, style, place.wrap);
    ImRect box = place.box;
    // Starts 12 points higher and drops into place; centre_y is read after this, so dot and text
    // move with the box.
    box.Translate({0, -12 * (1 - look.entrance)});
    const float centre_y = box.GetCenter().y;
    begin_layer("notice-toast", box, false);
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    const float radius = kit::corner_radius(13, 20);
    kit::fill_rect(painter, box, radius, kit::scaled(kit::surface_colour(), a));
    kit::stroke_inside(painter, box, radius, 1.0f, kit::scaled(kit::theme_colour(kit::Slot::accent), a));
    painter.AddCircleFilled({box.Min.x + 20, centre_y}, 4,
                            kit::paint_colour(kit::scaled(kit::theme_colour(kit::Slot::accent), a)));
    painter.PushClipRect(box.Min, box.Max, true);
    kit::paint_text(painter, {box.Min.x + 32, centre_y - text.y / 2}, notice->text, style,
                    kit::scaled(kit::theme_colour(kit::Slot::text), a), place.wrap);
    painter.PopClipRect();
    end_layer();
    const double fade_starts = k_notice_seconds - k_fade_seconds;
    // 0 asks for another frame at once while something moves. In between the picture is still: at
    // age 2 the answer is 3.4, the wait until the fade starts at 5.4.
    return age < k_entrance_seconds || age > fade_starts ? 0.0 : fade_starts - age;
}

}  // namespace vd::app
