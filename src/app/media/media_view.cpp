// Vector arithmetic on the toolkit's points.
#define IMGUI_DEFINE_MATH_OPERATORS

#include "app/media/media_view.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/app.h"
#include "app/media/media_lists.h"
#include "art/thumbs.h"
#include "instance/outside_programs.h"
#include "kit/button.h"
#include "kit/card.h"
#include "kit/icons.h"
#include "kit/motion.h"
#include "kit/text.h"
#include "kit/text_block.h"
#include "kit/theme.h"
#include "kit/widget.h"

namespace vd::app {

using kit::Colour;
using kit::Slot;

namespace {

void add_space(float points) {
    // The toolkit adds its item spacing after the Dummy, so that much is taken off first: 12
    // points with a spacing of 4 make a Dummy of 8. A request smaller than the spacing still moves
    // down by the spacing.
    ImGui::Dummy({0, std::max(points - ImGui::GetStyle().ItemSpacing.y, 0.0f)});
}

// The body of the folder row: the summary at the left, the two buttons at the right.
void media_empty_state(App& app, std::string_view summary, const std::string& folder, float height) {
    // Kept because placing the buttons moves the cursor; the end of the function returns here to
    // reserve the row.
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    kit::paint_small_heading(painter, {origin.x, origin.y + 8}, summary);
    const float gap = std::round(std::max(width - 300, 8.0f) * 32) / 32;
    // The buttons take 130 + 8 + 150 = 288, so at width 1000 they start at 712 and end flush with
    // the right edge. At width 250 the first term wins and they start 8 from the left, running
    // past the edge rather than to the left of the row.
    const float buttons_left = std::max(origin.x + gap, origin.x + width - 288);
    ImGui::SetCursorScreenPos({buttons_left, origin.y + (height - 30) / 2});
    if (kit::secondary_button("Look again", 130, 30).clicked) {
        // This destroys the lists that draw_media_view is holding a pointer to, which is why it
        // tests the cache right after the row. The repaint asks for the frame in which they are
        // read again.
        app.library.media.reset();
        if (app.window) app.window->request_repaint();
    }
    ImGui::SameLine(0, 8);
    // The button stands before the test of `app.os`, so it is drawn even when there is no platform
    // to open the folder with.
    if (kit::secondary_button("Show the folder", 150, 30).clicked && app.os) {
        auto opened = instance::open_folder(*app.os, folder);
        if (opened) {
            app.library.media_folder_message.reset();
        } else {
            // Kept in the App, so the message stays under the row on later frames until a press
            // succeeds or brings another error.
            app.library.media_folder_message = opened.error().text;
        }
    }
    // One item of the row's full size replaces the buttons' own positions in the layout, so what
    // follows starts below the row at the left edge.
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy({width, height});
}

void screenshot_rows(App& app, const std::vector<ac::MediaFile>& shots) {
    const float width = ImGui::GetContentRegionAvail().x;
    const ScreenshotGrid grid = screenshot_grid(width, shots.size());
    const auto now = std::chrono::system_clock::now();
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    ImGuiListClipper clipper;
    // The clipper works out which rows are visible from this height, so it must equal what a row
    // really advances: the Dummy at the end of the row plus the item spacing. If they differ, rows
    // jump or go missing while scrolling.
    clipper.Begin(static_cast<int>(grid.rows),
                  grid.tile_height + k_shot_gap + ImGui::GetStyle().ItemSpacing.y);
    while (clipper.Step()) {
        for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
            const ImVec2 top = ImGui::GetCursorScreenPos();
            for (std::size_t column = 0; column < grid.columns; ++column) {
                const std::size_t i = static_cast<std::size_t>(row) * grid.columns + column;
                // The last row may be short: with 10 shots in 4 columns, row 2 draws shots 8 and 9
                // and stops at 10.
                if (i >= shots.size()) break;
                ImGui::PushID(static_cast<int>(i));
                // The id comes from the position in the list, not from the path, so hover and
                // entrance state stay with the place when the list changes.
                const ImGuiID id = ImGui::GetID("shot");
                ImGui::PopID();
                // Later tiles start later, by 0.02 for each position up to 0.3 at the 15th, so
                // tiles far down the list do not wait longer. While `e` goes from 0 to 1 the tile
                // rises by 10 and fades in.
                const float e = motion::appear(id, std::min(0.02f * static_cast<float>(i), 0.3f));
                const ImVec2 min =
                    top + ImVec2((grid.tile_width + k_shot_gap) * static_cast<float>(column), 10 * (1 - e));
                const ImRect cell{min, min + ImVec2(grid.tile_width, grid.tile_height)};
                const kit::OpacityScope fade(e);
                const kit::Response r = kit::interact(id, cell, kit::Sense::Click);
                const float hover = kit::animated_card_surface(painter, cell, r.hovered, id).hover;
                // One unit inside the cell, so the picture and the age band leave the card's edge
                // visible. Without a texture the card surface alone is seen.
                painter.PushClipRect(cell.Min + ImVec2(1, 1), cell.Max - ImVec2(1, 1), true);
                if (app.thumbnails) {
                    if (auto texture = app.thumbnails->texture_for(shots[i].path, art::ThumbSize::Thumb)) {
                        art::paint_cover(painter, *texture, cell.Min, cell.Max, art::picture_tint(e),
                                         kit::card_look(0).radius);
                    }
                }
                // The band and its text fade with the hover animation, not with the pointer
                // itself, so they also fade out after the pointer leaves.
                if (hover > 0.01f) {
                    const ImRect band{{cell.Min.x, cell.Max.y - 28}, cell.Max};
                    kit::fill_rect(painter, band, 0, kit::scaled(kit::k_black, 150.0f / 255 * hover));
                    const std::string age = kit::days_ago_text(modified_time(shots[i]), now);
                    const kit::TextStyle style{kit::Family::Proportional, 11.5f};
                    kit::paint_text(painter,
                                    {band.Min.x + 10, band.GetCenter().y - kit::text_size(age, style).y / 2},
                                    age, style, kit::scaled(kit::k_white, hover));
                }
                painter.PopClipRect();
                if (r.hovered) kit::show_pointing_hand();
                // A position in the list as it is in this frame, not a path.
                if (r.clicked) app.library.open_shot = i;
            }
            // The tiles were placed from `top`, so this item is what gives the row its height in
            // the layout. The width leaves out the same 10 as screenshot_grid.
            ImGui::Dummy({std::max(width - 10, 1.0f), grid.tile_height + k_shot_gap});
        }
    }
}

void replay_rows(const std::vector<ac::MediaFile>& replays) {
    const float width = ImGui::GetContentRegionAvail().x - 10;
    const auto now = std::chrono::system_clock::now();
    // Taken over the whole list and not just the visible rows, so the bars keep their scale while
    // scrolling.
    const std::uint64_t largest = largest_size(replays);
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    ImGuiListClipper clipper;
    // A card of 60 and 10 of space below it; the Dummy that closes the row must stay at the same
    // 70.
    clipper.Begin(static_cast<int>(replays.size()), 70 + ImGui::GetStyle().ItemSpacing.y);
    while (clipper.Step()) {
        for (int j = clipper.DisplayStart; j < clipper.DisplayEnd; ++j) {
            const ac::MediaFile& file = replays[static_cast<std::size_t>(j)];
            const ImVec2 top = ImGui::GetCursorScreenPos();
            ImGui::PushID(j);
            const ImGuiID id = ImGui::GetID("replay");
            ImGui::PopID();
            const float e = motion::appear(id, std::min(0.03f * static_cast<float>(j), 0.3f));
            const ImVec2 min = top + ImVec2(0, 14 * (1 - e));
            const ImRect card{min, min + ImVec2(std::max(width, 1.0f), 60)};
            const kit::OpacityScope fade(e);
            kit::paint_card_surface(painter, card, 0.0f);
            painter.PushClipRect(card.Min, card.Max, true);
            kit::draw_icon(painter, kit::IconKind::Clock,
                           {card.Min + ImVec2(18, 18), card.Min + ImVec2(42, 42)},
                           kit::theme_colour(Slot::accent));
            // The name begins 58 from the card's left edge and may reach to 340 from its right.
            // The bar begins at 250 from the right, which leaves 90 clear; a narrow card still
            // gives the name 20.
            kit::paint_wrapped_text(painter, card.Min.x + 58, card.Min.y + 22, kit::shown_text(file.name),
                                    15.0f, kit::theme_colour(Slot::text),
                                    std::max(card.GetWidth() - 340 - 58, 20.0f));
            const std::string age = kit::days_ago_text(modified_time(file), now);
            const kit::TextStyle small{kit::Family::Proportional, 11.5f};
            kit::paint_text(painter, {card.Min.x + 58, card.Min.y + 42 - kit::text_size(age, small).y / 2},
                            age, small, kit::scaled(kit::theme_colour(Slot::text), 0.6f));
            // Passing the entrance makes the bar grow while the card fades in.
            const ReplayBar bar = replay_bar(file.size, largest, e);
            const float bar_left = card.Max.x - 250;
            const float bar_top = card.GetCenter().y + 8;
            kit::fill_rect(painter, {{bar_left, bar_top}, {bar_left + 150, bar_top + 4}}, 2,
                           kit::scaled(kit::k_white, 26.0f / 255));
            // An empty replay shows just the pale track, with no rounded stub at its left end.
            if (bar.fraction > 0) {
                kit::fill_rect(painter, {{bar_left, bar_top}, {bar_left + 150 * bar.fraction, bar_top + 4}},
                               2, kit::theme_colour(bar.warm ? Slot::accent_warm : Slot::accent));
            }
            const std::string size = ac::size_text(file.size);
            const kit::TextStyle mono{kit::Family::Monospace, 14.0f};
            const ImVec2 size_box = kit::text_size(size, mono);
            kit::paint_text(painter, {card.Max.x - 24 - size_box.x, card.GetCenter().y - size_box.y / 2},
                            size, mono, kit::theme_colour(Slot::text));
            painter.PopClipRect();
            ImGui::Dummy({std::max(width, 1.0f), 70});
        }
    }
}

}  // namespace

void media_folder_row(App& app, std::string_view summary, const std::string& folder) {
    media_empty_state(app, summary, folder, ImGui::GetFrameHeight());
    if (const auto& message = app.library.media_folder_message) {
        const kit::TextStyle style{kit::Family::Monospace, 11.5f};
        const std::string shown = kit::shown_text(*message);
        // Measuring and painting use the same wrap width, so the reserved height fits a message of
        // several lines.
        const float wrap = ImGui::GetContentRegionAvail().x;
        const kit::Response r = kit::reserve(0, kit::text_size(shown, style, wrap), kit::Sense::Hover);
        kit::paint_text(*ImGui::GetWindowDrawList(), r.rect.Min, shown, style,
                        kit::theme_colour(Slot::accent_warm), wrap);
    }
    add_space(12);
}

void draw_media_view(App& app, bool screenshots) {
    // Opening the view reads the folders again, so what the game wrote meanwhile shows.
    const int frame = ImGui::GetFrameCount();
    // A view drawn without a break finds the previous frame's number here. If it was last drawn in
    // frame 100 and returns in frame 160, 100 is not 159 and the lists are dropped. Switching
    // between the two views drops them as well. The test must come before the two assignments
    // below, which overwrite what it compares.
    if (app.library.media_shown_in_frame != frame - 1 || app.library.media_shown_screenshots != screenshots)
        app.library.media.reset();
    app.library.media_shown_in_frame = frame;
    app.library.media_shown_screenshots = screenshots;
    const MediaLists* lists = load_media(app);
    if (!lists) {
        kit::dim_note("The game's Documents folder was not found.");
        return;
    }
    if (screenshots) {
        // This leaves before the folder row, so there is no "Look again" here; the timed look in
        // load_media is what notices the first file.
        if (lists->screenshots.empty()) {
            kit::dim_note("No screenshots yet \u2014 take one in the game with F8 and it shows here.");
            return;
        }
        media_folder_row(app, screenshots_caption(lists->screenshots), ac::screens_folder(lists->documents));
        if (!app.library.media) return;  // "Look again": read on the next frame
        // The rows scroll in a child of their own, so the folder row stays in place above them.
        ImGui::BeginChild("screenshots");
        screenshot_rows(app, lists->screenshots);
        ImGui::EndChild();
    } else {
        if (lists->replays.empty()) {
            kit::dim_note("No saved replays yet \u2014 save one at the end of a session and it shows here.");
            return;
        }
        media_folder_row(app, replays_caption(lists->replays), ac::replays_folder(lists->documents));
        // After "Look again" `lists` points at a destroyed value and must not be read.
        if (!app.library.media) return;
        ImGui::BeginChild("replays");
        replay_rows(lists->replays);
        ImGui::EndChild();
    }
}

}  // namespace vd::app
