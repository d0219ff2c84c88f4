// Feeds any bytes to the lobby's answer reader and to the line made from an answer without servers. It
// must never crash; every listing it keeps is usable and carries its lower-cased copies; the line never
// holds a control character.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/text.h"
#include "games/assetto_corsa/lobby.h"

namespace {
void check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view body(reinterpret_cast<const char*>(data), size);
    for (const auto& l : vd::ac::read_lobby_body(body)) {
        check(vd::ac::is_usable(l));
        check(l.name_lower == vd::to_lower(l.name) && l.cars_lower.size() == l.cars.size());
    }
    auto line = vd::ac::no_servers_text("h", vd::utf8_lossy(body), false);
    for (char c : line)
        check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    return 0;
}
