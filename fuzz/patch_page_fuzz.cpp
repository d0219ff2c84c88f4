// The patch site's page is read whatever it holds: every version found is non-empty, made of digits and
// dots only, and listed once; the recommended one follows the same form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "peers/patch_site.h"

namespace {

bool well_formed(std::string_view version) {
    if (version.empty()) return false;
    for (char c : version)
        if (!((c >= '0' && c <= '9') || c == '.')) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const vd::ac::PatchVersions found = vd::ac::parse_patch_page(bytes);
    std::set<std::string> seen;
    for (const std::string& version : found.versions) {
        if (!well_formed(version)) std::abort();
        if (!seen.insert(version).second) std::abort();
    }
    if (found.recommended && !well_formed(*found.recommended)) std::abort();
    return 0;
}
