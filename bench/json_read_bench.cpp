// Reading the lobby's server list, the largest JSON the launcher reads: a synthetic 5,000-entry array of
// records (about 2 MB) read by the lobby's own reader into listings (the path the launcher takes: shared
// texts, lower-cased copies, the order by drivers), by the record mapping into plain structs, and into our
// value tree, against nlohmann-json reading the same text into its tree, in the same run.
//
//   cmake --preset release && cmake --build --preset release -j4 && build/release/bench/json_read_bench

#include <benchmark/benchmark.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "json/record.h"
#include "peers/lobby.h"

namespace {

// Plain target of ours_records, filled through json_mapping below. Each record owns its texts and
// lists, so the time of that benchmark includes allocating and freeing them.
struct Server {
    std::string ip;
    std::uint16_t port = 0;
    std::uint16_t cport = 0;
    std::uint16_t tport = 0;
    std::string name;
    std::uint32_t clients = 0;
    std::uint32_t maxclients = 0;
    std::string track;
    std::vector<std::string> cars;
    std::uint32_t session = 0;
    std::vector<std::uint32_t> sessiontypes;
    // Signed because server_list writes values from -100 to 7,099 here.
    std::int64_t timeleft = 0;
    std::vector<std::string> country;
    bool pass = false;
    bool pickup = false;
};

// The pointer is never read; its type alone ties this mapping to Server. A member added to Server
// stays at its default until it is also listed here with its JSON key.
constexpr auto json_mapping(const Server*) {
    using namespace vd::json;
    return record<Server>(
        "Server", field("ip", &Server::ip), field("port", &Server::port), field("cport", &Server::cport),
        field("tport", &Server::tport), field("name", &Server::name), field("clients", &Server::clients),
        field("maxclients", &Server::maxclients), field("track", &Server::track),
        field("cars", &Server::cars), field("session", &Server::session),
        field("sessiontypes", &Server::sessiontypes), field("timeleft", &Server::timeleft),
        field("country", &Server::country), field("pass", &Server::pass), field("pickup", &Server::pickup));
}

// What a lobby sends: compact, with a few keys we do not read, names with escapes and non-ASCII.
const std::string& server_list() {
    // Built once, on the first call, and shared by the benchmarks. Each of them fetches it before
    // its loop, so building it is never timed.
    static const std::string text = [] {
        // The fixed seed makes a build produce the same text in each run, so its timings can be
        // compared.
        std::mt19937 rng(7);
        // Gives 0 to n - 1, and n must be above 0. Where it picks from an array, n is written out
        // by hand: change the 5 or 7 together with the number of tracks, cars or countries.
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        const char* tracks[] = {"ks_nurburgring-layout_gp_a", "spa", "ks_brands_hatch-indy", "monza",
                                "imola"};
        const char* cars[] = {
            "ks_porsche_911_gt3_r_2016", "bmw_m3_e30",          "ks_mazda_mx5_cup", "tatuusfa1",
            "ks_ferrari_488_gt3",        "ks_audi_r8_lms_2016", "lotus_exos_125"};
        const char* countries[] = {"Germany", "Italy", "Brazil", "Japan", "United Kingdom"};
        std::string out = "[";
        for (int i = 0; i < 5000; ++i) {
            if (i) out += ',';
            out += "{\"ip\":\"" + std::to_string(10 + pick(200)) + "." + std::to_string(pick(256)) + "." +
                   std::to_string(pick(256)) + "." + std::to_string(pick(256)) + "\"";
            // Ports run from 9600 to 9699, well inside the 16 bits Server gives them.
            out += ",\"port\":" + std::to_string(9600 + pick(100));
            out += ",\"cport\":" + std::to_string(8081 + pick(100));
            out += ",\"tport\":" + std::to_string(9600 + pick(100));
            out += ",\"name\":\"Server \\u00e9 #" + std::to_string(i) +
                   " | Club \\\"Night\\\" Racing \xE2\x80\x94 " +
                   "Practice, Qualifying and Race every hour\"";
            out += ",\"clients\":" + std::to_string(pick(24)) + ",\"maxclients\":24";
            out += ",\"track\":\"" + std::string(tracks[pick(5)]) + "\"";
            out += ",\"cars\":[";
            // One to six cars, each drawn on its own, so a server may list the same car twice.
            int n = 1 + pick(6);
            for (int c = 0; c < n; ++c)
                out += (c ? ",\"" : "\"") + std::string(cars[pick(7)]) + "\"";
            out += "],\"session\":" + std::to_string(pick(4)) + ",\"sessiontypes\":[1,2,3]";
            out += ",\"timeleft\":" + std::to_string(pick(7200) - 100);
            out += ",\"country\":[\"" + std::string(countries[pick(5)]) + "\",\"XX\"]";
            out += ",\"pass\":" + std::string(pick(2) ? "true" : "false") + ",\"pickup\":false";
            // None of these keys has a member in Server, so the record mapping has to get past
            // them, a nested array included. The ids run from 1000000 to 1004999 without repeats.
            out +=
                ",\"durations\":[600,900,1800],\"l\":false,\"timed\":true,\"extra\":true,\"pit\":false,"
                "\"timestamp\":0,\"id\":\"" +
                std::to_string(1000000 + i) + "\"}";
        }
        out += "]";
        return out;
    }();
    return text;
}

void ours_records(benchmark::State& state) {
    const std::string& text = server_list();
    for (auto _ : state) {
        auto list = vd::json::read<std::vector<Server>>(text);
        // The result is tested before its size is read, since a failed read holds no list. The
        // count catches a reader that is quick because it drops records.
        if (!list || list->size() != 5000) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(list);
    }
    // All four benchmarks count the bytes of the same text, so their throughput can be compared
    // directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void lobby_reader(benchmark::State& state) {
    const std::string& text = server_list();
    for (auto _ : state) {
        auto list = vd::ac::read_lobby_body(text);
        // There is no separate failure to test here: a body that could not be read shows up as a
        // wrong number of servers.
        if (list.servers.size() != 5000) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(list);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void ours_tree(benchmark::State& state) {
    const std::string& text = server_list();
    for (auto _ : state) {
        // The tree is destroyed at the end of each pass, so freeing its nodes is timed along with
        // building them, as in the other benchmarks.
        auto tree = vd::json::parse(text);
        if (!tree) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(tree);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void nlohmann_tree(benchmark::State& state) {
    const std::string& text = server_list();
    for (auto _ : state) {
        // By default this parser reports malformed text by throwing, so only the number of entries
        // is left to check.
        auto tree = nlohmann::json::parse(text);
        if (tree.size() != 5000) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(tree);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

}  // namespace

BENCHMARK(lobby_reader)->Unit(benchmark::kMillisecond);
BENCHMARK(ours_records)->Unit(benchmark::kMillisecond);
BENCHMARK(ours_tree)->Unit(benchmark::kMillisecond);
BENCHMARK(nlohmann_tree)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
