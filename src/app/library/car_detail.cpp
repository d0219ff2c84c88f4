// Vector arithmetic on the toolkit's points.
#define IMGUI_DEFINE_MATH_OPERATORS

#include "app/library/car_detail.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/app.h"
#include "app/cards/content_marks.h"
#include "app/library/track_detail.h"
#include "art/art_paths.h"
#include "art/thumbs.h"
#include "base/text.h"
#include "games/assetto_corsa/content/liveries.h"
#include "kit/card.h"
#include "kit/motion.h"
#include "kit/text.h"
#include "kit/text_block.h"
#include "kit/theme.h"
#include "kit/widget.h"

namespace vd::app {

namespace {

// Takes the tag without its angle brackets. "p" and "/p" have to match whole, while the "br"
// prefix also covers "br/" and "BR /".
bool breaks_line(std::string_view tag) {
    const std::string lowered = ascii_lowered(trim(tag));
    return lowered == "p" || lowered == "/p" || lowered.starts_with("br");
}

}  // namespace

// Copies the text between tags and drops the tags, so "Fast<br>car &amp; <b>fun</b>" becomes
// "Fast", a line break, then "car & fun".
std::string clean_description(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find('<', at);
        if (open == std::string_view::npos) {
            out.append(decode_html_entities(text.substr(at)));
            break;
        }
        const std::size_t close = text.find('>', open + 1);
        if (close == std::string_view::npos) {
            out.append(decode_html_entities(text.substr(at)));  // a lone "<" and all after it stay
            break;
        }
        // Entities are decoded piece by piece, after the tags are found. Decoding the whole text
        // first would turn "&lt;" into a "<" that the search then takes for the start of a tag.
        out.append(decode_html_entities(text.substr(at, open - at)));
        if (breaks_line(text.substr(open + 1, close - open - 1))) out.push_back('\n');
        at = close + 1;
    }
    return std::string(trim(out));
}

std::string ratio_text(float power_hp, float weight_kg) {
    // Written as "not greater than zero" so that NaN is turned away along with zero and negative
    // values; the result is then empty. 1200 kg and 400 hp give "3.00 kg/hp".
    if (!(power_hp > 0) || !(weight_kg > 0)) return {};
    return fmt::format("{:.2f} kg/hp", weight_kg / power_hp);
}

std::size_t detail_thumbs_fit(float inner_width) {
    // The last thumbnail needs no gap after it, so 6 is added before dividing. If the step were
    // 60, a width of 294 would hold five (300 / 60) and 293 only four.
    const float fit = std::floor((inner_width + 6) / k_detail_thumb_step);
    // A very narrow or negative width gives zero here, as converting a negative float to an
    // unsigned type is undefined.
    return fit > 0 ? static_cast<std::size_t>(fit) : 0;
}

// Whether the patch is installed matters only for a car that brings a configuration. The last
// value of the pill is what patch_mark reads to pick the warm accent.
std::optional<PatchPill> patch_pill(bool brings_config, bool patch_installed) {
    if (!brings_config) return std::nullopt;
    if (patch_installed) {
        return PatchPill{"CSP EXTRAS", "This car brings its own configuration for Custom Shaders Patch.",
                         false};
    }
    return PatchPill{"NEEDS CSP",
                     "This car brings its own configuration for Custom Shaders Patch, which is not "
                     "installed \u2014 its lights and instruments may not work.",
                     true};
}

// Reads the liveries from disk only when the car changes, so it can be called every frame. The car
// id alone is compared: to read the same car again, reset `pick` first. True means a fresh read.
bool refresh_livery_pick(std::optional<DetailLiveries>& pick, std::string_view game_folder,
                         std::string_view car_id) {
    if (pick && pick->car_id == car_id) return false;
    DetailLiveries read;
    read.car_id = std::string(car_id);
    for (const ac::Livery& livery : ac::car_liveries(game_folder, car_id)) {
        // A livery without a preview picture is left out, so a position in `previews` is not a
        // position in the car's list of liveries.
        if (auto preview = art::skin_preview_path(game_folder, car_id, livery.id))
            read.previews.push_back(std::move(*preview));
    }
    // Replacing the whole value also puts `shown` back to its initial value, so a choice made for
    // one car is not carried to the next.
    pick = std::move(read);
    return true;
}

// Each line goes through kit::shown_text by itself and the breaks are put back between them, so
// the line breaks from clean_description never depend on what that call does with them. Blank
// lines are kept.
std::string shown_description(std::string_view cleaned) {
    std::string out;
    std::size_t at = 0;
    while (true) {
        const std::size_t end = cleaned.find('\n', at);
        out += kit::shown_text(
            cleaned.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos) break;
        out.push_back('\n');
        at = end + 1;
    }
    return out;
}

std::optional<std::string> detail_hero_picture(const DetailLiveries& pick,
                                               const std::optional<std::string>& catalogue_preview) {
    // The bounds check also covers a car with no previews at all, which falls back to the
    // catalogue's picture; that can be none too.
    if (pick.shown < pick.previews.size()) return pick.previews[pick.shown];
    return catalogue_preview;
}

}  // namespace vd::app

namespace vd::app {

using kit::Colour;
using kit::Slot;

namespace {

// The livery thumbnails; the one clicked, if any.
std::optional<std::size_t> livery_strip(App& app, ImDrawList& painter, const DetailLiveries& pick, float x,
                                        float top, float inner_width, float a) {
    std::optional<std::size_t> clicked;
    // The strip does not scroll: previews beyond the width are neither drawn nor clickable, though
    // the heading above it counts them all.
    const std::size_t fit = std::min(detail_thumbs_fit(inner_width), pick.previews.size());
    const float radius = kit::corner_radius(4, 6);
    for (std::size_t j = 0; j < fit; ++j) {
        const ImVec2 min{x + k_detail_thumb_step * static_cast<float>(j), top};
        const ImRect cell{min, min + ImVec2(54, 32)};
        // The index is pushed while the id is made, so every thumbnail has its own id and hover
        // animation under the one name "livery".
        ImGui::PushID(static_cast<int>(j));
        const ImGuiID id = ImGui::GetID("livery");
        ImGui::PopID();
        const kit::Response r = kit::interact(id, cell, kit::Sense::Click);
        const float hover = kit::animate_amount(kit::purpose_id(id, kit::Purpose::Hover), r.hovered, 0.14f);
        // Painted first, so the cell still has a ground and an outline when there is no texture to
        // draw over it.
        kit::fill_rect(painter, cell, radius, kit::theme_colour(Slot::background));
        if (app.thumbnails) {
            if (auto texture = app.thumbnails->texture_for(pick.previews[j], art::ThumbSize::Thumb)) {
                art::paint_cover(painter, *texture, cell.Min, cell.Max, art::picture_tint(a), radius);
            }
        }
        if (j == pick.shown) {
            kit::stroke_inside(painter, cell, radius, 2, kit::theme_colour(Slot::accent_warm));
        } else {
            kit::stroke_inside(
                painter, cell, radius, 1,
                kit::blend(kit::theme_colour(Slot::line), kit::theme_colour(Slot::accent), hover));
        }
        if (r.hovered) kit::show_pointing_hand();
        if (r.clicked) clicked = j;
    }
    return clicked;
}

// The pill hangs from its right edge, 96 wide and 22 high; the radius of 11 is half the height,
// which rounds the ends fully.
void patch_mark(ImDrawList& painter, const PatchPill& pill, float right, float top, float a) {
    const ImRect box{{right - 96, top}, {right, top + 22}};
    const Colour colour = kit::theme_colour(pill.warm ? Slot::accent_warm : Slot::accent);
    kit::fill_rect(painter, box, 11, kit::scaled(colour, 38.0f / 255));
    kit::paint_text_centred(painter, box.GetCenter(), pill.text, {kit::Family::Monospace, 10.0f},
                            kit::scaled(colour, a));
    const kit::Response r = kit::interact(ImGui::GetID("patch-pill"), box, kit::Sense::Hover);
    // The text goes in as an argument to "%s", so a percent sign in it is not read as a format,
    // and the std::string supplies the terminator that c_str needs.
    if (r.hovered) ImGui::SetTooltip("%s", std::string(pill.tooltip).c_str());
}

}  // namespace

// Lays the card out downwards from the picture and keeps the bottom for the buttons; the liveries
// and the description share what is left between. The result is whatever detail_buttons returns.
LibraryAction draw_car_detail(App& app, const ImRect& column, const std::string& game_folder,
                              std::size_t index, const ac::CarEntry& car, std::string_view folder_note,
                              const std::optional<std::string>& preview, bool brings_config,
                              bool patch_installed) {
    const float a = motion::appear_for_texts(ImGui::GetID("library-car"), car.id, 0.0f);
    // As `a` goes from 0 to 1 the card slides up by 16 points into place. Only the height moves,
    // so x and the inner width can be taken from `column`.
    const ImRect c{column.Min + ImVec2(0, (1 - a) * 16), column.Max + ImVec2(0, (1 - a) * 16)};
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    kit::paint_card_surface(painter, c, 0.0f);
    const float inner_width = column.GetWidth() - 36;
    const float x = column.Min.x + 18;

    // Has to come before the dereference below: after this call the pick is engaged, whether or
    // not it was read anew.
    refresh_livery_pick(app.library.livery_pick, game_folder, car.id);
    DetailLiveries& pick = *app.library.livery_pick;
    const ImRect hero{c.Min, {c.Max.x, c.Min.y + 0.56f * c.GetWidth()}};
    draw_detail_image(app.thumbnails.get(), hero, detail_hero_picture(pick, preview), std::nullopt, a,
                      car_placeholder(car));

    float y = hero.Max.y + 16;
    if (!car.brand.empty()) {
        std::optional<art::Texture> badge;
        if (app.thumbnails)
            badge =
                app.thumbnails->texture_for(art::car_badge_path(game_folder, car.id), art::ThumbSize::Thumb);
        if (badge) {
            const ImVec2 centre{x + 10, y + 6};
            painter.AddImage(badge->id, centre - ImVec2(11, 11), centre + ImVec2(11, 11), {0, 0}, {1, 1},
                             art::picture_tint(a));
        }
        // Without a badge the brand starts at the left edge instead of 30 points in. The row's 22
        // points are added only for a car with a brand, so the name moves up when there is none.
        kit::paint_small_heading(painter, {badge ? x + 30 : x, y}, kit::shown_text(car.brand));
        y += 22;
    }
    kit::paint_text_with_note(painter, x, y + 10, kit::shown_text(car.name), kit::shown_text(folder_note),
                              20.0f, kit::scaled(kit::theme_colour(Slot::text), a), inner_width);
    const float class_top = y + 30;
    std::string class_line = kit::shown_text(trim(car.car_class));
    if (car.year) class_line += fmt::format("  \u00b7  {}", *car.year);
    kit::paint_text(painter, {x, class_top}, class_line, {kit::Family::Proportional, 12.5f},
                    kit::scaled(kit::theme_colour(Slot::accent), a));
    if (auto pill = patch_pill(brings_config, patch_installed))
        patch_mark(painter, *pill, x + inner_width, class_top - 4, a);

    const float row = class_top + 28;
    const float tile = (inner_width - 10) / 2;
    // Two columns with a gap of 10, so an inner width of 380 gives tiles of 185. Rows are 58 apart
    // and 50 high; the second ends at row + 108, which leaves 14 points before the description at
    // row + 122.
    const auto at = [&](int col, int line) {
        const ImVec2 min{x + static_cast<float>(col) * (tile + 10), row + static_cast<float>(line) * 58};
        return ImRect{min, min + ImVec2(tile, 50)};
    };
    kit::labelled_value(painter, at(0, 0), "Power", kit::shown_text(car.bhp_text), a);
    kit::labelled_value(painter, at(1, 0), "Torque", kit::shown_text(car.torque_text), a);
    kit::labelled_value(painter, at(0, 1), "Weight", kit::shown_text(car.weight_text), a);
    kit::labelled_value(painter, at(1, 1), "Ratio", ratio_text(car.power, car.weight), a);

    // The last 104 points of the card are kept free for the buttons.
    const float free_end = c.Max.y - 104;
    float words_end = free_end;
    // The strip is shown only where there is something to choose and more than 110 points are
    // free. It takes 72 of them, so over 38 remain and the description still passes its own test
    // of 30 below.
    if (pick.previews.size() > 1 && free_end - (row + 122) > 110) {
        kit::paint_small_heading(painter, {x, free_end - 66},
                                 fmt::format("Liveries  {}", pick.previews.size()));
        // The large picture is already drawn by now, so a click changes it from the next frame on.
        if (auto clicked = livery_strip(app, painter, pick, x, free_end - 46, inner_width, a))
            pick.shown = *clicked;
        words_end = free_end - 72;
    }

    const std::string words = clean_description(car.description);
    const float words_top = row + 122;
    // The child is 8 points shorter than the space, so this test keeps its height above 22. ImGui
    // reads a zero or negative child size as "fill what remains", which would run into the
    // buttons.
    if (!words.empty() && words_end - words_top > 30) {
        ImGui::SetCursorScreenPos({x, words_top});
        ImGui::BeginChild("library-words", {inner_width, words_end - 8 - words_top}, ImGuiChildFlags_None,
                          ImGuiWindowFlags_NoBackground);
        const kit::TextStyle style{kit::Family::Proportional, 12.5f};
        const std::string shown = shown_description(words);
        // Measured inside the child, so a scrollbar's width is already taken off. Reserving the
        // wrapped size then gives the child its content height, which lets a long text scroll.
        const float wrap = ImGui::GetContentRegionAvail().x;
        const kit::Response r = kit::reserve(0, kit::text_size(shown, style, wrap), kit::Sense::Hover);
        // The child window has a draw list of its own, clipped to it. Drawing through `painter`
        // would put the text in the parent's list, unclipped by the child.
        kit::paint_text(*ImGui::GetWindowDrawList(), r.rect.Min, shown, style,
                        kit::scaled(kit::theme_colour(Slot::text), 0.68f), wrap);
        ImGui::EndChild();
    }

    // The buttons get the sliding rectangle `c`, so they move in with the card. Both actions carry
    // `index`, the caller's position for this car.
    return detail_buttons(app, c, {"Drive it", {LibraryAction::Kind::DriveCar, index, {}}},
                          {"Set it up", {LibraryAction::Kind::OpenGarage, index, {}}},
                          content_folder(game_folder, "cars", car.id), car.id);
}

}  // namespace vd::app
