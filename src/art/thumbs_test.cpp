#include "art/thumbs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "art/thumbs_key.h"
#include "platform/fake/eventually.h"
#include "platform/fake/temp_folder.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace vd::art {
namespace {

// A picture with a gradient, so a wrong decode or shrink shows.
Picture gradient(std::uint32_t width, std::uint32_t height, std::uint8_t alpha = 255) {
    Picture p{width, height, {}};
    p.rgba.reserve(std::size_t{width} * height * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            p.rgba.insert(p.rgba.end(), {static_cast<std::uint8_t>(x * 255 / width),
                                         static_cast<std::uint8_t>(y * 255 / height), 90, alpha});
        }
    }
    return p;
}

std::string png(std::uint32_t w, std::uint32_t h, std::uint8_t alpha = 255) {
    return *encode_png(gradient(w, h, alpha));
}
std::string jpeg(std::uint32_t w, std::uint32_t h) {
    return *encode_jpeg(gradient(w, h), 90);
}

// A PNG header that declares a picture of w x h and nothing after it.
std::string png_header(std::uint32_t w, std::uint32_t h) {
    std::string out = "\x89PNG\r\n\x1a\n";
    out += std::string("\0\0\0\x0dIHDR", 8);
    for (auto v : {w, h}) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out += static_cast<char>((v >> shift) & 0xff);
    }
    out += std::string("\x08\x06\0\0\0", 5);
    out += "crc!";
    return out;
}

// An uncompressed 24-bit BMP of mid grey, rows padded to four bytes as the format has them.
std::string bmp(std::uint32_t w, std::uint32_t h) {
    const std::uint32_t row = (w * 3 + 3) / 4 * 4;
    const std::uint32_t size = 54 + row * h;
    std::string out = "BM";
    const auto put = [&out](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    put(size, 4), put(0, 4), put(54, 4);  // file header: size, reserved, pixel offset
    put(40, 4), put(w, 4), put(h, 4), put(1, 2),
        put(24, 2);  // info header: size, width, height, planes, bits
    put(0, 4), put(row * h, 4), put(2835, 4), put(2835, 4), put(0, 4), put(0, 4);
    out.append(std::size_t{row} * h, '\x80');
    return out;
}

TEST(ThumbPictures, DecodeByContentAndFitTheirSize) {
    platform::TempFolder temp;
    const struct {
        std::string name;
        std::string bytes;
        Size thumb;
        Size full;
    } cases[] = {
        {"wide.png", png(2000, 1000), {384, 192}, {1280, 640}},
        {"wide_named.png", jpeg(2000, 1000), {384, 192}, {1280, 640}},  // a JPEG whatever its name
        {"tall.jpg", jpeg(1000, 3000), {128, 384}, {427, 1280}},
        {"small.png", png(300, 200, 128), {300, 200}, {300, 200}},
        {"small.jpg", jpeg(300, 200), {300, 200}, {300, 200}},
        {"odd.bmp", bmp(301, 199), {301, 199}, {301, 199}},
    };
    for (const auto& c : cases) {
        const std::string path = temp.write(c.name, c.bytes);
        const auto thumb = picture_for({path, ThumbSize::Thumb}, "", 0);
        const auto full = picture_for({path, ThumbSize::Full}, "", 0);
        ASSERT_TRUE(thumb && full) << c.name;
        EXPECT_EQ((Size{thumb->width, thumb->height}), c.thumb) << c.name;
        EXPECT_EQ((Size{full->width, full->height}), c.full) << c.name;
        EXPECT_EQ(thumb->rgba.size(), std::size_t{thumb->width} * thumb->height * 4);
    }
    // The shrink keeps the picture: the left edge stays dark red, the right edge bright.
    const auto wide = picture_for({temp / "wide.png", ThumbSize::Thumb}, "", 0);
    EXPECT_LT(wide->rgba[0], 10);
    EXPECT_GT(wide->rgba[(383) * 4], 240);
}

TEST(ThumbPictures, PngsComeBackPixelForPixel) {
    // Noise and gradients together make the encoder use every row filter.
    for (std::uint8_t alpha : {std::uint8_t{255}, std::uint8_t{77}}) {
        Picture p = gradient(97, 61, alpha);
        std::uint32_t noise = 12345;
        for (std::size_t i = 0; i < p.rgba.size(); ++i) {
            noise = noise * 1103515245u + 12345u;
            if (i % 4 != 3 && (i / 400) % 2 == 0) p.rgba[i] = static_cast<std::uint8_t>(noise >> 24);
        }
        const auto back = decode_picture(*encode_png(p), k_full_side);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->width, 97u);
        EXPECT_EQ(back->height, 61u);
        EXPECT_EQ(back->rgba, p.rgba) << int{alpha};
    }
}

TEST(ThumbPictures, RefuseWhatIsBrokenOrTooLarge) {
    const std::string good_png = png(64, 32), good_jpeg = jpeg(64, 32);
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"zero-byte jpeg", std::string()},
        {"text", "not a picture at all"},
        {"30000 x 30000 png", png_header(30000, 30000)},
        {"16385 wide png", png_header(16385, 10)},
        {"png cut short", good_png.substr(0, good_png.size() / 2)},
        {"jpeg cut short", good_jpeg.substr(0, good_jpeg.size() / 2)},
        {"jpeg magic only", "\xff\xd8\xff\xe0"},
        {"bmp cut short", bmp(64, 32).substr(0, 54 + 64 * 3 * 16)},
        // Sixty-seven bytes claiming 2056 x 11304 pixels: not a picture with a black remainder.
        {"bmp header only", bmp(2056, 11304).substr(0, 67)},
        {"png chunk longer than the file", png_header(16, 8) + std::string("\x7f\xff\xff\xf0IDAT", 8) + "xx"},
        {"bmp packed in no known way", bmp(8, 8).replace(30, 4, "\x00\xff\x00\xa5", 4)},
    };
    for (const auto& [what, bytes] : cases) {
        EXPECT_FALSE(decode_picture(bytes, k_thumb_side)) << what;
        EXPECT_FALSE(decode_picture(bytes, k_full_side)) << what;
    }
}

// What a GPU shows for BC1 blocks: each pixel one of the block's two colours or of the two between them.
Picture unpack_blocks(const std::vector<std::uint8_t>& blocks, std::uint32_t width, std::uint32_t height) {
    Picture out{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
    const auto colour = [](std::uint16_t c) {
        return std::array<int, 3>{(c >> 11) * 255 / 31, (c >> 5 & 63) * 255 / 63, (c & 31) * 255 / 31};
    };
    const std::uint32_t across = (width + 3) / 4;
    for (std::size_t b = 0; b * k_block_bytes < blocks.size(); ++b) {
        const std::uint8_t* block = blocks.data() + b * k_block_bytes;
        const auto c0 = static_cast<std::uint16_t>(block[0] | block[1] << 8);
        const auto c1 = static_cast<std::uint16_t>(block[2] | block[3] << 8);
        const auto a = colour(c0), z = colour(c1);
        std::array<std::array<int, 3>, 4> palette{a, z, {}, {}};
        for (int k = 0; k < 3; ++k) {
            palette[2][k] = c0 > c1 ? (2 * a[k] + z[k]) / 3 : (a[k] + z[k]) / 2;
            palette[3][k] = c0 > c1 ? (a[k] + 2 * z[k]) / 3 : 0;
        }
        const std::uint32_t choices =
            block[4] | block[5] << 8 | block[6] << 16 | std::uint32_t{block[7]} << 24;
        for (std::uint32_t i = 0; i < 16; ++i) {
            const std::uint32_t x = static_cast<std::uint32_t>(b % across) * 4 + i % 4;
            const std::uint32_t y = static_cast<std::uint32_t>(b / across) * 4 + i / 4;
            if (x >= width || y >= height) continue;
            std::uint8_t* pixel = out.rgba.data() + (std::size_t{y} * width + x) * 4;
            for (int k = 0; k < 3; ++k)
                pixel[k] = static_cast<std::uint8_t>(palette[choices >> (2 * i) & 3][k]);
            pixel[3] = 255;
        }
    }
    return out;
}

TEST(ThumbPictures, PackedInBlocksTheyKeepTheirColoursAndEdges) {
    // Each 4 x 4 block one flat colour, in a picture whose right and bottom blocks are cut short: every
    // pixel must come back within the 5-6-5 bits' step, and no colour may leak across a block's edge.
    Picture flat{6, 5, {}};
    const std::array<std::array<std::uint8_t, 3>, 4> colours{
        {{250, 10, 10}, {10, 250, 10}, {10, 10, 250}, {128, 128, 128}}};
    for (std::uint32_t y = 0; y < 5; ++y) {
        for (std::uint32_t x = 0; x < 6; ++x) {
            const auto& c = colours[(y / 4) * 2 + x / 4];
            flat.rgba.insert(flat.rgba.end(), {c[0], c[1], c[2], 255});
        }
    }
    const auto packed = pack_blocks(flat);
    ASSERT_EQ(packed.size(), blocks_size(6, 5));
    EXPECT_EQ(packed.size(), 4 * k_block_bytes);
    const Picture back = unpack_blocks(packed, 6, 5);
    for (std::size_t i = 0; i < flat.rgba.size(); ++i)
        EXPECT_NEAR(back.rgba[i], flat.rgba[i], 8) << "byte " << i;

    // A smooth picture stays close on average.
    const Picture smooth = gradient(64, 48);
    const Picture again = unpack_blocks(pack_blocks(smooth), 64, 48);
    double error = 0;
    for (std::size_t i = 0; i < smooth.rgba.size(); ++i)
        error += std::abs(int{again.rgba[i]} - int{smooth.rgba[i]});
    EXPECT_LT(error / static_cast<double>(smooth.rgba.size()), 3.0);

    EXPECT_TRUE(is_opaque(smooth));
    EXPECT_FALSE(is_opaque(gradient(4, 4, 254)));
    EXPECT_EQ(texture_pixels(smooth, true).layout, PixelLayout::Blocks);
    EXPECT_EQ(texture_pixels(gradient(4, 4, 254), true).layout, PixelLayout::Rgba);
    EXPECT_EQ(texture_pixels(smooth, false).bytes, smooth.rgba);
}

TEST(ThumbCacheFiles, SmallPicturesAreKeptAndReusedLargeOnesNot) {
    platform::TempFolder temp;
    const std::string cache = temp / "launcher-cache/thumbs";
    const std::string source = temp.write("preview.jpg", jpeg(2000, 1000));
    const auto info = platform::file_info(source);
    const std::string cached = platform::join(
        cache, thumb_file_name(source, static_cast<std::uint64_t>(info->modified_ns / 1'000'000'000)));

    ASSERT_TRUE(picture_for({source, ThumbSize::Full}, cache, 0));
    EXPECT_EQ(platform::file_kind(cache), platform::FileKind::Missing);

    ASSERT_TRUE(picture_for({source, ThumbSize::Thumb}, cache, 0));
    const auto listing = platform::list_folder(cache);
    ASSERT_TRUE(listing);
    ASSERT_EQ(listing->size(), 1u);  // nothing half-written beside it
    const auto kept = decode_picture(*platform::read_file(cached), k_thumb_side);
    ASSERT_TRUE(kept);
    EXPECT_EQ((Size{kept->width, kept->height}), (Size{384, 192}));

    // A later run answers from the cache: a file placed there by hand shows, shrunk, and is left as it is.
    const std::string by_hand = png(500, 500);
    temp.write("launcher-cache/thumbs/" + std::string(platform::file_name(cached)), by_hand);
    const auto again = picture_for({source, ThumbSize::Thumb}, cache, 1);
    ASSERT_TRUE(again);
    EXPECT_EQ((Size{again->width, again->height}), (Size{384, 384}));
    EXPECT_EQ(platform::read_file(cached), by_hand);

    // A broken cache file is rebuilt from the source.
    temp.write("launcher-cache/thumbs/" + std::string(platform::file_name(cached)), "\x89PNG broken");
    ASSERT_TRUE(picture_for({source, ThumbSize::Thumb}, cache, 2));
    EXPECT_TRUE(decode_picture(*platform::read_file(cached), k_thumb_side));
}

TEST(ThumbQueue, TakesTheNewestRequestFirst) {
    RequestQueue queue;
    for (const char* path : {"a", "b", "c"})
        queue.push_newest({path, ThumbSize::Thumb});
    std::string order;
    for (int i = 0; i < 3; ++i)
        order += queue.take_newest()->path;
    EXPECT_EQ(order, "cba");
    queue.close();
    EXPECT_FALSE(queue.take_newest());
}

class CountingUploader : public TextureUploader {
  public:
    explicit CountingUploader(bool blocks = false) : blocks_(blocks) {}
    std::optional<ImTextureID> upload(const TexturePixels& pixels, std::string_view name) override {
        names.emplace_back(name);
        sizes.push_back({pixels.width, pixels.height});
        layouts.push_back(pixels.layout);
        bytes.push_back(pixels.bytes.size());
        return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(names.size()));
    }
    bool takes_blocks() const override { return blocks_; }
    void release(ImTextureID) override { ++released; }
    void let_go_of_spares() override { ++spares_let_go; }

    bool blocks_;
    std::vector<std::string> names;
    std::vector<Size> sizes;
    std::vector<PixelLayout> layouts;
    std::vector<std::size_t> bytes;
    int released = 0;
    int spares_let_go = 0;
};

struct Repaints {
    std::shared_ptr<std::atomic<int>> count = std::make_shared<std::atomic<int>>(0);
    std::function<void()> callback() {
        return [count = count] { ++*count; };
    }
};

// Waits until the workers have asked for `n` repaints (one per answer sent).
bool wait_for_repaints(const Repaints& repaints, int n) {
    for (int i = 0; i < 4000 && *repaints.count < n; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return *repaints.count >= n;
}

// One frame of a page that shows `paths`: the intake, then every picture asked for.
int frame_showing(TextureCache& cache, TextureUploader& uploader, const std::vector<std::string>& paths,
                  ThumbSize size = ThumbSize::Thumb) {
    const int taken = cache.take_thumbnails(uploader);
    for (const std::string& path : paths)
        cache.texture_for(path, size);
    return taken;
}

TEST(TextureCache, AsksOncePerPictureAndSizeAndBoundsTheUploadsOfAFrame) {
    platform::TempFolder temp;
    const std::string picture = temp.write("preview.png", png(2000, 1000));
    std::vector<std::string> others;
    for (int i = 0; i < 3; ++i)
        others.push_back(temp.write("other-" + std::to_string(i) + ".png", png(800, 400)));
    std::vector<std::string> missing;
    for (int i = 0; i < 12; ++i)
        missing.push_back(temp / ("missing-" + std::to_string(i) + ".png"));
    Repaints repaints;
    CountingUploader uploader;
    {
        TextureCache cache({temp / "thumbs", repaints.callback(), 4});
        EXPECT_FALSE(cache.texture_for(picture, ThumbSize::Thumb));
        EXPECT_FALSE(cache.texture_for(picture, ThumbSize::Full));
        // Other spellings of the same path are the same picture.
        EXPECT_FALSE(cache.texture_for(temp.path() + "/./preview.png", ThumbSize::Thumb));
        EXPECT_FALSE(cache.texture_for(temp.path() + "//preview.png", ThumbSize::Full));
        std::vector<std::string> shown = others;
        shown.insert(shown.end(), missing.begin(), missing.end());
        shown.push_back(picture);
        for (const std::string& path : shown)
            cache.texture_for(path, ThumbSize::Thumb);

        // Every worker asks for a frame after each answer, so nothing waits for the next mouse move.
        ASSERT_TRUE(wait_for_repaints(repaints, 17));
        EXPECT_EQ(*repaints.count, 17);
        // Failures cost no upload; a frame takes two small pictures, or one large one on its own.
        int taken = 0;
        for (int frame = 0; frame < 10; ++frame) {
            const std::size_t uploads = uploader.names.size();
            taken += frame_showing(cache, uploader, shown);
            cache.texture_for(picture, ThumbSize::Full);
            std::size_t bytes = 0;
            for (std::size_t i = uploads; i < uploader.bytes.size(); ++i)
                bytes += uploader.bytes[i];
            EXPECT_TRUE(uploader.names.size() - uploads <= 1 || bytes <= k_upload_bytes_per_frame);
        }
        EXPECT_EQ(taken, 17);
        EXPECT_EQ(uploader.names.size(), 5u);
        // ... and the intake asks for a frame after each picture it takes.
        EXPECT_GE(*repaints.count, 34);

        const auto thumb = cache.texture_for(picture, ThumbSize::Thumb);
        const auto full = cache.texture_for(picture, ThumbSize::Full);
        ASSERT_TRUE(thumb && full);
        EXPECT_NE(thumb->id, full->id);
        EXPECT_EQ((Size{thumb->width, thumb->height}), (Size{384, 192}));
        EXPECT_EQ((Size{full->width, full->height}), (Size{1280, 640}));
        EXPECT_EQ(cache.resident_bytes(), (384u * 192 + 1280u * 640 + 3 * 384u * 192) * 4);

        // Failed and ready pictures are not asked for again.
        const int before = *repaints.count;
        EXPECT_FALSE(cache.texture_for(missing[3], ThumbSize::Thumb));
        EXPECT_EQ(cache.queued(), 0u);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(*repaints.count, before);
        cache.release_all(uploader);
    }
    EXPECT_EQ(uploader.released, 5);
    // Only the small pictures are kept on disk.
    EXPECT_EQ(platform::list_folder(temp / "thumbs")->size(), 4u);
}

TEST(TextureCache, KeepsWhatIsOnScreenAndAMarginLettingTheLeastRecentlyDrawnGo) {
    platform::TempFolder temp;
    std::vector<std::string> paths;
    for (int i = 0; i < 5; ++i)
        paths.push_back(temp.write("car-" + std::to_string(i) + ".png", png(100, 50)));
    constexpr std::size_t each = 100 * 50 * 4;
    Repaints repaints;
    CountingUploader uploader;
    TextureCache cache({temp / "thumbs", repaints.callback(), 2, 2 * each});
    const auto load = [&](const std::vector<std::string>& shown) {
        for (int frame = 0; frame < 400; ++frame) {
            frame_showing(cache, uploader, shown);
            const bool all = std::ranges::all_of(shown, [&](const std::string& p) {
                return cache.texture_for(p, ThumbSize::Thumb).has_value();
            });
            if (all) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    };

    // Four on screen at once stay, past the margin.
    ASSERT_TRUE(load({paths[0], paths[1], paths[2], paths[3]}));
    frame_showing(cache, uploader, {paths[0], paths[1], paths[2], paths[3]});
    EXPECT_EQ(cache.resident_bytes(), 4 * each);
    EXPECT_EQ(uploader.released, 0);

    // Scrolled on to two of them: the other two are the margin and stay.
    frame_showing(cache, uploader, {paths[1], paths[2]});
    frame_showing(cache, uploader, {paths[1], paths[2]});
    EXPECT_EQ(cache.resident_bytes(), 4 * each);
    EXPECT_EQ(uploader.released, 0);

    // Then to the last one: the least recently drawn went, down to it and the margin.
    ASSERT_TRUE(load({paths[4]}));
    frame_showing(cache, uploader, {paths[4]});
    EXPECT_EQ(cache.resident_bytes(), 3 * each);
    EXPECT_EQ(uploader.released, 2);
    EXPECT_TRUE(cache.texture_for(paths[1], ThumbSize::Thumb));
    EXPECT_FALSE(cache.texture_for(paths[3], ThumbSize::Thumb));  // asked again: on its way back
    ASSERT_TRUE(load({paths[1], paths[3], paths[4]}));
    EXPECT_EQ(std::count(uploader.names.begin(), uploader.names.end(), paths[3] + "@Thumb"), 2);

    // At rest only what the last frame drew stays, and the uploader's spares go.
    frame_showing(cache, uploader, {paths[4]});
    cache.keep_only_what_is_on_screen(uploader);
    EXPECT_EQ(cache.resident_bytes(), each);
    EXPECT_EQ(uploader.spares_let_go, 1);
    EXPECT_TRUE(cache.texture_for(paths[4], ThumbSize::Thumb));
    EXPECT_FALSE(cache.texture_for(paths[1], ThumbSize::Thumb));
    cache.release_all(uploader);
}

TEST(TextureCache, SmallOpaquePicturesGoUpPackedWhereTheUploaderTakesThem) {
    platform::TempFolder temp;
    const std::string opaque = temp.write("opaque.png", png(200, 100));
    const std::string clear = temp.write("clear.png", png(200, 100, 128));
    Repaints repaints;
    CountingUploader uploader(true);
    TextureCache cache({temp / "thumbs", repaints.callback(), 2});
    frame_showing(cache, uploader, {});  // the intake learns what the uploader takes
    const std::vector<std::string> shown{opaque, clear};
    for (int frame = 0; frame < 400 && uploader.names.size() < 3; ++frame) {
        frame_showing(cache, uploader, shown);
        cache.texture_for(opaque, ThumbSize::Full);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(uploader.names.size(), 3u);
    std::size_t total = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        // A large picture keeps its exact colours; one with see-through pixels keeps them.
        const bool packed = uploader.names[i] == opaque + "@Thumb";
        EXPECT_EQ(uploader.layouts[i], packed ? PixelLayout::Blocks : PixelLayout::Rgba) << uploader.names[i];
        EXPECT_EQ(uploader.bytes[i],
                  texture_bytes(uploader.sizes[i].width, uploader.sizes[i].height, uploader.layouts[i]));
        total += uploader.bytes[i];
    }
    EXPECT_EQ(blocks_size(200, 100), 50u * 25 * 8);
    EXPECT_EQ(cache.resident_bytes(), total);
    cache.release_all(uploader);
}

TEST(TextureCache, ForgetsWhatWasScrolledAwayBeforeItCame) {
    CountingUploader uploader;
    TextureCache cache({"", [] {}, 0});  // no workers: requests only wait
    cache.texture_for("/cars/a.png", ThumbSize::Thumb);
    cache.texture_for("/cars/b.png", ThumbSize::Thumb);
    frame_showing(cache, uploader, {"/cars/b.png"});
    EXPECT_EQ(cache.queued(), 2u);
    frame_showing(cache, uploader, {"/cars/b.png"});
    EXPECT_EQ(cache.queued(), 1u);  // a was not asked for in the last frame
    // Asked for again, it waits again.
    cache.texture_for("/cars/a.png", ThumbSize::Thumb);
    EXPECT_EQ(cache.queued(), 2u);
}

TEST(ThumbWorkers, GiveTheMemoryBackOnceWhenThePicturesAskedForAreMadeAndNoMoreCome) {
    auto queue = std::make_shared<RequestQueue>();
    auto [sender, receiver] = channel<ThumbnailAnswer>();
    std::atomic<int> given_back = 0;
    WorkerSetup setup{"", {}, 0, [&] { ++given_back; }, std::chrono::milliseconds(20), {}};
    std::jthread worker([&, answers = std::move(sender)]() mutable {
        make_thumbnails(std::move(answers), queue, std::move(setup));
    });
    const auto rested = [&] { std::this_thread::sleep_for(std::chrono::milliseconds(150)); };
    rested();
    EXPECT_EQ(given_back, 0);  // nothing made yet

    for (const int round : {1, 2}) {
        queue->push_newest({"/missing/a.png", ThumbSize::Thumb});
        queue->push_newest({"/missing/b.png", ThumbSize::Thumb});
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(receiver.receive());
        EXPECT_TRUE(platform::eventually([&] { return given_back >= round; }));  // however busy the machine
        rested();
        EXPECT_EQ(given_back, round);  // once after the pictures, not again while resting
    }
    queue->close();
}

TEST(ThumbDrawing, CoverCropsAroundTheCentreAndTints) {
    const struct {
        float tw, th, rw, rh;
        ImVec4 uv;
    } cases[] = {
        {200, 100, 100, 100, {0.25f, 0, 0.75f, 1}},  // wider picture: its middle half
        {100, 200, 100, 100, {0, 0.25f, 1, 0.75f}},  // taller picture
        {100, 100, 100, 100, {0, 0, 1, 1}},
        {100, 100, 100, 0, {0, 0, 1, 1}},  // a rectangle of no height: the whole picture
        {0, 100, 100, 100, {0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        const ImVec4 uv = cover_uv(c.tw, c.th, c.rw, c.rh);
        EXPECT_FLOAT_EQ(uv.x, c.uv.x);
        EXPECT_FLOAT_EQ(uv.y, c.uv.y);
        EXPECT_FLOAT_EQ(uv.z, c.uv.z);
        EXPECT_FLOAT_EQ(uv.w, c.uv.w);
    }
    EXPECT_EQ(thumbnail_tint(1.0f, false), 255);
    EXPECT_EQ(thumbnail_tint(1.0f, true), 179);  // 178.5 + 0.5
    EXPECT_EQ(thumbnail_tint(0.5f, false), 128);
    EXPECT_EQ(thumbnail_tint(2.0f, false), 255);
    EXPECT_EQ(thumbnail_tint(-1.0f, false), 0);
}

TEST(SpareTextures, GivesBackOnlyOneOfTheSameSizeNewestFirstAndLetsTheOldestGoPastTheBound) {
    const auto id = [](int n) { return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(n)); };
    constexpr std::size_t k_thumb = 320 * 180 * 4;
    constexpr auto rgba = PixelLayout::Rgba;
    SpareTextures spares(3 * k_thumb);
    EXPECT_TRUE(spares.keep(id(1), 320, 180, rgba).empty());
    EXPECT_TRUE(spares.keep(id(2), 180, 320, rgba).empty());
    EXPECT_TRUE(spares.keep(id(3), 320, 180, rgba).empty());
    EXPECT_EQ(spares.take(320, 181, rgba), std::nullopt);
    EXPECT_EQ(spares.take(320, 180, rgba), id(3));
    EXPECT_EQ(spares.take(320, 180, rgba), id(1));
    EXPECT_EQ(spares.take(320, 180, rgba), std::nullopt);

    EXPECT_TRUE(spares.keep(id(4), 320, 180, rgba).empty());
    EXPECT_TRUE(spares.keep(id(5), 320, 180, rgba).empty());
    EXPECT_EQ(spares.keep(id(6), 320, 180, rgba), std::vector<ImTextureID>{id(2)});
    // One larger than the whole bound is never kept.
    EXPECT_EQ(spares.keep(id(7), 1280, 720, rgba), (std::vector<ImTextureID>{id(4), id(5), id(6), id(7)}));
    EXPECT_TRUE(spares.take_all().empty());

    // Packed textures are told apart from others of their size, and weigh what their blocks do: eight
    // fit where one of four bytes a pixel did.
    SpareTextures packed(k_thumb);
    for (int n = 1; n <= 8; ++n)
        EXPECT_TRUE(packed.keep(id(n), 320, 180, PixelLayout::Blocks).empty());
    EXPECT_EQ(packed.take(320, 180, rgba), std::nullopt);
    EXPECT_EQ(packed.take(320, 180, PixelLayout::Blocks), id(8));
    EXPECT_EQ(packed.keep(id(9), 320, 180, rgba),
              (std::vector<ImTextureID>{id(1), id(2), id(3), id(4), id(5), id(6), id(7)}));
}

}  // namespace
}  // namespace vd::art
