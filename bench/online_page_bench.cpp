// The ONLINE page's frame with a full lobby list, without a window, in one run:
//   build/release/bench/online_page_bench
// "flat": the median frame with 9,000 servers over the median frame with 100, the list's memo warm (the
// list area lays out only the rows in view, so the ratio should stay near 1 and the frame well under
// 2 ms). "keystroke": a frame in which the search text changes (the 9,000 servers are filtered and
// sorted again) over a frame that finds the memo as it was; the keystroke frame should stay well under a
// 60 Hz frame (16.7 ms). "answer": the frame in which a new list of 9,000 servers, read from a lobby's
// answer on the worker, is taken in place of the old one and drawn (the refetch every 90 s), over a frame
// that finds the memo as it was.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/app.h"
#include "app/online_page/online_page.h"
#include "app/online_page/server_list.h"
#include "support/lobby_list.h"
#include "support/page_frames.h"

namespace {

using namespace vd;

constexpr std::size_t k_installed_cars = 300;
constexpr std::size_t k_installed_circuits = 60;

std::vector<ac::CarEntry> installed_cars() {
    std::vector<ac::CarEntry> cars;
    for (std::size_t i = 0; i < k_installed_cars; ++i) {
        ac::CarEntry car;
        car.id = fmt::format("car_{:04}", i);
        car.name = fmt::format("Model {}", i);
        cars.push_back(std::move(car));
    }
    return cars;
}

std::vector<ac::TrackEntry> installed_tracks() {
    std::vector<ac::TrackEntry> tracks;
    for (std::size_t i = 0; i < k_installed_circuits; ++i) {
        ac::TrackEntry track;
        track.id = fmt::format("circuit-{:03}", i);
        track.layout = i % 4 == 0 ? "gp" : "";
        track.name = fmt::format("Circuit {}", i);
        tracks.push_back(std::move(track));
    }
    return tracks;
}

// Servers shaped like the public list: a few cars each, some not installed, names that share words.
std::vector<ac::Listing> servers(std::size_t count) {
    std::vector<ac::Listing> out;
    for (std::size_t i = 0; i < count; ++i) {
        ac::Listing l;
        l.ip = fmt::format("10.{}.{}.{}", i / 65536, i / 256 % 256, i % 256);
        l.cport = static_cast<std::uint16_t>(8081 + i % 7);
        l.tport = 9600;
        l.name = fmt::format("{} Racing Club {} | Practice & Race", i % 3 ? "Sunday" : "Friday", i);
        l.clients = static_cast<std::uint32_t>(i * 7 % 25);
        l.maxclients = 24;
        l.track = fmt::format("circuit-{:03}{}", i % 80, i % 4 == 0 ? "-gp" : "");
        std::vector<SharedText> cars;
        for (std::size_t c = 0; c < 1 + i % 6; ++c)
            cars.push_back(fmt::format("car_{:04}", (i * 13 + c * 31) % 400));
        l.cars = ac::CarList(std::move(cars));
        l.country = {"Italy", "IT"};
        l.session = static_cast<std::uint32_t>(i % 4);
        l.pass = i % 5 == 0;
        ac::lower_case_copies(l);
        out.push_back(std::move(l));
    }
    return out;
}

struct Page {
    bench::WindowlessGui gui;
    app::App app;
    std::vector<ac::CarEntry> cars = installed_cars();
    std::vector<ac::TrackEntry> tracks = installed_tracks();

    explicit Page(std::size_t count) {
        app::take_server_list(app.online, ac::list_servers(servers(count)));
        app.online.answered_at = gui.now;  // answered just now: no fetch starts while this runs
    }

    // One frame; milliseconds.
    double frame() {
        return gui.frame_ms([&] { app::draw_online_page(app, "/nowhere", cars, tracks, 1); });
    }
};

using bench::median;

double median_frame(Page& page, int frames) {
    return bench::median_ms(frames, [&] { return page.frame(); });
}

void BM_OnlinePage(benchmark::State& state) {
    for (auto _ : state) {
        double big_ms = 0, small_ms = 0, key_ms = 0, hit_ms = 0, answer_ms = 0, vertices = 0;
        {
            Page small(100);
            median_frame(small, 60);  // the memo and the entrances settle
            small_ms = median_frame(small, 200);
        }
        {
            Page big(9000);
            median_frame(big, 60);
            big_ms = median_frame(big, 200);
            vertices = ImGui::GetDrawData()->TotalVtxCount;  // what a frame draws: a screenful of rows

            // Typing: each frame's search differs from the last one's.
            std::vector<double> keys, hits;
            const std::string typed = "sunday racing";
            for (int round = 0; round < 40; ++round) {
                const std::size_t length = 1 + round % typed.size();
                big.app.online.search = typed.substr(0, length);
                keys.push_back(big.frame());
                hits.push_back(big.frame());
            }
            key_ms = median(keys);
            hit_ms = median(hits);

            // New answers, each read as the worker reads it (its texts shared), taken in one frame.
            big.app.online.search.clear();
            std::vector<double> answers;
            for (std::uint32_t round = 0; round < 5; ++round) {
                ac::ServerList list = ac::read_lobby_body(bench::make_lobby_list(9000, round + 2).body);
                answers.push_back(big.gui.frame_ms([&] {
                    app::take_server_list(big.app.online, std::move(list));
                    app::draw_online_page(big.app, "/nowhere", big.cars, big.tracks, 1);
                }));
            }
            answer_ms = median(answers);
            benchmark::DoNotOptimize(big.app.online.memo.order_builds);
        }
        state.counters["vertices"] = vertices;
        state.counters["frame_100_ms"] = small_ms;
        state.counters["frame_9000_ms"] = big_ms;
        state.counters["flat_ratio"] = big_ms / small_ms;
        state.counters["keystroke_ms"] = key_ms;
        state.counters["memo_hit_ms"] = hit_ms;
        state.counters["keystroke_ratio"] = key_ms / hit_ms;
        state.counters["answer_ms"] = answer_ms;
        state.counters["answer_ratio"] = answer_ms / hit_ms;
    }
}
BENCHMARK(BM_OnlinePage)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
