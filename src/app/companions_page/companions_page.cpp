// Vector arithmetic on the toolkit's points.
#define IMGUI_DEFINE_MATH_OPERATORS

#include "app/companions_page/companions_page.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "app/app.h"
#include "app/game_places.h"
#include "base/text.h"
#include "instance/companions.h"
#include "instance/outside_programs.h"
#include "kept/settings.h"
#include "kit/button.h"
#include "kit/card.h"
#include "kit/controls.h"
#include "kit/fonts.h"
#include "kit/icons.h"
#include "kit/key_hash.h"
#include "kit/motion.h"
#include "kit/text_block.h"
#include "kit/theme.h"
#include "kit/widget.h"
#include "platform/paths.h"

namespace vd::app {

namespace {

using kit::Slot;

// A folder or a missing path gives false, so neither can be listed as a program.
bool is_regular_file(std::string_view path) {
    return platform::file_kind(path) == platform::FileKind::File;
}

// Joins one name at a time, so the separators are left to platform::join.
std::string under(std::string_view base, std::initializer_list<std::string_view> names) {
    std::string path(base);
    for (std::string_view name : names)
        path = platform::join(path, name);
    return path;
}

// The program folders: the 32-bit one and the other. In the game's Proton prefix where it has one (the
// Windows world the tools run in there), else from the environment or their usual places.
std::pair<std::string, std::string> program_folders(const platform::Os& os,
                                                    const std::optional<std::string>& game_prefix) {
    // With a prefix the environment is not read at all, since the tools live in the game's own
    // Windows drive.
    if (game_prefix) {
        const std::string drive_c = under(*game_prefix, {"pfx", "drive_c"});
        // The 32-bit folder comes first; known_tools unpacks the pair in that order.
        return {platform::join(drive_c, "Program Files (x86)"), platform::join(drive_c, "Program Files")};
    }
    return {os.env("ProgramFiles(x86)").value_or("C:\\Program Files (x86)"),
            os.env("ProgramFiles").value_or("C:\\Program Files")};
}

}  // namespace

// Sets only the name, path and pause; the switches keep the defaults of kept::Companion.
kept::Companion new_companion(std::string name, std::string path) {
    kept::Companion c;
    c.name = std::move(name);
    c.path = std::move(path);
    c.delay = k_added_delay;
    return c;
}

// Drops only the last extension: "tool.v2.exe" becomes "tool.v2". A name whose only dot comes
// first, such as ".tool", stays whole, and so do "." and "..". The result is made valid UTF-8
// last, because a path may hold other bytes.
std::string name_from_path(std::string_view path) {
    std::string_view name = platform::file_name(path);
    if (name != "." && name != "..") {
        const std::size_t dot = name.rfind('.');
        if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    }
    return utf8_lossy(name);
}

// Adds at most one entry, for the first candidate that is a file, so the order of `candidates` is
// the order of preference. When none exists `tools` stays as it was.
void first_existing_path(std::vector<KnownTool>& tools, std::string_view label,
                         const std::vector<std::string>& candidates) {
    for (const std::string& candidate : candidates) {
        if (is_regular_file(candidate)) {
            tools.push_back({std::string(label), candidate});
            return;
        }
    }
}

// The page calls this each time it is drawn, so a tool leaves the list once it is among the
// companions and comes back when it is removed there.
std::vector<KnownTool> known_tools(const platform::Os& os, const std::optional<std::string>& engineer_path,
                                   const std::vector<kept::Companion>& listed,
                                   const std::optional<std::string>& game_prefix) {
    const auto [x86, programs] = program_folders(os, game_prefix);
    std::vector<KnownTool> tools;
    first_existing_path(
        tools, "SimHub",
        {under(x86, {"SimHub", "SimHubWPF.exe"}), under(programs, {"SimHub", "SimHubWPF.exe"})});
    first_existing_path(tools, "Crew Chief",
                        {under(x86, {"Britton IT Ltd", "CrewChiefV4", "CrewChiefV4.exe"}),
                         under(programs, {"Britton IT Ltd", "CrewChiefV4", "CrewChiefV4.exe"})});
    // This path is taken as given, without the file check the other tools go through.
    if (engineer_path) tools.push_back({"Lapwise", *engineer_path});
    // Paths are compared by platform::paths_equal instead of as plain text, and the label plays no
    // part: a companion the driver has renamed still hides its tool.
    std::erase_if(tools, [&](const KnownTool& tool) {
        return std::ranges::any_of(
            listed, [&](const kept::Companion& c) { return platform::paths_equal(c.path, tool.path); });
    });
    return tools;
}

// Returns whether a companion was added; saving the settings is left to the caller. On failure
// both fields keep their text, so the driver can correct the path instead of typing it again.
bool add_program(AddProgramForm& form, std::vector<kept::Companion>& companions) {
    const std::string path(trim(form.path_text));
    std::string name(trim(form.name_text));
    // Must come before `name` is used in the message and the companion, since the name field may
    // be left blank.
    if (name.empty()) name = name_from_path(path);
    if (!is_regular_file(path)) {
        form.message = utf8_lossy(path) + " is not a program here";
        form.message_ok = false;
        return false;
    }
    // The message is built before the next lines move `name` away.
    form.message = name + " added";
    form.message_ok = true;
    companions.push_back(new_companion(std::move(name), path));
    form.name_text.clear();
    form.path_text.clear();
    form.pick.drop_answer();  // an answer still to come is thrown away when it comes
    return true;
}

// Returns true only while the dialog is still open, which tells the page to keep asking for
// frames. An answer, a failure or a cancelled dialog gives false.
bool take_dialog_answer(AddProgramForm& form) {
    if (!form.pick.choosing()) return false;
    const instance::BrowseSlot::Polled polled = form.pick.poll();
    switch (polled.outcome) {
        case instance::BrowseSlot::Outcome::Waiting:
            return true;
        case instance::BrowseSlot::Outcome::Chosen:
            form.path_text = utf8_lossy(polled.text);
            // A name already typed is kept; only a blank one is filled in from the chosen file.
            if (trim(form.name_text).empty()) form.name_text = name_from_path(polled.text);
            return false;
        case instance::BrowseSlot::Outcome::Failed:
            form.message = polled.text;
            form.message_ok = false;
            return false;
        // Cancelling leaves the fields and any earlier message as they were.
        case instance::BrowseSlot::Outcome::Cancelled:
        case instance::BrowseSlot::Outcome::Nothing:
            return false;
    }
    return false;
}

// Only StartNow gives a text to show, whether the start worked or failed. The other kinds change
// the list in place and return nothing. The list's order is the order in which the programs start,
// so Up and Down change more than the display.
std::optional<std::string> apply_card_press(platform::Os& os, std::vector<kept::Companion>& companions,
                                            const CardPress& press) {
    const std::size_t i = press.index;
    // A press on a card that is no longer there is dropped.
    if (i >= companions.size()) return std::nullopt;
    switch (press.kind) {
        case CardPress::Kind::StartNow: {
            auto started = instance::spawn_program(os, companions[i]);
            return started ? companions[i].name + " started" : started.error().text;
        }
        // Up on the first card and Down on the last do nothing, even if such a press arrives
        // although their buttons are inactive.
        case CardPress::Kind::Up:
            if (i > 0) std::swap(companions[i - 1], companions[i]);
            break;
        case CardPress::Kind::Down:
            if (i + 1 < companions.size()) std::swap(companions[i], companions[i + 1]);
            break;
        case CardPress::Kind::Remove:
            companions.erase(companions.begin() + static_cast<std::ptrdiff_t>(i));
            break;
    }
    return std::nullopt;
}

// n columns of at least 300 points with gaps of 14 need 314 * n - 14 points. So 614 gives (614 +
// 14) / 314 = 2 columns, 613 still gives one, and a narrower page never gets fewer than one.
int engineer_columns(float width) {
    return std::max(1, static_cast<int>(std::floor((width + 14.0f) / 314.0f)));
}

// ---- drawing ----

namespace {

// An id for an item of a list.
std::uint64_t item_key(std::string_view tag, std::size_t index) {
    return kit::key_hash_text(fmt::format("{}#{}", tag, index));
}

kit::Colour muted() {
    return kit::scaled(kit::theme_colour(Slot::text), 0.6f);
}

void text_at(ImDrawList& painter, ImVec2 at, std::string_view text, float size, kit::Colour colour,
             float wrap = 0.0f) {
    kit::paint_text(painter, at, text, {kit::Family::Proportional, size}, colour, wrap);
}

// A line of text taking its room in the layout.
void text_line(std::string_view text, float size, kit::Colour colour, float wrap = 0.0f) {
    // The size is measured with the same style and wrap the text is painted with, so a wrapped
    // text reserves the height it really takes.
    const kit::TextStyle style{kit::Family::Proportional, size};
    const kit::Response r = kit::reserve(0, kit::text_size(text, style, wrap), kit::Sense::Hover);
    kit::paint_text(*ImGui::GetWindowDrawList(), r.rect.Min, text, style, colour, wrap);
}

// Painting on the draw list takes no room in the layout, so `space_after` counts from the
// heading's top and must cover its height too.
void heading(std::string_view text, float space_after) {
    kit::paint_small_heading(*ImGui::GetWindowDrawList(), ImGui::GetCursorScreenPos(), text);
    ImGui::Dummy({1, space_after});
}

// Puts a label 8 points to the right of the last item, in a box 22 points tall with the text
// centred in it: a text 12 points high starts 5 points down.
void small_text_after(std::string_view text, float size, kit::Colour colour) {
    ImGui::SameLine(0, 8);
    const kit::TextStyle style{kit::Family::Proportional, size};
    const ImVec2 size_of = kit::text_size(text, style);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const kit::Response r = kit::reserve(0, {size_of.x, 22}, kit::Sense::Hover);
    kit::paint_text(*ImGui::GetWindowDrawList(), {r.rect.Min.x, at.y + (22 - size_of.y) / 2}, text, style,
                    colour);
}

// The controls row of one card: the two switches and the pause.
bool start_with_game_row(kept::Companion& companion, std::size_t index) {
    // The switches carry the same names on every card, and the pushed index keeps their ids apart.
    ImGui::PushID(static_cast<int>(index));
    bool changed = false;
    // The results are joined with |=, which does not stop early, so each control is drawn even
    // after an earlier one has changed.
    changed |= kit::toggle_switch("enabled", companion.enabled).changed;
    small_text_after("Start with the game", 12, kit::theme_colour(Slot::text));
    ImGui::SameLine(0, 18);
    // The slider works on a clamped copy. A kept pause outside 0 to 30 is not rewritten by being
    // shown, only once the slider is moved.
    double delay = std::clamp(static_cast<double>(companion.delay), 0.0, 30.0);
    if (kit::stepped_slider(item_key("delay", index), delay, 0.0, 30.0, 0.5, 140)) {
        companion.delay = static_cast<float>(delay);
        changed = true;
    }
    small_text_after(fmt::format("after {:.1f} s", companion.delay), 12, muted());
    ImGui::SameLine(0, 18);
    changed |= kit::toggle_switch("close", companion.close_with_game).changed;
    small_text_after("Close with it", 12, kit::theme_colour(Slot::text));
    ImGui::PopID();
    return changed;
}

enum class Glyph : std::uint8_t { Play, Up, Down, Cross };

// One small icon button of a card; clicked this frame.
bool icon_button(ImGuiID id, const ImRect& rect, Glyph glyph, std::string_view tip, bool active) {
    // An inactive button senses hover only: it still shows its tip but cannot report a click.
    const kit::Response r = kit::interact(id, rect, active ? kit::Sense::Click : kit::Sense::Hover);
    const float hov =
        kit::animate_amount(kit::purpose_id(id, kit::Purpose::Hover), r.hovered && active, 0.14f);
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    const kit::Colour base = active ? kit::blend(muted(), kit::theme_colour(Slot::accent), hov)
                                    : kit::scaled(kit::theme_colour(Slot::text), 0.2f);
    if (hov > 0) kit::fill_rect(painter, rect, 6, kit::scaled(kit::theme_colour(Slot::accent), 0.12f * hov));
    const ImVec2 c = rect.GetCenter();
    const ImU32 colour = kit::paint_colour(base);
    switch (glyph) {
        case Glyph::Play:
            kit::draw_icon(painter, kit::IconKind::Play, {c - ImVec2(8, 8), c + ImVec2(8, 8)}, base);
            break;
        case Glyph::Up:
            // Screen y grows downwards, so the tip at c.y - 4 points up; the Down triangle mirrors
            // it.
            painter.AddTriangleFilled({c.x - 5, c.y + 3}, {c.x + 5, c.y + 3}, {c.x, c.y - 4}, colour);
            break;
        case Glyph::Down:
            painter.AddTriangleFilled({c.x - 5, c.y - 3}, {c.x + 5, c.y - 3}, {c.x, c.y + 4}, colour);
            break;
        case Glyph::Cross:
            painter.AddLine({c.x - 5, c.y - 5}, {c.x + 5, c.y + 5}, colour, 1.8f);
            painter.AddLine({c.x - 5, c.y + 5}, {c.x + 5, c.y - 5}, colour, 1.8f);
            break;
    }
    if (r.hovered) {
        // A string_view need not end in a null, so its length is passed along. The fixed format
        // also keeps the tip from being read as one.
        ImGui::SetTooltip("%.*s", static_cast<int>(tip.size()), tip.data());
        if (active) kit::show_pointing_hand();
    }
    return r.clicked;
}

// One card; the press made on it this frame, if any.
std::optional<CardPress> companion_card(kept::Companion& companion, std::size_t index, std::size_t count,
                                        bool& changed) {
    // Draws one card and hands its press back instead of acting on it, because the caller is still
    // walking the list that the press may reorder or shorten. Edits to the switches and the pause
    // go straight into `companion` and are reported through `changed`.
    const float width = ImGui::GetContentRegionAvail().x - 8;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    // Each card enters 0.04 seconds after the one above it.
    const float progress =
        motion::appear(kit::widget_id(item_key("companion", index)), static_cast<float>(index) * 0.04f);
    // The card starts 18 points to the right and slides to its place as `progress` reaches 1.
    const float slide = 18.0f * (1.0f - progress);
    const ImRect card(origin + ImVec2(slide, 0), origin + ImVec2(slide + width, 92));
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    // Holds until the function returns, so the buttons and the controls row fade in with the card.
    kit::OpacityScope fade(progress);
    kit::paint_card_surface(painter, card, 0.0f);

    const kit::Colour accent = kit::theme_colour(Slot::accent);
    const kit::Colour text = kit::theme_colour(Slot::text);
    const ImVec2 badge = card.Min + ImVec2(30, 30);
    // The number is the place in the starting order, counted from 1. A disabled companion keeps
    // its number and is only dimmed.
    painter.AddCircleFilled(
        badge, 15,
        kit::paint_colour(kit::scaled(companion.enabled ? accent : text, companion.enabled ? 0.2f : 0.08f)));
    kit::paint_text_centred(painter, badge, std::to_string(index + 1), {kit::Family::Proportional, 13},
                            companion.enabled ? accent : text);
    text_at(painter, card.Min + ImVec2(58, 22 - 9), companion.name, 16,
            companion.enabled ? text : kit::scaled(text, 0.5f));
    // The wrap width leaves 58 points for the badge on the left and 150 for the buttons on the
    // right.
    text_at(painter, card.Min + ImVec2(58, 42 - 4), utf8_lossy(companion.path), 11.5f, muted(),
            card.GetWidth() - 58 - 150);

    std::optional<CardPress> press;
    const ImGuiID id = kit::widget_id(item_key("companion-buttons", index));
    // The first card cannot go up nor the last one down. With a single card both are inactive.
    const struct {
        Glyph glyph;
        std::string_view tip;
        CardPress::Kind kind;
        bool active;
    } buttons[] = {{Glyph::Play, "start it now", CardPress::Kind::StartNow, true},
                   {Glyph::Up, "up", CardPress::Kind::Up, index > 0},
                   {Glyph::Down, "down", CardPress::Kind::Down, index + 1 < count},
                   {Glyph::Cross, "remove", CardPress::Kind::Remove, true}};
    for (std::size_t b = 0; b < std::size(buttons); ++b) {
        // Four buttons 30 wide stand 34 apart, which takes the 136: the last begins 34 points from
        // the card's right edge and ends 4 from it.
        const float left = card.Max.x - 136 + 34.0f * static_cast<float>(b);
        const ImRect rect({left, card.Min.y + 14}, {left + 30, card.Min.y + 44});
        // The buttons share one base id and are told apart by their number `b`, so their order in
        // the table decides their ids.
        if (icon_button(kit::purpose_id(id, kit::Purpose::Press, static_cast<std::uint32_t>(b)), rect,
                        buttons[b].glyph, buttons[b].tip, buttons[b].active))
            press = CardPress{buttons[b].kind, index};
    }

    ImGui::SetCursorScreenPos(card.Min + ImVec2(58, 58));
    changed |= start_with_game_row(companion, index);
    // The controls row moved the cursor into the card. It goes back to the origin without the
    // slide, and the full card is reserved from there, so cards below do not shift during the
    // entrance.
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy({width, 92});
    return press;
}

// Takes the same width and 92 points of height as a companion's card, so the page keeps its shape
// when the first program is added.
void empty_state() {
    const float width = ImGui::GetContentRegionAvail().x - 8;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImRect card(origin, origin + ImVec2(width, 92));
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    kit::paint_card_surface(painter, card, 0.0f);
    const ImVec2 icon = card.Min + ImVec2(30, 46);
    kit::draw_icon(painter, kit::IconKind::People, {icon - ImVec2(14, 14), icon + ImVec2(14, 14)},
                   kit::theme_colour(Slot::accent));
    text_at(painter, card.Min + ImVec2(62, 26), "Nothing starts with the game yet", 16,
            kit::theme_colour(Slot::text));
    text_at(painter, card.Min + ImVec2(62, 52),
            "SimHub, Crew Chief, a telemetry tool, a stream deck \u2014 add them below.", 12, muted());
    ImGui::Dummy({width, 92});
}

void engineer_grid(const CompanionsPageParts& parts) {
    const float width = ImGui::GetContentRegionAvail().x - 8;
    const int columns = engineer_columns(width);
    // The gaps come off before the width is shared out: 1000 points make 3 columns, and (1000 -
    // 28) / 3 gives cards 324 wide.
    const float card_width = (width - 14.0f * static_cast<float>(columns - 1)) / static_cast<float>(columns);
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    const int count = static_cast<int>(std::size(k_engineer_cards));
    for (int i = 0; i < count; ++i) {
        const EngineerCard& card = k_engineer_cards[i];
        // Cards fill a row from left to right and then the next. The row step of 110 is the card's
        // 96 points and a gap of 14.
        const ImVec2 at = origin + ImVec2(static_cast<float>(i % columns) * (card_width + 14.0f),
                                          static_cast<float>(i / columns) * 110.0f);
        const ImGuiID id = kit::widget_id(item_key("known", static_cast<std::size_t>(i)));
        const float progress = motion::appear(id, static_cast<float>(i) * 0.04f);
        // The card rises 10 points into place during its entrance; the room reserved at the end
        // does not move with it.
        const ImRect place(at + ImVec2(0, 10 * (1 - progress)),
                           at + ImVec2(card_width, 96 + 10 * (1 - progress)));
        const kit::Response r = kit::interact(id, place, kit::Sense::Click);
        kit::OpacityScope fade(progress);
        const kit::CardHover hover = kit::animated_card_surface(painter, place, r.hovered, id);
        if (card.made_for_this_launcher) kit::paint_inset_panel(painter, hover.rect);
        // The contents are placed from the rectangle the surface returns, not from `place`, so
        // they follow whatever the hover does to the card.
        const ImRect& box = hover.rect;
        const ImVec2 badge = box.Min + ImVec2(28, 28);
        painter.AddCircleFilled(badge, 14,
                                kit::paint_colour(kit::scaled(kit::theme_colour(Slot::accent), 0.2f)));
        // This takes the first byte, so a card's name has to begin with an ASCII character.
        kit::paint_text_centred(painter, badge, card.name.substr(0, 1), {kit::Family::Proportional, 14},
                                kit::theme_colour(Slot::accent));
        text_at(painter, box.Min + ImVec2(52, 12), card.name, 15.5f, kit::theme_colour(Slot::text));
        if (card.made_for_this_launcher) {
            // The tag stands 10 points after the name, whose width must be measured in the same
            // style as it was painted.
            const float name_width = kit::text_size(card.name, {kit::Family::Proportional, 15.5f}).x;
            text_at(painter, box.Min + ImVec2(52 + name_width + 10, 16), "MADE FOR THIS LAUNCHER", 9.5f,
                    kit::theme_colour(Slot::accent_warm));
        }
        text_at(painter, box.Min + ImVec2(18, 48), card.blurb, 11.5f, muted(), card_width - 36);
        // The word fades in with the hover and is set from its right end, so it keeps 14 points
        // from the edge whatever its width.
        if (hover.hover > 0) {
            const kit::TextStyle style{kit::Family::Proportional, 10};
            const float w = kit::text_size("WEBSITE", style).x;
            kit::paint_text(painter, {box.Max.x - 14 - w, box.Min.y + 12}, "WEBSITE", style,
                            kit::scaled(kit::theme_colour(Slot::accent), hover.hover));
        }
        if (r.hovered) kit::show_pointing_hand();
        if (r.clicked) {
            // Only a failure to open the page raises a notice.
            if (auto opened = instance::open_web_page(parts.os, card.address); !opened)
                parts.notice = Notice{opened.error().text, parts.now};
        }
    }
    // Rounds up, so a last row that is only partly filled still counts: 7 cards in 3 columns make
    // 3 rows, which take 2 * 110 + 96 = 316 points with no gap after the last.
    const int rows = (count + columns - 1) / columns;
    ImGui::Dummy({width, static_cast<float>(rows - 1) * 110.0f + 96.0f});
}

// A one-line field of 14-point text with a hint.
void text_field(const char* id, std::string& text, std::string_view hint, float width) {
    const kit::FontAt f = kit::font(kit::Family::Proportional, 14.0f);
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    // The scale belongs to the window and outlasts this call, so it is kept here and put back
    // after the field. Without that, later widgets in the window would be scaled too.
    const float saved_scale = window->FontWindowScale;
    ImGui::PushFont(f.font);
    // The font may be loaded at another size than the one wanted; the ratio of the two brings the
    // field's text to f.size.
    ImGui::SetWindowFontScale(saved_scale * f.size / (f.font->FontSize * f.font->Scale));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {8, 7});
    ImGui::SetNextItemWidth(width);
    // The hint is copied into a string because ImGui needs it to end in a null. The copy lives
    // until the call returns.
    ImGui::InputTextWithHint(id, std::string(hint).c_str(), &text);
    ImGui::PopStyleVar();
    ImGui::SetWindowFontScale(saved_scale);
    ImGui::PopFont();
}

bool add_program_row(const CompanionsPageParts& parts) {
    AddProgramForm& form = parts.form;
    const float width = ImGui::GetContentRegionAvail().x;
    text_field("##companion-name", form.name_text, "Name", 180);
    ImGui::SameLine(0, 8);
    // The path field takes what the name (180), Browse (110), Add (120) and three gaps of 8 leave:
    // 900 points give 466. On a narrow page it stops at 120.
    text_field("##companion-path", form.path_text, "The program \u2014 choose it with Browse",
               std::max(120.0f, width - 180 - 110 - 120 - 8 * 3));
    ImGui::SameLine(0, 8);
    // Read once, so that the label and the check on the press agree within the frame. While a
    // dialog is open the button shows that and ignores presses.
    const bool choosing = form.pick.choosing();
    if (kit::secondary_button(choosing ? "Choosing\u2026" : "Browse", 110, 30).clicked && !choosing) {
        (void)form.pick.press(parts.os, platform::FileDialogKind::File, instance::k_choose_companion_title);
    }
    ImGui::SameLine(0, 8);
    bool added = false;
    // Runs before the message is drawn, so the outcome of a press shows in the same frame.
    if (kit::accent_button("Add", 120, 30, false).clicked) added = add_program(form, parts.kept.companions);
    if (form.message) {
        ImGui::Dummy({1, 6});
        text_line(*form.message, 12, kit::theme_colour(form.message_ok ? Slot::good : Slot::accent_warm));
    }
    return added;
}

}  // namespace

// Draws the page from top to bottom and applies each edit to parts.kept as it happens. Returns
// whether anything was changed, after the settings have been saved.
bool draw_companions_page(const CompanionsPageParts& parts) {
    bool changed = false;
    auto& companions = parts.kept.companions;

    text_line(
        "Everything you run beside the game, started with it \u2014 in this order, each after its pause "
        "\u2014 and closed when it closes.",
        14, muted(), ImGui::GetContentRegionAvail().x - 8);
    ImGui::Dummy({1, 10});

    // The press is applied only after the loop: removing or swapping inside it would change the
    // list under the index and the reference in use.
    std::optional<CardPress> press;
    for (std::size_t i = 0; i < companions.size(); ++i) {
        if (auto pressed = companion_card(companions[i], i, companions.size(), changed)) press = pressed;
        // ImGui adds its item spacing after the card and again after this filler, so both are
        // taken off to leave 10 points between cards.
        ImGui::Dummy({1, 10 - ImGui::GetStyle().ItemSpacing.y * 2});
    }
    if (companions.empty()) empty_state();
    if (press) {
        if (auto started = apply_card_press(parts.os, companions, *press))
            parts.notice = Notice{*started, parts.now};
        changed = true;
    }

    ImGui::Dummy({1, 8});
    heading("Your engineers", 24);
    engineer_grid(parts);

    ImGui::Dummy({1, 18});
    heading("Found on this machine", 22);
    // Worked out after the press was applied, so a tool removed above can be offered again in the
    // same frame.
    const std::vector<KnownTool> tools =
        known_tools(parts.os, parts.engineer_path, companions, parts.game_prefix);
    if (tools.empty()) {
        text_line("Nothing else known here yet \u2014 add any program below.", 12,
                  kit::scaled(kit::theme_colour(Slot::text), 0.5f));
    } else {
        for (std::size_t i = 0; i < tools.size(); ++i) {
            if (i > 0) ImGui::SameLine(0, 8);
            if (kit::choice_chip("+  " + tools[i].label, false).clicked) {
                // `tools` is a list of its own, so adding to `companions` does not disturb this
                // loop. The chip goes away at the next draw.
                companions.push_back(new_companion(tools[i].label, tools[i].path));
                changed = true;
            }
        }
    }

    // Asked before the form is drawn, so a chosen path appears in its field at once. While the
    // dialog is open the page asks for another frame in 0.2 seconds, so the answer is picked up
    // even without any input.
    if (take_dialog_answer(parts.form) && parts.window)
        parts.window->request_repaint_after(std::chrono::duration<double>(0.2));

    ImGui::Dummy({1, 18});
    heading("Add any program", 22);
    changed |= add_program_row(parts);

    // Saved once, after all the parts that can change something have run, however many changes the
    // frame brought.
    if (changed) kept::save_settings(parts.data_folder, parts.kept);
    return changed;
}

void show_companions_page(App& app, const PageFrame&) {
    // ImGui wants EndChild for each BeginChild whatever it returned, so the check for `app.os`
    // sits between the two and skips only the contents.
    ImGui::BeginChild("companions-scroll");
    if (app.os) {
        // The values are given by position and must follow the order of the fields in
        // CompanionsPageParts. The notice and the form are written through this const struct, so
        // they are the app's own and keep their state between frames.
        const CompanionsPageParts parts{app.kept,
                                        app.notice,
                                        ImGui::GetTime(),
                                        app.engineer_path,
                                        app.companions_page.add_program,
                                        *app.os,
                                        app.data_folder,
                                        app.window.get(),
                                        game_places(app).prefix};
        draw_companions_page(parts);
    }
    ImGui::EndChild();
}

}  // namespace vd::app
