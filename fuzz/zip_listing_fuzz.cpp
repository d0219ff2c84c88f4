// Dropped archives and downloaded bridges are anyone's bytes: reading and classifying one never crashes,
// every path an entry may be written to stays below the top, no entry yields more bytes than it declares,
// and the directory's names are never read past the limit asked for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "games/assetto_corsa/adding/listing.h"
#include "games/assetto_corsa/adding/scan.h"
#include "peers/bridge_fetch.h"
#include "zip/archive.h"

namespace {

void check_path_stays_inside(const std::vector<std::string>& parts) {
    for (const std::string& part : parts) {
        if (part.empty() || part == "." || part == ".." || part.find_first_of("/\\:") != std::string::npos ||
            part.find('\0') != std::string::npos) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (auto names = vd::zip::read_entry_names_of_buffer(bytes, 16); names && names->names.size() > 16)
        std::abort();
    (void)vd::updater::extract_bridge_from_zip(bytes);
    auto archive = vd::zip::Archive::open_buffer(bytes);
    if (!archive) return 0;
    vd::ac::DropListing listing = vd::ac::list_archive(*archive);
    for (const vd::ac::FoundItem& item :
         vd::ac::find_items(listing, vd::ac::ZipSource{"drop.zip", ""}, "drop.zip")) {
        const auto& root = std::get<vd::ac::ZipSource>(item.source).root;
        if (!root.empty() && root.back() != '/') std::abort();
    }
    char buffer[8192];
    for (std::size_t i = 0; i < archive->size() && i < 64; ++i) {
        vd::zip::Entry entry = archive->entry(i);
        if (entry.safe_path) check_path_stays_inside(*entry.safe_path);
        auto reader = archive->open(i);
        if (!reader) continue;
        std::uint64_t total = 0;
        for (;;) {
            auto got = reader->read(buffer);
            if (!got || *got == 0) break;
            total += *got;
            if (total > entry.size) std::abort();
        }
    }
    return 0;
}
