// The content scan against what it cannot do without: the same folder listings and the same file reads,
// made one after another on one thread with nothing parsed and nothing else looked at. The scan is timed
// with its helper threads and reported as a share of that baseline (`scan_over_baseline`); the two run
// in turns over the same warm tree. `cpu_over_baseline` is the processor time both take (all threads),
// which more cores do not shrink: on a busy machine, or pinned to a few cores, it bounds the ratio. Sizes
// grow in cars (5 liveries each) with circuits in proportion (300 per 1,000 cars); `us_per_car` stays flat
// while the time grows linearly.
//
//   build/release/bench/content_scan_bench
//
// The synthetic games are written once under the system's temp folder and kept for later runs.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "games/assetto_corsa/content/content_scan.h"
#include "games/assetto_corsa/file_view.h"
#include "platform/fake/temp_folder.h"
#include "platform/folder.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "support/synthetic_game.h"

namespace {

using namespace vd;

bench::SyntheticGameOptions options_for(std::size_t cars) {
    bench::SyntheticGameOptions options;
    options.cars = cars;
    options.circuits = cars * 3 / 10;
    return options;
}

const std::string& game_of(std::size_t cars) {
    static std::map<std::size_t, std::string> made;
    auto it = made.find(cars);
    if (it != made.end()) return it->second;
    // In this run's own folder, removed as the program ends: another run never writes into it meanwhile.
    static const platform::TempFolder games;
    std::string folder = games / ("game-" + std::to_string(cars));
    std::string done = platform::join(folder, "made");
    if (platform::file_kind(done) != platform::FileKind::File) {
        auto game = bench::write_synthetic_game(folder, options_for(cars));
        if (!game) {
            std::fprintf(stderr, "cannot write the synthetic game: %s\n", game.error().text.c_str());
            std::abort();
        }
        (void)platform::write_file(done, "");
    }
    return made.emplace(cars, folder).first->second;
}

// The listings and reads the scan makes of the synthetic game, and only those, as cheaply as they are
// made: each relative to content/cars or content/tracks held open, each file opened, sized, read in one
// call and closed. The cars and circuits folders; each car's ui/ui_car.json, its data.acd or its loose
// tyres.ini and setup.ini, and its skins folder; each circuit's ui_track.json files (listing ui/ where it
// has several layouts) and AI lines; the shader patch's manifest. Gives the bytes read and entries listed.
std::size_t list_and_read_like_the_scan(const std::string& game, const bench::SyntheticGameOptions& options) {
    using ac::join_names;
    std::size_t bytes = 0;
    const auto read = [&](const platform::OpenFolder& folder, const std::string& relative) {
        if (auto text = folder.read(relative)) bytes += text->size();
    };
    const auto list = [&](const platform::OpenFolder& folder, const std::string& relative) {
        auto entries = folder.list(relative, platform::Listing::Kinds);
        if (entries) bytes += entries->size();
        return entries.value_or(std::vector<platform::FolderEntry>{});
    };
    const auto open = [](const std::string& path) {
        auto folder = platform::OpenFolder::open(path);
        if (!folder) {
            std::fprintf(stderr, "cannot open %s: %s\n", path.c_str(), folder.error().text.c_str());
            std::abort();
        }
        return std::move(*folder);
    };
    const platform::OpenFolder cars = open(join_names(game, {"content", "cars"}));
    list(cars, ".");
    for (std::size_t n = 0; n < options.cars; ++n) {
        const std::string car = bench::synthetic_car_id(n);
        read(cars, car + "/ui/ui_car.json");
        if (options.packed_every != 0 && n % options.packed_every == 0) {
            read(cars, car + "/data.acd");
        } else {
            read(cars, car + "/data/tyres.ini");
            read(cars, car + "/data/setup.ini");
        }
        list(cars, car + "/skins");
    }
    const platform::OpenFolder tracks = open(join_names(game, {"content", "tracks"}));
    list(tracks, ".");
    for (std::size_t n = 0; n < options.circuits; ++n) {
        const std::string circuit = bench::synthetic_circuit_id(n);
        if (options.layouts_every != 0 && n % options.layouts_every == 0) {
            for (const platform::FolderEntry& layout : list(tracks, circuit + "/ui")) {
                if (layout.kind != platform::FileKind::Folder) continue;
                read(tracks, circuit + "/ui/" + layout.raw_name + "/ui_track.json");
                read(tracks, circuit + "/" + layout.raw_name + "/ai/fast_lane.ai");
            }
        } else {
            read(tracks, circuit + "/ui/ui_track.json");
            read(tracks, circuit + "/ai/fast_lane.ai");
        }
    }
    if (auto manifest = platform::read_file(join_names(game, {"extension", "config", "data_manifest.ini"})))
        bytes += manifest->size();
    return bytes;
}

// The process's peak resident memory since the last reset, in MiB (Linux); 0 where unknown.
double peak_mib() {
    auto status = platform::read_file("/proc/self/status");
    if (!status) return 0;
    auto at = status->find("VmHWM:");
    if (at == std::string::npos) return 0;
    return std::strtod(status->c_str() + at + 6, nullptr) / 1024.0;
}

void reset_peak() {
    (void)platform::write_file("/proc/self/clear_refs", "5");
}

void content_scan(benchmark::State& state) {
    const auto cars_wanted = static_cast<std::size_t>(state.range(0));
    const std::string& folder = game_of(cars_wanted);
    const bench::SyntheticGameOptions options = options_for(cars_wanted);
    std::size_t cars = 0;
    std::size_t tracks = 0;
    std::size_t baseline_bytes = 0;
    double scan_s = 0;
    double baseline_s = 0;
    reset_peak();
    const double before = peak_mib();
    using Clock = std::chrono::steady_clock;
    const auto seconds_since = [](Clock::time_point start) {
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    double scan_cpu_s = 0;
    double baseline_cpu_s = 0;
    const auto cpu_seconds_since = [](std::clock_t start) {
        return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    };
    bool baseline_first = true;
    for (auto _ : state) {
        // In turns, so that neither always finds the tree just read by the other.
        if (baseline_first) {
            const auto start = Clock::now();
            const std::clock_t cpu_start = std::clock();
            benchmark::DoNotOptimize(baseline_bytes = list_and_read_like_the_scan(folder, options));
            baseline_s += seconds_since(start);
            baseline_cpu_s += cpu_seconds_since(cpu_start);
        }
        const auto start = Clock::now();
        const std::clock_t cpu_start = std::clock();
        ac::Catalogue catalogue = ac::scan_game_folder(folder);
        const double scan = seconds_since(start);
        scan_cpu_s += cpu_seconds_since(cpu_start);
        scan_s += scan;
        state.SetIterationTime(scan);
        cars = catalogue.cars.size();
        tracks = catalogue.tracks.size();
        benchmark::DoNotOptimize(catalogue);
        if (!baseline_first) {
            const auto again = Clock::now();
            const std::clock_t cpu_again = std::clock();
            benchmark::DoNotOptimize(baseline_bytes = list_and_read_like_the_scan(folder, options));
            baseline_s += seconds_since(again);
            baseline_cpu_s += cpu_seconds_since(cpu_again);
        }
        baseline_first = !baseline_first;
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["cars"] = static_cast<double>(cars);
    state.counters["layouts"] = static_cast<double>(tracks);
    state.counters["baseline_ms"] = baseline_s / runs * 1e3;
    state.counters["scan_over_baseline"] = scan_s / baseline_s;
    state.counters["cpu_over_baseline"] = scan_cpu_s / baseline_cpu_s;
    state.counters["us_per_car"] = scan_s / runs / static_cast<double>(cars_wanted) * 1e6;
    state.counters["baseline_MiB"] = static_cast<double>(baseline_bytes) / (1 << 20);
    state.counters["peak_MiB"] = peak_mib();
    state.counters["peak_growth_MiB"] = peak_mib() - before;
}

}  // namespace

BENCHMARK(content_scan)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseManualTime();

BENCHMARK_MAIN();
