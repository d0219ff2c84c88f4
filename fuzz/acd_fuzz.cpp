// data.acd files come from whoever made the car: any bytes must give an entry or nothing, never a crash,
// a read past the end or an allocation the file cannot back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "games/assetto_corsa/formats/acd.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const char* name : {"tyres.ini", "setup.ini"}) {
        const auto entry = vd::ac::acd_entry(bytes, "ks_fuzz_car", name);
        if (entry && entry->size() * 4 > size) std::abort();
    }
    // The folder name is outside input too.
    (void)vd::ac::acd_key(bytes.substr(0, 64));
    return 0;
}
