// Vector arithmetic on the toolkit's points.
#define IMGUI_DEFINE_MATH_OPERATORS

#include "app/settings/game/game_view.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <fmt/format.h>
#include <algorithm>
#include <array>
#include <cmath>

#include "games/assetto_corsa/formats/ini.h"
#include "kit/card.h"
#include "kit/marks.h"
#include "kit/motion.h"
#include "kit/text.h"
#include "kit/text_block.h"
#include "kit/theme.h"
#include "kit/widget.h"
#include "platform/paths.h"

namespace vd::settings {

namespace {

// The sizes offered whatever the file says; resolution_choices adds the current one when it is not
// among them.
constexpr std::array<Resolution, 8> k_sizes = {{{1280, 720},
                                                {1600, 900},
                                                {1920, 1080},
                                                {2560, 1080},
                                                {2560, 1440},
                                                {3440, 1440},
                                                {3840, 2160},
                                                {5760, 1080}}};

struct NamedAspect {
    std::string_view name;
    double ratio;
};
// Exact ratios, matched with a tolerance by aspect_label. Screens sold as 21:9 need it: 7/3 is
// 2.333, while 2560 by 1080 is 2.370 and 3440 by 1440 is 2.389.
constexpr std::array<NamedAspect, 6> k_aspects = {{{"16:9", 16.0 / 9},
                                                   {"16:10", 1.6},
                                                   {"4:3", 4.0 / 3},
                                                   {"21:9", 7.0 / 3},
                                                   {"32:9", 32.0 / 9},
                                                   {"three screens", 16.0 / 3}}};

std::string video_ini_path(std::string_view documents) {
    return platform::join(platform::join(documents, "cfg"), "video.ini");
}

std::string size_text(Resolution r) {
    return fmt::format("{} \u00d7 {}", r.width, r.height);
}

// `y` is the middle of the text and not its top, so texts of different sizes can be set on one
// line.
void paint_left_on(ImDrawList& painter, float x, float y, std::string_view text, kit::TextStyle style,
                   kit::Colour colour) {
    const ImVec2 size = kit::text_size(text, style);
    kit::paint_text(painter, {x, y - size.y / 2}, text, style, colour);
}

void resolution_card(const std::optional<Resolution>& resolution,
                     const std::optional<art::Texture>& picture) {
    const float width = std::max(1.0f, ImGui::GetContentRegionAvail().x - 8);
    const kit::Response r = kit::reserve(ImGui::GetID("resolution-card"), {width, 150}, kit::Sense::Hover);
    const ImRect card = r.rect;
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    kit::paint_card_surface(painter, card, 0.0f);
    const float a = motion::appear(ImGui::GetID("resolution-card"), 0.0f);

    // The drawn screen eases towards a new shape when the resolution changes, so the sizes below
    // must come from this value and not from the resolution itself.
    const float aspect = kit::animate_value(ImGui::GetID("resolution-aspect"),
                                            static_cast<float>(aspect_of(resolution)), 0.35f);
    // The screen is 92 high until it would be wider than 260, and then loses height to keep its
    // shape. At 16:9 it is about 164 by 92; three screens side by side would be 491 wide, so they
    // become 260 by about 49.
    const float screen_w = std::min(aspect * 92, 260.0f);
    const float screen_h = screen_w / aspect;
    // The widest screen reaches 130 to each side of 170 and so ends at 300, clear of the text that
    // starts at 340.
    const ImVec2 centre(card.Min.x + 170, card.GetCenter().y - 6);
    const ImRect screen(centre - ImVec2(screen_w, screen_h) / 2, centre + ImVec2(screen_w, screen_h) / 2);
    const float radius = kit::corner_radius(4, 6);
    kit::fill_rect(painter, screen, radius, kit::theme_colour(kit::Slot::background));
    // The picture or gradient stops 3 short of the screen's edge, which leaves room for the
    // outline of 2 drawn afterwards.
    const ImRect inset(screen.Min + ImVec2(3, 3), screen.Max - ImVec2(3, 3));
    if (picture) {
        // Clamped before it is scaled, because the alpha has to fit in one byte; a value outside 0
        // to 1 would spill into the other channels.
        const auto alpha = static_cast<int>(std::clamp(a, 0.0f, 1.0f) * 255);
        art::paint_cover(painter, *picture, inset.Min, inset.Max, IM_COL32(255, 255, 255, alpha));
    } else {
        kit::paint_vertical_gradient(painter, inset,
                                     kit::scaled(kit::theme_colour(kit::Slot::accent), 0.35f * a),
                                     kit::scaled(kit::theme_colour(kit::Slot::accent_warm), 0.12f * a));
    }
    kit::stroke_inside(painter, screen, radius, 2.0f, kit::scaled(kit::theme_colour(kit::Slot::text), 0.5f));
    const kit::Colour stand = kit::scaled(kit::theme_colour(kit::Slot::text), 0.4f);
    kit::fill_rect(painter, {{centre.x - 1.5f, screen.Max.y + 2}, {centre.x + 1.5f, screen.Max.y + 14}}, 0,
                   stand);
    kit::fill_rect(painter, {{centre.x - 22, screen.Max.y + 15}, {centre.x + 22, screen.Max.y + 18}}, 0,
                   stand);

    const float x = card.Min.x + 340;
    kit::paint_small_heading(painter, {x, card.Min.y + 26}, "Resolution");
    paint_left_on(painter, x, card.Min.y + 72, resolution_line(resolution), {kit::Family::Monospace, 32.0f},
                  kit::scaled(kit::theme_colour(kit::Slot::accent), a));
    paint_left_on(painter, x, card.Min.y + 112, resolution_detail(resolution),
                  {kit::Family::Proportional, 12.5f},
                  kit::scaled(kit::theme_colour(kit::Slot::text), 0.55f * a));
}

// The chips, wrapping at the available width; the size clicked this frame.
std::optional<Resolution> size_chips(const std::optional<Resolution>& current) {
    std::optional<Resolution> clicked;
    const float left = ImGui::GetCursorScreenPos().x;
    const float right = left + ImGui::GetContentRegionAvail().x;
    // The gap between chips is set here for both directions and taken off again before returning,
    // since the view around it uses no vertical spacing.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {8, 8});
    bool first = true;
    for (const Resolution size : resolution_choices(current)) {
        const std::string label = size_text(size);
        // The width is worked out from the label before the chip is drawn, because the choice of
        // row has to come first.
        const float chip = kit::text_size(label, {kit::Family::Proportional, 12.0f}).x + 20;
        if (!first) {
            ImGui::SameLine();
            // SameLine has put the cursor where the chip would go, so its right edge can be tested
            // there. When it would pass the limit, NewLine takes the cursor down to a new row.
            if (ImGui::GetCursorScreenPos().x + chip > right) ImGui::NewLine();
        }
        first = false;
        // With no current resolution the comparison is false for each size, so no chip is marked.
        if (kit::choice_chip(label, current == size).clicked) clicked = size;
    }
    ImGui::PopStyleVar();
    return clicked;
}

// The text is measured and painted with the same wrap width, so the reserved height fits the
// wrapped lines and what follows does not overlap them.
void line(std::string_view text, float size, kit::Colour colour) {
    const float width = std::max(1.0f, ImGui::GetContentRegionAvail().x);
    const kit::TextStyle style{kit::Family::Proportional, size};
    const kit::Response r = kit::reserve(0, kit::text_size(text, style, width), kit::Sense::Hover);
    kit::paint_text(*ImGui::GetWindowDrawList(), r.rect.Min, text, style, colour, width);
}

void heading(std::string_view title) {
    // Painting takes up no room in the layout, so the Dummy after it moves the cursor below the
    // title.
    kit::paint_small_heading(*ImGui::GetWindowDrawList(), ImGui::GetCursorScreenPos(), title);
    ImGui::Dummy({0, 24});
}

}  // namespace

// Reads the whole text as an unsigned number or gives none. One leading plus is allowed, but no
// minus, space or decimal point: "+1920" gives 1920, while "1920.0" and "+" give none.
std::optional<std::uint32_t> plain_number(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Tested after each digit, so the value is below 2^32 before the next multiplication and
        // the 64-bit sum cannot overflow, however long the text. 4294967295 is still taken and
        // 4294967296 is not.
        if (value > 0xffffffffu) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// Both sides must be present and readable. One alone counts as no resolution, so the view never
// shows half a size.
std::optional<Resolution> current_resolution(std::string_view text) {
    const auto width = ac::ini_get(text, "VIDEO", "WIDTH");
    const auto height = ac::ini_get(text, "VIDEO", "HEIGHT");
    if (!width || !height) return std::nullopt;
    const auto w = plain_number(*width);
    const auto h = plain_number(*height);
    if (!w || !h) return std::nullopt;
    return Resolution{*w, *h};
}

// Names the nearest known shape, but only within 0.08 of it. 1366 by 768 is 1.779 and reads as
// 16:9; 3:2 is 1.5, which is 0.1 away from 16:10, so it reads as 1.50:1.
std::string aspect_label(double ratio) {
    const NamedAspect* best = &k_aspects[0];
    for (const NamedAspect& aspect : k_aspects) {
        if (std::abs(aspect.ratio - ratio) < std::abs(best->ratio - ratio)) best = &aspect;
    }
    if (std::abs(best->ratio - ratio) < 0.08) return std::string(best->name);
    return fmt::format("{:.2f}:1", ratio);
}

// With no resolution the card is drawn as 16:9. A height of 0 is taken as 1, which keeps the
// division finite.
double aspect_of(const std::optional<Resolution>& resolution) {
    if (!resolution) return 16.0 / 9;
    return static_cast<double>(resolution->width) / std::max<std::uint32_t>(resolution->height, 1);
}

std::string resolution_line(const std::optional<Resolution>& resolution) {
    return resolution ? size_text(*resolution) : "not set yet";
}

std::string resolution_detail(const std::optional<Resolution>& resolution) {
    if (!resolution) return "The game writes it the first time it starts.";
    // Multiplied as doubles, since the product of two 32-bit sides could wrap. 2560 by 1440 is
    // 3686400 pixels and reads as 3.7 megapixels.
    const double megapixels =
        static_cast<double>(resolution->width) * static_cast<double>(resolution->height) / 1'000'000.0;
    return fmt::format("{}  \u00b7  {:.1f} megapixels", aspect_label(aspect_of(resolution)), megapixels);
}

// A current size outside the list goes at its end, so its chip can be marked and the usual ones
// keep their places.
std::vector<Resolution> resolution_choices(const std::optional<Resolution>& current) {
    std::vector<Resolution> sizes(k_sizes.begin(), k_sizes.end());
    if (current && std::ranges::find(sizes, *current) == sizes.end()) sizes.push_back(*current);
    return sizes;
}

const std::string& video_ini_text(VideoIniCache& cache, const std::string& documents) {
    // The file is read only when no folder is remembered or another one is asked for, not every
    // frame. A change made by another program is therefore not seen until write_game_presses
    // forgets the folder.
    if (!cache.folder || !platform::paths_equal(*cache.folder, documents)) {
        auto read = platform::read_file(video_ini_path(documents));
        // A file that cannot be read is kept as empty text, so the view shows no resolution and
        // does not try again each frame.
        cache.text = read ? std::move(*read) : std::string();
        cache.folder = documents;
    }
    return cache.text;
}

// Each function holds its own copy of the folder, so the writer does not depend on the caller's
// string. write_game_presses reaches the file only through these two, so it can be given others in
// their place.
VideoIniWriter video_ini_writer(std::string documents) {
    return {[documents](std::string_view section, std::string_view key, std::string_view value) {
                return ac::video_ini_set(documents, section, key, value);
            },
            [documents](std::uint32_t width, std::uint32_t height) {
                return ac::write_video_resolution(documents, width, height);
            }};
}

// Handles one press a call: a preset goes before a row and a row before a size. True means that a
// write was tried, even if it failed; false leaves the cache and its notice as they were.
bool write_game_presses(const GamePresses& presses, VideoIniCache& cache, const VideoIniWriter& writer) {
    std::optional<std::string> failure;
    if (presses.preset) {
        // The values are written one by one and the first failure ends the preset. Those already
        // written stay in the file.
        for (const IniValue& v : presses.preset->values) {
            if (auto done = writer.set(v.section, v.key, v.value); !done) {
                failure = done.error().text;
                break;
            }
        }
        if (!failure) cache.notice = fmt::format("{} \u2014 applied", presses.preset->name);
    } else if (presses.row) {
        const auto& [row, value] = *presses.row;
        if (auto done = writer.set(row.section, row.key, value); !done) {
            failure = done.error().text;
        } else {
            const auto choices =
                row.choices ? std::optional<std::span<const ac::IniChoice>>(*row.choices) : std::nullopt;
            cache.notice = fmt::format("{} \u2014 {}", row.label, ac::ini_value_label(choices, value));
        }
    } else if (presses.size) {
        if (auto done = writer.resolution(presses.size->width, presses.size->height); !done) {
            failure = done.error().text;
        } else {
            cache.notice = fmt::format("Resolution \u2014 {}", size_text(*presses.size));
        }
    } else {
        return false;
    }
    cache.notice_ok = !failure;
    if (failure) cache.notice = std::move(failure);
    // The folder is forgotten after a failure too, because part of a preset may have been written.
    // The next draw then reads what the file really holds.
    cache.folder.reset();
    return true;
}

void draw_game_view(const std::optional<std::string>& documents, VideoIniCache& cache,
                    const std::optional<art::Texture>& picture) {
    // With no vertical spacing the Dummies alone set the gaps. This style and the ID below must be
    // popped on both ways out, the early return included.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {8, 0});
    ImGui::PushID("game-view");
    if (!documents) {
        line(
            "The game's Documents folder was not found, so its settings cannot be read. Set it under "
            "Folders.",
            14.0f, kit::theme_colour(kit::Slot::accent_warm));
        ImGui::PopID();
        ImGui::PopStyleVar();
        return;
    }
    // Copied out of the cache, so the whole frame is drawn from one text.
    const std::string text = video_ini_text(cache, *documents);
    const std::optional<Resolution> resolution = current_resolution(text);
    // Presses are gathered while drawing and written only at the end, so the controls of one frame
    // all show the same state of the file.
    GamePresses presses;

    resolution_card(resolution, picture);
    ImGui::Dummy({0, 10});
    presses.size = size_chips(resolution);
    ImGui::Dummy({0, 20});
    heading("One press");
    presses.preset = draw_ini_presets("video", video_presets(), text);
    ImGui::Dummy({0, 20});
    heading("Picture");
    presses.row = draw_ini_option_rows("video", video_rows(), text);
    if (cache.notice) {
        ImGui::Dummy({0, 6});
        line(*cache.notice, 12.0f,
             kit::theme_colour(cache.notice_ok ? kit::Slot::good : kit::Slot::accent_warm));
    }
    ImGui::Dummy({0, 6});
    line(fmt::format(
             "Written to {} \u2014 the game reads it when it starts. Content Manager reads the same file.",
             kit::path_text(video_ini_path(*documents))),
         11.5f, kit::scaled(kit::theme_colour(kit::Slot::text), 0.45f));
    ImGui::Dummy({0, 20});

    // Runs after everything has been drawn, so the new values and the notice first show in the
    // next frame.
    write_game_presses(presses, cache, video_ini_writer(*documents));
    ImGui::PopID();
    ImGui::PopStyleVar();
}

}  // namespace vd::settings
