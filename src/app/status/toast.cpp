#include "app/status/toast.h"

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/layer.h"
#include "app/main_frame.h"
#include "kit/theme.h"
#include "kit/widget.h"

namespace vd::app {

namespace {

// The header row's middle, as the main frame lays it out.
constexpr float k_header_middle = 33;
constexpr float k_under_header = 68;
constexpr float k_clearance = 16;
// The notice comes in over its first 0.3 s and fades out over its last 0.6 s.
constexpr double k_entrance_seconds = 0.3;
constexpr double k_fade_seconds = 0.6;

}  // namespace

ToastLook toast_look(double age) {
    const float p = static_cast<float>(std::min(age / k_entrance_seconds, 1.0));
    const float u = 1 - (1 - p) * (1 - p) * (1 - p);
    const float fade = static_cast<float>(std::min((k_notice_seconds - age) / k_fade_seconds, 1.0));
    return {u, std::max(0.0f, fade) * u};
}

ImRect notice_box(float screen_width, float width, float title_right, float buttons_left) {
    const float left = title_right + k_clearance, right = buttons_left - k_clearance;
    if (width <= right - left) {
        const float x = std::round((left + right - width) / 2);
        return {x, k_header_middle - k_notice_height / 2, x + width, k_header_middle + k_notice_height / 2};
    }
    const float content_left = k_sidebar_width + 24;
    const float room = std::max(screen_width - 24 - content_left, 0.0f);
    const float shown = std::min(width, room);
    const float x = std::round(content_left + (room - shown) / 2);
    return {x, k_under_header, x + shown, k_under_header + k_notice_height};
}

std::optional<double> draw_notice_toast(std::optional<Notice>& notice, double now, ImVec2 screen,
                                        std::string_view page_title) {
    if (!notice) return std::nullopt;
    const double age = now - notice->shown_at;
    if (age > k_notice_seconds) {
        notice.reset();
        return std::nullopt;
    }
    const ToastLook look = toast_look(std::max(0.0, age));
    const float a = look.alpha;
    const kit::TextStyle style{kit::Family::Proportional, 14.0f};
    const ImVec2 text = kit::text_size(notice->text, style);
    // The header as the main frame and the title bar lay it out: the title after the sidebar, the
    // search field and three window buttons at the right.
    const float title_width =
        page_title.empty() ? 0.0f : kit::text_size(page_title, {kit::Family::Display, 29.12f}).x;
    const float title_right = k_sidebar_width + 38 + title_width;
    const float buttons_left = screen.x - 22 - 3 * 34 - 14 - 230;
    ImRect box = notice_box(screen.x, text.x + 48, title_right, buttons_left);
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
                    kit::scaled(kit::theme_colour(kit::Slot::text), a));
    painter.PopClipRect();
    end_layer();
    const double fade_starts = k_notice_seconds - k_fade_seconds;
    return age < k_entrance_seconds || age > fade_starts ? 0.0 : fade_starts - age;
}

}  // namespace vd::app
