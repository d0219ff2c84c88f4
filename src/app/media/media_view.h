#pragma once

// The LIBRARY page's Screenshots and Replays views: the folder row, the picture grid and the replay list.

#include <string>
#include <string_view>

namespace vd::app {

struct App;

// The row above either list: the summary, "Look again", "Show the folder", and under it why the last
// "Show the folder" failed (one line for both views).
void media_folder_row(App& app, std::string_view summary, const std::string& folder);

// The Screenshots view (`screenshots`) or the Replays view.
void draw_media_view(App& app, bool screenshots);

}  // namespace vd::app
