/*
 * Draws a card in the corner for an engineer process that runs without the game, and turns its
 * buttons into a close request or a dismissal. In each frame the visibility test comes first; then
 * the time at which this process's card was first drawn gives the progress of its entrance. The
 * card is shifted by that progress before the buttons are laid out on it, so they travel with it.
 * Either button sets the dismissed flag on App, which hides the card from then on.
 */
#include "app/engineer_card.h"

#include <algorithm>

#include <fmt/format.h>

#include "app/app.h"
#include "app/layer.h"
#include "instance/outside_programs.h"
#include "kit/button.h"
#include "kit/icons.h"
#include "kit/key_hash.h"
#include "kit/theme.h"
#include "kit/widget.h"

namespace vd::app {

// Both latest and the pid can be empty, before the first report or with no engineer running.
// draw_engineer_card dereferences them without a check of its own and relies on this returning
// false then.
bool engineer_card_shown(const App& app) {
    const auto& running = app.process_watch.latest;
    return running && running->engineer_pid && !running->game_running && !app.left_over_card_dismissed &&
           !app.engineer_started_with_drive && !app.start_pending_since;
}

// Holds at 0 for 0.4 seconds, then eases out over 0.32 as 1 - (1 - p)^3: 0.56 seconds after the
// first frame p is 0.5 and the result 0.875.
float engineer_card_entrance(double now, double first_seen, float motion_scale) {
    if (motion_scale <= 0) return 1.0f;
    const double p = std::clamp((now - first_seen - 0.4) / 0.32, 0.0, 1.0);
    const float q = static_cast<float>(1 - p);
    return 1 - q * q * q;
}

ImRect engineer_card_rect(ImVec2 screen) {
    return {screen.x - 396, screen.y - 128, screen.x - 16, screen.y - 16};
}

EngineerCardButtons engineer_card_buttons(const ImRect& card) {
    const float x = card.Min.x + 16, y = card.Min.y + 64;
    return {{x, y, x + 150, y + 34}, {x + 158, y, x + 278, y + 34}};
}

void draw_engineer_card(App& app, double now, ImVec2 screen) {
    if (!engineer_card_shown(app)) return;
    const std::uint32_t pid = *app.process_watch.latest->engineer_pid;

    // The first frame this process's card was drawn, remembered for the run.
    ImGuiStorage* memory = ImGui::GetStateStorage();
    // With the pid in the key, a different engineer process gets an entrance of its own. The
    // default of -1 marks a card not drawn before.
    const ImGuiID key = ImHashStr("engineer-card") ^ static_cast<ImGuiID>(kit::key_hash_u64(pid));
    float* first = memory->GetFloatRef(key, -1.0f);
    if (*first < 0) *first = static_cast<float>(now);
    const float s = kit::motion_scale();
    const float e = engineer_card_entrance(now, *first, s);
    // Also true during the initial wait, when e is still 0; without the request no further frame
    // might come to start the slide.
    if (e < 1 && app.window) app.window->request_repaint();

    ImRect card = engineer_card_rect(screen);
    card.Translate({40 * (1 - e), 0});
    const EngineerCardButtons buttons = engineer_card_buttons(card);
    begin_layer("engineer-card", card, true);
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    const float x = card.Min.x, y = card.Min.y;
    const float radius = kit::corner_radius(8, 12);
    const kit::Colour warm = kit::theme_colour(kit::Slot::accent_warm);
    kit::fill_rect(painter, card, radius, kit::surface_colour());
    kit::stroke_inside(painter, card, radius, 1.0f, kit::scaled(warm, e));
    kit::draw_icon(painter, kit::IconKind::Pulse, {x + 16, y + 14, x + 32, y + 30}, kit::scaled(warm, e));
    const kit::TextStyle heading{kit::Family::Monospace, 12.0f};
    const char* title = "THE ENGINEER IS STILL RUNNING";
    kit::paint_text(painter, {x + 40, y + 22 - kit::text_size(title, heading).y / 2}, title, heading,
                    kit::scaled(warm, e));
    const kit::TextStyle body{kit::Family::Proportional, 12.0f};
    const char* line = "Left over from an earlier drive, with no game to read.";
    kit::paint_text(painter, {x + 16, y + 46 - kit::text_size(line, body).y / 2}, line, body,
                    kit::scaled(kit::theme_colour(kit::Slot::text), 0.8f * e));

    ImGui::SetCursorScreenPos(buttons.close.Min);
    if (kit::warm_button("Close it", buttons.close.GetWidth(), buttons.close.GetHeight()).clicked) {
        auto closed = app.os ? instance::close_started_program(*app.os, pid, app.engineer_path.value_or(""))
                             : Result<void>{};
        app.notice = closed ? Notice{"Closed the engineer", now}
                            : Notice{fmt::format("The engineer did not close: {}", closed.error().text), now};
        // Set after a failed close too: the notice gives the reason, and the card does not return
        // to offer the same again.
        app.left_over_card_dismissed = true;
    }
    ImGui::SetCursorScreenPos(buttons.keep.Min);
    if (kit::secondary_button("Keep it", buttons.keep.GetWidth(), buttons.keep.GetHeight()).clicked)
        app.left_over_card_dismissed = true;
    end_layer();
}

}  // namespace vd::app
