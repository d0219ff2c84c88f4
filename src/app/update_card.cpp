// The update card: a small floating card in the window's bottom-right corner that says what the
// self-update knows and offers what can be done about it.

#include "app/update_card.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/app.h"
#include "app/frame_steps.h"
#include "app/layer.h"
#include "kit/button.h"
#include "kit/marks.h"
#include "kit/motion.h"
#include "kit/theme.h"
#include "kit/widget.h"
#include "update/driver.h"
#include "update/own_executable.h"

namespace vd::app {

namespace {

// States other than installed and failed, such as available and downloading, share the plain
// accent.
kit::Colour state_colour(const update::UpdateState& state) {
    if (std::holds_alternative<update::Installed>(state)) return kit::theme_colour(kit::Slot::good);
    if (std::holds_alternative<update::Failed>(state)) return kit::theme_colour(kit::Slot::accent_warm);
    return kit::theme_colour(kit::Slot::accent);
}

// Until there is a first reading from the process watch, the game counts as not running.
bool game_running(const App& app) {
    return app.process_watch.latest && app.process_watch.latest->game_running;
}

// The callback holds its own copy of app.window and no reference to App, so it can be kept and
// called later without reaching back into App. An empty window makes it do nothing.
std::function<void()> repaint_of(const App& app) {
    return [window = app.window] {
        if (window) window->request_repaint();
    };
}

// Only the size of `at` is used here; the caller must already have put the cursor at its corner.
// While the game runs the button is drawn disabled, and the press is checked against `driving`
// once more.
void draw_restart_button(App& app, const ImRect& at, bool driving) {
    ImGui::BeginDisabled(driving);
    const bool pressed = kit::accent_button("Restart now", at.GetWidth(), at.GetHeight(), false).clicked;
    ImGui::EndDisabled();
    if (pressed && !driving) {
        // Set before the close is sent, so the wish to restart is already recorded when the window
        // begins to shut.
        update::restart_requested() = true;
        if (app.window) app.window->send(chrome::ViewportCommand::Close);
    }
}

// The card's buttons; a press acts in this frame and shows from the next.
void draw_update_card(App& app, const UpdateCardButtons& at, const update::Manifest& manifest, bool driving,
                      double now) {
    update::SelfUpdate& self = app.self_update;
    const update::UpdateState& state = self.update_state;
    // Both helpers place, draw and report a button in one call, so each must run on every frame
    // its button should be visible. That is why the presses below are separate ifs: an else would
    // hide the second button in the frame the first is pressed.
    const auto first = [&](std::string_view label) {
        ImGui::SetCursorScreenPos(at.first.Min);
        return kit::accent_button(label, at.first.GetWidth(), at.first.GetHeight(), false).clicked;
    };
    const auto second = [&](std::string_view label) {
        ImGui::SetCursorScreenPos(at.second.Min);
        return kit::secondary_button(label, at.second.GetWidth(), at.second.GetHeight()).clicked;
    };
    if (std::holds_alternative<update::Available>(state)) {
        if (first("Update now")) update::start_update_fetch(self, manifest, repaint_of(app));
        // Remembers which version was put off rather than a plain yes or no, so a different
        // version can be told apart from it.
        if (second("Later")) self.dismissed_version = manifest.version;
    } else if (std::holds_alternative<update::Installed>(state)) {
        ImGui::SetCursorScreenPos(at.first.Min);
        draw_restart_button(app, at.first, driving);
        if (second("Later")) self.dismissed_version = manifest.version;
    } else if (std::holds_alternative<update::Failed>(state)) {
        if (first("Try again")) update::start_update_fetch(self, manifest, repaint_of(app));
        // The button is drawn before app.os is tested, so it shows even where there is no system
        // to open the page with.
        if (second("From the site") && app.os) {
            // A failure to open the page becomes a notice stamped with this frame's time, from
            // which its age is counted.
            if (auto opened = app.os->open_in_shell(update::launcher_page_address()); !opened)
                app.notice = Notice{opened.error().text, now};
        }
    }
}

}  // namespace

// For a card at left 100, top 200, the first button spans 116 to 276 and the second 284 to 384,
// both from y 266 to 300. After a failure they span 116 to 256 and 264 to 414, 17 points lower,
// because the failure text gets a 35-point area instead of 18.
UpdateCardButtons update_card_buttons(const update::CardBox& box, const update::UpdateState& state) {
    const bool failed = std::holds_alternative<update::Failed>(state);
    const float x = box.left + 16, y = box.top + 66 + (failed ? 17.0f : 0.0f);
    const float first = failed ? 140 : 160, second = failed ? 150 : 100;
    return {{x, y, x + first, y + 34}, {x + first + 8, y, x + first + 8 + second, y + 34}};
}

// Runs the update step before looking at the state, so a change made by the step shows on the card
// in the same frame.
void update_driver(App& app, chrome::Gui&, float right, float bottom, float lift) {
    const update::UpdateSettings settings{app.kept.check_for_updates, app.kept.update_by_itself};
    const update::DriverWindow window{repaint_of(app), [window = app.window](std::chrono::seconds after) {
                                          if (window) window->request_repaint_after(after);
                                      }};
    // This holds back the step alone; a card that already has news is still drawn below.
    if (network_may_start(app))
        update::drive_update(app.self_update, settings, std::chrono::steady_clock::now(), window);
    if (!update::card_shown(app.self_update)) return;

    const update::UpdateState& state = app.self_update.update_state;
    // Relies on the card_shown check above: a state for which the card is shown must carry a
    // manifest. It is a copy, so it stays valid when a button press changes the update state it
    // was read from.
    const update::Manifest manifest = *update::state_manifest(state);
    const bool failed = std::holds_alternative<update::Failed>(state);
    const bool downloading = std::holds_alternative<update::Downloading>(state);
    const bool driving = game_running(app);
    const double now = ImGui::GetTime();

    const float t = motion::appear_for_texts(ImGui::GetID("update-card"), manifest.version, 0.3f);
    const update::CardBox box = update::card_box(right, bottom, lift, t, failed);
    const ImRect card{box.left, box.top, box.left + box.width, box.top + box.height};
    begin_layer("update-card", card, true);
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    const float x = card.Min.x, y = card.Min.y;
    const float radius = kit::corner_radius(8, 12);
    const kit::Colour colour = state_colour(state);
    kit::fill_rect(painter, card, radius, kit::surface_colour());
    kit::stroke_inside(painter, card, radius, 1.0f, kit::scaled(colour, t));
    kit::paint_logo_mark(painter, {x + 16, y + 13, x + 34, y + 29}, 1.0f, true);
    const kit::TextStyle heading{kit::Family::Monospace, 12.0f};
    const std::string title = update::card_title(state);
    kit::paint_text(painter, {x + 42, y + 21 - kit::text_size(title, heading).y / 2}, title, heading,
                    kit::scaled(colour, t));

    // The clip keeps long text off the buttons. The wrap width of 368 is the card's inner width,
    // from x + 16 to x + 384.
    const ImVec2 body_min{x + 16, y + 36};
    const ImVec2 body_max{x + 384, y + (failed ? 71.0f : 54.0f)};
    painter.PushClipRect(body_min, body_max, true);
    kit::paint_text(painter, body_min, update::card_body(state, driving), {kit::Family::Proportional, 12.0f},
                    kit::scaled(kit::theme_colour(kit::Slot::text), 0.8f * t), 368);
    painter.PopClipRect();

    // No buttons while downloading; a moving strip takes their place. It shows activity, not how
    // much has arrived.
    if (downloading) {
        const ImRect track{x + 16, y + 76, x + 384, y + 80};
        kit::fill_rect(painter, track, 2, kit::theme_colour(kit::Slot::line));
        const float w = 368, s = 0.3f * w;
        const double p = std::fmod(0.6 * now, 1.0);
        // One sweep takes 1 / 0.6, about 1.67 seconds. The segment is 110.4 wide and travels
        // 478.4, from wholly left of the track to wholly right of it, so the jump back to the
        // start is not seen.
        const float start = x + 16 + 1.3f * w * static_cast<float>(p) - s;
        const float from = std::clamp(start, track.Min.x, track.Max.x);
        const float to = std::clamp(start + s, track.Min.x, track.Max.x);
        // With the segment wholly outside the track both ends clamp to the same edge, and nothing
        // is painted.
        if (to > from)
            kit::fill_rect(painter, {from, track.Min.y, to, track.Max.y}, 2,
                           kit::theme_colour(kit::Slot::accent));
        // The sweep moves by the clock, so it needs frames even without input: about 30 a second.
        if (app.window) app.window->request_repaint_after(std::chrono::milliseconds(33));
    } else {
        draw_update_card(app, update_card_buttons(box, state), manifest, driving, now);
    }
    end_layer();
}

}  // namespace vd::app
