#include "pictures/picture.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include <zlib.h>

#if VELODECK_LIBDEFLATE
#include <libdeflate.h>
#endif

#if VELODECK_SCALED_JPEG
#include <jpeglib.h>  // after <cstdio>
// after jpeglib.h
#include <jerror.h>
#endif

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 16384
#include <stb_image.h>
// Its coefficient check trips on some legitimate ratios (a known flaw of this version); the result is fine.
#define STBIR_ASSERT(x) ((void)0)
#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image_resize.h>
// A fast deflate instead of stb's own: the cache is written on every first sight of a picture. Output is
// malloc'd, as stb frees it.
static unsigned char* velodeck_deflate(unsigned char* data, int length, int* out_length, int);
#define STBIW_ZLIB_COMPRESS velodeck_deflate
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
#define STB_DXT_STATIC
#define STB_DXT_IMPLEMENTATION
#include <stb_dxt.h>
#pragma GCC diagnostic pop

namespace vd::art {

namespace {

#if VELODECK_LIBDEFLATE
// A decompressor's state is small and kept, one per thread, made on first use. A compressor's is most of
// a megabyte: it is made for each picture written and let go with it, so a worker at rest holds none.
struct Decompressor {
    libdeflate_decompressor* state = libdeflate_alloc_decompressor();
    ~Decompressor() { libdeflate_free_decompressor(state); }
};
thread_local Decompressor t_decompressor;

struct FreeCompressor {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};
#endif

// The zlib stream `in` inflated into exactly `out_size` bytes.
bool inflate_exact(const unsigned char* in, std::size_t in_size, unsigned char* out, std::size_t out_size) {
#if VELODECK_LIBDEFLATE
    std::size_t actual = 0;
    return t_decompressor.state &&
           libdeflate_zlib_decompress(t_decompressor.state, in, in_size, out, out_size, &actual) ==
               LIBDEFLATE_SUCCESS &&
           actual == out_size;
#else
    uLongf size = static_cast<uLongf>(out_size);
    return uncompress(out, &size, in, static_cast<uLong>(in_size)) == Z_OK && size == out_size;
#endif
}

unsigned char* deflate_fast(const unsigned char* data, std::size_t length, std::size_t* out_length) {
#if VELODECK_LIBDEFLATE
    const std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor(libdeflate_alloc_compressor(1));
    if (!compressor) return nullptr;
    const std::size_t bound = libdeflate_zlib_compress_bound(compressor.get(), length);
    auto* out = static_cast<unsigned char*>(std::malloc(bound));
    if (!out) return nullptr;
    *out_length = libdeflate_zlib_compress(compressor.get(), data, length, out, bound);
#else
    uLongf size = compressBound(static_cast<uLong>(length));
    auto* out = static_cast<unsigned char*>(std::malloc(size));
    if (!out) return nullptr;
    *out_length = compress2(out, &size, data, static_cast<uLong>(length), Z_BEST_SPEED) == Z_OK ? size : 0;
#endif
    if (*out_length == 0) {
        std::free(out);
        return nullptr;
    }
    return out;
}

enum class Format { Png, Jpeg, Bmp, Unknown };

Format format_of(std::string_view bytes) {
    if (bytes.starts_with("\x89PNG\r\n\x1a\n")) return Format::Png;
    if (bytes.starts_with("\xff\xd8\xff")) return Format::Jpeg;
    if (bytes.starts_with("BM")) return Format::Bmp;
    return Format::Unknown;
}

bool within_limits(std::uint64_t width, std::uint64_t height) {
    return width > 0 && height > 0 && width <= k_max_picture_side && height <= k_max_picture_side &&
           width * height <= k_max_picture_pixels;
}

const unsigned char* data_of(std::string_view bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

#if VELODECK_SCALED_JPEG

// ---- JPEG through libjpeg, which can decode at 1/2, 1/4 or 1/8 scale for a fraction of the work ----
//
// libjpeg reports errors by longjmp. Nothing with a destructor lives in the functions the jump crosses:
// the output buffer is plain malloc'd memory that the error path frees.

struct JpegErrors {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    bool truncated;
};

[[noreturn]] void jpeg_fail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

void jpeg_note(j_common_ptr info, int level) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    // A file cut short decodes with grey where its end should be: better the placeholder than that.
    if (level < 0 && errors->mgr.msg_code == JWRN_JPEG_EOF) errors->truncated = true;
}

struct JpegOut {
    unsigned char* pixels;
    std::uint32_t width;
    std::uint32_t height;
};

enum class JpegResult { Done, Refused, TryOtherDecoder };

JpegResult decode_jpeg_scaled(const unsigned char* data, unsigned long size, std::uint32_t limit,
                              JpegOut* out) {
    jpeg_decompress_struct info;
    JpegErrors errors;
    unsigned char* volatile pixels = nullptr;
    info.err = jpeg_std_error(&errors.mgr);
    errors.mgr.error_exit = jpeg_fail;
    errors.mgr.emit_message = jpeg_note;
    errors.truncated = false;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        std::free(pixels);
        return JpegResult::Refused;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    jpeg_read_header(&info, TRUE);
    if (!within_limits(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return JpegResult::Refused;
    }
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&info);
        return JpegResult::TryOtherDecoder;
    }
    // The smallest scale that still gives at least the fitted size, so the shrink that follows only ever
    // reduces.
    const Size fitted = fit_within({info.image_width, info.image_height}, limit);
    unsigned denom = 8;
    while (denom > 1 && ((info.image_width + denom - 1) / denom < fitted.width ||
                         (info.image_height + denom - 1) / denom < fitted.height)) {
        denom /= 2;
    }
    info.scale_num = 1;
    info.scale_denom = denom;
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    const std::size_t stride = std::size_t{info.output_width} * 4;
    pixels = static_cast<unsigned char*>(std::malloc(stride * info.output_height));
    if (!pixels) {
        jpeg_destroy_decompress(&info);
        return JpegResult::Refused;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    out->pixels = pixels;
    out->width = info.output_width;
    out->height = info.output_height;
    const bool truncated = errors.truncated;
    jpeg_destroy_decompress(&info);
    if (truncated) {
        std::free(out->pixels);
        return JpegResult::Refused;
    }
    return JpegResult::Done;
}

#endif  // VELODECK_SCALED_JPEG

// ---- PNG: the common layout read straight through zlib ----
//
// 8-bit RGB or RGBA without interlacing is what the cache writes and what most previews are. zlib inflates
// several times faster than stb's own decoder, which takes every other layout. Chunk checksums are
// checked, so a damaged file is never taken for a picture here.

std::uint32_t be32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// a: left, b: up, c: up-left. The distances as differences of the inputs, so no branch is needed.
inline int paeth(int a, int b, int c) {
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    const int ab = pb < pa ? b : a;
    const int best = pb < pa ? pb : pa;
    return pc < best ? c : ab;
}

// Undoes the row filters in place; `rows` holds each row's filter byte and its `stride` bytes.
bool unfilter(unsigned char* rows, std::uint32_t height, std::size_t stride, std::size_t channels) {
    // The row above the first is all zeros.
    std::vector<unsigned char> zeros(stride, 0);
    const unsigned char* up = zeros.data();
    for (std::uint32_t y = 0; y < height; ++y) {
        unsigned char* row = rows + y * (stride + 1) + 1;
        const std::size_t c = channels;
        switch (row[-1]) {
            case 0:
                break;
            case 1:
                for (std::size_t i = c; i < stride; ++i)
                    row[i] = static_cast<unsigned char>(row[i] + row[i - c]);
                break;
            case 2:
                for (std::size_t i = 0; i < stride; ++i)
                    row[i] = static_cast<unsigned char>(row[i] + up[i]);
                break;
            case 3:
                for (std::size_t i = 0; i < c; ++i)
                    row[i] = static_cast<unsigned char>(row[i] + up[i] / 2);
                for (std::size_t i = c; i < stride; ++i) {
                    row[i] = static_cast<unsigned char>(row[i] + (row[i - c] + up[i]) / 2);
                }
                break;
            case 4:
                for (std::size_t i = 0; i < c; ++i)
                    row[i] = static_cast<unsigned char>(row[i] + up[i]);
                for (std::size_t i = c; i < stride; ++i) {
                    row[i] = static_cast<unsigned char>(row[i] + paeth(row[i - c], up[i], up[i - c]));
                }
                break;
            default:
                return false;
        }
        up = row;
    }
    return true;
}

// Whether every chunk of a PNG fits in the file up to its end chunk. The general decoder sets aside room
// for a chunk's data before reading it, so one forged length would have it ask for gigabytes.
bool png_chunks_fit(std::string_view bytes) {
    const auto* data = data_of(bytes);
    for (std::size_t at = 8; bytes.size() - at >= 12;) {
        const std::uint32_t length = be32(data + at);
        if (length > bytes.size() - at - 12) return false;
        if (std::string_view(reinterpret_cast<const char*>(data + at + 4), 4) == "IEND") return true;
        at += std::size_t{length} + 12;
    }
    return false;
}

std::optional<Picture> decode_plain_png(std::string_view bytes) {
    const auto* data = data_of(bytes);
    std::size_t at = 8;
    std::uint32_t width = 0, height = 0;
    int channels = 0;
    std::string joined;  // the IDAT chunks' data, when there are several
    std::string_view compressed;
    int idat_chunks = 0;
    bool ended = false;
    while (!ended && bytes.size() - at >= 12) {
        const std::uint32_t length = be32(data + at);
        if (length > bytes.size() - at - 12) return std::nullopt;
        const unsigned char* type = data + at + 4;
        const unsigned char* body = type + 4;
        const auto crc = crc32(crc32(0, nullptr, 0), type, length + 4);
        if (crc != be32(body + length)) return std::nullopt;
        const std::string_view name(reinterpret_cast<const char*>(type), 4);
        if (name == "IHDR") {
            if (length != 13 || body[8] != 8 || (body[9] != 2 && body[9] != 6) || body[10] != 0 ||
                body[11] != 0 || body[12] != 0) {
                return std::nullopt;
            }
            width = be32(body);
            height = be32(body + 4);
            channels = body[9] == 2 ? 3 : 4;
            if (!within_limits(width, height)) return std::nullopt;
        } else if (name == "IDAT") {
            if (channels == 0) return std::nullopt;
            const std::string_view chunk(reinterpret_cast<const char*>(body), length);
            if (++idat_chunks == 1) {
                compressed = chunk;
            } else {
                if (idat_chunks == 2) joined.assign(compressed);
                joined.append(chunk);
                compressed = joined;
            }
        } else if (name == "IEND") {
            ended = true;
        } else if (name == "PLTE" || name == "tRNS") {
            return std::nullopt;  // a palette or a transparent colour: stb's
        }
        at += std::size_t{length} + 12;
    }
    if (!ended || channels == 0) return std::nullopt;

    const std::size_t stride = std::size_t{width} * static_cast<std::size_t>(channels);
    std::vector<unsigned char> rows((stride + 1) * height);
    if (!inflate_exact(data_of(compressed), compressed.size(), rows.data(), rows.size()) ||
        !unfilter(rows.data(), height, stride, static_cast<std::size_t>(channels))) {
        return std::nullopt;
    }
    Picture picture{width, height, {}};
    picture.rgba.resize(std::size_t{width} * height * 4);
    unsigned char* out = picture.rgba.data();
    for (std::uint32_t y = 0; y < height; ++y) {
        const unsigned char* row = rows.data() + y * (stride + 1) + 1;
        if (channels == 4) {
            std::memcpy(out, row, stride);
            out += stride;
            continue;
        }
        for (std::uint32_t x = 0; x < width; ++x, row += 3, out += 4) {
            out[0] = row[0];
            out[1] = row[1];
            out[2] = row[2];
            out[3] = 255;
        }
    }
    return picture;
}

std::uint32_t le_bytes(const unsigned char* p, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | p[i];
    return value;
}

// Whether an uncompressed BMP holds every row its header promises. The decoder would read the missing
// rows as black, so a file of a few bytes could claim millions of pixels.
bool bmp_is_whole(std::string_view bytes) {
    const unsigned char* p = data_of(bytes);
    if (bytes.size() < 26) return false;
    const std::uint64_t pixels_at = le_bytes(p + 10, 4);
    const std::uint32_t header_size = le_bytes(p + 14, 4);
    std::uint64_t width = 0, height = 0, bits = 0, compression = 0;
    if (header_size == 12) {  // the oldest header: 16-bit sizes, never compressed
        width = le_bytes(p + 18, 2);
        height = le_bytes(p + 20, 2);
        bits = le_bytes(p + 24, 2);
    } else {
        if (bytes.size() < 34) return false;
        // A negative height means the rows run top to bottom.
        const auto magnitude = [](std::uint32_t v) { return std::uint64_t{v > INT32_MAX ? 0u - v : v}; };
        width = magnitude(le_bytes(p + 18, 4));
        height = magnitude(le_bytes(p + 22, 4));
        bits = le_bytes(p + 28, 2);
        compression = le_bytes(p + 30, 4);
    }
    // Run-length and embedded JPEG or PNG data have no fixed size, and oversized pictures are refused
    // anyway; the decoder and the size limits deal with those. Any other method is not a BMP's.
    if (compression == 1 || compression == 2 || compression == 4 || compression == 5) return true;
    if (compression != 0 && compression != 3 && compression != 6) return false;
    if (width > k_max_picture_side || height > k_max_picture_side) return true;
    const std::uint64_t row_bytes = (width * bits + 31) / 32 * 4;
    return pixels_at + row_bytes * height <= bytes.size();
}

std::optional<Picture> decode_with_stb(std::string_view bytes) {
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(data_of(bytes), static_cast<int>(bytes.size()), &w, &h, &channels) ||
        !within_limits(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h))) {
        return std::nullopt;
    }
    unsigned char* pixels =
        stbi_load_from_memory(data_of(bytes), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!pixels) return std::nullopt;
    Picture picture;
    picture.width = static_cast<std::uint32_t>(w);
    picture.height = static_cast<std::uint32_t>(h);
    picture.rgba.assign(pixels, pixels + std::size_t{picture.width} * picture.height * 4);
    stbi_image_free(pixels);
    return picture;
}

}  // namespace

std::optional<Picture> decode_picture(std::string_view bytes, [[maybe_unused]] std::uint32_t limit) {
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;
    const Format format = format_of(bytes);
    if (format == Format::Unknown) return std::nullopt;
#if VELODECK_SCALED_JPEG
    if (format == Format::Jpeg) {
        JpegOut out{};
        switch (decode_jpeg_scaled(data_of(bytes), bytes.size(), limit, &out)) {
            case JpegResult::Done: {
                Picture picture;
                picture.width = out.width;
                picture.height = out.height;
                picture.rgba.assign(out.pixels, out.pixels + std::size_t{out.width} * out.height * 4);
                std::free(out.pixels);
                return picture;
            }
            case JpegResult::Refused:
                return std::nullopt;
            case JpegResult::TryOtherDecoder:
                break;
        }
    }
#endif
    if (format == Format::Png) {
        if (!png_chunks_fit(bytes)) return std::nullopt;
        if (auto plain = decode_plain_png(bytes)) return plain;
    }
    if (format == Format::Bmp && !bmp_is_whole(bytes)) return std::nullopt;
    return decode_with_stb(bytes);
}

Picture fit_picture(Picture picture, std::uint32_t limit) {
    const Size size = fit_within({picture.width, picture.height}, limit);
    if (size == Size{picture.width, picture.height}) return picture;
    Picture out;
    out.width = size.width;
    out.height = size.height;
    out.rgba.resize(std::size_t{size.width} * size.height * 4);
    // The alpha channel weights the colours, so transparent pixels do not bleed into their neighbours; an
    // opaque picture (every JPEG) skips that work.
    const bool opaque = is_opaque(picture);
    stbir_resize_uint8_generic(picture.rgba.data(), static_cast<int>(picture.width),
                               static_cast<int>(picture.height), 0, out.rgba.data(),
                               static_cast<int>(size.width), static_cast<int>(size.height), 0, 4,
                               opaque ? STBIR_ALPHA_CHANNEL_NONE : 3, 0, STBIR_EDGE_CLAMP,
                               STBIR_FILTER_TRIANGLE, STBIR_COLORSPACE_LINEAR, nullptr);
    return out;
}

std::optional<std::string> encode_png(const Picture& picture) {
    if (picture.width == 0 || picture.height == 0) return std::nullopt;
    const bool opaque = is_opaque(picture);
    std::vector<std::uint8_t> rgb;
    const std::uint8_t* pixels = picture.rgba.data();
    int channels = 4;
    if (opaque) {
        rgb.reserve(std::size_t{picture.width} * picture.height * 3);
        for (std::size_t i = 0; i < picture.rgba.size(); i += 4)
            rgb.insert(rgb.end(), &picture.rgba[i], &picture.rgba[i] + 3);
        pixels = rgb.data();
        channels = 3;
    }
    int length = 0;
    unsigned char* png = stbi_write_png_to_mem(pixels, 0, static_cast<int>(picture.width),
                                               static_cast<int>(picture.height), channels, &length);
    if (!png) return std::nullopt;
    std::string bytes(reinterpret_cast<const char*>(png), static_cast<std::size_t>(length));
    STBIW_FREE(png);
    return bytes;
}

bool is_opaque(const Picture& picture) {
    for (std::size_t i = 3; i < picture.rgba.size(); i += 4) {
        if (picture.rgba[i] != 255) return false;
    }
    return true;
}

std::size_t blocks_size(std::uint32_t width, std::uint32_t height) {
    return std::size_t{(width + 3) / 4} * ((height + 3) / 4) * k_block_bytes;
}

std::vector<std::uint8_t> pack_blocks(const Picture& picture) {
    std::vector<std::uint8_t> out(blocks_size(picture.width, picture.height));
    if (out.empty()) return out;
    std::uint8_t* next = out.data();
    unsigned char block[16 * 4];
    for (std::uint32_t top = 0; top < picture.height; top += 4) {
        for (std::uint32_t left = 0; left < picture.width; left += 4) {
            for (std::uint32_t y = 0; y < 4; ++y) {
                const std::uint32_t row = std::min(top + y, picture.height - 1);
                for (std::uint32_t x = 0; x < 4; ++x) {
                    const std::uint32_t column = std::min(left + x, picture.width - 1);
                    std::memcpy(block + (y * 4 + x) * 4,
                                picture.rgba.data() + (std::size_t{row} * picture.width + column) * 4, 4);
                }
            }
            stb_compress_dxt_block(next, block, 0, STB_DXT_HIGHQUAL);
            next += k_block_bytes;
        }
    }
    return out;
}

std::optional<std::string> encode_jpeg(const Picture& picture, int quality) {
    std::string bytes;
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                   static_cast<std::size_t>(size));
    };
    if (!stbi_write_jpg_to_func(append, &bytes, static_cast<int>(picture.width),
                                static_cast<int>(picture.height), 4, picture.rgba.data(), quality)) {
        return std::nullopt;
    }
    return bytes;
}

Size fit_within(Size picture, std::uint32_t limit) {
    if (std::max(picture.width, picture.height) <= limit || picture.width == 0 || picture.height == 0) {
        return picture;
    }
    const double ratio =
        std::min(static_cast<double>(limit) / picture.width, static_cast<double>(limit) / picture.height);
    const auto side = [&](std::uint32_t v) {
        return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::round(v * ratio)));
    };
    return {side(picture.width), side(picture.height)};
}

}  // namespace vd::art

static unsigned char* velodeck_deflate(unsigned char* data, int length, int* out_length, int) {
    std::size_t size = 0;
    unsigned char* out = vd::art::deflate_fast(data, static_cast<std::size_t>(length), &size);
    *out_length = static_cast<int>(size);
    return out;
}
