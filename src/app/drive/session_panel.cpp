// Vector arithmetic on the toolkit's points.
#define IMGUI_DEFINE_MATH_OPERATORS

#include "app/drive/session_panel.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "base/text.h"
#include "kit/card.h"
#include "kit/controls.h"
#include "kit/icons.h"
#include "kit/motion.h"
#include "kit/text.h"
#include "kit/text_block.h"
#include "kit/theme.h"
#include "kit/widget.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace vd::app {

namespace {

using kept::SessionKind;
using kit::Colour;
using kit::Slot;

// An aids file larger than this is not one the game wrote: it is shown as unreadable.
constexpr std::size_t k_aids_file_limit = 1u << 20;

}  // namespace

// ---- what the panel shows ----

std::vector<SessionOption> option_cards(SessionKind kind, bool engineer_card) {
    using enum SessionOption;
    // The shared cards stand at both ends and the switch fills the middle, in the order in which
    // draw_session_panel lays them out row by row. A hotlap adds nothing, and only a race offers
    // the start position. A race with the engineer card has 3 + 5 + 2 = 10 cards.
    std::vector<SessionOption> cards = {TimeOfDay, AirTemperature, TrackGrip};
    switch (kind) {
        case SessionKind::Practice:
        case SessionKind::TimeAttack:
        case SessionKind::Drift:
            cards.push_back(Length);
            break;
        case SessionKind::TrackDay:
            cards.insert(cards.end(), {Length, Opponents, TheirPace, TheyDrive});
            break;
        case SessionKind::Race:
            cards.insert(cards.end(), {Laps, Opponents, TheirPace, YouStart, TheyDrive});
            break;
        case SessionKind::Weekend:
            cards.insert(cards.end(), {Practice, Qualifying, Laps, Opponents, TheirPace, TheyDrive});
            break;
        case SessionKind::Hotlap:
            break;
    }
    cards.push_back(Penalties);
    if (engineer_card) cards.push_back(StartEngineer);
    return cards;
}

GridSlots grid_slots(std::uint32_t opponent_count, std::uint32_t opponent_limit, std::uint32_t start) {
    GridSlots grid;
    // The added car is the driver's, so a plan without opponents still has a grid of 1 and the
    // clamp below a valid range. With 9 opponents, a limit of 5 and a start of 40, there are 6
    // cars and the place is "P6"; a start of 0 becomes 1 and reads "POLE".
    grid.cars = std::min(opponent_count, opponent_limit) + 1;
    grid.position = std::clamp<std::uint32_t>(start, 1, grid.cars);
    grid.place = grid.position == 1 ? "POLE" : fmt::format("P{}", grid.position);
    return grid;
}

std::string grid_caption(std::uint32_t cars, std::uint32_t laps, std::uint32_t ai_level) {
    return fmt::format("of {}  ·  {}  ·  their pace {}%", cars, kit::counted(laps, "lap", "laps"), ai_level);
}

GridLayout grid_layout(std::uint32_t cars, float card_width) {
    // Two cars share a column and an odd one gets its own, so 5 cars need 3 columns. The minimum
    // of 1 keeps the division below valid for a count of 0.
    const float columns = std::max(std::ceil(static_cast<float>(cars) / 2.0f), 1.0f);
    GridLayout layout;
    // The 36 points are the 18-point margin on both sides. On a card 500 wide, 6 cars would have a
    // pitch of about 155 and are held to 64, with slots 54 wide; 24 cars get a pitch of about 38.7
    // and slots of about 28.7. Once the pitch falls below 24, the slots stay 14 wide and the gap
    // between them shrinks instead.
    layout.pitch = std::min((card_width - 36.0f) / columns, 64.0f);
    layout.slot_width = std::max(layout.pitch - 10.0f, 14.0f);
    return layout;
}

ImRect grid_slot_rect(const GridLayout& layout, ImVec2 origin, std::uint32_t n) {
    // `n` must be at least 1, because the unsigned subtraction would wrap for 0 and give a huge
    // column. Slots 1 and 2 share column 0. Slot 4 is in column 1 of the second file, so with a
    // pitch of 64 it lies 64 + 32 = 96 points right of the origin and 30 below it.
    const std::uint32_t column = (n - 1) / 2;
    const bool second_file = n % 2 == 0;
    const float x =
        origin.x + static_cast<float>(column) * layout.pitch + (second_file ? layout.pitch * 0.5f : 0.0f);
    const float y = origin.y + (second_file ? 30.0f : 0.0f);
    return {ImVec2(x, y), ImVec2(x + layout.slot_width, y + 22.0f)};
}

float grid_right(const GridLayout& layout, ImVec2 origin, std::uint32_t cars) {
    float right = grid_slot_rect(layout, origin, cars).Max.x;
    // With a single car the slot before the last would be slot 0, which grid_slot_rect cannot
    // place.
    if (cars > 1) right = std::max(right, grid_slot_rect(layout, origin, cars - 1).Max.x);
    return right;
}

// ---- the aids ----

std::string aids_file(std::string_view documents) {
    return platform::join(platform::join(documents, "cfg"), "assists.ini");
}

std::string aids_text(DrivePageState& drive, std::string_view documents) {
    // The cache holds one folder's text, so the file is not read on each frame. It is read again
    // when the folder differs or after `notify` has emptied the cache.
    if (!drive.aids_cache || !platform::paths_equal(drive.aids_cache->documents, documents)) {
        // A file that cannot be read (or is no text) reads as empty: every key absent, no message.
        std::optional<std::string> text;
        if (auto read = platform::read_file(aids_file(documents), k_aids_file_limit);
            read && is_valid_utf8(*read))
            text = std::move(*read);
        // A failed read is cached too, as a missing text, so an absent file is not tried again on
        // the next frame.
        drive.aids_cache = AidsCache{std::string(documents), std::move(text)};
    }
    return drive.aids_cache->text.value_or("");
}

std::string apply_aids_preset(const AidSetter& set, std::string_view path,
                              const settings::IniPreset& preset) {
    // Each value is a write of its own and nothing is rolled back: if the third one fails, the
    // first two stay written and the error text is all the caller gets.
    for (const settings::IniValue& v : preset.values) {
        if (auto wrote = set(path, v.section, v.key, v.value); !wrote) return wrote.error().text;
    }
    return fmt::format("Aids — {}", preset.name);
}

std::string apply_aids_choice(const AidSetter& set, std::string_view path, const settings::IniRow& row,
                              std::string_view value) {
    if (auto wrote = set(path, row.section, row.key, value); !wrote) return wrote.error().text;
    // The label lookup takes an optional list. A row without choices passes none, and otherwise
    // the span only views the row's own choices.
    std::optional<std::span<const ac::IniChoice>> choices;
    if (row.choices) choices = std::span<const ac::IniChoice>(*row.choices);
    return fmt::format("{} — {}", row.label, ac::ini_value_label(choices, value));
}

AidSetter aid_setter(const AidSetter& write, const std::optional<std::string>& documents,
                     std::vector<kept::Aid>& kept_aids) {
    // The destination is fixed when the setter is made, not when it is called. Both setters hold
    // `kept_aids` by reference, so the vector must outlive them, while `write` is copied into the
    // second one.
    if (!documents) {
        // The section is dropped, since a kept aid is stored by key and value. Giving back the
        // path makes this look like a successful file write, so the preset and row code needs no
        // second way.
        return [&kept_aids](std::string_view path, std::string_view, std::string_view key,
                            std::string_view value) -> Result<std::string> {
            session::keep_aid(kept_aids, key, value);
            return std::string(path);
        };
    }
    return [write, &kept_aids](std::string_view path, std::string_view section, std::string_view key,
                               std::string_view value) -> Result<std::string> {
        auto wrote = write(path, section, key, value);
        // The kept aid is dropped only after the file has taken the value. If the write fails it
        // stays kept, and the error goes back to the caller.
        if (wrote) std::erase_if(kept_aids, [&](const kept::Aid& aid) { return aid.key == key; });
        return wrote;
    };
}

// ---- drawing ----

namespace {

Colour text_colour(float strength = 1.0f) {
    return kit::scaled(kit::theme_colour(Slot::text), strength);
}

void race_grid_card(SessionPanelPlace& place, ImDrawList& painter, const ImRect& card) {
    session::Session& s = place.edit.session;
    const GridSlots grid = grid_slots(s.opponent_count, place.edit.opponent_limit, s.start);
    kit::paint_card_surface(painter, card, 0.0f);
    kit::paint_small_heading(painter, card.Min + ImVec2(18, 16), "The grid");

    const GridLayout layout = grid_layout(grid.cars, card.GetWidth());
    const ImVec2 origin = card.Min + ImVec2(18, 44);
    const Colour accent = kit::theme_colour(Slot::accent);
    const Colour warm = kit::theme_colour(Slot::accent_warm);
    constexpr kit::TextStyle number_style{kit::Family::Proportional, 11.0f};
    for (std::uint32_t n = 1; n <= grid.cars; ++n) {
        // Slots share the name "slot", so the pushed number is what gives each one its own ID for
        // clicks, hover and animation.
        ImGui::PushID(static_cast<int>(n));
        const ImRect slot = grid_slot_rect(layout, origin, n);
        const ImGuiID id = ImGui::GetID("slot");
        // The scope object has to live until the end of the pass so that it covers all the
        // painting of this slot. Its second argument grows by 0.02 per slot, which makes 0.46 for
        // slot 24.
        const kit::OpacityScope fade(motion::appear(id, 0.02f * static_cast<float>(n - 1)));
        const kit::Response r = kit::interact(id, slot, kit::Sense::Click);
        const float hover = kit::animate_amount(kit::purpose_id(id, kit::Purpose::Hover), r.hovered, 0.14f);
        kit::fill_rect(painter, slot, 3.0f, kit::scaled(accent, 0.08f + 0.12f * hover));
        kit::stroke_inside(painter, slot, 3.0f, 1.0f, kit::scaled(accent, 0.45f));
        kit::paint_text_centred(painter, slot.GetCenter(), fmt::format("{}", n), number_style,
                                text_colour(0.7f));
        ImGui::RenderNavHighlight(slot, id);
        if (r.hovered) kit::show_pointing_hand();
        // `grid` was worked out before the loop, so the marker below still aims at the old slot in
        // this frame and starts towards the new one in the next.
        if (r.clicked) s.start = n;
        ImGui::PopID();
    }

    // The driver's slot, gliding to a new place when the start changes.
    const ImRect target = grid_slot_rect(layout, origin, grid.position);
    const ImGuiID you = ImGui::GetID("you");
    // The animated numbers are offsets from the card's corner, not screen positions. Scrolling or
    // moving the window therefore carries the marker along at once, and only a change within the
    // card makes it glide.
    const ImVec2 at(
        kit::animate_value(kit::purpose_id(you, kit::Purpose::Value, 0), target.Min.x - card.Min.x, 0.25f),
        kit::animate_value(kit::purpose_id(you, kit::Purpose::Value, 1), target.Min.y - card.Min.y, 0.25f));
    const ImRect marker(card.Min + at, card.Min + at + target.GetSize());
    // Painted after the loop, so the marker covers the slots it passes over and the number of the
    // slot it rests on.
    kit::fill_rect(painter, marker, 3.0f, warm);
    kit::paint_text_centred(painter, marker.GetCenter(), "YOU", {kit::Family::Proportional, 10.5f},
                            kit::theme_colour(Slot::background));

    const float right = card.Max.x - 24.0f;
    // The large place and its caption appear only where more than 200 points are free beside the
    // slots. Six cars at the full pitch end 18 + 160 + 54 = 232 points into the card, so the card
    // must be wider than 232 + 200 + 24 = 456.
    if (right - grid_right(layout, origin, grid.cars) > 200.0f) {
        constexpr kit::TextStyle big{kit::Family::Display, 34.0f};
        const ImVec2 size = kit::text_size(grid.place, big);
        kit::paint_text(painter, ImVec2(right - size.x, card.Min.y + 24.0f), grid.place, big, warm);
        const std::string caption = grid_caption(grid.cars, s.laps, s.ai_level);
        constexpr kit::TextStyle small{kit::Family::Proportional, 11.5f};
        const ImVec2 caption_size = kit::text_size(caption, small);
        kit::paint_text(painter, ImVec2(right - caption_size.x, card.Min.y + 28.0f + size.y), caption, small,
                        text_colour(0.6f));
    }
}

void weekend_card(const session::Session& s, ImDrawList& painter, const ImRect& card) {
    kit::paint_card_surface(painter, card, 0.0f);
    kit::paint_small_heading(painter, card.Min + ImVec2(18, 16), "The weekend");
    struct Block {
        std::string_view name;
        std::string value;
        kit::IconKind icon;
        bool race;
    };
    const std::array<Block, 3> blocks = {{
        {"Practice", fmt::format("{} min", s.practice_minutes), kit::IconKind::Clock, false},
        {"Qualifying", fmt::format("{} min", s.qualifying_minutes), kit::IconKind::Stopwatch, false},
        {"Race", kit::counted(s.laps, "lap", "laps"), kit::IconKind::Trophy, true},
    }};
    const float y = card.Min.y + 70.0f;
    const auto centre_x = [&](std::size_t i) {
        // The centres of three equal parts, at 1/6, 3/6 and 5/6 of the width: a card 600 wide has
        // them at 100, 300 and 500.
        return card.Min.x + card.GetWidth() * (2.0f * static_cast<float>(i) + 1.0f) / 6.0f;
    };
    // Drawn before the blocks, because each dot is filled with the background colour and so hides
    // the stretch of line behind its icon.
    painter.AddLine(ImVec2(centre_x(0), y - 10), ImVec2(centre_x(2), y - 10),
                    kit::paint_colour(kit::scaled(kit::theme_colour(Slot::line), 0.8f)), 1.0f);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const Block& b = blocks[i];
        // The ID is made from the start and end of the name, since a string_view need not end in a
        // null character.
        const kit::OpacityScope fade(motion::appear(
            ImGui::GetID(b.name.data(), b.name.data() + b.name.size()), 0.06f * static_cast<float>(i)));
        const Colour colour = kit::theme_colour(b.race ? Slot::accent_warm : Slot::accent);
        const ImVec2 c(centre_x(i), y - 10);
        const ImRect dot(c - ImVec2(16, 16), c + ImVec2(16, 16));
        kit::fill_rect(painter, dot, 16.0f, kit::theme_colour(Slot::background));
        kit::stroke_inside(painter, dot, 16.0f, 1.5f, colour);
        kit::draw_icon(painter, b.icon, ImRect(c - ImVec2(8, 8), c + ImVec2(8, 8)), colour);
        kit::paint_text_centred(painter, ImVec2(c.x, y + 20), b.name, {kit::Family::Proportional, 12.0f},
                                text_colour());
        kit::paint_text_centred(painter, ImVec2(c.x, y + 36), b.value, {kit::Family::Proportional, 13.0f},
                                colour);
    }
}

// Called after a preset or a row has been applied, with the success text or the error. A preset
// that stopped halfway may already have changed some keys, so the cached text is out of date after
// a failure too.
void notify(SessionPanelPlace& place, std::string text) {
    // Whatever happened, the file is read again next frame.
    place.drive.aids_cache.reset();
    place.notice = Notice{std::move(text), ImGui::GetTime()};
}

}  // namespace

void driving_aids_header(bool& every_aid) {
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    kit::paint_small_heading(painter, at + ImVec2(0, 7), "Driving aids");
    // Leaves 130 points for the chip at the right edge, but starts it at least 8 points in when
    // the panel is narrower than that.
    ImGui::SetCursorScreenPos(at + ImVec2(std::max(width - 130.0f, 8.0f), 0));
    // The label names what a click will do, not the present state. The flag flips at once, so
    // draw_driving_aids, which tests it after this call, shows or hides the rows in the same
    // frame.
    if (kit::choice_chip(every_aid ? "Fewer" : "Every aid", every_aid).clicked) every_aid = !every_aid;
}

void draw_driving_aids(SessionPanelPlace& place) {
    std::vector<kept::Aid>& kept_aids = place.edit.session.aids;
    // Without a folder there is no file to read, and the kept aids are laid over an empty text.
    // The result is worked out once per frame, so a choice made below shows from the next frame
    // on.
    const std::string file_text = place.documents ? aids_text(place.drive, *place.documents) : std::string();
    const std::string text = session::with_kept_aids(file_text, kept_aids);
    // Without a folder this path is only a name: the setter hands it back and writes nothing
    // there.
    const std::string path =
        place.documents ? aids_file(*place.documents) : std::string(session::k_aids_file);
    // A copy, because `set` changes the kept aids through its reference and the comparison at the
    // end needs the list as it was.
    const std::vector<kept::Aid> kept_before = kept_aids;
    const AidSetter set = aid_setter(place.set_aid, place.documents, kept_aids);
    ImGui::PushID("aids");
    driving_aids_header(place.drive.every_aid);
    ImGui::Dummy(ImVec2(0, 6));
    if (!place.documents) {
        const float width = std::max(ImGui::GetContentRegionAvail().x - 10.0f, 1.0f);
        constexpr kit::TextStyle style{kit::Family::Proportional, 12.0f};
        const kit::Response line =
            kit::reserve(0, kit::text_size(k_aids_kept_line, style, width), kit::Sense::Hover);
        kit::paint_text(*ImGui::GetWindowDrawList(), line.rect.Min, k_aids_kept_line, style,
                        text_colour(0.6f), width);
        ImGui::Dummy(ImVec2(0, 8));
    }
    if (std::optional<settings::IniPreset> preset =
            settings::draw_ini_presets("aids", settings::aids_presets(), text))
        notify(place, apply_aids_preset(set, path, *preset));
    if (place.drive.every_aid) {
        ImGui::Dummy(ImVec2(0, 14));
        if (auto chosen = settings::draw_ini_option_rows("aids", settings::aids_rows(), text))
            notify(place, apply_aids_choice(set, path, chosen->first, chosen->second));
    }
    // The list differs both when an aid was newly kept and when one was dropped after reaching the
    // file, so either change is saved, and an idle frame saves nothing. The callback is empty by
    // default, and calling an empty std::function throws, hence the test.
    if (kept_aids != kept_before && place.save_kept_aids) place.save_kept_aids(kept_aids);
    ImGui::PopID();
}

std::size_t session_option_columns(float width) {
    return width >= 900.0f ? 3 : 2;
}

void draw_session_panel(SessionPanelPlace& place) {
    session::Session& s = place.edit.session;
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    ImGui::PushID("session-panel");

    const auto kind_index = static_cast<std::size_t>(s.kind);
    // The choice is an index cast straight to the kind, so the labels must keep the order of the
    // enum. It is stored before anything below is laid out, so the new kind's cards appear in the
    // same frame.
    if (auto chosen = kit::segmented_choice(1, k_session_kind_labels, kind_index, 42.0f))
        s.kind = static_cast<SessionKind>(*chosen);
    ImGui::Dummy(ImVec2(0, 14));

    const float width = ImGui::GetContentRegionAvail().x - 10.0f;
    // From here the cards are placed by hand: `at` moves down by each card's height plus a gap of
    // 14, and ImGui's own cursor is only brought level after the last row.
    ImVec2 at = ImGui::GetCursorScreenPos();
    if (s.kind == SessionKind::Race || s.kind == SessionKind::Weekend) {
        const ImRect card(at, at + ImVec2(width, 118));
        if (s.kind == SessionKind::Race)
            race_grid_card(place, painter, card);
        else
            weekend_card(s, painter, card);
        at.y += 118 + 14;
    }

    // The weather card takes the full width for its chips and stands outside the columns, which is
    // why option_cards does not list it.
    draw_session_options(place.edit, ImRect(at, at + ImVec2(width, 92)), SessionOption::Weather);
    at.y += 106;
    const std::vector<SessionOption> cards = option_cards(s.kind, place.engineer_card);
    const std::size_t columns = session_option_columns(width);
    const float n = static_cast<float>(columns);
    // The gaps between the columns come off first. A width of 928 gives three columns of (928 -
    // 28) / 3 = 300, starting at 0, 314 and 628.
    const float card_width = (width - 14.0f * (n - 1)) / n;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        // Cards fill a row from left to right before the next begins, 106 points lower (92 of card
        // and 14 of gap). With three columns, card index 4 goes to the second column of the second
        // row.
        const ImVec2 corner = at + ImVec2(static_cast<float>(i % columns) * (card_width + 14.0f),
                                          static_cast<float>(i / columns) * 106.0f);
        draw_session_options(place.edit, ImRect(corner, corner + ImVec2(card_width, 92)), cards[i]);
    }
    // Rows are rounded up so that a part-filled last row counts in full: 10 cards in 3 columns
    // take 12 / 3 = 4 rows, or 424 points.
    at.y += static_cast<float>((cards.size() + columns - 1) / columns) * 106.0f;
    ImGui::SetCursorScreenPos(at);
    // Moving the cursor alone does not make the window's content taller. An item placed here, even
    // one of no height, does, so the area can scroll down past the cards.
    ImGui::Dummy(ImVec2(width, 0));

    ImGui::Dummy(ImVec2(0, 10));
    draw_driving_aids(place);
    ImGui::PopID();
}

}  // namespace vd::app
