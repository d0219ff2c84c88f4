// Vector arithmetic on the toolkit's points.
#define IMGUI_DEFINE_MATH_OPERATORS

#include "app/home/after_drive_card.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "app/app.h"
#include "app/home/home_page.h"
#include "app/layer.h"
#include "app/media/records.h"
#include "kit/button.h"
#include "kit/icons.h"
#include "kit/motion.h"
#include "kit/text.h"
#include "kit/theme.h"
#include "kit/widget.h"

namespace vd::app {

using kit::Colour;
using kit::Family;
using kit::Slot;

// Times are in milliseconds. The missing lap is tested first, so a session without one gives the
// same answer whether or not an earlier best exists. An equal or slower lap leaves the old best
// standing.
Verdict debrief_verdict(std::optional<std::uint32_t> best_before, std::optional<std::uint32_t> best_now) {
    if (!best_now) return {"No timed lap this time", false};
    if (!best_before) return {"Your first best lap here", true};
    if (*best_now < *best_before) {
        // The test above keeps this unsigned subtraction from wrapping. From 92500 to 91250 the
        // difference is 1250, shown as "1.250 s quicker".
        return {fmt::format("New best \u2014 {:.3f} s quicker", (*best_before - *best_now) / 1000.0), true};
    }
    return {"Your best here stands", false};
}

std::string_view engineer_state_text(EngineerState state) {
    switch (state) {
        case EngineerState::Ran:
            return "No new notes from the engineer this time.";
        case EngineerState::NotRunning:
            return "Your engineer wasn't running this time \u2014 with it on, this card says what to change "
                   "for the "
                   "next run.";
        // Leaves the switch for the return below it, which also answers for a value outside the
        // enum.
        case EngineerState::NotFound:
            break;
    }
    return "With Lapwise beside the game, this card says what to change for the next run \u2014 free, and it "
           "starts "
           "with the game.";
}

// Counts all the findings, not just the rows shown: five findings read "5 THINGS" above three
// rows.
std::string findings_heading(std::size_t findings) {
    return fmt::format("YOUR ENGINEER: {} {}", findings, findings == 1 ? "THING" : "THINGS");
}

// Findings outrank the state: when there are some, the button leads to the garage even if the
// engineer is not running now. The label and the press come back together so that the text can't
// disagree with what the click does.
SecondButton debrief_second_button(EngineerState state, bool findings_shown) {
    if (findings_shown) return {"Apply in the garage", DebriefPress::Garage};
    switch (state) {
        case EngineerState::Ran:
            return {"The garage", DebriefPress::Garage};
        case EngineerState::NotRunning:
            return {"Turn the engineer on", DebriefPress::Engineer};
        case EngineerState::NotFound:
            break;
    }
    return {"Get your engineer", DebriefPress::Engineer};
}

// No findings still take one row, for the waiting or state text. So 0 and 1 give 326, 2 gives 352,
// and 3 or more give 378. The row pitch of 26 and the cap of 3 must match the loop in
// draw_after_drive_card.
float debrief_height(std::size_t findings) {
    const std::size_t rows = findings == 0 ? 1 : std::min<std::size_t>(findings, 3);
    return 300.0f + 26.0f * static_cast<float>(rows);
}

// The engineer goes first because press_engineer may itself change app.page; a page in the outcome
// then has the last word. An engineer press alone leaves the debrief set, so the card stays up.
void apply_debrief_outcome(App& app, const DebriefOutcome& outcome) {
    if (outcome.engineer) press_engineer(app);
    if (outcome.page) {
        app.page = *outcome.page;
        app.debrief.reset();
    } else if (outcome.escape) {
        app.debrief.reset();
    }
}

namespace {

void debrief_actions(const Debrief& card, const DebriefButtons& at, bool findings_shown,
                     DebriefOutcome& outcome) {
    // The buttons take their place from the cursor, so it is set before each one. All three share
    // the height of the first rectangle.
    ImGui::SetCursorScreenPos(at.drive_again.Min);
    const ImVec2 size = at.drive_again.GetSize();
    if (kit::accent_button("Drive again", size.x, size.y, false).clicked) outcome.page = Page::Drive;
    const SecondButton second = debrief_second_button(card.engineer_state, findings_shown);
    ImGui::SetCursorScreenPos(at.second.Min);
    if (kit::secondary_button(second.label, at.second.GetWidth(), size.y).clicked) {
        if (second.press == DebriefPress::Garage) {
            outcome.page = Page::Garage;
        } else {
            outcome.engineer = true;
        }
    }
    ImGui::SetCursorScreenPos(at.close.Min);
    // Closing with the button also goes to the home page, whereas Escape closes the card and
    // leaves the current page as it is.
    if (kit::secondary_button("Close", at.close.GetWidth(), size.y).clicked) outcome.page = Page::Home;
}

}  // namespace

// On a 1280 by 720 screen with three findings the card is 640 by 378 at (320, 171). Below 680
// points of width it shrinks to keep 20 points free on each side.
ImRect debrief_card_rect(ImVec2 screen, std::size_t findings) {
    const float w = std::min(screen.x - 40, 640.0f);
    const float h = debrief_height(findings);
    const float x = (screen.x - w) * 0.5f;
    const float y = (screen.y - h) * 0.5f;
    return {x, y, x + w, y + h};
}

// Widths are fixed at 200, 210 and 110 with gaps of 10, so the row ends 572 points from the card's
// left edge. It hangs from the bottom edge and therefore moves down as findings add height.
DebriefButtons debrief_buttons(const ImRect& card) {
    const float x = card.Min.x + 32, y = card.Max.y - 70;
    return {{x, y, x + 200, y + 44}, {x + 210, y, x + 420, y + 44}, {x + 430, y, x + 540, y + 44}};
}

void draw_after_drive_card(App& app, chrome::Gui&) {
    if (!app.debrief) return;
    const Debrief card = *app.debrief;
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    // At 0 the backdrop is clear and the card sits 20 points low; at 1 the backdrop has alpha 170
    // and the card is in its final place.
    const float k = motion::appear(ImGui::GetID("after-drive-card"), 0.0f);

    begin_layer("after-drive", {0, 0, screen.x, screen.y}, true);
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    painter.AddRectFilled({0, 0}, screen, IM_COL32(0, 0, 0, static_cast<int>(170 * k)));
    // The response is dropped on purpose of the layout: a click on the backdrop beside the buttons
    // does not close the card.
    kit::interact(ImGui::GetID("after-drive-backdrop"), {{0, 0}, screen}, kit::Sense::Click);

    ImRect rect = debrief_card_rect(screen, card.findings.size());
    // The shift comes before anything is measured from the rectangle, so the texts and the
    // buttons' click areas move together with the card.
    rect.Translate({0, 20 * (1 - k)});
    const float x = rect.Min.x, y = rect.Min.y, w = rect.GetWidth();
    painter.AddRectFilled(rect.Min + ImVec2(-8, 2), rect.Max + ImVec2(8, 18), IM_COL32(0, 0, 0, 100),
                          kit::corner_radius(14, 22));
    kit::fill_rect(painter, rect, kit::corner_radius(13, 20), kit::surface_colour());
    Colour outline = kit::theme_colour(Slot::accent);
    outline = kit::scaled(outline, 0.6f);
    painter.AddRect(rect.Min, rect.Max, kit::paint_colour(outline), kit::corner_radius(13, 20), 0, 1.5f);

    kit::paint_text_left_centred(painter, {x + 32, y + 34}, "SESSION DONE", {Family::Monospace, 11},
                                 kit::theme_colour(Slot::accent));
    kit::paint_text_left_centred(painter, {x + 32, y + 66},
                                 kit::shown_text(fmt::format("{}  at  {}", card.car_name, card.circuit_name)),
                                 {Family::Display, 25.76f}, kit::theme_colour(Slot::text));
    const Verdict verdict = debrief_verdict(card.best_before, card.best_now);
    const std::string time =
        card.best_now
            ? lap_time_text(static_cast<std::int32_t>(std::min<std::uint32_t>(*card.best_now, INT32_MAX)))
            : "\u2014";
    kit::paint_text_left_centred(painter, {x + 32, y + 122}, time, {Family::Monospace, 44},
                                 kit::theme_colour(verdict.warm ? Slot::accent_warm : Slot::text));
    if (card.laps) {
        const std::string laps = kit::counted(*card.laps, "lap", "laps");
        const kit::TextStyle style{Family::Monospace, 20};
        const ImVec2 size = kit::text_size(laps, style);
        kit::paint_text(painter, {x + w - 32 - size.x, y + 122 - size.y * 0.5f}, laps, style,
                        kit::scaled(kit::theme_colour(Slot::text), 0.7f));
    }
    kit::paint_text_left_centred(painter, {x + 32, y + 162}, verdict.text, {Family::Proportional, 15},
                                 kit::theme_colour(verdict.warm ? Slot::accent_warm : Slot::accent));

    const bool findings_shown = !card.findings.empty();
    if (findings_shown) {
        kit::draw_icon(painter, kit::IconKind::Pulse, {{x + 32, y + 193}, {x + 46, y + 207}},
                       kit::theme_colour(Slot::accent_warm));
        kit::paint_text_left_centred(painter, {x + 56, y + 200}, findings_heading(card.findings.size()),
                                     {Family::Monospace, 11}, kit::theme_colour(Slot::accent_warm));
        // Counts from 1 so that the first row falls below the heading: rows start at y + 218, 244
        // and 270. With three rows the buttons start at y + 308, clear of the last row's first
        // line.
        for (std::size_t n = 1; n <= std::min<std::size_t>(card.findings.size(), 3); ++n) {
            kit::paint_text(painter, {x + 32, y + 200 + 26 * static_cast<float>(n) - 8},
                            "\u00b7  " + kit::shown_text(card.findings[n - 1]), {Family::Proportional, 12.5f},
                            kit::scaled(kit::theme_colour(Slot::text), 0.8f), w - 64);
        }
    } else if (card.waiting) {
        // The dot's radius swings between 2.5 and 5.5, once in about three seconds.
        const float radius = 4 + 1.5f * std::sin(2 * static_cast<float>(ImGui::GetTime()));
        painter.AddCircleFilled({x + 38, y + 200}, radius,
                                kit::paint_colour(kit::scaled(kit::theme_colour(Slot::accent_warm), 0.7f)));
        kit::paint_text_left_centred(
            painter, {x + 52, y + 200}, "Waiting for your engineer's notes on this session\u2026",
            {Family::Proportional, 12.5f}, kit::scaled(kit::theme_colour(Slot::text), 0.6f));
        // Asks for the next frame in 33 ms, about 30 a second, so that the dot keeps moving
        // without any input.
        if (app.window) app.window->request_repaint_after(std::chrono::milliseconds(33));
    } else {
        // The warm colour marks the states in which the second button offers to get the engineer
        // or turn it on. After a run without notes the text is muted instead.
        const bool warm = card.engineer_state != EngineerState::Ran;
        kit::paint_text(
            painter, {x + 32, y + 192}, engineer_state_text(card.engineer_state),
            {Family::Proportional, 12.5f},
            warm ? kit::theme_colour(Slot::accent_warm) : kit::scaled(kit::theme_colour(Slot::text), 0.5f),
            w - 64);
    }

    DebriefOutcome outcome;
    debrief_actions(card, debrief_buttons(rect), findings_shown, outcome);
    end_layer();
    // Read after the buttons, with key repeat off so that a held key counts once. If a button
    // chose a page in the same frame, the page wins in apply_debrief_outcome.
    outcome.escape = ImGui::IsKeyPressed(ImGuiKey_Escape, false);
    apply_debrief_outcome(app, outcome);
}

}  // namespace vd::app
