#pragma once

// The launcher's typefaces and the toolkit's widget style.
//
// Faces: "inter" and "rajdhani" are built in; "mono" is the toolkit's monospace face (built in as well);
// "system" is a wide-coverage face read from the machine when one of the usual files is there, for the
// characters the built-in faces lack. Families are lists of faces in priority order: a glyph missing
// from one face comes from the next.
//
// The toolkit bakes glyphs into one atlas at fixed pixel sizes, so each family is baked at a ladder of
// sizes and text is drawn with the nearest baked size at or above the size asked for. The atlas may only
// change between frames: set_up_fonts called during a frame leaves the change pending, and the window
// runner applies it before the next one (apply_pending_fonts).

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

// The sizes, in points, every family is baked at.
inline constexpr std::array<float, 5> k_baked_sizes = {13.0f, 16.0f, 20.0f, 28.0f, 40.0f};

// Which faces make each family, and what the atlas is built at.
struct FontDefinitions {
    std::vector<std::string> proportional;
    std::vector<std::string> monospace;
    std::vector<std::string> display;
    std::string system_path;      // empty: no system face
    std::size_t system_size = 0;  // a changed file counts as a change of the definitions
    float pixel_scale = 1.0f;     // pixels per point

    bool operator==(const FontDefinitions&) const = default;
};

// The family rules. `has_system` appends the system face to every family.
FontDefinitions font_definitions(bool monospace, bool has_system);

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

class FontRegistry {
  public:
    // Takes new definitions; builds the atlas at once when they differ from the built ones and no frame
    // is running, else leaves them pending. True when the atlas was rebuilt (the runner must upload it).
    bool offer(FontDefinitions definitions, std::string system_bytes);
    bool apply_pending();

    FontAt font(Family family, float size) const;
    const FontDefinitions* built() const { return built_ ? &*built_ : nullptr; }
    int builds() const { return builds_; }

  private:
    bool build(ImFontAtlas& atlas);

    std::optional<FontDefinitions> built_;
    std::optional<FontDefinitions> pending_;
    std::string pending_system_bytes_;
    std::string system_bytes_;  // the atlas reads the system face from here; kept while it is in use
    std::array<std::array<ImFont*, k_baked_sizes.size()>, 3> fonts_{};
    int builds_ = 0;
};

// Registers the faces, builds the families from the installed looks and replaces the toolkit's style
// from the installed palette and corners. `fallback_files` is the list of system faces to try.
// Returns true when the atlas was rebuilt now.
bool set_up_fonts(float pixel_scale,
                  std::span<const std::string_view> fallback_files = k_fallback_font_files);
// Before a frame: builds fonts offered during the last one. True when the atlas changed.
bool apply_pending_fonts();

// The current context's family at a size; valid until the next rebuild.
FontAt font(Family family, float size);

// Width in points of `text` laid out on one line in the proportional family at 15 points.
float text_width_15(std::string_view text);

}  // namespace vd::kit
