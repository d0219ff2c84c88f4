#pragma once

// One car or circuit layout of a grid: its picture, name and facts, a badge or outline, a star for the
// driver's favourites and a frame for the chosen one. It paints and reports a click; the list decides
// what the click means.

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "games/assetto_corsa/content/tracks.h"
#include "kit/placeholder.h"

namespace vd::art {
class TextureCache;
}

namespace vd::app {

struct ContentCard {
    std::optional<std::string> picture;  // fills the picture band
    std::optional<std::string> art;      // drawn whole in the band when there is no usable outline
    std::optional<std::string> badge;
    std::string title;
    std::string title_note;  // dimmed beside the title: the folder of a car whose name another car has
    std::string subtitle;
    std::shared_ptr<const ac::TrackOutline> outline;  // drawn when it has a point
    kit::PlaceholderArt placeholder;                  // under the outline or art while no picture shows
    float delay = 0.0f;                               // seconds before the entrance starts
    bool selected = false;
    bool starred = false;
};

enum class CardClick : std::uint8_t { Card, Star };

// The entrance never waits longer than this, however far down the list a card is.
inline constexpr float k_card_delay_cap = 0.3f;
inline constexpr float k_card_text_height = 56.0f;
inline constexpr float k_star_reach = 14.0f;

// Where the star of a card at `card` sits, and whether the pointer is near enough to press it.
ImVec2 card_star_centre(const ImRect& card);
bool near_card_star(const ImRect& card, std::optional<ImVec2> pointer);

// What a click on the card means: the star when the pointer was near it, else the card.
CardClick card_click_at(const ImRect& card, std::optional<ImVec2> pointer);

std::optional<CardClick> draw_content_card(art::TextureCache* textures, const ImRect& rect, ImGuiID id,
                                           const ContentCard& card);

}  // namespace vd::app
