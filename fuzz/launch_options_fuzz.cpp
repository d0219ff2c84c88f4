// The player's launch options come from Steam's localconfig.vdf as they are: whatever the bytes, reading
// the file and splitting the options must end, quickly, without a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "games/assetto_corsa/machine/launch_options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto options = vd::ac::launch_options_in(text)) (void)vd::ac::split_launch_options(*options);
    const vd::ac::LaunchOptions split = vd::ac::split_launch_options(text);
    (void)vd::ac::not_applied_line(split);
    (void)vd::ac::with_dll_override(text, "dwrite", "n,b");
    (void)vd::ac::account_id(text);
    return 0;
}
