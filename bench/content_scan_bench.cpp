// The content scan against the floor it can't beat: one thread walking the same tree and reading every
// file the scan reads, with nothing parsed. Sizes grow in cars (5 liveries each) with circuits in
// proportion (300 per 1,000 cars), to show the time growing linearly.
//
//   build/release/bench/content_scan_bench
//
// The synthetic games are written once under the system's temp folder and kept for later runs.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "games/assetto_corsa/content_scan.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "support/synthetic_game.h"

namespace {

using namespace vd;

const std::string& game_of(std::size_t cars) {
    static std::map<std::size_t, std::string> made;
    auto it = made.find(cars);
    if (it != made.end()) return it->second;
    std::string folder =
        (std::filesystem::temp_directory_path() / ("velodeck-bench-game-" + std::to_string(cars))).string();
    std::string done = platform::join(folder, "made");
    if (platform::file_kind(done) != platform::FileKind::File) {
        bench::SyntheticGameOptions options;
        options.cars = cars;
        options.circuits = cars * 3 / 10;
        auto game = bench::write_synthetic_game(folder, options);
        if (!game) {
            std::fprintf(stderr, "cannot write the synthetic game: %s\n", game.error().text.c_str());
            std::abort();
        }
        (void)platform::write_file(done, "");
    }
    return made.emplace(cars, folder).first->second;
}

// What the scan reads, read plainly: every ui_car.json, the loose tyres.ini and setup.ini or data.acd,
// every ui_track.json and fast_lane.ai.
std::size_t read_like_the_scan(const std::string& folder) {
    static const std::set<std::string> wanted = {"ui_car.json", "tyres.ini",     "setup.ini",
                                                 "data.acd",    "ui_track.json", "fast_lane.ai"};
    std::size_t bytes = 0;
    std::vector<std::string> pending = {platform::join(folder, "content")};
    while (!pending.empty()) {
        std::string here = std::move(pending.back());
        pending.pop_back();
        auto entries = platform::list_folder(here);
        if (!entries) continue;
        for (const auto& entry : *entries) {
            std::string path = platform::join(here, entry.name);
            if (entry.own_kind == platform::FileKind::Folder) {
                pending.push_back(std::move(path));
            } else if (wanted.contains(entry.name)) {
                if (auto text = platform::read_file(path)) bytes += text->size();
            }
        }
    }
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

void raw_read_baseline(benchmark::State& state) {
    const std::string& folder = game_of(static_cast<std::size_t>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(bytes = read_like_the_scan(folder));
    state.counters["MiB_read"] = static_cast<double>(bytes) / (1 << 20);
}

void content_scan(benchmark::State& state) {
    const std::string& folder = game_of(static_cast<std::size_t>(state.range(0)));
    std::size_t cars = 0;
    std::size_t tracks = 0;
    reset_peak();
    const double before = peak_mib();
    for (auto _ : state) {
        ac::Catalogue catalogue = ac::scan_game_folder(folder);
        cars = catalogue.cars.size();
        tracks = catalogue.tracks.size();
        benchmark::DoNotOptimize(catalogue);
    }
    state.counters["cars"] = static_cast<double>(cars);
    state.counters["layouts"] = static_cast<double>(tracks);
    state.counters["peak_MiB"] = peak_mib();
    state.counters["peak_growth_MiB"] = peak_mib() - before;
}

}  // namespace

BENCHMARK(raw_read_baseline)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(content_scan)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
