// Installing a dropped car pack against the floor it can't beat: the same entries read with libzip and
// written by a plain loop, with no path, size or space checks. Packs of 100 MB and 500 MB of deflated
// car files; each run also reports how far the process's peak memory rose above where it stood.
//
//   build/release/bench/install_bench
//
// The packs are written once under the system's temp folder and kept for later runs.

#include <benchmark/benchmark.h>
#include <zip.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "games/assetto_corsa/adding/install.h"
#include "platform/disk.h"
#include "platform/fake/temp_folder.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/walk.h"

namespace {

using namespace vd;

// Decimal megabytes: a pack of 100 holds 100,000,000 bytes of large files before deflating, not
// 100 MiB.
constexpr std::uint64_t k_megabyte = 1'000'000;
// One round of the loop in pack_of adds this much, split evenly over a .dds and a .kn5 of
// 5,000,000 bytes each.
constexpr std::uint64_t k_entry_size = 10 * k_megabyte;

// Bytes that deflate about as well as a car's models and textures do (roughly half).
struct Generated {
    std::uint64_t size = 0;
    std::uint64_t at = 0;
    std::uint32_t seed = 1;
};

// Callback behind each zip source: libzip passes the Generated as state, and the command decides
// what data and length mean. The bytes are made on demand, so no entry is ever held whole in
// memory.
zip_int64_t generate(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* g = static_cast<Generated*>(state);
    switch (command) {
        case ZIP_SOURCE_OPEN:
            g->at = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            // Never gives more than is left. An entry of 2,000 bytes asked for 8,192 gives 2,000,
            // then 0 on the next call, which libzip takes as the end of the data.
            auto n = std::min<zip_uint64_t>(length, g->size - g->at);
            auto* out = static_cast<unsigned char*>(data);
            for (zip_uint64_t i = 0; i < n; ++i) {
                g->seed = g->seed * 1103515245u + 12345u;
                // Odd bytes are the generator's top byte, which deflate can hardly shrink. Even
                // bytes are i / 128, constant over 128 positions, which it shrinks to almost
                // nothing. Together that leaves roughly half. The index restarts at 0 with each
                // read.
                out[i] =
                    (i & 1) ? static_cast<unsigned char>(g->seed >> 24) : static_cast<unsigned char>(i >> 7);
            }
            g->at += n;
            return static_cast<zip_int64_t>(n);
        }
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = static_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            // Only the size is filled in, and the valid bit says so. The reply is the size of the
            // structure, as libzip expects from this command.
            st->size = g->size;
            st->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_FREE:
            // The source owns its Generated from the moment it is created, so pack_of allocates it
            // and never deletes it.
            delete g;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                  ZIP_SOURCE_STAT, ZIP_SOURCE_FREE, ZIP_SOURCE_ERROR, -1);
        default:
            return -1;
    }
}

// This run's own folder (another run's packs and installs never mix with it), removed as the program ends.
const std::string& bench_folder() {
    static const platform::TempFolder folder;
    return folder.path();
}

// Builds the pack on the first call for a size and answers from the map afterwards. Map entries
// don't move when others are added, so callers may hold the returned reference across later calls.
const std::string& pack_of(std::uint64_t megabytes) {
    static std::map<std::uint64_t, std::string> made;
    if (auto it = made.find(megabytes); it != made.end()) return it->second;
    std::string folder = bench_folder();
    (void)platform::create_folders(folder);
    std::string path = platform::join(folder, "pack-" + std::to_string(megabytes) + "mb.zip");
    if (platform::file_kind(path) != platform::FileKind::File) {
        int error = 0;
        // Written under a .part name and renamed only once closed, so a file under the final name
        // is a complete pack.
        zip_t* archive = zip_open((path + ".part").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!archive) std::abort();
        auto add = [&](const std::string& name, std::uint64_t size) {
            // Adding only registers the source; generate runs later, inside zip_close. The seed is
            // the length of the name, so the content is the same from run to run, and names of
            // equal length start from the same seed.
            zip_source_t* source = zip_source_function(
                archive, generate, new Generated{size, 0, static_cast<std::uint32_t>(name.size())});
            if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) std::abort();
        };
        add("Pack/content/cars/bench_car/ui/ui_car.json", 2000);
        add("Pack/content/cars/bench_car/data.acd", 200'000);
        // For 100 the condition holds for i = 0 to 9, giving 20 files of 5 MB; for 500 it gives
        // 100 files. The two small files above come on top.
        for (std::uint64_t i = 0; i * k_entry_size < megabytes * k_megabyte; ++i) {
            add("Pack/content/cars/bench_car/skins/s" + std::to_string(i) + "/body.dds", k_entry_size / 2);
            add("Pack/content/cars/bench_car/part" + std::to_string(i) + ".kn5", k_entry_size / 2);
        }
        // Closing does the real work of generating, deflating and writing, so its result must be
        // checked before the rename.
        if (zip_close(archive) != 0 || !platform::rename_replacing(path + ".part", path)) std::abort();
    }
    return made.emplace(megabytes, path).first->second;
}

// Peak resident memory, and resetting it, through the system's own files.
std::uint64_t status_kib(std::string_view key) {
    auto status = platform::read_file("/proc/self/status");
    if (!status) return 0;
    auto at = status->find(key);
    if (at == std::string::npos) return 0;
    // The key must include its colon. The extra 1 steps over the character after it, strtoull
    // skips the remaining blanks and stops at the unit: "VmRSS:   51200 kB" gives 51200.
    return std::strtoull(status->c_str() + at + key.size() + 1, nullptr, 10);
}

void reset_peak() {
    (void)platform::write_file("/proc/self/clear_refs", "5");
}

// Mean seconds of the plain copy by pack size, left by BM_PlainCopy for BM_Install to divide by.
std::map<std::uint64_t, double> g_baseline_seconds;

void plain_copy(const std::string& archive_path, const std::string& destination) {
    int error = 0;
    zip_t* archive = zip_open(archive_path.c_str(), ZIP_RDONLY, &error);
    std::array<char, 8192> buffer;
    for (zip_int64_t i = 0, n = zip_get_num_entries(archive, 0); i < n; ++i) {
        std::string name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
        std::string target = platform::join(destination, name);
        (void)platform::create_folders(platform::parent_folder(target));
        auto out = platform::OutputFile::create(target);
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        // zip_fread gives 0 at the end of an entry and a negative number on an error; either ends
        // the loop.
        for (zip_int64_t got; (got = zip_fread(file, buffer.data(), buffer.size())) > 0;)
            (void)out->write(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
        zip_fclose(file);
    }
    // Nothing was changed in the archive, so it is dropped without the writing that zip_close
    // could do.
    zip_discard(archive);
}

void BM_PlainCopy(benchmark::State& state) {
    auto megabytes = static_cast<std::uint64_t>(state.range(0));
    // Fetched before the loop, so building the pack is not part of the timing.
    const std::string& pack = pack_of(megabytes);
    std::string destination = platform::join(bench_folder(), "plain");
    double seconds = 0;
    for (auto _ : state) {
        // Clearing the last copy is kept out of the timing, and each run writes into an empty
        // place.
        state.PauseTiming();
        (void)platform::remove_tree(destination);
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        plain_copy(pack, destination);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    g_baseline_seconds[megabytes] = seconds / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * megabytes * k_megabyte));
}

void BM_Install(benchmark::State& state) {
    auto megabytes = static_cast<std::uint64_t>(state.range(0));
    const std::string& pack = pack_of(megabytes);
    std::string game = platform::join(bench_folder(), "game");
    // Made by hand instead of being found by a scan. The id and the inner folder must stay in step
    // with the entry names in pack_of, which spells the top folder "Pack".
    ac::FoundItem item{"bench_car", std::nullopt, std::nullopt,
                       ac::ZipSource{pack, "pack/content/cars/bench_car/"}, ac::ContentKind::Car};
    double seconds = 0;
    std::uint64_t growth_kib = 0;
    bool progress_whole = true;
    for (auto _ : state) {
        state.PauseTiming();
        (void)platform::remove_tree(game);
        (void)platform::create_folders(game);
        // The peak is reset before the current size is read and the install starts, so the later
        // difference covers this run alone.
        reset_peak();
        std::uint64_t before = status_kib("VmRSS:");
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        ac::InstallProgress progress;
        auto done = ac::install_content_item(game, item, std::nullopt, false, &progress);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!done) state.SkipWithError(done.error().text().c_str());
        // Keeps the worst run: 51,200 KiB before and a peak of 61,440 KiB is a growth of 10,240
        // KiB, shown as 10 MiB.
        growth_kib = std::max(growth_kib, status_kib("VmHWM:") - before);
        // One run that falls short turns this false for good. The test for more than 0 keeps a
        // progress that was never filled in, 0 of 0, from passing as whole.
        progress_whole = progress_whole && progress.written == progress.expected && progress.expected > 0;
    }
    double mean = seconds / static_cast<double>(state.iterations());
    // Shows 0 when no baseline was taken for this size, for instance when a filter runs only the
    // installs.
    state.counters["ratio_to_plain"] =
        g_baseline_seconds.count(megabytes) ? mean / g_baseline_seconds[megabytes] : 0;
    state.counters["peak_growth_MiB"] = static_cast<double>(growth_kib) / 1024.0;
    state.counters["progress_reached_total"] = progress_whole ? 1 : 0;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * megabytes * k_megabyte));
}

// Benchmarks run in the order they are registered, so the plain copies must stay above the
// installs that use their times. Real time counts waiting for the disk, which processor time would
// miss.
BENCHMARK(BM_PlainCopy)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Install)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
