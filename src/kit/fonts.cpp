#include "kit/fonts.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include "kit/context_memory.h"
#include "kit/font_check.h"
#include "kit/font_files.h"
#include "kit/theme.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace vd::kit {

namespace {

constexpr std::string_view k_inter = "inter";
constexpr std::string_view k_rajdhani = "rajdhani";
constexpr std::string_view k_mono = "mono";
constexpr std::string_view k_system = "system";
constexpr std::string_view k_symbols = "symbols";

// A symbol face is a few megabytes; one larger is not what the list means.
constexpr std::size_t k_symbol_read_limit = 32u << 20;

// The regional indicator letters, which name a country in pairs: U+1F1E6 is "A".
constexpr char32_t k_regional_a = 0x1F1E6;
constexpr char32_t k_regional_z = 0x1F1FF;

// A CJK collection is tens of megabytes; anything larger is not a font we want to read whole.
constexpr std::size_t k_fallback_read_limit = 96u << 20;

// When the atlas grows past what the GPU takes, sizes above this one leave out the extra characters.
constexpr float k_small_text_size = 20.0f;

// What every face is baked with: the characters of the launcher's own texts (Latin-1, the usual
// punctuation) and the few symbols the kit draws (the window buttons' glyphs among them). Each range
// costs atlas space and start-up time at every size of every family, so the list stays short: anything
// else (other scripts, Latin's extensions) is baked once a catalogue or text on screen needs it.
const ImWchar* base_ranges() {
    static const ImWchar ranges[] = {
        0x0020, 0x00FF, 0x2010, 0x2027, 0x2030, 0x203A, 0x20AC, 0x20AC, 0x2122, 0x2122, 0x2190, 0x2193,
        0x2212, 0x2212, 0x25A0, 0x25A1, 0x25B2, 0x25BC, 0x2713, 0x2713, 0xFFFD, 0xFFFD, 0,
    };
    return ranges;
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

FontRegistry& registry() {
    ContextMemory& memory = context_memory();
    if (!memory.fonts) memory.fonts = std::make_unique<FontRegistry>();
    return *memory.fonts;
}

std::size_t size_index(float size) {
    for (std::size_t i = 0; i < k_baked_sizes.size(); ++i) {
        if (k_baked_sizes[i] >= size) return i;
    }
    return k_baked_sizes.size() - 1;
}

// The system face of the built definitions, read again for another build; nothing when the file is gone
// or changed (that build goes without it, and the next set-up looks for a face again).
std::string read_face_again(const FontDefinitions& d) {
    auto bytes = platform::read_file(d.system_path, k_fallback_read_limit);
    if (!bytes || bytes->size() != d.system_size || !usable_font(*bytes)) return {};
    return std::move(*bytes);
}

}  // namespace

std::vector<std::string> symbol_font_files() {
    std::vector<std::string> files(k_symbol_font_files.begin(), k_symbol_font_files.end());
    if (auto windows = platform::real_os().env("WINDIR"); windows && !windows->empty()) {
        for (std::string_view name : {"seguisym.ttf", "seguiemj.ttf"})
            files.push_back(platform::join(platform::join(*windows, "Fonts"), name));
    }
    return files;
}

FontDefinitions font_definitions(bool monospace, bool has_system, bool has_symbols) {
    FontDefinitions d;
    // The toolkit's own defaults: its monospace face, and no proportional face of its own.
    d.monospace = {std::string(k_mono)};
    const std::vector<std::string> default_proportional = d.proportional;
    d.proportional.insert(d.proportional.begin(), std::string(k_inter));
    d.display = {std::string(k_rajdhani), std::string(k_inter)};
    d.display.insert(d.display.end(), default_proportional.begin(), default_proportional.end());
    if (!d.monospace.empty() && monospace) insert_front_once(d.proportional, d.monospace.front());
    for (auto* family : {&d.proportional, &d.monospace, &d.display}) {
        if (has_system) family->emplace_back(k_system);
        if (has_symbols) family->emplace_back(k_symbols);
        // The replacement character, which neither Inter nor the usual system faces have.
        if (std::ranges::find(*family, k_mono) == family->end()) family->emplace_back(k_mono);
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
        // The kit marks the keyboard's focus itself (draw_focus_mark); the toolkit's ring stays unseen.
        {ImGuiCol_NavHighlight, Colour{0, 0, 0, 0}},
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
    style.ScrollbarRounding = toolkit.rounding;
    style.FrameBorderSize = 1.0f;
}

FontRegistry::FontRegistry() : known_(std::size_t{0x110000}, false) {
    for (const ImWchar* r = base_ranges(); r[0] != 0; r += 2) {
        for (unsigned c = r[0]; c <= r[1]; ++c)
            known_[c] = true;
    }
}

bool FontRegistry::offer(FontDefinitions definitions, std::string system_bytes,
                         std::vector<std::string> symbol_bytes) {
    definitions.pixel_scale = definitions.zoom * desktop_scale_;
    if (built_ && *built_ == definitions) {
        pending_.reset();
        return false;
    }
    pending_ = std::move(definitions);
    pending_system_bytes_ = std::move(system_bytes);
    if (!symbol_bytes.empty() || pending_->symbol_faces.empty())
        pending_symbol_bytes_ = std::move(symbol_bytes);
    return apply_pending();
}

bool FontRegistry::want_characters(std::string_view utf8) {
    bool any = false;
    const char* const end = utf8.data() + utf8.size();
    for (const char* at = utf8.data(); at < end;) {
        if (static_cast<unsigned char>(*at) < 0x80) {
            ++at;
            continue;
        }
        unsigned int c = 0;
        at += ImTextCharFromUtf8(&c, at, end);  // a bad sequence reads as U+FFFD, which is always baked
        if (c < known_.size() && !known_[c]) {
            known_[c] = true;
            wanted_extra_.push_back(static_cast<ImWchar>(c));
            any = true;
        }
    }
    return any;
}

void FontRegistry::set_atlas_limit(int pixels) {
    atlas_limit_ = std::max(pixels, 512);
    const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    if (built_ && (atlas.TexWidth > atlas_limit_ || atlas.TexHeight > atlas_limit_)) rebuild_ = true;
}

void FontRegistry::set_desktop_scale(float scale) {
    if (!(scale > 0.0f && scale < 16.0f)) scale = 1.0f;
    if (scale == desktop_scale_) return;
    desktop_scale_ = scale;
    if (pending_) pending_->pixel_scale = pending_->zoom * scale;
    if (built_) rebuild_ = true;
}

bool FontRegistry::apply_pending() {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    if (atlas.Locked) return false;
    if (!pending_ && !built_) return false;
    if (!pending_ && !rebuild_ && wanted_extra_.size() == baked_extra_.size()) return false;
    return build(atlas);
}

bool FontRegistry::build(ImFontAtlas& atlas) {
    FontDefinitions d = pending_ ? std::move(*pending_) : *built_;
    // Definitions that name the face in use come without its bytes: the ones held serve.
    const bool same_face = built_ && !d.system_path.empty() && d.system_path == built_->system_path &&
                           d.system_size == built_->system_size && pending_system_bytes_.empty();
    if (pending_ && !same_face) system_bytes_ = std::move(pending_system_bytes_);
    pending_system_bytes_.clear();
    if (pending_ && (!pending_symbol_bytes_.empty() || d.symbol_faces.empty()))
        symbol_bytes_ = std::move(pending_symbol_bytes_);
    pending_symbol_bytes_.clear();
    pending_.reset();
    rebuild_ = false;
    d.pixel_scale = d.zoom * desktop_scale_;
    if (system_bytes_.empty() && !d.system_path.empty()) system_bytes_ = read_face_again(d);

    baked_extra_ = wanted_extra_;
    ImFontGlyphRangesBuilder builder;
    builder.AddRanges(base_ranges());
    small_ranges_.clear();
    builder.BuildRanges(&small_ranges_);
    for (ImWchar c : baked_extra_)
        builder.AddChar(c);
    ranges_.clear();
    builder.BuildRanges(&ranges_);

    // Every size with every character first; an atlas the GPU cannot take is made again with the extra
    // characters at small sizes only, then without them.
    for (float largest_extra : {k_baked_sizes.back(), k_small_text_size, 0.0f}) {
        if (build_once(atlas, d, largest_extra) && atlas.TexWidth <= atlas_limit_ &&
            atlas.TexHeight <= atlas_limit_) {
            break;
        }
    }
    // The atlas reads the faces only while it builds (the window uploads the pixels this build made): a
    // system collection of tens of megabytes is let go now and read again, from the disk's cache, by the
    // next build.
    std::string().swap(system_bytes_);
    for (auto& family : fonts_) {
        for (ImFont* font : family) {
            if (font) font->Scale = 1.0f / d.pixel_scale;  // widgets lay out in points
        }
    }
    draw_missing_flag_letters_plain();
    ImGui::GetIO().FontDefault = fonts_[0][size_index(15.0f)];
    built_ = std::move(d);
    ++builds_;
    return true;
}

void FontRegistry::draw_missing_flag_letters_plain() {
    bool wanted = false;
    for (char32_t c = k_regional_a; c <= k_regional_z; ++c)
        wanted = wanted || known_[c];
    if (!wanted) return;  // a remap makes the font's lookup table reach past the emoji: only when needed
    for (auto& family : fonts_) {
        for (ImFont* font : family) {
            if (!font) continue;
            for (char32_t c = k_regional_a; c <= k_regional_z; ++c) {
                // Told to overwrite: without it the toolkit leaves alone a character inside its table that
                // has no glyph, which is just the case here.
                if (!font->FindGlyphNoFallback(static_cast<ImWchar>(c)))
                    font->AddRemapChar(static_cast<ImWchar>(c),
                                       static_cast<ImWchar>(U'A' + (c - k_regional_a)), true);
            }
        }
    }
}

bool FontRegistry::build_once(ImFontAtlas& atlas, const FontDefinitions& d, float largest_extra_size) {
    atlas.Clear();
    atlas.TexDesiredWidth = atlas_limit_ < 4096 ? atlas_limit_ : 0;
    const std::vector<std::string>* families[] = {&d.proportional, &d.monospace, &d.display};
    for (std::size_t f = 0; f < 3; ++f) {
        for (std::size_t i = 0; i < k_baked_sizes.size(); ++i) {
            const float pixels = std::round(k_baked_sizes[i] * d.pixel_scale);
            const ImWchar* ranges =
                k_baked_sizes[i] <= largest_extra_size ? ranges_.Data : small_ranges_.Data;
            ImFont* font = nullptr;
            for (const std::string& face : *families[f]) {
                ImFontConfig cfg;
                // Told it owns the bytes, the atlas reads them where they are; told otherwise it would
                // copy them for every size of every family (fifteen copies of a CJK face are hundreds of
                // megabytes). It is told the truth right after, so it never frees them.
                cfg.FontDataOwnedByAtlas = true;
                cfg.MergeMode = font != nullptr;
                cfg.OversampleH = pixels <= 20.0f ? 2 : 1;  // sharper small text; large text needs none
                cfg.OversampleV = 1;
                void* data = nullptr;
                int size = 0;
                if (face == k_symbols) {
                    for (std::string& bytes : symbol_bytes_) {
                        ImFontConfig each = cfg;
                        each.MergeMode = font != nullptr;
                        ImFont* added = atlas.AddFontFromMemoryTTF(
                            bytes.data(), static_cast<int>(bytes.size()), pixels, &each, ranges);
                        atlas.ConfigData.back().FontDataOwnedByAtlas = false;
                        if (!font) font = added;
                    }
                    continue;
                }
                if (face == k_system) {
                    if (system_bytes_.empty()) continue;
                    data = system_bytes_.data();
                    size = static_cast<int>(system_bytes_.size());
                    cfg.FontNo = 0;  // the first face of a collection
                } else {
                    const auto bytes = embedded_face(face);
                    data = const_cast<unsigned char*>(bytes.data());  // read only: the atlas does not own it
                    size = static_cast<int>(bytes.size());
                }
                // A character no face has is simply not baked; the next face fills what the earlier lack.
                ImFont* added = atlas.AddFontFromMemoryTTF(data, size, pixels, &cfg, ranges);
                atlas.ConfigData.back().FontDataOwnedByAtlas = false;
                if (!font) font = added;
            }
            fonts_[f][i] = font;
        }
    }
    return atlas.Build();
}

FontAt FontRegistry::font(Family family, float size) const {
    ImFont* f = built_ ? fonts_[static_cast<std::size_t>(family)][size_index(size)] : nullptr;
    return {f ? f : ImGui::GetFont(), size};
}

bool set_up_fonts(float zoom, std::span<const std::string_view> fallback_files,
                  const std::vector<std::string>& symbol_files) {
    const Theme theme = current_theme();  // the looks and the palette of one install
    const Looks& looks = theme.looks;
    std::string system_bytes;
    std::string system_path;
    std::size_t system_size = 0;
    const FontDefinitions* built = registry().built();
    for (std::string_view path : fallback_files) {
        // The face in use, unchanged on disk, is not read again (it is tens of megabytes).
        if (built && !built->system_path.empty() && built->system_path == path) {
            if (auto info = platform::file_info(path); info && info->size == built->system_size) {
                system_path = path;
                system_size = built->system_size;
                break;
            }
        }
        if (auto bytes = platform::read_file(path, k_fallback_read_limit); bytes && usable_font(*bytes)) {
            system_bytes = std::move(*bytes);
            system_path = path;
            system_size = system_bytes.size();
            break;
        }
    }
    // The symbol faces: the ones held, unchanged on disk, serve again; else every one found is read.
    std::vector<std::pair<std::string, std::size_t>> symbol_faces;
    for (const std::string& path : symbol_files) {
        if (path == system_path) continue;
        if (auto info = platform::file_info(path); info && info->kind == platform::FileKind::File)
            symbol_faces.emplace_back(path, info->size);
    }
    std::vector<std::string> symbol_bytes;
    if (!built || built->symbol_faces != symbol_faces) {
        std::vector<std::pair<std::string, std::size_t>> read;
        for (const auto& [path, size] : symbol_faces) {
            auto bytes = platform::read_file(path, k_symbol_read_limit);
            if (!bytes || !usable_font(*bytes)) continue;  // a colour-only face the rasteriser cannot open
            read.emplace_back(path, bytes->size());
            symbol_bytes.push_back(std::move(*bytes));
        }
        symbol_faces = std::move(read);
    } else {
        symbol_faces = built->symbol_faces;
    }
    FontDefinitions d = font_definitions(looks.monospace, system_size > 0, !symbol_faces.empty());
    d.system_path = system_path;
    d.system_size = system_size;
    d.symbol_faces = std::move(symbol_faces);
    d.zoom = zoom;

    apply_toolkit_style(ImGui::GetStyle(), toolkit_style(theme.colours, looks.corners));

    return registry().offer(std::move(d), std::move(system_bytes), std::move(symbol_bytes));
}

bool apply_pending_fonts() {
    ContextMemory& memory = context_memory();
    return memory.fonts && memory.fonts->apply_pending();
}

void bake_characters_of(std::string_view utf8) {
    if (!ImGui::GetCurrentContext()) return;  // nothing is drawn without one
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return;
    if (registry().want_characters(utf8)) request_repaint();
}

void set_desktop_scale(float scale) {
    registry().set_desktop_scale(scale);
}

float desktop_scale() {
    return registry().desktop_scale();
}

void set_atlas_limit(int pixels) {
    registry().set_atlas_limit(pixels);
}

FontAt font(Family family, float size) {
    const ContextMemory& memory = context_memory();
    if (!memory.fonts) return {ImGui::GetFont(), size};
    return memory.fonts->font(family, size);
}

float text_width_15(std::string_view text) {
    bake_characters_of(text);
    const FontAt f = font(Family::Proportional, 15.0f);
    return f.font->CalcTextSizeA(f.size, FLT_MAX, 0.0f, text.data(), text.data() + text.size()).x;
}

}  // namespace vd::kit
