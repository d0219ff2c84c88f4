// Feeds any bytes to the lobby's answer reader and to the line made from an answer without servers. It
// must never crash; every listing it keeps is usable and carries its lower-cased copies; the order by
// drivers names each listing once; the line never holds a control character. The listing reader, which
// has a JSON scanner of its own, takes as one value exactly the texts the program's JSON reader takes. Read
// as it arrives, in pieces that end where the input's first bytes say and read as soon as they come, the
// answer gives the very list it gives whole.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "json/reader.h"
#include "peers/lobby.h"

namespace {
void check(bool ok) {
    if (!ok) std::abort();
}

// The body in pieces: each of the input's first eight bytes, taken as a length from 0 to 255, ends one.
vd::ac::ServerList read_in_pieces(std::string_view body) {
    vd::ac::LobbyBodyReader reader(vd::ac::k_lobby_max_servers, vd::ac::k_lobby_max_bytes,
                                   std::numeric_limits<std::size_t>::max(), 1);
    std::size_t at = 0;
    for (std::size_t i = 0; i < 8 && i < body.size(); ++i) {
        const std::size_t length =
            std::min<std::size_t>(static_cast<unsigned char>(body[i]), body.size() - at);
        reader.take(body.substr(at, length));
        at += length;
    }
    reader.take(body.substr(at));
    return reader.finish();
}

bool same_list(const vd::ac::ServerList& a, const vd::ac::ServerList& b) {
    return a.servers == b.servers && a.by_drivers == b.by_drivers && a.cut == b.cut && a.bytes == b.bytes;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view body(reinterpret_cast<const char*>(data), size);
    const auto list = vd::ac::read_lobby_body(body);
    for (const auto& l : list.servers) {
        check(vd::ac::is_usable(l));
        check(l.name_lower == vd::to_lower(l.name) && l.cars.lower().size() == l.cars.size());
        for (std::size_t i = 0; i < l.cars.size(); ++i)
            check(l.cars.lower()[i] == vd::to_lower(l.cars[i]));
        check(l.cars.size() <= vd::ac::k_lobby_max_list && l.country.size() <= vd::ac::k_lobby_max_list);
    }
    check(same_list(read_in_pieces(body), list));
    std::vector<bool> named(list.servers.size());
    check(list.by_drivers.size() == list.servers.size());
    for (std::uint32_t i : list.by_drivers) {
        check(i < named.size() && !named[i]);
        named[i] = true;
    }
    vd::json::Reader reference(body, vd::ac::k_lobby_max_depth + 1);
    const bool well_formed = reference.skip() && reference.finish();
    check(vd::ac::read_listing(body).syntax_failed == !well_formed);
    auto line = vd::ac::no_servers_text("h", vd::utf8_lossy(body), false);
    for (char c : line)
        check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    return 0;
}
