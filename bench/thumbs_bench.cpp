// The thumbnail cache on 500 synthetic 1920 x 1080 JPEG previews, as a game folder full of cars has them:
//  - cold: an empty cache folder, every picture decoded, shrunk and kept, by the four workers;
//  - one_thread_baseline: the same work done plainly in one thread (whole decode, resize, PNG encode);
//  - warm: every picture answered from the cache folder by the four workers.
//
//   cmake --preset release && cmake --build --preset release --target thumbs_bench
//   build/release/bench/thumbs_bench
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "art/thumbs.h"
#include "platform/paths.h"
#include "platform/platform.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#include <stb_image.h>
#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image_resize.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

using namespace vd;

constexpr int k_pictures = 500;
constexpr int k_distinct = 25;

struct Fixture {
    std::string root;
    std::vector<std::string> pictures;
};

// A preview-like picture: smooth shading with detail, different for each seed.
art::Picture preview(int seed) {
    art::Picture p{1920, 1080, {}};
    p.rgba.resize(std::size_t{1920} * 1080 * 4);
    std::uint32_t noise = 2463534242u + static_cast<std::uint32_t>(seed) * 7919u;
    for (std::uint32_t y = 0; y < 1080; ++y) {
        for (std::uint32_t x = 0; x < 1920; ++x) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            std::uint8_t* px = &p.rgba[(std::size_t{y} * 1920 + x) * 4];
            px[0] = static_cast<std::uint8_t>((x * 255 / 1920 + seed * 10 + (noise & 15)) & 0xff);
            px[1] = static_cast<std::uint8_t>((y * 255 / 1080 + ((x / 64 + y / 64) % 2) * 40) & 0xff);
            px[2] = static_cast<std::uint8_t>(((x + y) / 12 + (noise >> 28)) & 0xff);
            px[3] = 255;
        }
    }
    return p;
}

const Fixture& fixture() {
    static const Fixture f = [] {
        Fixture f;
        // Kept between runs (about 100 MB): making the JPEGs takes longer than the benchmark.
        f.root = "/tmp/velodeck-thumbs-bench";
        (void)platform::create_folders(platform::join(f.root, "content"));
        for (int i = 0; i < k_distinct; ++i) {
            std::optional<std::string> bytes;
            for (int copy = i; copy < k_pictures; copy += k_distinct) {
                f.pictures.push_back(
                    platform::join(f.root, "content/car_" + std::to_string(copy) + "_preview.jpg"));
                if (platform::file_kind(f.pictures.back()) == platform::FileKind::File) continue;
                if (!bytes) bytes = art::encode_jpeg(preview(i), 90);
                (void)platform::write_file(f.pictures.back(), *bytes);
            }
        }
        return f;
    }();
    return f;
}

void empty_folder(const std::string& folder) {
    if (const auto listing = platform::list_folder(folder)) {
        for (const auto& entry : *listing)
            (void)platform::remove_file(platform::join(folder, entry.name));
    }
}

class NoUpload : public art::TextureUploader {
  public:
    std::optional<ImTextureID> upload(const art::TexturePixels&, std::string_view) override {
        return reinterpret_cast<ImTextureID>(std::uintptr_t{1});
    }
    void release(ImTextureID) override {}
};

// Asks for every picture and waits until every answer has been taken, as the frames would.
void run_cache_pass(const std::string& cache_folder) {
    auto answered = std::make_shared<std::atomic<int>>(0);
    art::TextureCache cache({cache_folder, [answered] { ++*answered; }, 4});
    for (const auto& path : fixture().pictures)
        cache.texture_for(path, art::ThumbSize::Thumb);
    NoUpload uploader;
    int taken = 0;
    while (taken < k_pictures) {
        const int now = cache.take_thumbnails(uploader);
        taken += now;
        if (now == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

std::string cache_folder() {
    return platform::join(fixture().root, "launcher-cache/thumbs");
}

void cold(benchmark::State& state) {
    const std::string folder = cache_folder();
    for (auto _ : state) {
        state.PauseTiming();
        empty_folder(folder);
        state.ResumeTiming();
        run_cache_pass(folder);
    }
    state.counters["pictures/s"] =
        benchmark::Counter(k_pictures, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["cores"] = std::thread::hardware_concurrency();
}

void one_thread_baseline(benchmark::State& state) {
    const std::string folder = platform::join(fixture().root, "baseline");
    (void)platform::create_folders(folder);
    for (auto _ : state) {
        int n = 0;
        for (const auto& path : fixture().pictures) {
            const auto bytes = platform::read_file(path);
            int w = 0, h = 0, channels = 0;
            unsigned char* pixels =
                stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes->data()),
                                      static_cast<int>(bytes->size()), &w, &h, &channels, 4);
            const art::Size size =
                art::fit_within({static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)}, 384);
            std::vector<unsigned char> small(std::size_t{size.width} * size.height * 4);
            stbir_resize_uint8_generic(pixels, w, h, 0, small.data(), static_cast<int>(size.width),
                                       static_cast<int>(size.height), 0, 4, 3, 0, STBIR_EDGE_CLAMP,
                                       STBIR_FILTER_TRIANGLE, STBIR_COLORSPACE_LINEAR, nullptr);
            stbi_image_free(pixels);
            int length = 0;
            unsigned char* png = stbi_write_png_to_mem(small.data(), 0, static_cast<int>(size.width),
                                                       static_cast<int>(size.height), 4, &length);
            (void)platform::write_file(
                platform::join(folder, std::to_string(n++) + ".png"),
                std::string_view(reinterpret_cast<const char*>(png), static_cast<std::size_t>(length)));
            STBIW_FREE(png);
        }
    }
    state.counters["pictures/s"] =
        benchmark::Counter(k_pictures, benchmark::Counter::kIsIterationInvariantRate);
}

void warm(benchmark::State& state) {
    const std::string folder = cache_folder();
    empty_folder(folder);
    run_cache_pass(folder);  // fills the cache
    for (auto _ : state)
        run_cache_pass(folder);
    state.counters["pictures/s"] =
        benchmark::Counter(k_pictures, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(cold)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(one_thread_baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(warm)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

BENCHMARK_MAIN();
