// Downloading a 200 MB patch build from a web server on this machine to its archive file: the fetch's
// download step against libcurl writing the same body to a file through its default write callback, in
// the same run. Reported: each side's median time, the fetch's median as a share of curl's ("ratio",
// below 1 is faster) and the same of the best times, and how far each side's resident memory rose above
// where it stood before ("..._rss_growth_MiB").
//
//   cmake --preset release && cmake --build --preset release --target patch_fetch_bench &&
//   build/release/bench/patch_fetch_bench

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "http_stand_in.h"
#include "peers/patch_site.h"
#include "platform/fake/temp_folder.h"
#include "platform/platform.h"

namespace {

constexpr std::uint64_t k_build_size = 200'000'000;
constexpr std::string_view k_version = "0.2.5";

struct Site {
    vd::test::HttpStandIn server;
    vd::platform::TempFolder temp;
    std::string page = server.address("/patch/");
    std::string data = temp.make_folder("data");
    Site() { server.serve_generated("/patch/", k_build_size); }
};

Site& site() {
    static Site s;
    return s;
}

// A "Vm...:" line of /proc/self/status in KiB.
std::uint64_t status_kib(std::string_view field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field)) return std::stoull(line.substr(field.size()));
    }
    return 0;
}

// The resident peak's rise over the resident size at the start, in MiB (the peak is reset first).
template <class Work>
double rss_growth(Work work) {
    std::ofstream("/proc/self/clear_refs") << "5";
    const std::uint64_t before = status_kib("VmRSS:");
    work();
    const std::uint64_t peak = status_kib("VmHWM:");
    return peak > before ? static_cast<double>(peak - before) / 1024 : 0;
}

std::uint64_t file_size(const std::string& path) {
    const auto info = vd::platform::file_info(path);
    return info ? info->size : 0;
}

bool curl_to_file(const std::string& address, const std::string& path) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, address.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, out);
    const CURLcode done = curl_easy_perform(easy);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(easy);
    std::fclose(out);
    return done == CURLE_OK && status == 200;
}

bool fetch_download(const Site& s) {
    vd::ac::PatchFetchJob job{s.page, std::string(k_version), "", s.data, std::chrono::seconds(600), nullptr};
    auto archive = vd::ac::download_patch_archive(job);
    return archive && file_size(*archive) == k_build_size;
}

double seconds_of(const auto& work) {
    const auto started = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

double median(std::vector<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

// Each iteration downloads the build twice, once each way, the order swapped every time, so that a busy
// machine weighs on both sides alike.
void fetch_against_curl(benchmark::State& state) {
    Site& s = site();
    const std::string address = vd::ac::patch_build_address(s.page, k_version);
    const std::string curl_path = s.temp / "curl.zip";
    const auto by_curl = [&] {
        if (!curl_to_file(address, curl_path) || file_size(curl_path) != k_build_size)
            state.SkipWithError("curl failed");
    };
    const auto by_fetch = [&] {
        if (!fetch_download(s)) state.SkipWithError("the download failed");
    };
    std::vector<double> curl_seconds, fetch_seconds;
    for (auto _ : state) {
        if (curl_seconds.size() % 2 == 0) {
            curl_seconds.push_back(seconds_of(by_curl));
            fetch_seconds.push_back(seconds_of(by_fetch));
        } else {
            fetch_seconds.push_back(seconds_of(by_fetch));
            curl_seconds.push_back(seconds_of(by_curl));
        }
    }
    state.counters["curl_median_s"] = median(curl_seconds);
    state.counters["fetch_median_s"] = median(fetch_seconds);
    state.counters["ratio"] = median(fetch_seconds) / median(curl_seconds);
    state.counters["best_ratio"] = std::ranges::min(fetch_seconds) / std::ranges::min(curl_seconds);
    state.counters["curl_rss_growth_MiB"] = rss_growth(by_curl);
    state.counters["fetch_rss_growth_MiB"] = rss_growth(by_fetch);
    state.SetBytesProcessed(static_cast<std::int64_t>(2 * state.iterations() * k_build_size));
}

}  // namespace

BENCHMARK(fetch_against_curl)->Iterations(9)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    curl_global_cleanup();
    return 0;
}
