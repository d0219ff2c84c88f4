// Steam's key-value files come from disk as they are: whatever the bytes, reading them must end, quickly,
// without a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "games/assetto_corsa/formats/vdf.h"
#include "games/assetto_corsa/machine/proton.h"
#include "games/assetto_corsa/machine/steam.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)vd::ac::parse_vdf(text);
    (void)vd::ac::read_library_folders(text);
    (void)vd::ac::choose_login_user(text);
    (void)vd::ac::mapped_tool_names(text);
    (void)vd::ac::tool_command(text, "/tool", "waitforexitandrun");
    (void)vd::ac::required_tool(text);
    (void)vd::ac::proton_tool_name(text);
    return 0;
}
