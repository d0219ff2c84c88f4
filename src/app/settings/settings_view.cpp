/*
 * Draws the strip of view labels and turns a click on one into the current view. Labels are
 * measured and painted in the same pass, left to right, each reserving its own area before it is
 * painted. Values outside the enumeration end as GAME both in the label and in the view shown, so
 * the two agree.
 */
#include "app/settings/settings_view.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "kit/theme.h"
#include "kit/widget.h"

namespace vd::settings {

namespace {

constexpr kit::TextStyle k_label_style{kit::Family::Proportional, 12.0f};

}  // namespace

std::string_view settings_view_label(SettingsView view) {
    switch (view) {
        case SettingsView::Game:
            return "GAME";
        case SettingsView::Appearance:
            return "APPEARANCE";
        case SettingsView::ThisMachine:
            return "THIS MACHINE";
        case SettingsView::Folders:
            return "FOLDERS";
        case SettingsView::Presets:
            return "PRESETS";
        case SettingsView::Behaviour:
            return "BEHAVIOUR";
    }
    return "GAME";
}

// Searches the strip's own list, so a view missing from it counts as one that cannot be shown.
SettingsView shown_settings_view(SettingsView view) {
    for (SettingsView v : k_settings_views) {
        if (v == view) return view;
    }
    return SettingsView::Game;
}

void draw_settings_views(std::span<const SettingsView> views, SettingsView& current) {
    ImGui::Dummy({0, 4});
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    // Label texts serve as ids; this scope keeps them apart from equal texts elsewhere in the
    // window.
    ImGui::PushID("settings-views");
    bool first = true;
    for (SettingsView view : views) {
        if (!first) ImGui::SameLine(0, 10);
        first = false;
        const std::string_view label = settings_view_label(view);
        const ImVec2 text = kit::text_size(label, k_label_style);
        const ImGuiID id = ImGui::GetID(label.data(), label.data() + label.size());
        // The extra 12 leaves 6 on each side of the centred text, and a label is at least 26 high.
        const kit::Response r = kit::reserve(id, {text.x + 12, std::max(26.0f, text.y)}, kit::Sense::Click);
        // Taken before `chosen` is worked out, so the clicked label is already painted as chosen
        // in this frame.
        if (r.clicked) current = view;
        const bool chosen = view == current;
        const kit::Colour colour = chosen ? kit::theme_colour(kit::Slot::accent)
                                          : kit::scaled(kit::theme_colour(kit::Slot::text), 0.62f);
        if (r.hovered && !chosen) {
            kit::fill_rect(painter, r.rect, kit::corner_radius(4, 6),
                           kit::scaled(kit::theme_colour(kit::Slot::text), 0.06f));
        }
        kit::paint_text_centred(painter, r.rect.GetCenter(), label, k_label_style, colour);
        if (chosen) {
            // The underline lies below the reserved area, from 1 to 3 under its bottom edge.
            const float y = r.rect.Max.y + 1;
            kit::fill_rect(painter, {{r.rect.Min.x, y}, {r.rect.Max.x, y + 2}}, 0.0f,
                           kit::theme_colour(kit::Slot::accent));
        }
        if (r.hovered) kit::show_pointing_hand();
    }
    ImGui::PopID();
}

}  // namespace vd::settings
