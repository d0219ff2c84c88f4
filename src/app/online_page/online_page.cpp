// Vector arithmetic on the toolkit's points.
#define IMGUI_DEFINE_MATH_OPERATORS

#include "app/online_page/online_page.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "app/app.h"
#include "app/frame_steps.h"
#include "app/online_page/server_list.h"
#include "app/online_page/server_panel.h"
#include "base/number.h"
#include "games/assetto_corsa/machine/steam.h"
#include "kept/lists.h"
#include "kit/button.h"
#include "kit/card.h"
#include "kit/context_memory.h"
#include "kit/controls.h"
#include "kit/icons.h"
#include "kit/key_hash.h"
#include "kit/marks.h"
#include "kit/motion.h"
#include "kit/text.h"
#include "kit/theme.h"
#include "kit/widget.h"

namespace vd::app {

namespace {

using kit::Colour;
using kit::Family;
using kit::Slot;

constexpr float k_gap = 16;
constexpr float k_card_height = 66;
// The 66 of the card and 8 of space below it. The toolkit's own item spacing comes on top, both in
// server_row and in the height given to the clipper.
constexpr float k_row_pitch = 74;

ac::LobbyFetch lobby_fetch(platform::Os* os, std::vector<std::string> hosts) {
    ac::LobbyFetch fetch;
    fetch.hosts = std::move(hosts);
    // Without a machine the Steam lookup stays unset. The function keeps the bare pointer, so the
    // machine must outlive the fetch.
    if (os) {
        fetch.steam_account = [os]() { return ac::read_login_users(*os); };
    }
    return fetch;
}

// The lobby asked on the "lobby" thread, which also works out what the page will show of the answer, so
// that taking it costs a frame next to nothing.
void start_list_fetch(std::optional<Receiver<FetchResult>>& slot, ac::LobbyFetch fetch, FetchInputs inputs) {
    // The inputs move into the callback, which holds them until the lobby's answer is prepared.
    ac::start_lobby_fetch(slot, std::move(fetch), [inputs = std::move(inputs)](ac::ServerList list) {
        return prepare_list(std::move(list), inputs);
    });
}

// The hosts, catalogue and stars are read when the returned function is called, not when it is
// made, so a fetch goes by the settings of that moment. It refers to the App and must not outlive
// it.
StartFetch list_fetch_start(App& app) {
    return [&app](std::optional<Receiver<FetchResult>>& slot) {
        start_list_fetch(slot, lobby_fetch(app.os, ac::lobby_hosts(app.kept.lobby)),
                         fetch_inputs(app.online, received_catalogue(app), app.kept.starred_servers));
    };
}

void server_search_row(OnlinePageState& state, bool& refresh, bool address_button) {
    // Room kept for the buttons with their gaps: 8 + 96 for Refresh and 8 + 110 for By address,
    // plus a little slack. In a row 600 wide with both, the field gets 600 - 232 = 368; it never
    // goes below 140.
    const float buttons = address_button ? 110 + 122 : 110;
    const float field = std::max(ImGui::GetContentRegionAvail().x - buttons, 140.0f);
    kit::search_field("servers", state.search, "Find a server, circuit or car", field);
    ImGui::SameLine(0, 8);
    // Only ever set here, never cleared, so the caller starts it at false.
    if (kit::secondary_button("Refresh", 96, 30).clicked) refresh = true;
    if (address_button) {
        ImGui::SameLine(0, 8);
        if (kit::secondary_button("By address", 110, 30).clicked) state.by_address = true;
    }
}

// The filter chips, wrapping onto a second row when the column is narrow; gives the rows' height.
float server_filter_chips(OnlinePageState& state, float room) {
    // Each chip points at its own flag in the state, so a click switches the filter itself.
    const std::pair<std::string_view, bool*> chips[] = {{"Drivers on it", &state.drivers_on_it},
                                                        {"No password", &state.no_password},
                                                        {"Everything installed", &state.everything_installed},
                                                        {"Starred", &state.starred}};
    // Measured before anything is drawn, because chip_rows needs all the widths to decide where a
    // row ends.
    std::vector<float> widths;
    for (const auto& chip : chips)
        widths.push_back(kit::text_size(chip.first, {Family::Proportional, 12.0f}).x + 20);
    const std::vector<std::size_t> rows = chip_rows(widths, room, 8);
    const ImVec2 top = ImGui::GetCursorScreenPos();
    float x = top.x;
    for (std::size_t i = 0; i < std::size(chips); ++i) {
        if (i > 0 && rows[i] != rows[i - 1]) x = top.x;
        ImGui::SetCursorScreenPos({x, top.y + 32 * static_cast<float>(rows[i])});
        if (kit::choice_chip(chips[i].first, *chips[i].second).clicked) *chips[i].second = !*chips[i].second;
        x += widths[i] + 8;
    }
    // The row numbers never fall, so the last one gives the count: 32 for one row, 64 for two.
    return 32 * static_cast<float>(rows.empty() ? 1 : rows.back() + 1);
}

void server_list_empty(const OnlinePageState& state) {
    ImGui::Dummy({0, 40});
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    const ImVec2 centre{at.x + width / 2, at.y + 18};
    kit::draw_icon(painter, kit::IconKind::Globe, {centre - ImVec2(18, 18), centre + ImVec2(18, 18)},
                   kit::with_opacity(Slot::accent, 153 / 255.0f));
    ImGui::Dummy({0, 50});
    // Tells a list that never came from one in which the search and filters leave nothing.
    const std::string_view text = state.servers.empty() ? "No servers yet \u2014 the lobby has not answered."
                                                        : "No server matches that.";
    const kit::TextStyle style{Family::Proportional, 14.0f};
    const ImVec2 size = kit::text_size(text, style);
    const ImVec2 line = ImGui::GetCursorScreenPos();
    // The offset stops at zero, so a text wider than the column starts at its left edge instead of
    // before it.
    kit::paint_text(painter, {line.x + std::max(0.0f, (width - size.x) / 2), line.y}, text, style,
                    kit::with_opacity(Slot::text, 153 / 255.0f));
    ImGui::Dummy({0, size.y});
}

// The status line's text and colour.
std::pair<std::string, Colour> status_line(const OnlinePageState& state, const ServerMemo& list) {
    // The order matters: a running fetch hides the error of the one before, and an error hides the
    // counts of a list that may still be on show below.
    if (state.fetch) return {"Fetching the list\u2026", kit::with_opacity(Slot::text, 140 / 255.0f)};
    if (state.error) {
        return {display_text(fmt::format("The lobby did not answer \u2014 {}", *state.error)),
                kit::theme_colour(Slot::accent_warm)};
    }
    // A list cut at the cap says so in as few words as fit beside the counts on the narrowest window.
    std::string line =
        state.list_cut
            ? fmt::format("{}  \u00b7  {}  \u00b7  cut at {}",
                          kit::counted(list.order.size(), "server", "servers"),
                          kit::counted(list.drivers, "driver", "drivers"), grouped(ac::k_lobby_max_servers))
            : fmt::format("{}  \u00b7  {} on them", kit::counted(list.order.size(), "server", "servers"),
                          kit::counted(list.drivers, "driver", "drivers"));
    return {std::move(line), kit::with_opacity(Slot::text, 140 / 255.0f)};
}

void paint_progress_strip(ImDrawList& painter, float left, float top, float width) {
    painter.AddRectFilled({left, top}, {left + width, top + 2},
                          kit::paint_colour(kit::with_opacity(Slot::accent, 31 / 255.0f)));
    // One pass takes 1 / 0.9, about 1.1 seconds; the fraction of t is how far the present pass has
    // come.
    const double t = ImGui::GetTime() * 0.9;
    const float p = std::clamp(static_cast<float>(t - std::floor(t)), 0.0f, 1.0f);
    const float e = motion::ease_out_cubic(p);
    // The bar is a quarter of the strip, so its left edge travels the other three quarters: at e =
    // 1 it covers 0.75 to 1 of the width and ends flush with the right side.
    const float x = left + 0.75f * width * e;
    painter.AddRectFilled({x, top}, {x + 0.25f * width, top + 2},
                          kit::paint_colour(kit::theme_colour(Slot::accent)));
}

// What the rows were clicked for, as server keys. It is acted on once the rows are drawn, since
// the choice and the stars are read for each row and the list must not change under the loop.
struct RowClicks {
    std::optional<std::string> choose;
    std::optional<std::string> star;
};

// One server's card: badge, name and circuit on the left; missing pill, lock, fill bar and star on the
// right.
void server_row(const RowModel& row, std::size_t index, RowClicks& clicks) {
    // Identity comes from the server's key and not from its place in the list, so hover, selection
    // and fill animations stay with the server when the order changes.
    const std::uint64_t key = kit::key_hash_text(row.key);
    const ImGuiID id = kit::widget_id(key);
    const float width = std::max(ImGui::GetContentRegionAvail().x - 8, 120.0f);
    const kit::Response r = kit::reserve(id, {width, k_card_height}, kit::Sense::Click);
    // Fills the row up to the height the clipper counts on. With an item spacing of s the row
    // takes 66 + s + (8 - s) + s = 74 + s, which is what draw_online_page hands to the clipper;
    // change one and the other must follow, or rows drift while scrolling.
    ImGui::Dummy({0, k_row_pitch - k_card_height - ImGui::GetStyle().ItemSpacing.y});

    // The stagger grows by 0.02 a row and stops at 0.3: row 5 gets 0.1, row 15 and those after it
    // 0.3, so rows far down the list do not come in ever later.
    const float m =
        motion::appear(kit::purpose_id(id, kit::Purpose::Value, 1), std::min(0.02f * index, 0.3f));
    // Only the picture slides in, from 16 to the right at m = 0 to its place at m = 1. The area
    // that takes the pointer is r.rect and stays put.
    const ImRect card{r.rect.Min + ImVec2((1 - m) * 16, 0), r.rect.Max + ImVec2((1 - m) * 16, 0)};
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    const float h = kit::animated_card_surface(painter, card, r.hovered, key).hover;
    // Keeps all of the row's painting inside the card; popped at the end, after the badge and text
    // have popped their own.
    painter.PushClipRect(card.Min, card.Max, true);

    // Eased, so the stripe of a server no longer chosen fades out instead of vanishing.
    const float c = kit::animate_amount(kit::purpose_id(id, kit::Purpose::Selection), row.chosen, 0.14f);
    if (c > 0) {
        kit::fill_rect(painter, {{card.Min.x, card.Min.y + 14}, {card.Min.x + 3, card.Max.y - 14}},
                       kit::corner_radius(2, 3), kit::scaled(kit::theme_colour(Slot::accent_warm), c));
    }

    const float mid = card.GetCenter().y;
    const ImVec2 star{card.Max.x - 24, mid};
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    // Squared distance against a squared radius of 13, wider than the drawn star of 7 or 8 so that
    // it is easy to hit. The click at the end of the function uses the same circle, and the two
    // must agree.
    const bool star_hovered = r.hovered && ImLengthSqr(mouse - star) <= 13 * 13;
    // A starred server always shows its star, another one only while its card's hover is above
    // nothing, which includes the fade after the pointer leaves.
    if (h > 0.01f || row.starred) kit::paint_star(painter, star, star_hovered ? 8.0f : 7.0f, row.starred);

    {
        // Lasts to the end of this block, so the contents fade in along with the slide.
        const kit::OpacityScope fade(m);
        const ImRect badge{card.Min + ImVec2(16, 21), card.Min + ImVec2(46, 43)};
        kit::fill_rect(painter, badge, kit::corner_radius(3, 5), kit::with_opacity(Slot::text, 18 / 255.0f));
        painter.PushClipRect(badge.Min, badge.Max, true);
        // A country the lobby writes out in full ends in an ellipsis rather than losing both its ends.
        const kit::TextStyle badge_style{Family::Monospace, 11.0f};
        kit::paint_text_centred(painter, badge.GetCenter(),
                                kit::fitted_text(row.badge, badge_style, badge.GetWidth() - 4), badge_style,
                                kit::with_opacity(Slot::text, 179 / 255.0f));
        painter.PopClipRect();

        // The star's circle reaches 24 + 13 = 37 in from the card's right edge, so ending the bar
        // at 48 keeps clear of it.
        const float bar_right = card.Max.x - 48;
        const ImRect track{{bar_right - 90, mid + 8}, {bar_right, mid + 12}};
        const float radius = kit::corner_radius(1, 2);
        kit::fill_rect(painter, track, radius, kit::with_opacity(Slot::text, 26 / 255.0f));
        const float f = kit::animate_value(kit::purpose_id(id, kit::Purpose::Value), row.fill, 0.6f);
        // The track is 90 wide, so a fill of 0.5 paints 45. An empty server gets no bar at all,
        // where a rounded one of no width could still leave a mark.
        if (f > 0) {
            kit::fill_rect(
                painter, {track.Min, {track.Min.x + 90 * f, track.Max.y}}, radius,
                row.fill_good ? kit::theme_colour(Slot::good) : kit::with_opacity(Slot::text, 77 / 255.0f));
        }
        const kit::TextStyle mono{Family::Monospace, 12.0f};
        const ImVec2 count = kit::text_size(row.count_text, mono);
        kit::paint_text(painter, {bar_right - count.x, mid - 6 - count.y / 2}, row.count_text, mono,
                        kit::theme_colour(Slot::text));

        // 48 for the star, 90 for the bar and 16 of space make 154. Lock and pill are laid from
        // here leftwards, and each is optional.
        float edge = card.Max.x - 154;
        if (row.lock) {
            const Colour lock = kit::with_opacity(Slot::text, 179 / 255.0f);
            const ImVec2 body{edge - 8, mid + 3};
            kit::fill_rect(painter, {body - ImVec2(6, 4.5f), body + ImVec2(6, 4.5f)}, 2, lock);
            painter.AddCircle({edge - 8, mid - 2}, 4, kit::paint_colour(lock), 0, 1.6f);
            // The lock's body covers 14 to 2 left of the edge, so moving by 26 leaves 12 between
            // it and a pill.
            edge -= 26;
        }
        // Where the name and second line have to stop: at the pill's left side if there is one,
        // else at the edge the lock left.
        float limit = edge;
        if (!row.pill.empty()) {
            const kit::TextStyle small{Family::Proportional, 11.0f};
            const ImVec2 size = kit::text_size(row.pill, small);
            const ImRect pill{{edge - size.x - 16, mid - 11}, {edge, mid + 11}};
            kit::fill_rect(painter, pill, kit::corner_radius(7, 11),
                           kit::with_opacity(Slot::accent_warm, 38 / 255.0f));
            kit::paint_text_centred(painter, pill.GetCenter(), row.pill, small,
                                    kit::theme_colour(Slot::accent_warm));
            limit = pill.Min.x;
        }
        // One line each, so rows keep their height: a longer name ends with "…" and is whole in the
        // tooltip and the panel.
        const float room = row_wrap_width(card.Min.x, limit);
        const ImVec2 name_at{card.Min.x + 60, card.Min.y + 22};
        const kit::TextStyle name_style{Family::Proportional, 15.0f};
        const std::string name = kit::fitted_text(row.name, name_style, room);
        painter.PushClipRect({name_at.x, card.Min.y}, {name_at.x + room, card.Max.y}, true);
        kit::paint_text(painter, {name_at.x, name_at.y - 8}, name, name_style, kit::theme_colour(Slot::text));
        const kit::TextStyle line_style{Family::Proportional, 12.0f};
        kit::paint_text(painter, {name_at.x, card.Min.y + 45 - 8},
                        kit::fitted_text(row.second_line, line_style, room), line_style,
                        kit::with_opacity(Slot::accent, 217 / 255.0f));
        painter.PopClipRect();
        if (r.hovered && name.size() != row.name.size()) ImGui::SetTooltip("%s", row.name.c_str());
    }
    painter.PopClipRect();

    if (r.hovered) kit::show_pointing_hand();
    if (r.clicked) {
        // The card is a single click area, so the pointer's place decides: on the star it switches
        // the star and does not open the server.
        if (ImLengthSqr(mouse - star) <= 13 * 13) {
            clicks.star = row.key;
        } else {
            clicks.choose = row.key;
        }
    }
}

}  // namespace

// The panel keeps its fixed width and the list takes all the rest. Below the sum of the list's
// least width, the gap and the panel, both are given the full width, because draw_online_page then
// shows one at a time.
OnlineColumns online_columns(float width) {
    if (width >= k_server_list_min_width + k_gap + k_server_panel_width) {
        return {true, width - k_gap - k_server_panel_width, k_server_panel_width};
    }
    return {false, width, width};
}

// The row number for each width, filling rows from the left in the given order. Widths of 100, 100
// and 100 in a room of 220 with a gap of 8 give 0, 0, 1: the second ends at 208, the third would
// end at 316.
std::vector<std::size_t> chip_rows(std::span<const float> widths, float room, float gap) {
    std::vector<std::size_t> rows;
    std::size_t row = 0;
    float x = 0;
    for (const float width : widths) {
        // The first item of a row is never moved on, so one wider than the room gets a row to
        // itself and leaves no empty row before it.
        if (x > 0 && x + width > room) {
            ++row;
            x = 0;
        }
        rows.push_back(row);
        x += width + gap;
    }
    return rows;
}

void poll_lobby_list(OnlinePageState& state, chrome::WindowHandle* window, double now,
                     const StartFetch& start) {
    const LobbyPoll poll = poll_lobby_step(state, now, start);
    // Asks for a frame later on, so that the poll's next step is reached even if the player does
    // nothing. Without a window there is nothing to wake.
    if (poll.repaint_after && window) {
        window->request_repaint_after(std::chrono::duration<double>(*poll.repaint_after));
    }
}

void poll_lobby_list(App& app, double now) {
    // While the network may not start, the poll is not stepped at all.
    if (!network_may_start(app)) return;
    poll_lobby_list(app.online, app.window.get(), now, list_fetch_start(app));
}

void draw_online_page(App& app, const std::string& game_folder, std::span<const ac::CarEntry> cars,
                      std::span<const ac::TrackEntry> tracks, std::uint64_t catalogue_generation) {
    const double now = ImGui::GetTime();
    // Stepped before anything is drawn: it works on the state that the list and the status line
    // below are made from.
    poll_lobby_list(app, now);
    OnlinePageState& state = app.online;

    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImVec2 area = ImGui::GetContentRegionAvail();
    const OnlineColumns columns = online_columns(area.x);
    // On a narrow window the panel takes the list's place as soon as a server is chosen or an
    // address is wanted.
    const bool panel_only = !columns.side_by_side && (state.chosen || state.by_address);
    if (panel_only) {
        const ImRect panel{origin, origin + area};
        // This path does not build the list, so the panel gets the known ids left by the last time
        // it was built.
        if (draw_server_panel(app, panel, game_folder, cars, tracks, state.memo.known_ids, true)) {
            // Both are cleared, since either one alone would bring the panel back in the next
            // frame.
            state.chosen.reset();
            state.by_address = false;
        }
        return;
    }

    bool refresh = false;
    RowClicks clicks;
    ImGui::BeginChild(
        "online-list", {columns.list_width, area.y}, false,
        ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBackground);
    {
        ImVec2 top = ImGui::GetCursorScreenPos();
        const float width = ImGui::GetContentRegionAvail().x;
        server_search_row(state, refresh, !columns.side_by_side);
        ImGui::SetCursorScreenPos({top.x, top.y + 38});
        // A second row of chips moves what follows down.
        top.y += server_filter_chips(state, width) - 32;
        // Handled ahead of the list and the status line, which both read the state it works on.
        if (refresh) {
            refresh_lobby_list(state, list_fetch_start(app));
        }

        // Its order holds indices into state.servers, so the servers must not be replaced until
        // the rows are drawn.
        const ServerMemo& list =
            server_list(state, {cars, tracks, catalogue_generation, app.kept.starred_servers});

        ImDrawList& painter = *ImGui::GetWindowDrawList();
        const auto [status, status_colour] = status_line(state, list);
        const kit::TextStyle small{Family::Proportional, 12.0f};
        painter.PushClipRect(top, top + ImVec2(width, 100), true);
        // Offsets from top, for one row of chips: search at 0, chips at 38 to 70, this line
        // centred on 86, the progress strip at 98 and the rows from 106. A second row of chips has
        // already moved top down by 32.
        kit::paint_text(painter, {top.x + 2, top.y + 86 - kit::text_size(status, small).y / 2}, status, small,
                        status_colour);
        painter.PopClipRect();
        if (state.fetch) {
            paint_progress_strip(painter, top.x, top.y + 98, width);
            // The strip moves with the clock, so it needs a new frame for as long as the fetch
            // runs.
            kit::request_repaint();
        }

        ImGui::SetCursorScreenPos({top.x, top.y + 106});
        // Not during a fetch, when the status line already says that the list is on its way.
        if (!state.fetch && list.order.empty()) server_list_empty(state);
        ImGui::BeginChild("online-rows", {width, 0}, false, ImGuiWindowFlags_NoBackground);
        ImGuiListClipper clipper;
        // Only rows in view are built and drawn. The clipper works out which they are from this
        // height alone, so every row must have exactly it.
        clipper.Begin(static_cast<int>(list.order.size()), k_row_pitch + ImGui::GetStyle().ItemSpacing.y);
        while (clipper.Step()) {
            for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
                // i is the place on screen and order[i] the server's index, and missing goes by
                // the server's index too. With an order of {4, 1} the top row shows servers[4]
                // with missing[4].
                const ac::Listing& listing = state.servers[list.order[static_cast<std::size_t>(i)]];
                const RowModel row =
                    row_model(listing, list.missing[list.order[static_cast<std::size_t>(i)]], tracks,
                              list.known_ids, state.chosen, app.kept.starred_servers);
                server_row(row, static_cast<std::size_t>(i), clicks);
            }
        }
        ImGui::EndChild();
    }
    ImGui::EndChild();

    if (clicks.choose) {
        choose_server(state, std::move(*clicks.choose));
    }
    if (clicks.star) {
        kept::toggle_starred(app.kept.starred_servers, *clicks.star);
        // Saved at once, so that the star outlasts the run. With no data folder it holds only
        // until the program ends.
        if (!app.data_folder.empty()) kept::save_settings(app.data_folder, app.kept);
    }

    // In a single column the server just chosen gets its panel in the next frame, through
    // panel_only above.
    if (!columns.side_by_side) return;
    const ImRect panel{{origin.x + area.x - columns.panel_width, origin.y},
                       {origin.x + area.x, origin.y + area.y}};
    // Drawn after the clicks have been applied, so the panel works from this frame's choice and
    // not the one before.
    draw_server_panel(app, panel, game_folder, cars, tracks, state.memo.known_ids);
}

}  // namespace vd::app
