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

// Where a notice goes, on a screen `screen_width` wide over the page titled `page_title`: in the header row
// between the title and the title bar's buttons, on one line. Where it does not fit beside the search
// field, the search folds to its magnifier (`compact_search`) and the notice takes the room, wrapped onto
// two lines where need be; where even that is too narrow (a long title on a narrow window), it stands
// over the sidebar's name block. Never over the page, whose first row holds controls and headings, nor at
// the bottom, where the drive bar's summary and the pages' buttons are.
struct NoticePlace {
    ImRect box;
    float text_size = 14;  // points
    float wrap = 0;        // the width the text wraps at; none on one line
    bool compact_search = false;
};
NoticePlace notice_place_of(const Notice& notice, float screen_width, std::string_view page_title);

// Drops a notice older than 6 s; else paints it on a layer of its own, clear of the header's title
// `page_title`, and tells in how many seconds it next changes: 0 while it comes in or fades out, the wait
// until the fade in between. Nothing once it is gone.
std::optional<double> draw_notice_toast(std::optional<Notice>& notice, double now, ImVec2 screen_size,
                                        std::string_view page_title = {});

}  // namespace vd::app
