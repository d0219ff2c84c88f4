// Vector arithmetic on the toolkit's points.
#define IMGUI_DEFINE_MATH_OPERATORS

#include "app/shaders/shaders_page.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/game_places.h"
#include "app/settings/rows.h"
#include "app/settings/settings_requests.h"
#include "app/shaders/patch_builds.h"
#include "games/assetto_corsa/content/content_scan.h"
#include "games/assetto_corsa/machine/documents.h"
#include "kit/card.h"
#include "kit/context_memory.h"
#include "kit/icons.h"
#include "kit/motion.h"
#include "kit/text.h"
#include "kit/text_block.h"
#include "kit/theme.h"
#include "kit/widget.h"
#include "platform/paths.h"

namespace vd::app {

namespace {

using kit::Colour;
using kit::Slot;

constexpr float k_card_min_width = 300;
constexpr float k_card_gap = 14;
constexpr float k_card_height = 84;
// The card height plus the gap, 84 + 14; a change to either has to be carried over here.
constexpr float k_row_pitch = 98;
constexpr float k_chip_height = 26;  // as the kit draws a choice chip
// Used both to measure the chips and to paint them; with two different styles the labels would not
// fit their boxes.
constexpr kit::TextStyle k_chip_style{kit::Family::Proportional, 12.0f};

void space(float points) {
    ImGui::Dummy({0, points});
}

// The loader and the folder are both needed. One without the other counts as not installed, though
// there is still something to remove.
bool installed(const ac::ShaderPatchState& state) {
    return state.has_loader && state.has_folder;
}

// `text` wrapped at `wrap`, its left edge at `at.x` and its middle at `at.y`.
void paint_wrapped_left_centred(ImDrawList& painter, ImVec2 at, std::string_view text, kit::TextStyle style,
                                Colour c, float wrap) {
    // Measured with the same wrap as it is painted, so a text of several lines is centred as a
    // block: 28 points high around 46 begins at 32.
    const ImVec2 size = kit::text_size(text, style, wrap);
    kit::paint_text(painter, {at.x, at.y - size.y / 2}, text, style, c, wrap);
}

// A line of text at the cursor, wrapped at `width`, taking its room.
void text_line(std::string_view text, float size, Colour c, float width) {
    const kit::TextStyle style{kit::Family::Proportional, size};
    const kit::Response r = kit::reserve(0, kit::text_size(text, style, width), kit::Sense::Hover);
    kit::paint_text(*ImGui::GetWindowDrawList(), r.rect.Min, text, style, c, width);
}

// Paints at the cursor without moving it, so callers leave 24 points of space afterwards for the
// heading itself.
void small_heading(std::string_view text) {
    kit::paint_small_heading(*ImGui::GetWindowDrawList(), ImGui::GetCursorScreenPos(), text);
}

// Makes the same three-way choice as patch_badge; the two have to agree, since the colour and the
// word share one badge.
Colour badge_colour(const ac::ShaderPatchState& state) {
    if (installed(state)) return kit::theme_colour(Slot::good);
    if (state.has_loader || state.has_folder) return kit::theme_colour(Slot::accent_warm);
    return kit::with_opacity(Slot::text, 0.5f);
}

// The room is reserved before the visibility test, so the page keeps its length when the card is
// scrolled away.
void draw_head_card(const ac::ShaderPatchState& state, float width) {
    const ImRect card = kit::reserve(0, {width, 132}, kit::Sense::Hover).rect;
    if (!ImGui::IsRectVisible(card.Min, card.Max)) return;  // scrolled away: nothing to paint or move
    const float a = motion::appear(ImGui::GetID("csp-head"), 0);
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    kit::paint_card_surface(painter, card, 0);
    const float x0 = card.Min.x, y0 = card.Min.y, x1 = card.Max.x, y1 = card.Max.y;

    const bool full = kit::current_looks().motion == Motion::Full;
    const float t = static_cast<float>(ImGui::GetTime());
    // With full motion the glow's radius swells by 0 to 4 points and back in about 5.7 seconds (2
    // pi / 1.1). Otherwise it rests at the middle value of 2, and no repaint is asked for on its
    // account.
    const float q = full ? 4 * (0.5f - 0.5f * std::cos(1.1f * t)) : 2.0f;
    if (full) kit::request_repaint();
    const ImVec2 centre{x0 + 66, card.GetCenter().y};
    for (float radius : {30.0f, 39.0f, 48.0f})
        painter.AddCircleFilled(centre, radius + q,
                                kit::paint_colour(kit::with_opacity(Slot::accent, 0.05f * a)), 48);
    kit::draw_icon(painter, kit::IconKind::Sparkle, {centre - ImVec2(17, 17), centre + ImVec2(17, 17)},
                   kit::with_opacity(Slot::accent, a));

    kit::paint_text_left_centred(painter, {x0 + 128, y0 + 34}, "Custom Shaders Patch",
                                 {kit::Family::Display, 26.88f}, kit::with_opacity(Slot::text, a));
    const std::string status = installed(state) ? "In the game, and loaded every time it starts."
                                                : ac::shader_patch_state_text(state);
    // The text starts 128 points in and wraps at width - 360, so it ends 232 points from the right
    // edge, 42 short of the badge. The lower bound keeps the wrap positive on a very narrow page.
    kit::paint_text(painter, {x0 + 128, y0 + 64}, status, {kit::Family::Proportional, 14.0f},
                    kit::with_opacity(Slot::text, 0.62f * a), std::max(1.0f, width - 360));
    kit::paint_text_left_centred(
        painter, {x0 + 128, y0 + 96}, "Weather, lights, rain and Lua apps \u2014 for Assetto Corsa alone.",
        {kit::Family::Proportional, 12.0f}, kit::with_opacity(Slot::text, 0.42f * a));

    // The badge is 30 points high, so the corner radius of 15 rounds its ends fully.
    const ImRect badge{{x1 - 190, y0 + 24}, {x1 - 24, y0 + 54}};
    const Colour tone = badge_colour(state);
    kit::fill_rect(painter, badge, 15, kit::scaled(tone, 0.14f));
    const float mid = badge.GetCenter().y;
    painter.AddCircleFilled({badge.Min.x + 18, mid}, 4, kit::paint_colour(kit::scaled(tone, a)));
    kit::paint_text_left_centred(painter, {badge.Min.x + 32, mid}, patch_badge(state),
                                 {kit::Family::Monospace, 12.0f}, kit::scaled(tone, a));

    if (installed(state) && state.version) {
        const kit::TextStyle style{kit::Family::Monospace, 26.0f};
        const std::string version = kit::shown_text(*state.version);
        kit::paint_text_right_centred(painter, {x1 - 24, y1 - 34}, version, style,
                                      kit::with_opacity(Slot::accent, a));
    }
}

// GET A BUILD beside TAKE IT OUT. True when the game folder was changed under the page.
bool draw_patch_management(App& app, const ac::ShaderPatchState& state, const std::string& game_folder,
                           float width) {
    bool look_again = false;
    const ImGuiStyle& style = ImGui::GetStyle();
    // Half an item spacing on each side of a cell makes one whole spacing between the cards. It is
    // pushed outside the table's `if` and popped after it, so the style stack balances even when
    // BeginTable returns false.
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, {style.ItemSpacing.x / 2, 0});
    if (ImGui::BeginTable("patch-management", 2, ImGuiTableFlags_SizingStretchSame, {width, 0})) {
        // The two cards stand as tall as the taller one was in the frame before.
        ImGuiStorage& memory = *ImGui::GetStateStorage();
        // Kept in the window's storage from frame to frame. On the first frame it reads 0, and
        // neither card is padded.
        const ImGuiID tallest_key = ImGui::GetID("tallest-body");
        const float tallest = memory.GetFloat(tallest_key, 0);
        float used[2] = {0, 0};
        ImGui::TableNextColumn();
        look_again = draw_patch_builds_section(app, game_folder, tallest, used[0]);
        ImGui::TableNextColumn();
        settings::settings_section("TAKE IT OUT", [&] {
            const float top = ImGui::GetCursorScreenPos().y;
            settings::hint_text(
                "Removes the loader and the patch's folder, and nothing under content. Your own settings in "
                "Documents stay for next time.");
            space(8);
            const bool there = state.has_loader || state.has_folder;
            ImGui::BeginDisabled(!there);
            const bool pressed = settings::action_button("REMOVE IT", false).clicked;
            ImGui::EndDisabled();
            if (pressed && there) {
                // `state` is the catalogue's record and does not change with the removal;
                // look_again makes the caller scan the game folder anew. The message is drawn
                // further down the page in this same frame.
                app.shaders_page.message = ac::remove_shader_patch(game_folder);
                look_again = true;
            }
            used[1] = pad_body_to(top, tallest);
        });
        // Compares the heights before padding. With bodies of 180 and 120 the first frame stores
        // 180 and asks for another frame; that one pads the shorter to 180, measures 180 again and
        // comes to rest. A taller body that shrinks brings the stored height down in the same way.
        const float needed = std::max(used[0], used[1]);
        if (needed != tallest) {
            memory.SetFloat(tallest_key, needed);
            kit::request_repaint();
        }
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
    return look_again;
}

// The module cards; the module pressed in this frame, if any (the last one).
std::optional<std::size_t> draw_module_cards(const ModuleSwitches& switches, bool patch_installed,
                                             float width) {
    const ModuleGrid grid = module_grid(width);
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    // Without the patch the cards are only dimmed; they can still be pressed, as the note above
    // them says.
    const float d = patch_installed ? 1.0f : 0.55f;
    std::optional<std::size_t> pressed;
    for (std::size_t j = 0; j < ac::k_patch_modules.size(); ++j) {
        const ac::PatchModule& module = ac::k_patch_modules[j];
        // Cards fill row by row: with 3 columns, card 4 stands in column 1 of row 1, counted from
        // 0.
        const auto column = static_cast<float>(j % static_cast<std::size_t>(grid.columns));
        const auto row = static_cast<float>(j / static_cast<std::size_t>(grid.columns));
        const ImVec2 place = origin + ImVec2(column * (grid.card_width + k_card_gap), row * k_row_pitch);
        // Scrolled away (with the room its entrance moves through): nothing to paint or press.
        if (!ImGui::IsRectVisible(place, place + ImVec2(grid.card_width, k_card_height + 10))) continue;
        // The id comes from the module's file name and not its position, so hover and switch
        // animations stay with the module if the list is reordered.
        const ImGuiID id = ImGui::GetID(fmt::format("csp-module{}", module.file).c_str());
        // Each card enters 0.03 after the one before it, rising 10 points into place as `a` goes
        // from 0 to 1. The area that takes the press moves with it.
        const float a = motion::appear(id, 0.03f * static_cast<float>(j));
        const ImVec2 at = place + ImVec2(0, (1 - a) * 10);
        const ImRect card{at, at + ImVec2(grid.card_width, k_card_height)};
        const kit::Response r = kit::interact(id, card, kit::Sense::Click);
        kit::animated_card_surface(painter, card, r.hovered, id);
        if (r.hovered) kit::show_pointing_hand();
        if (r.clicked) pressed = j;

        const ac::PatchToggle s = switches[j];
        // The switch knows only On and not On. Off and "the patch decides" leave the knob in the
        // same place, and the word below the description tells them apart.
        const float v =
            kit::animate_amount(kit::purpose_id(id, kit::Purpose::Value), s == ac::PatchToggle::On, 0.18f);
        kit::paint_text_left_centred(painter, at + ImVec2(18, 22), module.label,
                                     {kit::Family::Proportional, 15.5f},
                                     kit::with_opacity(Slot::text, d * a));
        // The text begins 18 points in and its wrap leaves 100 free, so it ends 82 points from the
        // card's right edge, clear of the switch, which begins at 61.
        paint_wrapped_left_centred(
            painter, at + ImVec2(18, 46), module.description, {kit::Family::Proportional, 11.5f},
            kit::with_opacity(Slot::text, 0.55f * d * a), std::max(1.0f, grid.card_width - 100));
        const kit::TextStyle word{kit::Family::Monospace, 10.0f};
        if (s == ac::PatchToggle::On) {
            kit::paint_text_left_centred(painter, at + ImVec2(18, 68), "ON", word,
                                         kit::with_opacity(Slot::accent, a));
        } else {
            kit::paint_text_left_centred(painter, at + ImVec2(18, 68),
                                         s == ac::PatchToggle::Off ? "OFF" : "THE PATCH DECIDES", word,
                                         kit::with_opacity(Slot::text, 0.4f * a));
        }

        const ImVec2 middle{card.Max.x - 40, card.GetCenter().y};
        const ImRect pill{middle - ImVec2(21, 12), middle + ImVec2(21, 12)};
        kit::fill_rect(
            painter, pill, 12,
            kit::blend(kit::with_opacity(Slot::text, 0.12f), kit::theme_colour(Slot::accent), 0.85f * v));
        // The knob's centre runs from 12 to 30 in a switch 42 wide, so it stops 12 points from
        // either end, with 3 points of rim around its radius of 9.
        painter.AddCircleFilled({pill.Min.x + 12 + 18 * v, middle.y}, 9,
                                kit::paint_colour(kit::blend(kit::theme_colour(Slot::text), kit::k_white, v)),
                                24);
    }
    // The cards were placed by absolute position and took no room in the layout. One item of the
    // grid's full height does so now, skipped cards included, so scrolling reaches the last row.
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy({width, grid.height});
    return pressed;
}

void press_module(App& app, std::size_t j, const std::optional<std::string>& documents_folder) {
    ModuleSwitches& switches = app.shaders_page.module_states.switches;
    ac::ModulePress press = ac::press_module(documents_folder, ac::k_patch_modules[j], switches[j]);
    // When the press yields no new state the switch stays as it was, while the report is shown in
    // either case.
    if (press.state) switches[j] = *press.state;
    app.shaders_page.message = std::move(press.report);
}

// The catalogue's chips, measured once and laid out again only for another width.
PatchChips& chips_for(PatchChips& kept, const ac::Catalogue& catalogue, float width) {
    // The width of one letter stands for the font's present size: if it changes, every stored chip
    // width is out of date, even with the same catalogue.
    const float measure = kit::text_size("M", k_chip_style).x;
    if (kept.generation != catalogue.generation || kept.measured_at != measure) {
        kept.chips = collect_patch_chips(catalogue);
        // The extra 20 points are the label's margins, 10 on each side; draw_chips starts the
        // label 10 points in.
        for (PatchChip& chip : kept.chips)
            chip.width = kit::text_size(chip.label, k_chip_style).x + 20;
        kept.generation = catalogue.generation;
        kept.measured_at = measure;
        // No real width is negative, so chips measured anew are also laid out anew below.
        kept.laid_out_for = -1;
    }
    if (kept.laid_out_for != width) {
        kept.row_starts = lay_out_chips(kept.chips, width, ImGui::GetStyle().ItemSpacing.x);
        kept.laid_out_for = width;
        // Kept paint belongs to the old rows, which may now hold other chips.
        kept.painted.clear();
    }
    return kept;
}

// The chip of `list` at `at` (from the list's top left corner), if any.
std::optional<std::size_t> chip_at(const PatchChips& list, ImVec2 at, float pitch) {
    // Tested before the cast below, since a negative float has no defined value as an unsigned
    // number.
    if (at.x < 0 || at.y < 0) return std::nullopt;
    const auto row = static_cast<std::size_t>(at.y / pitch);
    // The space between rows belongs to no chip. With a pitch of 34, a point at 30 falls in row 0
    // but lies below its 26 point chips, while 40 falls 6 points into row 1. The space between
    // chips in a row is ruled out by the loop.
    if (row >= list.row_starts.size() || at.y - static_cast<float>(row) * pitch > k_chip_height)
        return std::nullopt;
    const std::size_t end = row + 1 < list.row_starts.size() ? list.row_starts[row + 1] : list.chips.size();
    for (std::size_t i = list.row_starts[row]; i < end; ++i) {
        if (at.x >= list.chips[i].x && at.x < list.chips[i].x + list.chips[i].width) return i;
    }
    return std::nullopt;
}

// What a row's painting added to the draw list, kept when it all went into the command it began in, with
// the texture it began with (a change of texture or clip on the way would not be copied back).
class PaintCapture {
  public:
    // Has to be made directly before the row's first paint call, because everything added to the
    // buffers after this point is taken as the row's own.
    explicit PaintCapture(const ImDrawList& painter)
        : commands_(painter.CmdBuffer.Size),
          first_vertex_(painter.VtxBuffer.Size),
          first_index_(painter.IdxBuffer.Size),
          base_(painter._VtxCurrentIdx),
          texture_(painter._CmdHeader.TextureId) {}

    // Gives false and leaves `out` untouched when a new command was begun, the texture differs, or
    // the index counter did not advance in step with the vertices, as happens when ImGui restarts
    // it for a new vertex offset. A row kept earlier therefore survives a failed capture.
    bool keep(const ImDrawList& painter, ImVec2 row_at, PaintedChipRow& out) const {
        const int vertices = painter.VtxBuffer.Size - first_vertex_;
        if (painter.CmdBuffer.Size != commands_ || painter.CmdBuffer.back().TextureId != texture_ ||
            painter._VtxCurrentIdx - base_ != static_cast<unsigned>(vertices))
            return false;
        out.vertices.assign(painter.VtxBuffer.Data + first_vertex_,
                            painter.VtxBuffer.Data + painter.VtxBuffer.Size);
        // Positions become relative to the row's corner, so the row can be put anywhere later.
        for (ImDrawVert& v : out.vertices) {
            v.pos.x -= row_at.x;
            v.pos.y -= row_at.y;
        }
        out.indices.assign(painter.IdxBuffer.Data + first_index_,
                           painter.IdxBuffer.Data + painter.IdxBuffer.Size);
        // Indices become relative to the row's first vertex: with a base of 500, index 503 is kept
        // as 3.
        for (ImDrawIdx& i : out.indices)
            i = static_cast<ImDrawIdx>(i - base_);
        return true;
    }

  private:
    int commands_;
    int first_vertex_;
    int first_index_;
    unsigned base_;
    ImTextureID texture_;
};

void copy_painted_row(ImDrawList& painter, const PaintedChipRow& row, ImVec2 row_at) {
    const auto vertices = static_cast<int>(row.vertices.size());
    const auto indices = static_cast<int>(row.indices.size());
    // Comes before the counter and the write pointers are read: reserving may move the buffers,
    // and with 16-bit indices it may begin a new vertex offset and set the counter back to 0.
    painter.PrimReserve(indices, vertices);
    const auto base = static_cast<ImDrawIdx>(painter._VtxCurrentIdx);
    ImDrawVert* v = painter._VtxWritePtr;
    for (const ImDrawVert& kept : row.vertices) {
        *v = kept;
        v->pos.x += row_at.x;
        v->pos.y += row_at.y;
        ++v;
    }
    ImDrawIdx* i = painter._IdxWritePtr;
    for (ImDrawIdx kept : row.indices)
        *i++ = static_cast<ImDrawIdx>(base + kept);
    // PrimReserve makes the room but does not advance these three. Left as they were, the next
    // shape painted would overwrite this row.
    painter._VtxWritePtr += vertices;
    painter._IdxWritePtr += indices;
    painter._VtxCurrentIdx += static_cast<unsigned>(vertices);
}

// The chips in their rows, only the rows in view painted; the chip pressed, if any. The whole list is one
// item of the toolkit and the chip under the pointer is found from the rows, so a frame costs the chips
// in view and nothing per chip beyond its paint.
std::optional<std::size_t> draw_chips(PatchChips& list, float width) {
    const std::size_t rows = list.row_starts.size();
    if (rows == 0) return std::nullopt;
    const float gap = ImGui::GetStyle().ItemSpacing.y;
    const float pitch = k_chip_height + gap;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    list.left = origin.x;
    list.top = origin.y;
    const ImGuiID id = ImGui::GetID("patch-chips");
    // The last row has no gap below it: three rows at a pitch of 34 with a gap of 8 take 94
    // points.
    const kit::Response r =
        kit::reserve(id, {width, static_cast<float>(rows) * pitch - gap}, kit::Sense::Click);
    const std::optional<std::size_t> under =
        r.hovered ? chip_at(list, ImGui::GetIO().MousePos - origin, pitch) : std::nullopt;
    // Only one chip is remembered as leaving. If the pointer moves on before that one has faded,
    // it goes to its resting look at once.
    if (under != list.under) {
        list.leaving = list.under;
        list.under = under;
    }
    if (under) kit::show_pointing_hand();
    // Only the chip under the pointer and the one it just left have a hover amount to ease.
    const auto hover_amount = [&](std::size_t i) {
        const bool eased = i == list.under || i == list.leaving;
        return eased ? kit::animate_amount(
                           kit::purpose_id(id, kit::Purpose::Hover, static_cast<std::uint32_t>(i)),
                           i == under, 0.14f)
                     : 0.0f;
    };

    const ImRect view = ImGui::GetCurrentWindow()->ClipRect;
    // Finds the rows that touch the clip rectangle. For a list scrolled up by 100 with a pitch of
    // 34 and a view 300 high, that is row 2 up to but not including row 12. The clamp comes before
    // the cast, and a list wholly out of view gives an empty range.
    const auto first_row = static_cast<std::size_t>(
        std::clamp(std::floor((view.Min.y - origin.y) / pitch), 0.0f, static_cast<float>(rows)));
    const auto end_row = static_cast<std::size_t>(
        std::clamp(std::ceil((view.Max.y - origin.y) / pitch), 0.0f, static_cast<float>(rows)));
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    const float radius = kit::corner_radius(4, 6);
    const float text_top = (k_chip_height - kit::text_size("M", k_chip_style).y) / 2;
    const kit::ChipLook at_rest = kit::chip_look(0, 0);
    // Kept rows hold finished colours, texture coordinates and corner shapes, so a change in one
    // of these values, such as another theme or a rebuilt font texture, drops them all.
    const ChipPaintKey key{kit::font(k_chip_style.family, k_chip_style.size).font,
                           painter._CmdHeader.TextureId,
                           painter._Data->TexUvWhitePixel,
                           kit::paint_colour(at_rest.border),
                           kit::paint_colour(at_rest.label),
                           radius,
                           text_top};
    if (!(key == list.painted_with)) {
        list.painted.clear();
        list.painted_with = key;
    }
    // After a clear each row comes back without vertices, which is how the loop below knows a row
    // that has not been kept.
    list.painted.resize(rows);
    for (std::size_t row = first_row; row < end_row; ++row) {
        const std::size_t begin = list.row_starts[row];
        const std::size_t end = row + 1 < rows ? list.row_starts[row + 1] : list.chips.size();
        const ImVec2 row_at{origin.x, origin.y + static_cast<float>(row) * pitch};
        // A row with an easing chip changes from frame to frame, so it is painted live and not
        // kept. `leaving` is not cleared when its fade ends; its row is painted live until the
        // pointer's chip changes again.
        const bool eased = (list.under && *list.under >= begin && *list.under < end) ||
                           (list.leaving && *list.leaving >= begin && *list.leaving < end);
        PaintedChipRow& kept = list.painted[row];
        // A copy is moved by whole pixels only, so edges and letters fall on the pixel grid as
        // they did when painted. A row kept at 100.5 may be reused at 66.5, but at 67 it is
        // painted anew.
        const ImVec2 fraction{row_at.x - std::floor(row_at.x), row_at.y - std::floor(row_at.y)};
        if (!eased && !kept.vertices.empty() && kept.fraction.x == fraction.x &&
            kept.fraction.y == fraction.y) {
            copy_painted_row(painter, kept, row_at);
            continue;
        }
        const PaintCapture capture(painter);
        for (std::size_t i = begin; i < end; ++i) {
            const PatchChip& chip = list.chips[i];
            const ImRect rect{{row_at.x + chip.x, row_at.y},
                              {row_at.x + chip.x + chip.width, row_at.y + k_chip_height}};
            const float hov = hover_amount(i);
            const kit::ChipLook look = hov > 0 ? kit::chip_look(0, hov) : at_rest;
            kit::fill_rect(painter, rect, radius, look.fill);
            kit::stroke_inside(painter, rect, radius, 1.0f, look.border);
            kit::paint_text(painter, {rect.Min.x + 10, row_at.y + text_top}, chip.label, k_chip_style,
                            look.label);
        }
        // The fraction is stored only together with new vertices, so the two always describe the
        // same painting.
        if (!eased && capture.keep(painter, row_at, kept)) kept.fraction = fraction;
    }
    // A click in a gap hits the list but no chip, and gives nothing.
    return r.clicked ? under : std::nullopt;
}

}  // namespace

std::string_view patch_badge(const ac::ShaderPatchState& state) {
    if (installed(state)) return "INSTALLED";
    // Both halves together were answered above, so here exactly one of them is there.
    if (state.has_loader || state.has_folder) return "HALF THERE";
    return "NOT INSTALLED";
}

// As many columns as fit at 300 points or more, never fewer than one. The gap is added to the
// width because n cards have only n - 1 gaps: at 942 points, 956 / 314 gives 3 columns of about
// 304.7 each. The rows are rounded up, and the height includes the gap below the last one.
ModuleGrid module_grid(float width) {
    const int columns =
        std::max(1, static_cast<int>(std::floor((width + k_card_gap) / (k_card_min_width + k_card_gap))));
    const auto c = static_cast<float>(columns);
    const int rows = (static_cast<int>(ac::k_patch_modules.size()) + columns - 1) / columns;
    return {columns, (width - k_card_gap * (c - 1)) / c, static_cast<float>(rows) * k_row_pitch};
}

// Runs on every frame, so it returns early while both folders are the ones last read for. True
// means that all the switches were read again.
bool refresh_module_states(ModuleStates& states, const std::string& game_folder,
                           const std::optional<std::string>& documents_folder) {
    if (const auto& was = states.read_for) {
        // A missing Documents folder matches only another missing one. The first comparison has to
        // stay in front, as it makes reading both values safe.
        const bool same_documents =
            was->documents.has_value() == documents_folder.has_value() &&
            (!documents_folder || platform::paths_equal(*was->documents, *documents_folder));
        if (platform::paths_equal(was->game, game_folder) && same_documents) return false;
    }
    for (std::size_t j = 0; j < ac::k_patch_modules.size(); ++j)
        states.switches[j] =
            ac::patch_module_state(game_folder, documents_folder, ac::k_patch_modules[j].file);
    states.read_for = ModuleStates::Folders{game_folder, documents_folder};
    return true;
}

// The line is warm only when something installed goes without its configuration for want of the
// patch; with a count of 0 the patch makes no difference.
MadeForPatchLine made_for_patch_line(std::size_t count, bool patch_installed) {
    if (count == 0) return {"Nothing installed brings its own configuration for the patch.", false};
    if (patch_installed)
        return {
            fmt::format("{} of what is installed brings its own lights, instruments or rain for the patch, "
                        "and gets them.",
                        count),
            false};
    return {fmt::format("{} of what is installed brings its own lights, instruments or rain for the patch "
                        "\u2014 and without it, drives without them.",
                        count),
            true};
}

// Cars come first, then tracks, each with its index in its own list. These indices hold only for
// this catalogue, which is why chips_for collects again when the generation changes. An entry
// beyond the end of the shorter list is passed over.
std::vector<PatchChip> collect_patch_chips(const ac::Catalogue& catalogue) {
    std::vector<PatchChip> chips;
    for (std::size_t i = 0; i < catalogue.cars.size() && i < catalogue.car_patch_config.size(); ++i) {
        if (catalogue.car_patch_config[i])
            chips.push_back({kit::shown_text(catalogue.cars[i].name), i, false});
    }
    for (std::size_t j = 0; j < catalogue.tracks.size() && j < catalogue.track_patch_config.size(); ++j) {
        if (catalogue.track_patch_config[j])
            chips.push_back({kit::shown_text(catalogue.tracks[j].name), j, true});
    }
    return chips;
}

// Gives the index of each row's first chip; a row ends where the next begins. With width 200, gap
// 8 and chips of 90, 90 and 60, the second stands at 98 and ends at 188, while the third would run
// from 196 to 256 and so begins row two. A chip wider than the whole width still gets a row, and
// no chips give no rows.
std::vector<std::size_t> lay_out_chips(std::span<PatchChip> chips, float width, float gap) {
    std::vector<std::size_t> row_starts;
    float x = 0;
    for (std::size_t i = 0; i < chips.size(); ++i) {
        if (row_starts.empty() || (x > 0 && x + chips[i].width > width)) {
            row_starts.push_back(i);
            x = 0;
        }
        chips[i].x = x;
        x += chips[i].width + gap;
    }
    return row_starts;
}

void open_in_library(App& app, const PatchChip& chip) {
    app.page = Page::Library;
    // Cars and tracks are counted separately, so the view and the selection have to be set
    // together; the index means nothing in the other list.
    if (chip.circuit) {
        app.library.view = LibraryView::Circuits;
        app.library.selected_layout = chip.index;
    } else {
        app.library.view = LibraryView::Cars;
        app.library.selected_car = chip.index;
    }
}

void look_at_the_game_again(App& app, const std::optional<std::string>& game_folder) {
    // The folders are still the same, so without this reset refresh_module_states would keep the
    // old switches.
    app.shaders_page.module_states.read_for.reset();
    // Taken before the new scan is started, while the selection still refers to the catalogue on
    // show. It is taken without an OS too, when no scan or check can be started.
    app.pending_plan = selection_snapshot(app);
    if (!app.os) return;
    app.scan = ac::start_content_scan(*app.os, app.game_folder_override);
    app.machine_check.start(*app.os, game_folder, app.documents_override);
}

void draw_shaders_page(App& app, const ac::Catalogue& catalogue, float width,
                       const std::optional<std::string>& documents_folder) {
    // A reference into the catalogue, used down to the end of the page. What the page asks for is
    // therefore carried out last, once everything has been drawn.
    const ac::ShaderPatchState& state = catalogue.patch;
    const std::string game_folder = catalogue.game_folder.value_or(std::string());
    const bool whole = installed(state);

    draw_head_card(state, width);
    space(18);
    const bool look_again = draw_patch_management(app, state, game_folder, width);

    space(22);
    small_heading("IN THE GAME");
    space(24);
    if (!whole) {
        text_line("These take effect once the patch is installed. They can be set now.", 12,
                  kit::with_opacity(Slot::text, 0.55f), width);
        space(8);
    }
    const auto module = draw_module_cards(app.shaders_page.module_states.switches, whole, width);
    // Handled between the cards and the message, so the report appears in the frame of the press;
    // the card itself shows its new state in the next one.
    if (module) press_module(app, *module, documents_folder);
    if (app.shaders_page.message) {
        space(8);
        text_line(app.shaders_page.message->text, 12,
                  kit::theme_colour(app.shaders_page.message->good ? Slot::good : Slot::accent_warm), width);
    }

    space(22);
    small_heading("MADE FOR THE PATCH");
    space(24);
    // Fetched before the line above the chips is written, because that line needs their count.
    PatchChips& chips = chips_for(app.shaders_page.chips, catalogue, width);
    const MadeForPatchLine line = made_for_patch_line(chips.chips.size(), whole);
    text_line(line.text, 12,
              line.warm ? kit::theme_colour(Slot::accent_warm) : kit::with_opacity(Slot::text, 0.6f), width);
    space(8);
    const auto chip = draw_chips(chips, width);
    space(20);

    if (chip) open_in_library(app, chips.chips[*chip]);
    if (look_again) look_at_the_game_again(app, catalogue.game_folder);
}

void show_shaders_page(App& app, const PageFrame& frame) {
    const auto& catalogue = frame.catalogue;
    if (!catalogue || !catalogue->game_folder) {
        const kit::TextStyle style{kit::Family::Proportional, 14.0f};
        const char* text = "The game has not been found yet \u2014 see Folders in the settings.";
        const kit::Response r = kit::reserve(0, kit::text_size(text, style), kit::Sense::Hover);
        kit::paint_text(*ImGui::GetWindowDrawList(), r.rect.Min, text, style,
                        kit::with_opacity(Slot::text, 0.6f));
        return;
    }
    const auto documents = game_documents(app);
    // Has to come before the drawing, which reads the switches from the App and not from the
    // files.
    refresh_module_states(app.shaders_page.module_states, *catalogue->game_folder, documents);
    ImGui::BeginChild("shaders-scroll");
    draw_shaders_page(app, *catalogue, ImGui::GetContentRegionAvail().x - 8, documents);
    // ImGui wants this call whatever BeginChild returned, so nothing in between may return early.
    ImGui::EndChild();
}

}  // namespace vd::app
