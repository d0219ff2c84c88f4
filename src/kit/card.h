#pragma once

// The raised card surface every page draws on, its hover-animated form, the warm inset panel and the
// selectable chip. Painters paint into a rectangle the caller placed; the chip takes its own space.

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "kit/colour.h"
#include "kit/widget.h"

namespace vd::kit {

// How a card looks at hover amount h (0..1) under the installed theme.
struct CardLook {
    float radius = 0.0f;
    float shadow_drop = 0.0f;  // points down
    float shadow_blur = 0.0f;
    Colour shadow;
    std::optional<Colour> glow;  // the accent halo, only once the card is hovered at all
    float glow_blur = 0.0f;
    Colour fill;
    std::optional<float> gleam;  // strength of the top gleam; dark palettes only
    Colour border;
};
CardLook card_look(float hover);

void paint_card_surface(ImDrawList& painter, const ImRect& rect, float hover);

struct CardHover {
    ImRect rect;
    float hover = 0.0f;
};
// The card at the animated hover amount of `hovered` (0.14 s), for a rectangle the caller reserved.
CardHover animated_card_surface(ImDrawList& painter, const ImRect& rect, bool hovered, std::uint64_t id);

void paint_inset_panel(ImDrawList& painter, const ImRect& rect);

// Fill and border of a chip at selection amount `sel` and hover amount `hov`.
struct ChipLook {
    Colour fill;
    Colour border;
    Colour label;
};
ChipLook chip_look(float sel, float hov);

// A pill of the label in 12-point text that can be selected; the caller flips its choice on a click.
Response choice_chip(std::string_view label, bool selected);

}  // namespace vd::kit
