/*
 * Supplies the texts of the saved setups' list and decides what a press on a row means. The chip's
 * rectangle comes from one function, which the press test also uses.
 */
#include "app/garage/setup_rows.h"

#include <fmt/format.h>

namespace vd::app {

std::string saved_setup_place(const ac::SavedSetup& setup, std::span<const ac::TrackEntry> layouts) {
    if (setup.track == "downloaded") return "downloaded";
    if (setup.track == "generic") return "Any circuit";
    for (const ac::TrackEntry& layout : layouts) {
        if (layout.id != setup.track) continue;
        // Cuts at the first " - ", so "Ring - North" reads "Ring". A track no layout matches is
        // shown by its raw id.
        std::size_t cut = layout.name.find(" - ");
        return cut == std::string::npos ? layout.name : layout.name.substr(0, cut);
    }
    return setup.track;
}

std::string setup_count_text(std::size_t count) {
    if (count == 0) return "No setups saved yet";
    if (count == 1) return "1 setup";
    return fmt::format("{} setups", count);
}

std::string differences_label(std::string_view name, std::size_t differences) {
    return fmt::format("Against {}  \u00b7  {} {}", name, differences,
                       differences == 1 ? "difference" : "differences");
}

std::optional<ImRect> vs_chip_rect(const ImRect& row, std::optional<std::size_t> loaded, std::size_t index) {
    // The loaded setup gets no chip, since it would be compared with itself.
    if (!loaded || *loaded == index) return std::nullopt;
    const ImVec2 centre(row.Max.x - 30.0f, (row.Min.y + row.Max.y) * 0.5f);
    return ImRect(centre.x - 19.0f, centre.y - 12.0f, centre.x + 19.0f, centre.y + 12.0f);
}

// Exactly one of the two results is set. The pointer is taken to be inside the row already.
SetupRowClick setup_row_click(const ImRect& row, ImVec2 pointer, std::optional<std::size_t> loaded,
                              std::size_t index) {
    std::optional<ImRect> chip = vs_chip_rect(row, loaded, index);
    if (chip && chip->Contains(pointer)) return {std::nullopt, index};
    return {index, std::nullopt};
}

}  // namespace vd::app
