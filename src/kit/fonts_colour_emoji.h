#pragma once

// Emoji drawn in their own colours, from the machine's colour emoji face.
//
// Debian's colour face holds each emoji as one large picture (about 136 × 128 pixels) and no outlines, so
// it cannot be baked at a text size like the other faces: each emoji a text needs is read once per atlas,
// shrunk to every baked size, and drawn untinted. Windows's colour face is scalable, each emoji layers of
// outlines in a palette's colours: it is drawn at every baked size itself. A build without FreeType, or a
// machine without the face, draws emoji from the monochrome symbol faces instead.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vd::kit {

// Where the usual distributions put the colour emoji face; the first found serves.
inline constexpr std::array<std::string_view, 4> k_colour_emoji_font_files = {
    "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf",
    "/usr/share/fonts/noto/NotoColorEmoji.ttf",
    "/usr/share/fonts/google-noto-emoji/NotoColorEmoji.ttf",
    "/usr/share/fonts/noto-emoji/NotoColorEmoji.ttf",
};

// The colour faces to try, the first found serving: given the Windows folder (%WINDIR%), the system's own
// face in its fonts folder first; then the usual distributions' files (a WINDIR set on Linux hides none).
std::vector<std::string> colour_emoji_font_files(const std::optional<std::string>& windows_folder);

// Whether this build can draw a colour face at all.
bool colour_emoji_supported();

// Whether `c` is an emoji shown as a picture by default: not the digits, letters, signs, arrows and flag
// letters a colour face also holds, which read as text.
bool emoji_in_colour(char32_t c);

// A picture in premultiplied BGRA, as the face holds it, with where it sits on the line.
struct EmojiPicture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> bgra;  // width × height × 4, rows packed
    float em = 0.0f;                  // the face's em, in the picture's pixels
    float top = 0.0f;                 // from the baseline up to the picture's top, in its pixels
};

// `picture` shrunk to `width` × `height` (each at most the picture's own), in straight RGBA as the
// toolkit's atlas holds it (IM_COL32 order): every pixel the average of the area it covers.
std::vector<std::uint32_t> shrink_picture(const EmojiPicture& picture, int width, int height);

// One colour emoji face, open for one atlas build (not shared between threads).
class ColourEmojiFace {
  public:
    // Nothing when the file is not a colour face this build can read.
    static std::unique_ptr<ColourEmojiFace> open(const std::string& path);
    ~ColourEmojiFace();
    ColourEmojiFace(const ColourEmojiFace&) = delete;
    ColourEmojiFace& operator=(const ColourEmojiFace&) = delete;

    bool has(char32_t c) const;
    // Drawn at any size; else each emoji is one picture of a fixed size.
    bool scalable() const;
    // The emoji's picture, a scalable face's drawn with an em of `em` pixels; nothing when the face lacks
    // it or cannot draw it.
    std::optional<EmojiPicture> picture(char32_t c, float em);

  private:
    struct Face;
    explicit ColourEmojiFace(std::unique_ptr<Face> face);
    std::unique_ptr<Face> face_;
};

}  // namespace vd::kit
