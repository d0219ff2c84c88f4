#pragma once

// The visible rows of a grid of content cards, through the list clipper: the cards of the rows out of
// view are not made at all.

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "app/cards/card_lists.h"
#include "app/cards/content_card.h"

namespace vd::app {

struct GridClick {
    std::uint32_t index = 0;
    CardClick click = CardClick::Card;
};

// `card_of(index, position)` gives the card's id and model for the item at `index` shown at `position`.
template <class CardOf>
std::optional<GridClick> draw_card_rows(art::TextureCache* textures, std::span<const std::uint32_t> shown,
                                        const GridGeometry& grid, CardOf card_of) {
    const float row_width = std::max(ImGui::GetContentRegionAvail().x - 10, 1.0f);
    std::optional<GridClick> outcome;
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(grid.rows),
                  grid.card_height + k_card_gap + ImGui::GetStyle().ItemSpacing.y);
    while (clipper.Step()) {
        for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
            const ImVec2 top = ImGui::GetCursorScreenPos();
            for (std::size_t column = 0; column < grid.columns; ++column) {
                const std::size_t position = static_cast<std::size_t>(row) * grid.columns + column;
                if (position >= shown.size()) break;
                const ImVec2 min =
                    top + ImVec2((grid.card_width + k_card_gap) * static_cast<float>(column), 0);
                const auto [id, card] = card_of(shown[position], position);
                if (auto click = draw_content_card(
                        textures, {min, min + ImVec2(grid.card_width, grid.card_height)}, id, card)) {
                    outcome = GridClick{shown[position], *click};
                }
            }
            ImGui::Dummy({row_width, grid.card_height + k_card_gap});
        }
    }
    return outcome;
}

}  // namespace vd::app
