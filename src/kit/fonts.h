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
// applies it before the next one (apply_pending_fonts). In the window, every atlas after the first is
// built on a worker while the one in use goes on drawing, and swapped in whole once done.
//
// Emoji are drawn in their own colours where the machine has a colour emoji face this build can read
// (fonts_colour_emoji.h), else in the text's colour from the symbol faces. Their pictures are not in the
// atlas, which stays one coverage byte a pixel, but in a small RGBA texture of their own beside it: the
// toolkit draws a glyph marked Colored from the atlas's ColoredTexID.

#include <imgui.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include "kit/colour.h"
#include "kit/fonts_colour_emoji.h"
#include "kit/looks.h"
#include "kit/palettes.h"
#include "platform/mapped_file.h"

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
// The colour emoji faces to try on this machine (colour_emoji_font_files of its Windows folder).
std::vector<std::string> colour_emoji_font_files();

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
    std::string colour_emoji_path;  // empty: emoji come from the symbol faces, in one colour
    float pixel_scale = 1.0f;       // pixels per point: the interface zoom times the desktop's scale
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

struct AtlasDeleter {
    void operator()(ImFontAtlas* atlas) const;
};
using FontTable = std::array<std::array<ImFont*, k_baked_sizes.size()>, 3>;

// What one atlas is built from. The machine's faces are mapped from their files once and shared with every
// build, which may run beside the GUI thread; only the pages of the glyphs baked are ever read.
struct FontBuildInput {
    FontDefinitions definitions;
    std::shared_ptr<const platform::MappedFile> system_face;
    std::shared_ptr<const std::vector<platform::MappedFile>> symbol_faces;
    std::vector<ImWchar> extra;  // the characters beyond the launcher's own list, in the order first seen
    int atlas_limit = k_default_atlas_limit;
};

// The pictures of an atlas's colour glyphs, each emoji once at each size it is baked at (the families
// share them), in straight RGBA (IM_COL32 order). Empty without colour glyphs.
struct ColourGlyphPictures {
    std::vector<std::uint32_t> pixels;  // width × height, rows packed; let go of once the GPU has them
    int width = 0;
    int height = 0;
};

// A built atlas and its families. It reads its input's faces, so it holds them.
struct BuiltFonts {
    FontBuildInput input;
    std::unique_ptr<ImFontAtlas, AtlasDeleter> atlas;
    FontTable fonts{};
    std::size_t colour_glyphs = 0;  // emoji drawn in their own colours, over all sizes and families
    ColourGlyphPictures colour;     // the atlas's UserData points here
};

// Builds an atlas, its pixels ready to upload; touches no GUI context, so any thread may run it.
std::unique_ptr<BuiltFonts> build_fonts(FontBuildInput input);

// Pixels for a texture: one coverage byte a pixel (white text of that alpha), or RGBA. Null once the GPU
// has them.
struct AtlasPixels {
    const unsigned char* data = nullptr;
    int width = 0;
    int height = 0;
    bool rgba = false;
};
// A built atlas's own pixels: one coverage byte a pixel.
AtlasPixels atlas_pixels(const ImFontAtlas& atlas);
// The pictures of a built atlas's colour glyphs (RGBA), for the texture its ColoredTexID names; null
// without colour glyphs, and once the GPU has them.
AtlasPixels colour_glyph_pixels(const ImFontAtlas& atlas);
// Once both are on the GPU: the memory copies go (made again only when the fonts are baked again).
void let_go_of_font_pixels(ImFontAtlas& atlas);

class FontRegistry {
  public:
    FontRegistry();
    ~FontRegistry();

    // Takes new definitions; builds the atlas when they differ from the latest ones and no frame is
    // running, else leaves them pending. True when a new atlas is in use now (the runner must upload it).
    // `system_face` and `symbol_files` are the faces' files, mapped, or nothing when the ones held serve
    // (the same paths and sizes): each file is mapped once.
    bool offer(FontDefinitions definitions, platform::MappedFile system_face,
               std::vector<platform::MappedFile> symbol_files = {});
    // Notes the characters of `utf8` that are not baked yet; they are baked by the next apply_pending.
    // True when there were any.
    bool want_characters(std::string_view utf8);
    // The largest atlas side the GPU takes; a larger atlas is built again with fewer characters.
    void set_atlas_limit(int pixels);
    // The desktop's scale (pixels per point at zoom 1) changed: the fonts are baked again for it.
    void set_desktop_scale(float scale);
    float desktop_scale() const { return desktop_scale_; }
    // Off (the default), every build is done when apply_pending returns. On (the window), a build once an
    // atlas exists runs on a worker while the atlas in use goes on drawing, and a later apply_pending
    // swaps the new one in.
    void build_beside(bool on) { beside_ = on; }
    // Between frames: swaps in a finished build, and starts one for what changed. True when a new atlas
    // is in use.
    bool apply_pending();
    // Waits until a build running beside has finished (the next apply_pending swaps it in).
    void wait_for_build();
    bool building() const { return job_ != nullptr; }
    // On (the window): a build finished beside waits, instead of being swapped in, until the window has
    // uploaded its pixels a band of rows a frame; then swap_in_uploaded puts it in use with its textures
    // (the colour glyphs' none when it has none).
    void upload_in_steps(bool on) { steps_ = on; }
    ImFontAtlas* waiting_for_upload() const { return ready_ ? ready_->atlas.get() : nullptr; }
    void swap_in_uploaded(ImTextureID texture, ImTextureID colour_texture);

    FontAt font(Family family, float size) const;
    const FontDefinitions* built() const { return current_ ? &current_->input.definitions : nullptr; }
    int builds() const { return builds_; }
    // How many characters beyond the launcher's own list the atlas holds.
    std::size_t extra_characters() const { return current_ ? current_->input.extra.size() : 0; }
    std::size_t colour_glyphs() const { return current_ ? current_->colour_glyphs : 0; }
    // The system face held, by path and size (nothing held: empty), and the symbol faces.
    const std::string& system_path() const { return system_path_; }
    std::size_t system_size() const { return system_size_; }
    const std::vector<std::pair<std::string, std::size_t>>& symbol_faces() const { return symbol_paths_; }
    bool holds_symbol_faces() const { return symbol_faces_ && !symbol_faces_->empty(); }

  private:
    struct Job;
    bool has_work() const;
    FontBuildInput next_input();
    void swap_in(std::unique_ptr<BuiltFonts> built);

    std::unique_ptr<BuiltFonts> current_;  // the atlas the toolkit draws with
    std::optional<FontDefinitions> pending_;
    std::string system_path_;
    std::size_t system_size_ = 0;
    std::shared_ptr<const platform::MappedFile> system_face_;
    std::vector<std::pair<std::string, std::size_t>> symbol_paths_;
    std::shared_ptr<const std::vector<platform::MappedFile>> symbol_faces_;
    std::shared_ptr<Job> job_;           // a build running beside
    std::unique_ptr<BuiltFonts> ready_;  // a build finished beside, waiting for its texture
    std::optional<std::jthread> worker_;
    int builds_ = 0;
    bool beside_ = false;
    bool steps_ = false;
    bool rebuild_ = false;  // the same definitions, for another desktop scale or a smaller GPU
    float desktop_scale_ = 1.0f;
    int atlas_limit_ = k_default_atlas_limit;
    // Characters by code point: known (baked, or wanted for the next build). The launcher's own list is
    // known from the start.
    std::vector<bool> known_;
    std::vector<ImWchar> wanted_extra_;  // known, beyond the launcher's list, in the order first seen
    std::size_t asked_extra_ = 0;        // how many of them the latest build was given
};

// Registers the faces, builds the families from the installed looks and replaces the toolkit's style
// from the installed palette and corners, baked for `zoom` points per point times the desktop's scale.
// `fallback_files` is the list of system faces to try (the first found serves), `symbol_files` the symbol
// faces (every one found serves). Returns true when the atlas was rebuilt now.
// `colour_files` are the colour emoji faces to try (the first this build can read serves).
bool set_up_fonts(float zoom, std::span<const std::string_view> fallback_files = k_fallback_font_files,
                  const std::vector<std::string>& symbol_files = symbol_font_files(),
                  const std::vector<std::string>& colour_files = colour_emoji_font_files());
// Before a frame: builds fonts offered, and characters noted, during the last one (beside the GUI thread
// once the window asks for it), or swaps in one built. True when the atlas changed.
bool apply_pending_fonts();
// The window's way: builds after the first run beside the GUI thread (see FontRegistry::build_beside),
// and their atlases wait for their textures (FontRegistry::upload_in_steps).
void build_fonts_beside(bool on);
void upload_fonts_in_steps(bool on);
// The atlas built beside that waits for the window to upload it, or none; and its swap once uploaded,
// with its colour glyphs' texture (none when it has none).
ImFontAtlas* fonts_waiting_for_upload();
void swap_in_uploaded_fonts(ImTextureID texture, ImTextureID colour_texture);
// A build running beside, or one waiting for its upload.
bool fonts_on_their_way();

// Bakes the characters of `utf8` that are not baked yet, before the next frame. Cheap for text already
// baked (plain ASCII costs one pass over its bytes); asks for a frame when anything is new.
void bake_characters_of(std::string_view utf8);

// The characters beyond ASCII of many texts, each once, gathered on any thread: handed to
// bake_characters_of in one piece they bake what the texts themselves would, without a pass over every
// text in a frame.
class CharacterGathering {
  public:
    void add(std::string_view utf8);
    // Each character as UTF-8, in the order first met.
    const std::string& utf8() const { return utf8_; }

  private:
    std::unordered_set<unsigned> seen_;
    std::string utf8_;
};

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
