/*
 * Picks which characters are shown as colour pictures, reads those pictures from a colour face
 * through FreeType, and averages them down to the sizes an atlas needs. A caller tries the
 * candidate paths with open(), filters characters with emoji_in_colour(), then takes a picture()
 * and, where it is too large, passes it to shrink_picture(). Pictures stay premultiplied BGRA
 * until that last step, which turns them into straight RGBA. Without VELODECK_COLOUR_EMOJI the
 * face's methods are stubs that report no support, so callers need no conditional code of their
 * own.
 */
#include "kit/fonts_colour_emoji.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/paths.h"

#ifdef VELODECK_COLOUR_EMOJI
#include <ft2build.h>
#include FT_FREETYPE_H
#endif

namespace vd::kit {

namespace {

// The emoji of the Basic Multilingual Plane that are pictures by default (the others there are signs
// that read as text unless a variation selector asks otherwise), as inclusive ranges.
constexpr std::pair<char32_t, char32_t> k_bmp_emoji[] = {
    {0x231A, 0x231B}, {0x23E9, 0x23EC}, {0x23F0, 0x23F0}, {0x23F3, 0x23F3}, {0x25FD, 0x25FE},
    {0x2614, 0x2615}, {0x2648, 0x2653}, {0x267F, 0x267F}, {0x2693, 0x2693}, {0x26A1, 0x26A1},
    {0x26AA, 0x26AB}, {0x26BD, 0x26BE}, {0x26C4, 0x26C5}, {0x26CE, 0x26CE}, {0x26D4, 0x26D4},
    {0x26EA, 0x26EA}, {0x26F2, 0x26F3}, {0x26F5, 0x26F5}, {0x26FA, 0x26FA}, {0x26FD, 0x26FD},
    {0x2705, 0x2705}, {0x270A, 0x270B}, {0x2728, 0x2728}, {0x274C, 0x274C}, {0x274E, 0x274E},
    {0x2753, 0x2755}, {0x2757, 0x2757}, {0x2795, 0x2797}, {0x27B0, 0x27B0}, {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55},
};

// Of the enclosed letters and ideographs (U+1F100 to U+1F2FF), the ones that are pictures by default.
constexpr std::pair<char32_t, char32_t> k_enclosed_emoji[] = {
    {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F201, 0x1F201}, {0x1F21A, 0x1F21A},
    {0x1F22F, 0x1F22F}, {0x1F232, 0x1F236}, {0x1F238, 0x1F23A}, {0x1F250, 0x1F251},
};

bool in(std::span<const std::pair<char32_t, char32_t>> ranges, char32_t c) {
    return std::ranges::any_of(ranges, [c](const auto& r) { return r.first <= c && c <= r.second; });
}

// A picture larger than this is not an emoji of a usual face.
constexpr int k_largest_picture = 512;

}  // namespace

// An absent or empty folder adds no entry, since joining onto an empty one would not name the
// Windows folder.
std::vector<std::string> colour_emoji_font_files(const std::optional<std::string>& windows_folder) {
    std::vector<std::string> files;
    if (windows_folder && !windows_folder->empty())
        files.push_back(platform::join(platform::join(*windows_folder, "Fonts"), "seguiemj.ttf"));
    files.insert(files.end(), k_colour_emoji_font_files.begin(), k_colour_emoji_font_files.end());
    return files;
}

// The tests run from low to high, so each one relies on the ranges below it being settled already.
// The last range is taken whole, including code points in it that have no emoji yet; whether a
// face holds one is for has() to tell.
bool emoji_in_colour(char32_t c) {
    if (c < 0x2000) return false;
    if (c <= 0xFFFF) return in(k_bmp_emoji, c);
    if (c == 0x1F004 || c == 0x1F0CF) return true;  // the mahjong tile and the joker
    if (c >= 0x1F100 && c <= 0x1F2FF) return in(k_enclosed_emoji, c);
    return c >= 0x1F300 && c <= 0x1FAFF;
}

// Asking for more than the picture's size gives the picture's size, and zero or less gives 1, so
// the result can differ from the request and always holds at least one pixel.
std::vector<std::uint32_t> shrink_picture(const EmojiPicture& picture, int width, int height) {
    width = std::clamp(width, 1, std::max(picture.width, 1));
    height = std::clamp(height, 1, std::max(picture.height, 1));
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height, 0);
    // A picture with too few bytes for its stated size comes back as clear pixels instead of being
    // read past its end.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.bgra.size() < static_cast<std::size_t>(picture.width) * picture.height * 4)
        return out;
    for (int y = 0; y < height; ++y) {
        // Each output row covers source rows y0 up to but not including y1, and the next begins
        // where it ends. Shrinking 5 rows to 2 gives rows 0 to 1, then 2 to 4; columns are split
        // the same way.
        const int y0 = y * picture.height / height;
        const int y1 = std::max(y0 + 1, (y + 1) * picture.height / height);
        for (int x = 0; x < width; ++x) {
            const int x0 = x * picture.width / width;
            const int x1 = std::max(x0 + 1, (x + 1) * picture.width / width);
            std::uint64_t b = 0, g = 0, r = 0, a = 0;
            for (int sy = y0; sy < y1; ++sy) {
                const unsigned char* p =
                    &picture.bgra[(static_cast<std::size_t>(sy) * picture.width + x0) * 4];
                for (int sx = x0; sx < x1; ++sx, p += 4) {
                    b += p[0];
                    g += p[1];
                    r += p[2];
                    a += p[3];
                }
            }
            // A wholly clear area keeps the zero it was filled with, and the division by `a` below
            // is never by zero.
            if (a == 0) continue;
            const std::uint64_t count = static_cast<std::uint64_t>(y1 - y0) * (x1 - x0);
            // The colours are premultiplied: dividing by the summed alpha gives the straight colour.
            const auto straight = [a](std::uint64_t c) {
                // Adding half the divisor rounds to nearest: a sum of 64 under an alpha sum of 128
                // gives 128. The cap keeps a colour larger than its alpha from spilling into the
                // next channel's bits.
                return static_cast<std::uint32_t>(std::min<std::uint64_t>(255, (c * 255 + a / 2) / a));
            };
            // Alpha is averaged over all the pixels covered, clear ones too: one opaque and one
            // clear pixel give (255 + 1) / 2 = 128.
            const auto alpha = static_cast<std::uint32_t>((a + count / 2) / count);
            out[static_cast<std::size_t>(y) * width + x] =
                straight(r) | straight(g) << 8 | straight(b) << 16 | alpha << 24;
        }
    }
    return out;
}

#ifdef VELODECK_COLOUR_EMOJI

struct ColourEmojiFace::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // Set only for a face of fixed-size pictures; it stays 0 for a scalable one.
    float em = 0.0f;

    // The face goes first because closing the library also destroys the faces opened from it. Null
    // checks let a half-opened Face be destroyed.
    ~Face() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

bool colour_emoji_supported() {
    return true;
}

// Every early return frees what was opened so far through Face's destructor.
std::unique_ptr<ColourEmojiFace> ColourEmojiFace::open(const std::string& path) {
    auto f = std::make_unique<Face>();
    if (FT_Init_FreeType(&f->library) != 0) return nullptr;
    if (FT_New_Face(f->library, path.c_str(), 0, &f->face) != 0) return nullptr;
    if (!FT_HAS_COLOR(f->face) || FT_Select_Charmap(f->face, FT_ENCODING_UNICODE) != 0) return nullptr;
    if (!FT_IS_SCALABLE(f->face)) {
        // A face of pictures only: its largest size, shrunk from there.
        if (f->face->num_fixed_sizes <= 0) return nullptr;
        int largest = 0;
        for (int i = 1; i < f->face->num_fixed_sizes; ++i) {
            if (f->face->available_sizes[i].y_ppem > f->face->available_sizes[largest].y_ppem) largest = i;
        }
        if (FT_Select_Size(f->face, largest) != 0) return nullptr;
        // FreeType gives y_ppem in 64ths of a pixel, so 6976 means an em of 109 pixels.
        f->em = static_cast<float>(f->face->available_sizes[largest].y_ppem) / 64.0f;
        if (!(f->em > 0.0f)) return nullptr;
    }
    // The constructor is private, which std::make_unique cannot reach.
    return std::unique_ptr<ColourEmojiFace>(new ColourEmojiFace(std::move(f)));
}

bool ColourEmojiFace::has(char32_t c) const {
    return FT_Get_Char_Index(face_->face, c) != 0;
}

bool ColourEmojiFace::scalable() const {
    return FT_IS_SCALABLE(face_->face);
}

// A face of fixed-size pictures ignores `em` and answers at its own size, reported in the result's
// em.
std::optional<EmojiPicture> ColourEmojiFace::picture(char32_t c, float em) {
    const FT_UInt index = FT_Get_Char_Index(face_->face, c);
    if (index == 0) return std::nullopt;
    FT_Int32 load = FT_LOAD_COLOR;
    if (scalable()) {
        // Written as a negated range so that NaN, which fails both comparisons, is refused too.
        if (!(em >= 1.0f && em <= k_largest_picture)) return std::nullopt;
        // In 64ths of a pixel at 72 dots an inch: the em in pixels, fractions kept.
        if (FT_Set_Char_Size(face_->face, 0, std::lround(em * 64.0f), 72, 72) != 0) return std::nullopt;
        load |= FT_LOAD_NO_HINTING;  // each layer hinted alone would no longer meet the others
    }
    if (FT_Load_Glyph(face_->face, index, load) != 0) return std::nullopt;
    FT_GlyphSlot slot = face_->face->glyph;
    // A glyph loaded as a bitmap is ready to use; anything else is rendered into the slot here.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return std::nullopt;
    const FT_Bitmap& bitmap = slot->bitmap;
    const int width = static_cast<int>(bitmap.width);
    const int height = static_cast<int>(bitmap.rows);
    // A glyph without colour renders as grey coverage and is refused here. The pitch test also
    // turns away negative pitches, so the row copy below can count on rows running downwards.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_BGRA || width <= 0 || height <= 0 || width > k_largest_picture ||
        height > k_largest_picture || bitmap.pitch < width * 4)
        return std::nullopt;
    EmojiPicture p;
    p.width = width;
    p.height = height;
    p.em = scalable() ? em : face_->em;
    p.top = static_cast<float>(slot->bitmap_top);
    p.bgra.resize(static_cast<std::size_t>(width) * height * 4);
    // Rows are copied one by one to drop any padding the pitch adds. The copy is needed because
    // the slot belongs to the face and the next glyph loaded overwrites it.
    for (int y = 0; y < height; ++y)
        std::copy_n(bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch, width * 4,
                    &p.bgra[static_cast<std::size_t>(y) * width * 4]);
    return p;
}

#else

// Empty but complete, as the unique_ptr holding it needs in order to delete it.
struct ColourEmojiFace::Face {};

bool colour_emoji_supported() {
    return false;
}

std::unique_ptr<ColourEmojiFace> ColourEmojiFace::open(const std::string&) {
    return nullptr;
}

bool ColourEmojiFace::has(char32_t) const {
    return false;
}

bool ColourEmojiFace::scalable() const {
    return false;
}

std::optional<EmojiPicture> ColourEmojiFace::picture(char32_t, float) {
    return std::nullopt;
}

#endif

ColourEmojiFace::ColourEmojiFace(std::unique_ptr<Face> face) : face_(std::move(face)) {}
// Defined here and not in the header, where Face is only declared and could not be deleted.
ColourEmojiFace::~ColourEmojiFace() = default;

}  // namespace vd::kit
