// Feeds any bytes to the install's planner as an archive, under a root taken from the first byte's
// choice of a few. It must never crash; every planned entry is one of the archive's, lies below the root,
// and names only plain folder names, so nothing it plans can be written outside the destination. What the
// plan unpacks to is the true sum of its sizes, or none when that sum is more than 64 bits hold.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "games/assetto_corsa/adding/install.h"
#include "zip/archive.h"

namespace {
void check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static constexpr std::array<std::string_view, 4> roots = {"", "abc/", "content/cars/abc/", "a/b/"};
    const std::string_view root = roots[data[0] % roots.size()];
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    auto archive = vd::zip::Archive::open_buffer(bytes);
    if (!archive) return 0;
    const std::vector<vd::ac::PlannedEntry> plan = vd::ac::plan_archive(*archive, root);
    // The sum kept exactly, in two words: the low 64 bits and how many times they wrapped.
    std::uint64_t sum = 0;
    std::uint64_t wraps = 0;
    for (const vd::ac::PlannedEntry& entry : plan) {
        sum += entry.size;
        if (sum < entry.size) ++wraps;
        check(entry.index < archive->size());
        check(!entry.relative.empty());
        check(!entry.folder || entry.size == 0);
        for (const std::string& name : entry.relative)
            check(vd::ac::is_plain_folder_name(name));
    }
    const std::optional<std::uint64_t> unpacked = vd::ac::unpacked_size(plan);
    check(unpacked ? wraps == 0 && *unpacked == sum : wraps > 0);
    return 0;
}
