#include "kit/fonts.h"

#include <imgui_internal.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <functional>
#include <utility>

#include "base/thread.h"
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

// How far the registry looks again while a build runs beside: the frame after it ends swaps it in.
constexpr double k_build_look_again = 1.0 / 30;

// A colour emoji is scaled so that its em is the text's: the built-in faces' em is about this share of
// the pixel size the toolkit bakes them at (their ascent and descent together).
constexpr float k_em_of_pixel_size = 0.82f;

// The em of a colour emoji, in pixels, for a font baked at `pixels`.
float colour_emoji_em(float pixels) {
    return k_em_of_pixel_size * pixels;
}

// The pixel size a family is baked at, for one of the baked sizes.
float baked_pixels(std::size_t size_index, float pixel_scale) {
    return std::round(k_baked_sizes[size_index] * pixel_scale);
}

struct FaceSet {
    ImVector<ImWchar> ranges;        // what the faces are baked with; read by the atlas while it builds
    ImVector<ImWchar> small_ranges;  // the same without the extra characters, for large sizes that must
                                     // make room
    // Colour emoji, kept out of the ranges: each one's picture at every baked size, or one picture of a
    // fixed size shrunk to each.
    struct Emoji {
        ImWchar c = 0;
        std::vector<EmojiPicture> pictures;
        const EmojiPicture& at(std::size_t size_index) const {
            return pictures.size() == 1 ? pictures.front() : pictures[size_index];
        }
    };
    std::vector<Emoji> emoji;
};

// One emoji's picture at one baked size, shrunk to the text's em, and where it sits in the colour glyphs'
// texture. Every family baked at that size draws it from there.
struct PlacedPicture {
    const EmojiPicture* picture = nullptr;  // none: not baked at this size
    int width = 0;
    int height = 0;
    float top = 0.0f;  // from the baseline, in the texture's pixels
    int x = 0;
    int y = 0;
};

// The colour emoji's pictures for one try at the atlas: emoji e at baked size i is pictures[e * sizes + i].
struct ColourPlan {
    std::vector<PlacedPicture> pictures;
    int width = 0;
    int height = 0;

    const PlacedPicture& at(std::size_t emoji, std::size_t size_index) const {
        return pictures[emoji * k_baked_sizes.size() + size_index];
    }
};

// Places the pictures on shelves, tallest first, a pixel apart (the texture is sampled between pixels), in
// a texture about square; false when it cannot be within `limit` on each side.
bool place_on_shelves(ColourPlan& plan, int limit) {
    constexpr int gap = 1;
    std::vector<PlacedPicture*> order;
    std::size_t area = 0;
    int widest = 0;
    for (PlacedPicture& p : plan.pictures) {
        if (!p.picture) continue;
        order.push_back(&p);
        area += static_cast<std::size_t>(p.width + gap) * static_cast<std::size_t>(p.height + gap);
        widest = std::max(widest, p.width);
    }
    plan.width = plan.height = 0;
    if (order.empty()) return true;
    std::ranges::stable_sort(order, std::greater{}, &PlacedPicture::height);
    int width = 64;
    while (width < widest || static_cast<std::size_t>(width) * static_cast<std::size_t>(width) < area)
        width *= 2;
    for (width = std::min(width, limit); widest <= width; width = std::min(width * 2, limit)) {
        int x = 0;
        int y = 0;
        int shelf = 0;
        for (PlacedPicture* p : order) {
            if (x + p->width > width) {
                y += shelf + gap;
                x = shelf = 0;
            }
            p->x = x;
            p->y = y;
            x += p->width + gap;
            shelf = std::max(shelf, p->height);
        }
        if (y + shelf <= limit) {
            plan.width = width;
            plan.height = y + shelf;
            return true;
        }
        if (width == limit) break;
    }
    return false;
}

// The colour emoji at every baked size up to `largest_extra_size`, placed; nothing when their texture would
// be larger than the GPU takes.
std::optional<ColourPlan> plan_colour_pictures(const FaceSet& faces, float pixel_scale,
                                               float largest_extra_size, int limit) {
    ColourPlan plan;
    plan.pictures.resize(faces.emoji.size() * k_baked_sizes.size());
    for (std::size_t e = 0; e < faces.emoji.size(); ++e) {
        for (std::size_t i = 0; i < k_baked_sizes.size() && k_baked_sizes[i] <= largest_extra_size; ++i) {
            const EmojiPicture& picture = faces.emoji[e].at(i);
            const float scale = colour_emoji_em(baked_pixels(i, pixel_scale)) / picture.em;
            PlacedPicture& placed = plan.pictures[e * k_baked_sizes.size() + i];
            placed.picture = &picture;
            // A picture is never stretched: past its own size, it stays that size.
            placed.width = std::clamp(static_cast<int>(std::lround(picture.width * scale)), 1, picture.width);
            placed.height =
                std::clamp(static_cast<int>(std::lround(picture.height * scale)), 1, picture.height);
            placed.top = picture.top * scale;
        }
    }
    if (!place_on_shelves(plan, limit)) return std::nullopt;
    return plan;
}

// One colour emoji at one size of one font, its glyph made by the atlas and drawn from a picture.
struct ColourGlyph {
    ImFont* font = nullptr;
    ImWchar c = 0;
    const PlacedPicture* picture = nullptr;
};

bool build_once(ImFontAtlas& atlas, BuiltFonts& out, const FaceSet& faces, float largest_extra_size,
                const ColourPlan& plan, std::vector<ColourGlyph>& colour) {
    const FontDefinitions& d = out.input.definitions;
    atlas.Clear();
    colour.clear();
    atlas.TexDesiredWidth = out.input.atlas_limit < 4096 ? out.input.atlas_limit : 0;
    // As tall as its glyphs need: rounded up to a power of two, up to half of it would be held empty.
    atlas.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    const std::vector<std::string>* families[] = {&d.proportional, &d.monospace, &d.display};
    for (std::size_t f = 0; f < 3; ++f) {
        for (std::size_t i = 0; i < k_baked_sizes.size(); ++i) {
            const float pixels = baked_pixels(i, d.pixel_scale);
            const bool extras = k_baked_sizes[i] <= largest_extra_size;
            const ImWchar* ranges = extras ? faces.ranges.Data : faces.small_ranges.Data;
            ImFont* font = nullptr;
            const auto add = [&](const void* bytes, std::size_t size, ImFontConfig cfg) {
                cfg.MergeMode = font != nullptr;
                // Told it owns the bytes, the atlas reads them where they are; told otherwise it would
                // copy them for every size of every family (fifteen copies of a CJK face are hundreds of
                // megabytes). It is told the truth right after, so it never frees them; it only reads.
                cfg.FontDataOwnedByAtlas = true;
                ImFont* added = atlas.AddFontFromMemoryTTF(const_cast<void*>(bytes), static_cast<int>(size),
                                                           pixels, &cfg, ranges);
                atlas.ConfigData.back().FontDataOwnedByAtlas = false;
                if (!font) font = added;
            };
            for (const std::string& face : *families[f]) {
                ImFontConfig cfg;
                cfg.OversampleH = pixels <= 20.0f ? 2 : 1;  // sharper small text; large text needs none
                cfg.OversampleV = 1;
                // A character no face has is simply not baked; the next face fills what the earlier lack.
                if (face == k_symbols) {
                    if (out.input.symbol_faces) {
                        for (const platform::MappedFile& file : *out.input.symbol_faces)
                            add(file.data(), file.size(), cfg);
                    }
                } else if (face == k_system) {
                    if (!out.input.system_face || out.input.system_face->empty()) continue;
                    cfg.FontNo = 0;  // the first face of a collection
                    add(out.input.system_face->data(), out.input.system_face->size(), cfg);
                } else {
                    const auto bytes = embedded_face(face);
                    add(bytes.data(), bytes.size(), cfg);
                }
            }
            out.fonts[f][i] = font;
            if (!font || !extras) continue;
            for (std::size_t e = 0; e < faces.emoji.size(); ++e) {
                const PlacedPicture& picture = plan.at(e, i);
                const float gap = std::max(1.0f, std::round(pixels * 0.06f));
                // The atlas makes the glyph, with its advance, from a rectangle of one pixel: the picture is
                // in the colour glyphs' texture, where finish_colour_glyphs points the glyph.
                atlas.AddCustomRectFontGlyph(font, faces.emoji[e].c, 1, 1,
                                             static_cast<float>(picture.width) + gap, {gap / 2, 0});
                colour.push_back({font, faces.emoji[e].c, &picture});
            }
        }
    }
    return atlas.Build();
}

// Paints the colour emoji's pictures into their texture, points their glyphs at them and marks the glyphs
// to be drawn untinted from that texture.
void finish_colour_glyphs(BuiltFonts& out, const ColourPlan& plan, const std::vector<ColourGlyph>& colour) {
    ColourGlyphPictures& texture = out.colour;
    texture.width = plan.width;
    texture.height = plan.height;
    texture.pixels.assign(static_cast<std::size_t>(plan.width) * static_cast<std::size_t>(plan.height), 0u);
    for (const PlacedPicture& p : plan.pictures) {
        if (!p.picture) continue;
        const std::vector<std::uint32_t> shrunk = shrink_picture(*p.picture, p.width, p.height);
        for (int y = 0; y < p.height; ++y)
            std::copy_n(&shrunk[static_cast<std::size_t>(y) * p.width], p.width,
                        &texture.pixels[static_cast<std::size_t>(p.y + y) * plan.width + p.x]);
    }
    out.atlas->UserData = &texture;
    const float u = 1.0f / static_cast<float>(plan.width);
    const float v = 1.0f / static_cast<float>(plan.height);
    for (const ColourGlyph& g : colour) {
        // The glyph is the rectangle's: no face was given the character.
        auto* glyph = const_cast<ImFontGlyph*>(g.font->FindGlyphNoFallback(g.c));
        if (!glyph) continue;
        const PlacedPicture& p = *g.picture;
        glyph->Colored = 1;
        glyph->X1 = glyph->X0 + static_cast<float>(p.width);
        // On the baseline, kept inside the line where its descent would reach past it.
        const float room = std::max(0.0f, g.font->FontSize - static_cast<float>(p.height));
        glyph->Y0 = std::clamp(std::round(g.font->Ascent - p.top), 0.0f, room);
        glyph->Y1 = glyph->Y0 + static_cast<float>(p.height);
        glyph->U0 = static_cast<float>(p.x) * u;
        glyph->V0 = static_cast<float>(p.y) * v;
        glyph->U1 = static_cast<float>(p.x + p.width) * u;
        glyph->V1 = static_cast<float>(p.y + p.height) * v;
    }
}

// The regional indicator letters no face has are drawn as the letters they stand for.
void draw_missing_flag_letters_plain(BuiltFonts& built) {
    const bool wanted = std::ranges::any_of(built.input.extra, [](ImWchar c) {
        return static_cast<char32_t>(c) >= k_regional_a && static_cast<char32_t>(c) <= k_regional_z;
    });
    if (!wanted) return;  // a remap grows every font's tables to the flags' letters: only when needed
    for (auto& family : built.fonts) {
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

// Calls `take` with each character beyond ASCII in `utf8`, as the atlas reads text: a bad sequence reads as
// U+FFFD, which is always baked.
template <class Take>
void for_each_beyond_ascii(std::string_view utf8, Take take) {
    const char* const end = utf8.data() + utf8.size();
    for (const char* at = utf8.data(); at < end;) {
        if (static_cast<unsigned char>(*at) < 0x80) {
            ++at;
            continue;
        }
        unsigned int c = 0;
        at += ImTextCharFromUtf8(&c, at, end);
        take(c);
    }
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

std::vector<std::string> colour_emoji_font_files() {
    return colour_emoji_font_files(platform::real_os().env("WINDIR"));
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

void AtlasDeleter::operator()(ImFontAtlas* atlas) const {
    IM_DELETE(atlas);
}

AtlasPixels atlas_pixels(const ImFontAtlas& atlas) {
    return {atlas.TexPixelsAlpha8, atlas.TexWidth, atlas.TexHeight, false};
}

AtlasPixels colour_glyph_pixels(const ImFontAtlas& atlas) {
    const auto* colour = static_cast<const ColourGlyphPictures*>(atlas.UserData);
    if (!colour || colour->pixels.empty()) return {};
    return {reinterpret_cast<const unsigned char*>(colour->pixels.data()), colour->width, colour->height,
            true};
}

void let_go_of_font_pixels(ImFontAtlas& atlas) {
    if (atlas.TexPixelsAlpha8 || atlas.TexPixelsRGBA32) atlas.ClearTexData();
    if (auto* colour = static_cast<ColourGlyphPictures*>(atlas.UserData))
        colour->pixels = {};  // its size stays, for what reads it
}

std::unique_ptr<BuiltFonts> build_fonts(FontBuildInput input) {
    auto out = std::make_unique<BuiltFonts>();
    out->input = std::move(input);
    out->atlas.reset(IM_NEW(ImFontAtlas)());
    const FontDefinitions& d = out->input.definitions;

    // The emoji the colour face draws are kept out of the other faces' characters.
    FaceSet faces;
    std::unique_ptr<ColourEmojiFace> colour_face;
    const bool any_emoji =
        std::ranges::any_of(out->input.extra, [](ImWchar c) { return emoji_in_colour(c); });
    if (any_emoji && !d.colour_emoji_path.empty()) colour_face = ColourEmojiFace::open(d.colour_emoji_path);
    ImFontGlyphRangesBuilder builder;
    builder.AddRanges(base_ranges());
    builder.BuildRanges(&faces.small_ranges);
    for (ImWchar c : out->input.extra) {
        if (colour_face && emoji_in_colour(c)) {
            FaceSet::Emoji emoji{c, {}};
            const std::size_t sizes = colour_face->scalable() ? k_baked_sizes.size() : 1;
            for (std::size_t i = 0; i < sizes; ++i) {
                auto picture = colour_face->picture(c, colour_emoji_em(baked_pixels(i, d.pixel_scale)));
                if (!picture) break;
                emoji.pictures.push_back(std::move(*picture));
            }
            if (emoji.pictures.size() == sizes) {
                faces.emoji.push_back(std::move(emoji));
                continue;
            }
        }
        builder.AddChar(c);
    }
    colour_face.reset();
    builder.BuildRanges(&faces.ranges);

    // Every size with every character first; an atlas (or colour glyphs' texture) the GPU cannot take is
    // made again with the extra characters at small sizes only, then without them.
    ImFontAtlas& atlas = *out->atlas;
    ColourPlan plan;
    std::vector<ColourGlyph> colour;
    for (float largest_extra : {k_baked_sizes.back(), k_small_text_size, 0.0f}) {
        auto planned = plan_colour_pictures(faces, d.pixel_scale, largest_extra, out->input.atlas_limit);
        if (!planned) continue;
        plan = std::move(*planned);
        if (build_once(atlas, *out, faces, largest_extra, plan, colour) &&
            atlas.TexWidth <= out->input.atlas_limit && atlas.TexHeight <= out->input.atlas_limit) {
            break;
        }
    }
    // The atlas stays one alpha byte a pixel; the emoji's pictures have a texture of their own.
    if (!colour.empty()) finish_colour_glyphs(*out, plan, colour);
    out->colour_glyphs = colour.size();
    for (auto& family : out->fonts) {
        for (ImFont* font : family) {
            if (font) font->Scale = 1.0f / d.pixel_scale;  // widgets lay out in points
        }
    }
    draw_missing_flag_letters_plain(*out);
    // The glyphs are baked: the faces' pages read for them are not needed until the next build.
    if (out->input.system_face) out->input.system_face->let_go_of_pages();
    if (out->input.symbol_faces) {
        for (const platform::MappedFile& face : *out->input.symbol_faces)
            face.let_go_of_pages();
    }
    return out;
}

// A build running beside the GUI thread.
struct FontRegistry::Job {
    FontDefinitions definitions;
    std::unique_ptr<BuiltFonts> result;  // written by the worker before `done`
    std::atomic<bool> done{false};
};

FontRegistry::FontRegistry() : known_(std::size_t{0x110000}, false) {
    for (const ImWchar* r = base_ranges(); r[0] != 0; r += 2) {
        for (unsigned c = r[0]; c <= r[1]; ++c)
            known_[c] = true;
    }
}

FontRegistry::~FontRegistry() = default;  // a build running beside is waited for

bool FontRegistry::offer(FontDefinitions definitions, platform::MappedFile system_face,
                         std::vector<platform::MappedFile> symbol_files) {
    definitions.pixel_scale = definitions.zoom * desktop_scale_;
    // Faces named anew come with their bytes, which are held from now on; the ones held serve otherwise.
    if (definitions.system_path != system_path_ || definitions.system_size != system_size_) {
        system_path_ = definitions.system_path;
        system_size_ = definitions.system_size;
        system_face_ = system_face.empty()
                           ? nullptr
                           : std::make_shared<const platform::MappedFile>(std::move(system_face));
    }
    if (definitions.symbol_faces != symbol_paths_) {
        symbol_paths_ = definitions.symbol_faces;
        symbol_faces_ =
            symbol_files.empty()
                ? nullptr
                : std::make_shared<const std::vector<platform::MappedFile>>(std::move(symbol_files));
    }
    if (!job_ && built() && *built() == definitions) {
        pending_.reset();
        return false;
    }
    const FontDefinitions* latest = pending_ ? &*pending_ : job_ ? &job_->definitions : built();
    if (latest && *latest == definitions) return false;
    pending_ = std::move(definitions);
    return apply_pending();
}

bool FontRegistry::want_characters(std::string_view utf8) {
    bool any = false;
    for_each_beyond_ascii(utf8, [&](unsigned int c) {
        if (c < known_.size() && !known_[c]) {
            known_[c] = true;
            wanted_extra_.push_back(static_cast<ImWchar>(c));
            any = true;
        }
    });
    return any;
}

void FontRegistry::set_atlas_limit(int pixels) {
    atlas_limit_ = std::max(pixels, 512);
    const ImFontAtlas* atlas = current_ ? current_->atlas.get() : nullptr;
    if (atlas && (atlas->TexWidth > atlas_limit_ || atlas->TexHeight > atlas_limit_)) rebuild_ = true;
}

void FontRegistry::set_desktop_scale(float scale) {
    if (!(scale > 0.0f && scale < 16.0f)) scale = 1.0f;
    if (scale == desktop_scale_) return;
    desktop_scale_ = scale;
    if (pending_) pending_->pixel_scale = pending_->zoom * scale;
    if (current_) rebuild_ = true;
}

bool FontRegistry::has_work() const {
    if (pending_ || rebuild_) return true;
    return current_ && wanted_extra_.size() != asked_extra_;
}

FontBuildInput FontRegistry::next_input() {
    FontBuildInput in;
    in.definitions = pending_ ? std::move(*pending_) : current_->input.definitions;
    in.definitions.pixel_scale = in.definitions.zoom * desktop_scale_;
    pending_.reset();
    rebuild_ = false;
    if (system_face_ && system_face_->changed()) {
        // Written in place since it was mapped: its bytes are no longer a face to trust, and may end
        // before the mapping does. Builds go without it until the file is offered anew.
        system_face_.reset();
        system_path_.clear();
        system_size_ = 0;
    }
    if (symbol_faces_ && std::ranges::any_of(*symbol_faces_, &platform::MappedFile::changed)) {
        symbol_faces_.reset();  // the same for a symbol face written in place
        symbol_paths_.clear();
    }
    if (!in.definitions.system_path.empty()) in.system_face = system_face_;
    if (!in.definitions.symbol_faces.empty()) in.symbol_faces = symbol_faces_;
    in.extra = wanted_extra_;
    asked_extra_ = wanted_extra_.size();
    in.atlas_limit = atlas_limit_;
    return in;
}

void FontRegistry::swap_in(std::unique_ptr<BuiltFonts> built) {
    if (!built) return;  // the build failed; the atlas in use stays
    ImGuiContext& g = *ImGui::GetCurrentContext();
    ImFontAtlas* const context_atlas = g.FontAtlasOwnedByContext ? g.IO.Fonts : nullptr;
    g.IO.Fonts = built->atlas.get();
    g.IO.FontDefault = built->fonts[0][size_index(15.0f)];
    // The registry owns every atlas from now on; the old one goes (the last frame drew from its texture,
    // which the window uploads anew).
    if (context_atlas) {
        g.FontAtlasOwnedByContext = false;
        IM_DELETE(context_atlas);
    }
    current_ = std::move(built);
    ++builds_;
}

bool FontRegistry::apply_pending() {
    if (ImGui::GetIO().Fonts->Locked) return false;  // inside a frame
    bool swapped = false;
    if (job_ && (!beside_ || job_->done.load(std::memory_order_acquire))) {
        wait_for_build();
        std::unique_ptr<BuiltFonts> result = std::move(job_->result);
        job_.reset();
        if (beside_ && steps_ && result) {
            ready_ = std::move(result);
        } else {
            swap_in(std::move(result));
            swapped = true;
        }
    }
    if (!job_ && !ready_ && has_work()) {
        FontBuildInput input = next_input();
        std::optional<std::jthread> worker;
        if (beside_ && current_) {
            auto job = std::make_shared<Job>();
            job->definitions = input.definitions;
            auto started = start_named_thread("font-atlas", [job, input = std::move(input)]() mutable {
                struct Done {
                    Job& job;
                    ~Done() { job.done.store(true, std::memory_order_release); }
                } done{*job};
                job->result = build_fonts(std::move(input));
            });
            if (started) {
                job_ = std::move(job);
                worker_ = std::move(*started);
            } else {
                swap_in(build_fonts(std::move(input)));  // no thread to be had: built here
                swapped = true;
            }
        } else {
            swap_in(build_fonts(std::move(input)));
            swapped = true;
        }
    }
    if (job_) request_repaint(k_build_look_again);
    if (ready_) request_repaint();  // the window uploads it a band a frame
    return swapped;
}

void FontRegistry::swap_in_uploaded(ImTextureID texture, ImTextureID colour_texture) {
    if (!ready_ || ImGui::GetIO().Fonts->Locked) return;
    ready_->atlas->SetTexID(texture);
    ready_->atlas->ColoredTexID = colour_texture;
    swap_in(std::move(ready_));
}

void FontRegistry::wait_for_build() {
    if (worker_) worker_->join();
    worker_.reset();
}

FontAt FontRegistry::font(Family family, float size) const {
    ImFont* f = current_ ? current_->fonts[static_cast<std::size_t>(family)][size_index(size)] : nullptr;
    return {f ? f : ImGui::GetFont(), size};
}

bool set_up_fonts(float zoom, std::span<const std::string_view> fallback_files,
                  const std::vector<std::string>& symbol_files,
                  const std::vector<std::string>& colour_files) {
    const Theme theme = current_theme();  // the looks and the palette of one install
    const Looks& looks = theme.looks;
    FontRegistry& fonts = registry();
    platform::MappedFile system_face;
    std::string system_path;
    std::size_t system_size = 0;
    for (std::string_view path : fallback_files) {
        // The face held, unchanged on disk, is not mapped again.
        if (!fonts.system_path().empty() && fonts.system_path() == path) {
            if (auto info = platform::file_info(path); info && info->size == fonts.system_size()) {
                system_path = path;
                system_size = fonts.system_size();
                break;
            }
        }
        // Mapped, not read: of a face of tens of megabytes, only the pages of the glyphs baked are read,
        // and the system may drop them again.
        if (auto mapped = platform::MappedFile::open(path, k_fallback_read_limit);
            mapped && usable_font(mapped->view())) {
            system_face = std::move(*mapped);
            system_path = path;
            system_size = system_face.size();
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
    std::vector<platform::MappedFile> symbol_maps;
    bool has_symbols = false;
    if (symbol_faces != fonts.symbol_faces()) {
        for (const auto& [path, size] : symbol_faces) {
            // Mapped too: only the pages of the glyphs baked are read.
            auto mapped = platform::MappedFile::open(path, k_symbol_read_limit);
            if (!mapped || !usable_font(mapped->view()))
                continue;  // a colour-only face the rasteriser
                           // cannot open
            symbol_maps.push_back(std::move(*mapped));
        }
        has_symbols = !symbol_maps.empty();
    } else {
        has_symbols = fonts.holds_symbol_faces();
    }
    FontDefinitions d = font_definitions(looks.monospace, system_size > 0, has_symbols);
    d.system_path = system_path;
    d.system_size = system_size;
    d.symbol_faces = std::move(symbol_faces);
    if (colour_emoji_supported()) {
        for (const std::string& path : colour_files) {
            if (auto info = platform::file_info(path); info && info->kind == platform::FileKind::File) {
                d.colour_emoji_path = path;
                break;
            }
        }
    }
    d.zoom = zoom;

    apply_toolkit_style(ImGui::GetStyle(), toolkit_style(theme.colours, looks.corners));

    return fonts.offer(std::move(d), std::move(system_face), std::move(symbol_maps));
}

bool apply_pending_fonts() {
    ContextMemory& memory = context_memory();
    return memory.fonts && memory.fonts->apply_pending();
}

void build_fonts_beside(bool on) {
    registry().build_beside(on);
}

void upload_fonts_in_steps(bool on) {
    registry().upload_in_steps(on);
}

ImFontAtlas* fonts_waiting_for_upload() {
    ContextMemory& memory = context_memory();
    return memory.fonts ? memory.fonts->waiting_for_upload() : nullptr;
}

void swap_in_uploaded_fonts(ImTextureID texture, ImTextureID colour_texture) {
    registry().swap_in_uploaded(texture, colour_texture);
}

bool fonts_on_their_way() {
    ContextMemory& memory = context_memory();
    return memory.fonts && (memory.fonts->building() || memory.fonts->waiting_for_upload());
}

void bake_characters_of(std::string_view utf8) {
    if (!ImGui::GetCurrentContext()) return;  // nothing is drawn without one
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return;
    if (registry().want_characters(utf8)) request_repaint();
}

void CharacterGathering::add(std::string_view utf8) {
    for_each_beyond_ascii(utf8, [&](unsigned int c) {
        if (!seen_.insert(c).second) return;
        char bytes[5];
        utf8_ += ImTextCharToUtf8(bytes, c);
    });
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
