#pragma once

// The notice toast: the App's one-line notice for 6 seconds, where it covers nothing the player needs.

#include <optional>
#include <string_view>

#include <imgui.h>
#include <imgui_internal.h>

namespace vd::app {

struct Notice;

inline constexpr double k_notice_seconds = 6.0;

struct ToastLook {
    float entrance = 0;  // 0..1, eased
    float alpha = 0;     // with the fade of the last 0.6 s
};
ToastLook toast_look(double age);

inline constexpr float k_notice_height = 40;

// Where a notice `width` wide goes on a screen `screen_width` wide whose header row keeps the page's
// title up to `title_right` and the title bar's buttons from `buttons_left`: in the header between them
// when it fits there, else just under the header over the top of the page (never at the bottom, where
// the drive bar's summary and the pages' own buttons are).
ImRect notice_box(float screen_width, float width, float title_right, float buttons_left);

// Drops a notice older than 6 s; else paints it on a layer of its own, clear of the header's title
// `page_title`, and tells in how many seconds it next changes: 0 while it comes in or fades out, the wait
// until the fade in between. Nothing once it is gone.
std::optional<double> draw_notice_toast(std::optional<Notice>& notice, double now, ImVec2 screen_size,
                                        std::string_view page_title = {});

}  // namespace vd::app
