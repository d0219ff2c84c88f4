// The thumbnail cache on 500 synthetic 1920 x 1080 JPEG previews, as a game folder full of cars has them,
// each run against the same work done plainly in one thread beside it (whole decode, resize, PNG encode):
//  - cold: an empty cache folder, every picture decoded, shrunk and kept, by the four workers;
//  - warm: every picture answered from the cache folder by the four workers.
// `one_thread_over_cache` is how many times the cache's time the one thread takes. The previews are made once
// and kept in the system's temp folder; what the cache writes goes into a folder of the run's own.
//
//   cmake --preset release && cmake --build --preset release --target thumbs_bench
//   build/release/bench/thumbs_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "art/thumbs.h"
#include "platform/fake/temp_folder.h"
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

// A frame is drawn when a worker asks for one, as the window does.
class RepaintSignal {
  public:
    void ask() {
        {
            std::lock_guard hold(lock_);
            asked_ = true;
        }
        changed_.notify_one();
    }
    void wait() {
        std::unique_lock hold(lock_);
        changed_.wait_for(hold, std::chrono::milliseconds(100), [&] { return asked_; });
        asked_ = false;
    }

  private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool asked_ = false;
};

// Asks for every picture not shown yet in each frame and takes the answers, as the frames would (a picture
// no frame asks for again is forgotten), until every one is shown.
void run_cache_pass(const std::string& cache_folder) {
    auto repaint = std::make_shared<RepaintSignal>();
    art::TextureCache cache({cache_folder, [repaint] { repaint->ask(); }, 4});
    NoUpload uploader;
    std::vector<bool> shown(fixture().pictures.size(), false);
    std::size_t left = shown.size();
    while (left > 0) {
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (!shown[i] && cache.texture_for(fixture().pictures[i], art::ThumbSize::Thumb)) {
                shown[i] = true;
                --left;
            }
        }
        if (left > 0 && cache.take_thumbnails(uploader) == 0) repaint->wait();
    }
}

// This run's own folder for what the cache and the baseline write, gone when the run ends: two runs at
// once never empty each other's cache.
const std::string& run_folder() {
    static const platform::TempFolder folder;
    return folder.path();
}

std::string cache_folder() {
    return platform::join(run_folder(), "thumbs");
}

// The same work done plainly in one thread: whole decode, resize, PNG encode, written to disk.
void one_thread_pass() {
    const std::string folder = platform::join(run_folder(), "baseline");
    (void)platform::create_folders(folder);
    int n = 0;
    for (const auto& path : fixture().pictures) {
        const auto bytes = platform::read_file(path);
        int w = 0, h = 0, channels = 0;
        unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes->data()),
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

using Clock = std::chrono::steady_clock;

double seconds_of(const auto& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Each run of the cache beside a run of the one-thread baseline, in turns.
void cold(benchmark::State& state) {
    const std::string folder = cache_folder();
    double cache_s = 0;
    double baseline_s = 0;
    for (auto _ : state) {
        empty_folder(folder);
        const double took = seconds_of([&] { run_cache_pass(folder); });
        state.SetIterationTime(took);
        cache_s += took;
        baseline_s += seconds_of(one_thread_pass);
    }
    state.counters["pictures/s"] =
        benchmark::Counter(k_pictures, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["one_thread_ms"] = baseline_s / static_cast<double>(state.iterations()) * 1e3;
    state.counters["one_thread_over_cache"] = baseline_s / cache_s;
}

void warm(benchmark::State& state) {
    const std::string folder = cache_folder();
    empty_folder(folder);
    run_cache_pass(folder);  // fills the cache
    double cache_s = 0;
    double baseline_s = 0;
    for (auto _ : state) {
        const double took = seconds_of([&] { run_cache_pass(folder); });
        state.SetIterationTime(took);
        cache_s += took;
        baseline_s += seconds_of(one_thread_pass);
    }
    state.counters["pictures/s"] =
        benchmark::Counter(k_pictures, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["one_thread_over_cache"] = baseline_s / cache_s;
}

}  // namespace

BENCHMARK(cold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(warm)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

BENCHMARK_MAIN();
