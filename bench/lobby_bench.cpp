// Reading the lobby's answer: a generated 9,000-server list (about 7.8 MB) read straight into listings as
// the launcher reads it, in the pieces of 16 KB the HTTP client hands on, lower-cased copies included,
// against nlohmann-json parsing the same bytes, whole, into its tree, in the same run.
// Each side reports its peak heap ("peak_MiB") and what it holds once read ("held_MiB"); the listings
// side also the peak of gathering the answer whole first and reading it then ("gathered_whole_peak_MiB"),
// and its time as a share of the baseline's ("ratio", below 1 is faster) and the body's size. The
// ratio is taken from the two read in turn, the median of each, so that what the machine does meanwhile
// falls on both alike; each side's own loop gives its time alone.
//
//   cmake --preset release && cmake --build --preset release --target lobby_bench &&
//   build/release/bench/lobby_bench

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "peers/lobby.h"
#include "support/lobby_list.h"

// Heap in use and its peak, counted by every allocation of the program.
namespace {
std::atomic<std::size_t> g_in_use{0};
std::atomic<std::size_t> g_peak{0};
constexpr std::size_t k_header = alignof(std::max_align_t);

void* counted_alloc(std::size_t n) {
    auto* p = static_cast<unsigned char*>(std::malloc(n + k_header));
    if (!p) throw std::bad_alloc();
    *reinterpret_cast<std::size_t*>(p) = n;
    std::size_t now = g_in_use.fetch_add(n) + n;
    std::size_t peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    return p + k_header;
}
void counted_free(void* q) {
    if (!q) return;
    auto* p = static_cast<unsigned char*>(q) - k_header;
    g_in_use.fetch_sub(*reinterpret_cast<std::size_t*>(p));
    std::free(p);
}
}  // namespace

void* operator new(std::size_t n) {
    return counted_alloc(n);
}
void* operator new[](std::size_t n) {
    return counted_alloc(n);
}
void operator delete(void* p) noexcept {
    counted_free(p);
}
void operator delete[](void* p) noexcept {
    counted_free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    counted_free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    counted_free(p);
}

namespace {

const vd::bench::LobbyList& lobby_list() {
    static const vd::bench::LobbyList list = vd::bench::make_lobby_list(9000, 1);
    return list;
}

// The answer read as it arrives, in the pieces the HTTP client's transport hands on.
constexpr std::size_t k_piece = std::size_t{16} << 10;

vd::ac::ServerList read_as_it_arrives(std::string_view body) {
    vd::ac::LobbyBodyReader reader;
    for (std::size_t at = 0; at < body.size(); at += k_piece)
        reader.take(body.substr(at, k_piece));
    return reader.finish();
}

// The answer gathered whole from the same pieces, then read: what reading it whole holds at its peak.
vd::ac::ServerList gather_then_read(std::string_view body) {
    std::string whole;
    for (std::size_t at = 0; at < body.size(); at += k_piece)
        whole.append(body.substr(at, k_piece));
    return vd::ac::read_lobby_body(whole);
}

// Seconds to make what `make` returns; letting it go afterwards is not counted.
template <class Make>
double seconds_to_make(Make make) {
    const auto started = std::chrono::steady_clock::now();
    auto made = make();
    const auto took = std::chrono::steady_clock::now() - started;
    benchmark::DoNotOptimize(made);
    return std::chrono::duration<double>(took).count();
}

double median(std::vector<double> values) {
    std::ranges::nth_element(values, values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2));
    return values[values.size() / 2];
}

// Our read's time as a share of the tree's, the two made in turn.
double ratio_in_turn(const std::string& body, int turns) {
    std::vector<double> tree;
    std::vector<double> ours;
    for (int i = 0; i < turns; ++i) {
        tree.push_back(seconds_to_make([&] { return nlohmann::json::parse(body); }));
        ours.push_back(seconds_to_make([&] { return read_as_it_arrives(body); }));
    }
    return median(ours) / median(tree);
}

// The peak heap above what was in use when the run started, in MiB.
template <class Work>
double peak_above_start(Work work) {
    std::size_t start = g_in_use.load();
    g_peak.store(start);
    work();
    return static_cast<double>(g_peak.load() - start) / (1 << 20);
}

// The heap that what `make` returns holds while it is kept, in MiB.
template <class Make>
double held(Make make) {
    std::size_t start = g_in_use.load();
    auto kept = make();
    benchmark::DoNotOptimize(kept);
    return static_cast<double>(g_in_use.load() - start) / (1 << 20);
}

// Each side reads the list once untimed first: the first read after start pays for touching a fresh heap,
// which on a machine with dear page faults would decide a baseline timed only once.
void nlohmann_tree(benchmark::State& state) {
    const auto& list = lobby_list();
    benchmark::DoNotOptimize(nlohmann::json::parse(list.body));
    for (auto _ : state) {
        auto tree = nlohmann::json::parse(list.body);
        if (tree.size() != 9000) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(tree);
    }
    state.counters["peak_MiB"] =
        peak_above_start([&] { benchmark::DoNotOptimize(nlohmann::json::parse(list.body)); });
    state.counters["held_MiB"] = held([&] { return nlohmann::json::parse(list.body); });
    state.counters["body_MB"] = static_cast<double>(list.body.size()) / 1e6;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * list.body.size()));
}

void listings(benchmark::State& state) {
    const auto& list = lobby_list();
    benchmark::DoNotOptimize(read_as_it_arrives(list.body));
    for (auto _ : state) {
        auto servers = read_as_it_arrives(list.body);
        if (servers.servers.size() != list.kept_names.size()) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(servers);
    }
    state.counters["ratio"] = ratio_in_turn(list.body, 15);
    state.counters["peak_MiB"] =
        peak_above_start([&] { benchmark::DoNotOptimize(read_as_it_arrives(list.body)); });
    state.counters["held_MiB"] = held([&] { return read_as_it_arrives(list.body); });
    state.counters["gathered_whole_peak_MiB"] =
        peak_above_start([&] { benchmark::DoNotOptimize(gather_then_read(list.body)); });
    state.counters["kept"] = static_cast<double>(list.kept_names.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * list.body.size()));
}

}  // namespace

// The baseline runs first so the listings can be given as a share of it.
BENCHMARK(nlohmann_tree)->Unit(benchmark::kMillisecond);
BENCHMARK(listings)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
