// Vector arithmetic on the toolkit's points.
#define IMGUI_DEFINE_MATH_OPERATORS

#include "app/media/screenshot_viewer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "app/app.h"
#include "app/layer.h"
#include "app/media/media_lists.h"
#include "art/thumbs.h"
#include "kit/motion.h"
#include "kit/text.h"
#include "kit/theme.h"
#include "kit/widget.h"

namespace vd::app {

// Turns one frame's input into the next index, or into nothing, which closes the viewer. The order
// of the tests is the priority: the arrow buttons win over a click on the screen, and closing wins
// over the arrow keys. Stepping does not wrap: at index 2 of 3, the right key finds 2 + 1 < 3
// false and the index stays 2.
std::optional<std::size_t> viewer_step(std::size_t index, std::size_t count, const ViewerInput& input) {
    if (index >= count) return std::nullopt;
    if (input.previous_clicked && index > 0) return index - 1;
    if (input.next_clicked && index + 1 < count) return index + 1;
    if (input.escape || input.clicked) return std::nullopt;
    if (input.right && index + 1 < count) return index + 1;
    if (input.left && index > 0) return index - 1;
    return index;
}

// The index counts from zero and is shown from one, so index 0 of 3 reads "1 of 3".
std::string viewer_caption(const ac::MediaFile& file, std::size_t index, std::size_t count,
                           std::chrono::system_clock::time_point now) {
    return fmt::format(
        "{}  \u00b7  {}  \u00b7  {}  \u00b7  {} of {}   \u2014   arrow keys to step, Esc to close",
        kit::shown_text(file.name), kit::days_ago_text(modified_time(file), now), ac::size_text(file.size),
        index + 1, count);
}

// The order of the conditions matters: the index and the list are tested for presence before
// either is dereferenced. An index past the end of a shortened list counts as not shown.
bool screenshot_viewer_shown(const App& app) {
    return app.page == Page::Library && app.library.open_shot && app.library.media &&
           *app.library.open_shot < app.library.media->screenshots.size();
}

}  // namespace vd::app

namespace vd::app {

namespace {

using kit::Colour;

// Built with its place and direction first; the response is filled in once the arrow has been
// offered the pointer, and painting comes last.
struct Arrow {
    ImVec2 centre;
    float d = 1;  // -1 previous, +1 next
    kit::Response response;
};

// Hovering eases the disc's alpha from 20 to 60, while f fades the arrow's stroke.
void paint_arrow(ImDrawList& painter, const Arrow& arrow, float f) {
    const float h = kit::animate_amount(kit::purpose_id(arrow.response.id, kit::Purpose::Hover),
                                        arrow.response.hovered, 0.14f);
    painter.AddCircleFilled(arrow.centre, 22,
                            IM_COL32(255, 255, 255, static_cast<int>(std::lround(20 + 40 * h))));
    if (f <= 0) return;
    const ImVec2 c = arrow.centre;
    const float d = arrow.d;
    // Multiplying by d mirrors the shape: the tip lies 5 right of the centre for next and 5 left
    // of it for previous.
    const std::array<ImVec2, 3> points = {ImVec2(c.x - 4 * d, c.y - 9), ImVec2(c.x + 5 * d, c.y),
                                          ImVec2(c.x - 4 * d, c.y + 9)};
    painter.AddPolyline(points.data(), 3, kit::paint_colour(kit::scaled(kit::k_white, f)), ImDrawFlags_None,
                        2.5f);
}

}  // namespace

// Draws the open screenshot over the whole screen and gathers input on the way. The new index is
// stored at the very end, so a step or a close shows from the next frame on and everything in this
// frame agrees on one picture.
void draw_screenshot_viewer(App& app, float screen_width, float screen_height) {
    if (!app.library.open_shot) return;
    // Without a media list the count is 0, so any open index is out of range and the viewer closes
    // below.
    const std::size_t n = app.library.media ? app.library.media->screenshots.size() : 0;
    if (*app.library.open_shot >= n) {
        app.library.open_shot.reset();  // a reread took it from the list
        return;
    }
    const std::size_t i = *app.library.open_shot;
    const ac::MediaFile shot = app.library.media->screenshots[i];
    const ImRect screen{{0, 0}, {screen_width, screen_height}};

    begin_layer("screenshot-viewer", screen, true);
    const float f = motion::appear_for_key(ImHashStr("screenshot-viewer"), i, 0.0f);
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    painter.AddRectFilled(screen.Min, screen.Max, IM_COL32(0, 0, 0, static_cast<int>(std::lround(225 * f))));

    if (app.thumbnails) {
        if (auto texture = app.thumbnails->texture_for(shot.path, art::ThumbSize::Full)) {
            const float tw = static_cast<float>(texture->width);
            const float th = static_cast<float>(texture->height);
            // The picture is centred, so this keeps at least 70 points free at the left and right
            // and 60 at the top and bottom.
            const ImVec2 box{screen_width - 140, screen_height - 120};
            // Keeps the divisions below away from zero, and a very small window from giving a
            // negative scale.
            if (tw > 0 && th > 0 && box.x > 0 && box.y > 0) {
                // The tighter side decides, so the proportions hold. In a 1920 by 1080 window the
                // box is 1780 by 960; a 3840 by 2160 picture gets min(0.464, 0.444) and ends 960
                // high. It grows from 96% to full size as f goes from 0 to 1, and a small picture
                // is enlarged to fit.
                const float scale = std::min(box.x / tw, box.y / th) * (0.96f + 0.04f * f);
                const ImVec2 half{tw * scale / 2, th * scale / 2};
                const ImVec2 centre = screen.GetCenter();
                painter.AddImage(texture->id, centre - half, centre + half, {0, 0}, {1, 1},
                                 art::picture_tint(f));
            }
        }
    }
    const std::string caption = viewer_caption(shot, i, n, std::chrono::system_clock::now());
    kit::paint_text_centred(painter, {screen_width / 2, screen_height - 26}, caption,
                            {kit::Family::Proportional, 12.0f}, kit::scaled(kit::k_white, 0.7f * f));

    // The arrows take their clicks ahead of the screen-wide area under them.
    std::vector<Arrow> arrows;
    // Puts each arrow's centre 34 from its screen edge: at a width of 1920, at 34 and 1886.
    const float reach = screen_width / 2 - 34;
    // An arrow exists only where there is a picture to step to, so a single screenshot has none.
    if (i > 0) arrows.push_back({{screen_width / 2 - reach, screen_height / 2}, -1, {}});
    if (i + 1 < n) arrows.push_back({{screen_width / 2 + reach, screen_height / 2}, 1, {}});
    ViewerInput input;
    for (Arrow& arrow : arrows) {
        const ImGuiID id = ImGui::GetID(arrow.d < 0 ? "previous" : "next");
        arrow.response = kit::interact(id, {arrow.centre - ImVec2(24, 24), arrow.centre + ImVec2(24, 24)},
                                       kit::Sense::Click);
        (arrow.d < 0 ? input.previous_clicked : input.next_clicked) = arrow.response.clicked;
    }
    input.clicked = kit::interact(ImGui::GetID("screen"), screen, kit::Sense::Click).clicked;
    for (const Arrow& arrow : arrows) {
        if (arrow.response.hovered) kit::show_pointing_hand();
        paint_arrow(painter, arrow, f);
    }
    end_layer();

    // The false turns off key repeat, so holding an arrow key steps once.
    input.escape = ImGui::IsKeyPressed(ImGuiKey_Escape, false);
    input.right = ImGui::IsKeyPressed(ImGuiKey_RightArrow, false);
    input.left = ImGui::IsKeyPressed(ImGuiKey_LeftArrow, false);
    app.library.open_shot = viewer_step(i, n, input);
}

}  // namespace vd::app
