#include "kit/fonts.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include "kit/context_memory.h"
#include "kit/font_check.h"
#include "kit/font_files.h"
#include "kit/theme.h"
#include "platform/platform.h"

namespace vd::kit {

namespace {

constexpr std::string_view k_inter = "inter";
constexpr std::string_view k_rajdhani = "rajdhani";
constexpr std::string_view k_mono = "mono";
constexpr std::string_view k_system = "system";

// A CJK collection is tens of megabytes; anything larger is not a font we want to read whole.
constexpr std::size_t k_fallback_read_limit = 96u << 20;

// Up to this size the system face also brings the common Chinese and Japanese characters to ordinary
// text; larger sizes and the other families would cost more atlas than they are worth.
constexpr float k_cjk_max_size = 16.0f;

// What every face is baked with: Latin with its first extension, basic Greek and Cyrillic, the usual
// punctuation, and the few symbols the kit draws (the window buttons' glyphs among them). Each range
// costs atlas space at every size of every family, so the list stays short.
const ImWchar* base_ranges() {
    static const ImWchar ranges[] = {
        0x0020, 0x017F, 0x0391, 0x03C9, 0x0400, 0x045F, 0x2010, 0x2027, 0x2030,
        0x203A, 0x20AC, 0x20AC, 0x2122, 0x2122, 0x2190, 0x2193, 0x2212, 0x2212,
        0x25A0, 0x25A1, 0x25B2, 0x25BC, 0x2713, 0x2713, 0xFFFD, 0xFFFD, 0,
    };
    return ranges;
}

const ImWchar* system_ranges_with_cjk(ImFontAtlas& atlas) {
    static ImVector<ImWchar> ranges;
    if (ranges.empty()) {
        ImFontGlyphRangesBuilder builder;
        builder.AddRanges(base_ranges());
        builder.AddRanges(atlas.GetGlyphRangesChineseSimplifiedCommon());
        builder.AddRanges(atlas.GetGlyphRangesJapanese());
        builder.BuildRanges(&ranges);
    }
    return ranges.Data;
}

std::span<const unsigned char> embedded_face(std::string_view name) {
    if (name == k_inter) return inter_regular_font();
    if (name == k_rajdhani) return rajdhani_bold_font();
    return dejavu_sans_mono_font();
}

void insert_front_once(std::vector<std::string>& family, const std::string& face) {
    std::erase(family, face);
    family.insert(family.begin(), face);
}

std::size_t size_index(float size) {
    for (std::size_t i = 0; i < k_baked_sizes.size(); ++i) {
        if (k_baked_sizes[i] >= size) return i;
    }
    return k_baked_sizes.size() - 1;
}

}  // namespace

FontDefinitions font_definitions(bool monospace, bool has_system) {
    FontDefinitions d;
    // The toolkit's own defaults: its monospace face, and no proportional face of its own.
    d.monospace = {std::string(k_mono)};
    const std::vector<std::string> default_proportional = d.proportional;
    d.proportional.insert(d.proportional.begin(), std::string(k_inter));
    d.display = {std::string(k_rajdhani), std::string(k_inter)};
    d.display.insert(d.display.end(), default_proportional.begin(), default_proportional.end());
    if (!d.monospace.empty() && monospace) insert_front_once(d.proportional, d.monospace.front());
    if (has_system) {
        for (auto* family : {&d.proportional, &d.monospace, &d.display})
            family->emplace_back(k_system);
    }
    return d;
}

std::optional<Colour> ToolkitStyle::colour(ImGuiCol which) const {
    for (const auto& [col, c] : colours) {
        if (col == which) return c;
    }
    return std::nullopt;
}

ToolkitStyle toolkit_style(const PaletteColours& p, Corners corners) {
    const Rgb bg = p[Slot::background];
    ToolkitStyle s;
    s.dark = bg.r + bg.g + bg.b <= 384;
    s.rounding = corner_radius_for(corners, 6, 9);
    const Colour background = bg.opaque();
    const Colour text = p[Slot::text].opaque();
    const Colour accent = p[Slot::accent].opaque();
    const Colour line = p[Slot::line].opaque();
    const Colour selection = scaled(accent, 0.35f);
    s.colours = {
        {ImGuiCol_Text, text},
        // Text fields, wells and panels sit on the background; floating windows on the raised surface.
        {ImGuiCol_FrameBg, background},
        {ImGuiCol_FrameBgHovered, background},
        {ImGuiCol_FrameBgActive, background},
        {ImGuiCol_ScrollbarBg, background},
        {ImGuiCol_WindowBg, background},
        {ImGuiCol_PopupBg, surface_of(bg)},
        {ImGuiCol_TextSelectedBg, selection},
        {ImGuiCol_Header, selection},
        {ImGuiCol_NavHighlight, accent},
        {ImGuiCol_Border, line},
        {ImGuiCol_Separator, line},
        {ImGuiCol_Button, background},
        {ImGuiCol_ButtonHovered, background},
        {ImGuiCol_ButtonActive, background},
        {ImGuiCol_CheckMark, accent},
        {ImGuiCol_SliderGrab, accent},
        {ImGuiCol_SliderGrabActive, accent},
    };
    return s;
}

void apply_toolkit_style(ImGuiStyle& style, const ToolkitStyle& toolkit) {
    if (toolkit.dark) {
        ImGui::StyleColorsDark(&style);
    } else {
        ImGui::StyleColorsLight(&style);
    }
    for (const auto& [col, c] : toolkit.colours)
        style.Colors[col] = ImGui::ColorConvertU32ToFloat4(straight_rgba32(c));
    style.WindowRounding = style.ChildRounding = style.PopupRounding = toolkit.rounding;
    style.FrameRounding = style.GrabRounding = style.TabRounding = toolkit.rounding;
    style.FrameBorderSize = 1.0f;
}

bool FontRegistry::offer(FontDefinitions definitions, std::string system_bytes) {
    if (built_ && *built_ == definitions) {
        pending_.reset();
        return false;
    }
    pending_ = std::move(definitions);
    pending_system_bytes_ = std::move(system_bytes);
    return apply_pending();
}

bool FontRegistry::apply_pending() {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    if (!pending_ || atlas.Locked) return false;
    return build(atlas);
}

bool FontRegistry::build(ImFontAtlas& atlas) {
    FontDefinitions d = std::move(*pending_);
    pending_.reset();
    system_bytes_ = std::move(pending_system_bytes_);
    pending_system_bytes_.clear();
    atlas.Clear();

    const std::vector<std::string>* families[] = {&d.proportional, &d.monospace, &d.display};
    for (std::size_t f = 0; f < 3; ++f) {
        for (std::size_t i = 0; i < k_baked_sizes.size(); ++i) {
            const float pixels = std::round(k_baked_sizes[i] * d.pixel_scale);
            ImFont* font = nullptr;
            for (const std::string& face : *families[f]) {
                ImFontConfig cfg;
                cfg.FontDataOwnedByAtlas = false;
                cfg.MergeMode = font != nullptr;
                cfg.OversampleH = pixels <= 20.0f ? 2 : 1;  // sharper small text; large text needs none
                cfg.OversampleV = 1;
                const ImWchar* ranges = base_ranges();
                void* data = nullptr;
                int size = 0;
                if (face == k_system) {
                    if (system_bytes_.empty()) continue;
                    data = system_bytes_.data();
                    size = static_cast<int>(system_bytes_.size());
                    cfg.FontNo = 0;  // the first face of a collection
                    if (f == 0 && k_baked_sizes[i] <= k_cjk_max_size) ranges = system_ranges_with_cjk(atlas);
                } else {
                    const auto bytes = embedded_face(face);
                    data = const_cast<unsigned char*>(bytes.data());  // read only: the atlas does not own it
                    size = static_cast<int>(bytes.size());
                }
                ImFont* added = atlas.AddFontFromMemoryTTF(data, size, pixels, &cfg, ranges);
                if (!font) font = added;
            }
            fonts_[f][i] = font;
        }
    }
    atlas.Build();
    for (auto& family : fonts_) {
        for (ImFont* font : family) {
            if (font) font->Scale = 1.0f / d.pixel_scale;  // widgets lay out in points
        }
    }
    ImGui::GetIO().FontDefault = fonts_[0][size_index(15.0f)];
    built_ = std::move(d);
    ++builds_;
    return true;
}

FontAt FontRegistry::font(Family family, float size) const {
    ImFont* f = built_ ? fonts_[static_cast<std::size_t>(family)][size_index(size)] : nullptr;
    return {f ? f : ImGui::GetFont(), size};
}

bool set_up_fonts(float pixel_scale, std::span<const std::string_view> fallback_files) {
    const Looks looks = current_looks();
    std::string system_bytes;
    std::string system_path;
    for (std::string_view path : fallback_files) {
        if (auto bytes = platform::read_file(path, k_fallback_read_limit); bytes && usable_font(*bytes)) {
            system_bytes = std::move(*bytes);
            system_path = path;
            break;
        }
    }
    FontDefinitions d = font_definitions(looks.monospace, !system_bytes.empty());
    d.system_path = system_path;
    d.system_size = system_bytes.size();
    d.pixel_scale = pixel_scale;

    PaletteColours palette;
    for (std::size_t s = 0; s < k_slot_count; ++s) {
        const Colour c = theme_colour(static_cast<Slot>(s));
        palette.slots[s] = {c.r, c.g, c.b};
    }
    apply_toolkit_style(ImGui::GetStyle(), toolkit_style(palette, looks.corners));

    ContextMemory& memory = context_memory();
    if (!memory.fonts) memory.fonts = std::make_unique<FontRegistry>();
    return memory.fonts->offer(std::move(d), std::move(system_bytes));
}

bool apply_pending_fonts() {
    ContextMemory& memory = context_memory();
    return memory.fonts && memory.fonts->apply_pending();
}

FontAt font(Family family, float size) {
    const ContextMemory& memory = context_memory();
    if (!memory.fonts) return {ImGui::GetFont(), size};
    return memory.fonts->font(family, size);
}

float text_width_15(std::string_view text) {
    const FontAt f = font(Family::Proportional, 15.0f);
    return f.font->CalcTextSizeA(f.size, FLT_MAX, 0.0f, text.data(), text.data() + text.size()).x;
}

}  // namespace vd::kit
