#include "app/status/toast.h"

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/layer.h"
#include "kit/theme.h"
#include "kit/widget.h"

namespace vd::app {

ToastLook toast_look(double age) {
    const float p = static_cast<float>(std::min(age / 0.3, 1.0));
    const float u = 1 - (1 - p) * (1 - p) * (1 - p);
    const float fade = static_cast<float>(std::min((k_notice_seconds - age) / 0.6, 1.0));
    return {u, std::max(0.0f, fade) * u};
}

bool draw_notice_toast(std::optional<Notice>& notice, double now, ImVec2 screen) {
    if (!notice) return false;
    const double age = now - notice->shown_at;
    if (age > k_notice_seconds) {
        notice.reset();
        return false;
    }
    const ToastLook look = toast_look(std::max(0.0, age));
    const float a = look.alpha;
    const kit::TextStyle style{kit::Family::Proportional, 14.0f};
    const ImVec2 text = kit::text_size(notice->text, style);
    const float width = text.x + 48, height = 40;
    const float centre_y = screen.y - 44 + 20 * (1 - look.entrance);
    const ImRect box{screen.x / 2 - width / 2, centre_y - height / 2, screen.x / 2 + width / 2,
                     centre_y + height / 2};
    begin_layer("notice-toast", box, false);
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    const float radius = kit::corner_radius(13, 20);
    kit::fill_rect(painter, box, radius, kit::scaled(kit::surface_colour(), a));
    kit::stroke_inside(painter, box, radius, 1.0f, kit::scaled(kit::theme_colour(kit::Slot::accent), a));
    painter.AddCircleFilled({box.Min.x + 20, centre_y}, 4,
                            kit::paint_colour(kit::scaled(kit::theme_colour(kit::Slot::accent), a)));
    kit::paint_text(painter, {box.Min.x + 32, centre_y - text.y / 2}, notice->text, style,
                    kit::scaled(kit::theme_colour(kit::Slot::text), a));
    end_layer();
    return true;
}

}  // namespace vd::app
