#pragma once

// The notice toast: the App's one-line notice at the bottom centre for 6 seconds.

#include <optional>

#include <imgui.h>

namespace vd::app {

struct Notice;

inline constexpr double k_notice_seconds = 6.0;

struct ToastLook {
    float entrance = 0;  // 0..1, eased
    float alpha = 0;     // with the fade of the last 0.6 s
};
ToastLook toast_look(double age);

// Drops a notice older than 6 s; else paints it on a layer of its own. True while it is shown (the caller
// keeps frames coming).
bool draw_notice_toast(std::optional<Notice>& notice, double now, ImVec2 screen_size);

}  // namespace vd::app
