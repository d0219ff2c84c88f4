#pragma once

// Pictures for the thumbnail cache: decoding PNG, JPEG and BMP by their content, shrinking, and the PNG
// kept on disk. Everything here runs on the picture workers, never on the GUI thread. Every input is a
// file from somewhere else (mods, screenshots), so sizes are checked before anything is allocated for
// them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vd::art {

struct Size {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const Size&) const = default;
};

// The size a picture is shown at when its longer side may be at most `limit`: the same when it already
// fits, else shrunk keeping its aspect (each side rounded, at least one pixel). Never larger.
Size fit_within(Size picture, std::uint32_t limit);

// Rows top to bottom, four bytes a pixel: red, green, blue, alpha (straight, not premultiplied).
struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
};

// Larger pictures are refused before decoding: no preview or screenshot comes near these.
inline constexpr std::uint32_t k_max_picture_side = 16384;
inline constexpr std::uint64_t k_max_picture_pixels = 40'000'000;

// Decodes a picture that will be shown at most `limit` pixels on its longer side. A JPEG is decoded
// straight at a reduced scale when that still leaves at least the fitted size; other pictures whole.
// Nothing for an unknown format, a corrupt or truncated file, or a picture beyond the limits above.
std::optional<Picture> decode_picture(std::string_view bytes, std::uint32_t limit);

// `picture` shrunk with a triangle filter to `fit_within(limit)`; unchanged when it already fits.
Picture fit_picture(Picture picture, std::uint32_t limit);

// PNG bytes (RGB when every pixel is opaque, else RGBA), with fast compression.
std::optional<std::string> encode_png(const Picture& picture);

// Whether every pixel is fully opaque.
bool is_opaque(const Picture& picture);

// An opaque picture packed as the GPU reads it compressed (BC1): each 4 x 4 pixels, row by row of blocks,
// in eight bytes (two colours of 5-6-5 bits and a two-bit choice between them and two colours between for
// each pixel), an eighth of four bytes a pixel. Blocks past the right or bottom edge repeat its last pixels.
inline constexpr std::size_t k_block_bytes = 8;
std::vector<std::uint8_t> pack_blocks(const Picture& picture);
std::size_t blocks_size(std::uint32_t width, std::uint32_t height);

// JPEG bytes of an opaque picture (for generated test and benchmark pictures).
std::optional<std::string> encode_jpeg(const Picture& picture, int quality);

}  // namespace vd::art
