#pragma once

// The launcher's typefaces and the toolkit's widget style.
//
// Faces: "inter" and "rajdhani" are built in; "mono" is the toolkit's monospace face (built in as well);
// "system" is a wide-coverage face read from the machine when one of the usual files is there, for the
// characters the built-in faces lack; "symbols" are the machine's symbol and emoji faces, every one found,
// for the signs, stars and emoji names are written with. Families are lists of faces in priority order: a
// glyph missing from one face comes from the next, and the built-in monospace face closes the list with
// the replacement character, drawn for what no face has. A flag's letters no face has are drawn as the
// letters themselves ("DE"): text is laid out one character at a time, so a pair never becomes a flag.
//
// The toolkit bakes glyphs into one atlas at fixed pixel sizes, so each family is baked at a ladder of
// sizes and text is drawn with the nearest baked size at or above the size asked for. Every face is baked
// with a short list of characters the launcher's own texts use, and with the other characters text on
// screen has been seen to need (content names come from all over the world): the kit's text drawing
// notes what it draws, and a list about to be shown can be noted ahead (bake_characters_of). The atlas
// may only change between frames: a change asked for during a frame stays pending, and the window runner
// applies it before the next one (apply_pending_fonts).

#include <imgui.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/colour.h"
#include "kit/looks.h"
#include "kit/palettes.h"

namespace vd::kit {

enum class Family : std::uint8_t { Proportional, Monospace, Display };

inline constexpr std::array<std::string_view, 7> k_fallback_font_files = {
    "/usr/share/fonts/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/noto-cjk/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

// The machine's symbol and emoji faces, each used when it is there (Linux); on Windows the system's own
// (Segoe UI Symbol and Segoe UI Emoji) are added from its fonts folder.
inline constexpr std::array<std::string_view, 6> k_symbol_font_files = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf",
    "/usr/share/fonts/TTF/Symbola.ttf",
    "/usr/share/fonts/truetype/noto/NotoSansSymbols2-Regular.ttf",
};
std::vector<std::string> symbol_font_files();

// The sizes, in points, every family is baked at.
inline constexpr std::array<float, 5> k_baked_sizes = {13.0f, 16.0f, 20.0f, 28.0f, 40.0f};

// Which faces make each family, and what the atlas is built at.
struct FontDefinitions {
    std::vector<std::string> proportional;
    std::vector<std::string> monospace;
    std::vector<std::string> display;
    std::string system_path;      // empty: no system face
    std::size_t system_size = 0;  // a changed file counts as a change of the definitions
    std::vector<std::pair<std::string, std::size_t>> symbol_faces;  // path and size of each
    float pixel_scale = 1.0f;  // pixels per point: the interface zoom times the desktop's scale
    float zoom = 1.0f;

    bool operator==(const FontDefinitions&) const = default;
};

// The family rules. `has_system` appends the system face to every family, `has_symbols` the symbol faces.
FontDefinitions font_definitions(bool monospace, bool has_system, bool has_symbols = false);

// The toolkit's widget style derived from a palette and a corner style. Colours are the kit's
// (premultiplied); they turn straight when applied.
struct ToolkitStyle {
    bool dark = true;
    float rounding = 6.0f;
    std::vector<std::pair<ImGuiCol, Colour>> colours;

    std::optional<Colour> colour(ImGuiCol which) const;
};
ToolkitStyle toolkit_style(const PaletteColours& palette, Corners corners);
void apply_toolkit_style(ImGuiStyle& style, const ToolkitStyle& toolkit);

// A font of a family ready to draw with at `size` points.
struct FontAt {
    ImFont* font = nullptr;
    float size = 0.0f;
};

// The largest atlas side a GPU is sure to take when the real limit is not known yet.
inline constexpr int k_default_atlas_limit = 4096;

class FontRegistry {
  public:
    FontRegistry();

    // Takes new definitions; builds the atlas at once when they differ from the built ones and no frame
    // is running, else leaves them pending. True when the atlas was rebuilt (the runner must upload it).
    // `symbol_bytes` are the symbol faces' files in the order of the definitions', or nothing when the ones
    // held serve.
    bool offer(FontDefinitions definitions, std::string system_bytes,
               std::vector<std::string> symbol_bytes = {});
    // Notes the characters of `utf8` that are not baked yet; they are baked by the next apply_pending.
    // True when there were any.
    bool want_characters(std::string_view utf8);
    // The largest atlas side the GPU takes; a larger atlas is built again with fewer characters.
    void set_atlas_limit(int pixels);
    // The desktop's scale (pixels per point at zoom 1) changed: the fonts are baked again for it.
    void set_desktop_scale(float scale);
    float desktop_scale() const { return desktop_scale_; }
    bool apply_pending();

    FontAt font(Family family, float size) const;
    const FontDefinitions* built() const { return built_ ? &*built_ : nullptr; }
    int builds() const { return builds_; }
    // How many characters beyond the launcher's own list the atlas holds.
    std::size_t extra_characters() const { return baked_extra_.size(); }

  private:
    bool build(ImFontAtlas& atlas);
    bool build_once(ImFontAtlas& atlas, const FontDefinitions& d, float largest_extra_size);
    void draw_missing_flag_letters_plain();

    std::optional<FontDefinitions> built_;
    std::optional<FontDefinitions> pending_;
    std::string pending_system_bytes_;
    std::string system_bytes_;  // the system face, held only while the atlas builds
    std::vector<std::string> pending_symbol_bytes_;
    std::vector<std::string> symbol_bytes_;  // a few megabytes, held for the run
    std::array<std::array<ImFont*, k_baked_sizes.size()>, 3> fonts_{};
    int builds_ = 0;
    bool rebuild_ = false;  // the same definitions, for another desktop scale or a smaller GPU
    float desktop_scale_ = 1.0f;
    int atlas_limit_ = k_default_atlas_limit;
    // Characters by code point: known (baked, or wanted for the next build). The launcher's own list is
    // known from the start.
    std::vector<bool> known_;
    std::vector<ImWchar> wanted_extra_;  // known, beyond the launcher's list, in the order first seen
    std::vector<ImWchar> baked_extra_;
    ImVector<ImWchar> ranges_;        // what the faces are baked with; read by the atlas while it builds
    ImVector<ImWchar> small_ranges_;  // the same without the extra characters, for large sizes that must
                                      // make room
};

// Registers the faces, builds the families from the installed looks and replaces the toolkit's style
// from the installed palette and corners, baked for `zoom` points per point times the desktop's scale.
// `fallback_files` is the list of system faces to try (the first found serves), `symbol_files` the symbol
// faces (every one found serves). Returns true when the atlas was rebuilt now.
bool set_up_fonts(float zoom, std::span<const std::string_view> fallback_files = k_fallback_font_files,
                  const std::vector<std::string>& symbol_files = symbol_font_files());
// Before a frame: builds fonts offered, and characters noted, during the last one. True when the atlas
// changed.
bool apply_pending_fonts();

// Bakes the characters of `utf8` that are not baked yet, before the next frame. Cheap for text already
// baked (plain ASCII costs one pass over its bytes); asks for a frame when anything is new.
void bake_characters_of(std::string_view utf8);

// The desktop's scale (pixels per point at zoom 1; 1.5 on a display set to 150 %) and the largest
// texture side the GPU takes, told by the window runner. Fonts are baked again when either requires it.
void set_desktop_scale(float scale);
float desktop_scale();
void set_atlas_limit(int pixels);

// The current context's family at a size; valid until the next rebuild.
FontAt font(Family family, float size);

// Width in points of `text` laid out on one line in the proportional family at 15 points.
float text_width_15(std::string_view text);

}  // namespace vd::kit
