/*
 * Holds back a close of the window while installs or a patch fetch are running, and draws the card
 * that says so. Everything rests on copies_under_way, which rebuilds its lines from the App's
 * state at each call, and on two flags: asked, set while a close is held, and letting_go, set once
 * the player stops the copies. hold_close_for_copies sets asked; from then on draw_close_wait asks
 * close_when_copies_end first, and draws the card only if that sent no Close. A Close sent from
 * here passes through because no copy is left or because letting_go is set.
 */
#include "app/library/close_wait.h"

#include <fmt/format.h>

#include <chrono>

#include "app/app.h"
#include "app/layer.h"
#include "app/library/add_content.h"
#include "app/shaders/patch_builds.h"
#include "kit/button.h"
#include "kit/icons.h"
#include "kit/text.h"
#include "kit/theme.h"
#include "kit/widget.h"

namespace vd::app {

std::vector<std::string> copies_under_way(const App& app) {
    std::vector<std::string> lines;
    for (const DroppedItem& entry : app.dropped.items) {
        if (!std::holds_alternative<InstallCopying>(entry.state)) continue;
        // An item without a name is listed by its id.
        lines.push_back(fmt::format("{} {}: {}", kind_title(entry.item.kind),
                                    kit::shown_text(entry.item.name.value_or(entry.item.id)),
                                    copying_text(entry.progress.get())));
    }
    // A fetch that has no byte counter yet is still a copy under way and shows as 0 received, so
    // the close is held for it too.
    if (const auto* fetching = std::get_if<PatchFetching>(&app.patch_builds.state))
        lines.push_back(
            fetching_text(fetching->version, fetching->received ? fetching->received->load() : 0));
    return lines;
}

bool hold_close_for_copies(App& app) {
    CloseWait& wait = app.dropped.close_wait;
    // letting_go comes first: after a stop the items can still be in InstallCopying, and without
    // this test the Close sent by stop_copies_and_close would be held again.
    if (wait.letting_go || copies_under_way(app).empty()) return false;
    wait.asked = true;
    return true;
}

void stop_copies_and_close(App& app) {
    // Only the flag is set here; the items keep their state, so copies_under_way may still list
    // them afterwards.
    for (DroppedItem& entry : app.dropped.items)
        if (entry.progress && std::holds_alternative<InstallCopying>(entry.state))
            entry.progress->stop = true;
    // A patch build's download stops as the program ends, which asks every worker to stop.
    app.dropped.close_wait = {false, true};
    if (app.window) app.window->send(chrome::ViewportCommand::Close);
}

bool close_when_copies_end(App& app) {
    CloseWait& wait = app.dropped.close_wait;
    // Clearing asked is all it takes to cancel a held close, which is how the "Keep the window
    // open" button works.
    if (!wait.asked) return false;
    if (!copies_under_way(app).empty()) {
        // The copies answer on their channels without asking for a frame: look again soon.
        if (app.window) app.window->request_repaint_after(std::chrono::milliseconds(100));
        return false;
    }
    // Cleared before the Close goes out, so later calls return at the top and one held close sends
    // one Close.
    wait.asked = false;
    if (app.window) app.window->send(chrome::ViewportCommand::Close);
    return true;
}

namespace {

// The height of one line of the card's text.
float close_wait_line() {
    return kit::text_size("Ag", {kit::Family::Proportional, 12.0f}).y + 6;
}

}  // namespace

ImRect close_wait_card_rect(ImVec2 screen, std::size_t copies) {
    const float width = std::min(520.0f, screen.x - 32);
    const float height = 46 + close_wait_line() * static_cast<float>(copies + 2) + 4 + 68;
    return {(screen.x - width) / 2, (screen.y - height) / 2, (screen.x + width) / 2, (screen.y + height) / 2};
}

CloseWaitButtons close_wait_buttons(const ImRect& card) {
    // The row starts 52 above the card's bottom edge and is 34 high, which leaves 18 below it, the
    // same as the inset on the left.
    const float x = card.Min.x + 18, y = card.Max.y - 52;
    return {{x, y, x + 170, y + 34}, {x + 180, y, x + 370, y + 34}};
}

void draw_close_wait(App& app, ImVec2 screen) {
    // The close is tried before anything is drawn, so the frame in which the last copy ends sends
    // the Close and shows no card.
    if (!app.dropped.close_wait.asked || close_when_copies_end(app)) return;
    CloseWait& wait = app.dropped.close_wait;
    const std::vector<std::string> copies = copies_under_way(app);
    const kit::TextStyle heading{kit::Family::Monospace, 12.0f};
    const kit::TextStyle body{kit::Family::Proportional, 12.0f};
    const float line = close_wait_line();
    const ImRect card = close_wait_card_rect(screen, copies.size());
    const float width = card.GetWidth();
    const CloseWaitButtons buttons = close_wait_buttons(card);
    begin_layer("close-wait", {0, 0, screen.x, screen.y}, true);
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    kit::fill_rect(painter, {0, 0, screen.x, screen.y}, 0,
                   kit::scaled(kit::theme_colour(kit::Slot::background), 0.7f));
    const float radius = kit::corner_radius(8, 12);
    const kit::Colour warm = kit::theme_colour(kit::Slot::accent_warm);
    const kit::Colour text = kit::theme_colour(kit::Slot::text);
    kit::fill_rect(painter, card, radius, kit::surface_colour());
    kit::stroke_inside(painter, card, radius, 1.0f, warm);
    const float x = card.Min.x + 18;
    float y = card.Min.y + 16;
    kit::draw_icon(painter, kit::IconKind::Box, {{x, y}, {x + 16, y + 16}}, warm);
    const char* title = "A COPY IS GOING INTO THE GAME";
    kit::paint_text(painter, {x + 24, y + 8 - kit::text_size(title, heading).y / 2}, title, heading, warm);
    y += 30;
    kit::paint_text(painter, {x, y}, "The window closes once it is done, so the game never keeps half of it.",
                    body, kit::scaled(text, 0.85f));
    y += line;
    kit::paint_text(painter, {x, y}, "Stopping it puts the game back as it was before the copy.", body,
                    kit::scaled(text, 0.6f));
    y += line + 4;
    for (const std::string& copy : copies) {
        // Cut to the card's width less the 18 inset on both sides, as names can be of any length.
        kit::paint_text(painter, {x, y}, kit::fitted_text(copy, body, width - 36), body,
                        kit::scaled(text, 0.6f));
        y += line;
    }
    ImGui::SetCursorScreenPos(buttons.stop.Min);
    if (kit::warm_button("STOP AND CLOSE", buttons.stop.GetWidth(), buttons.stop.GetHeight()).clicked)
        stop_copies_and_close(app);
    ImGui::SetCursorScreenPos(buttons.keep_open.Min);
    if (kit::secondary_button("Keep the window open", buttons.keep_open.GetWidth(),
                              buttons.keep_open.GetHeight())
            .clicked)
        wait.asked = false;
    end_layer();
}

}  // namespace vd::app
