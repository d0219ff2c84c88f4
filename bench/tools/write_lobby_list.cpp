// Writes a made-up public server list for looking at the launcher by hand (bench/launcher_session):
//   write-lobby-list FILE [SERVERS]

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "support/lobby_list.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: write-lobby-list FILE [SERVERS]\n");
        return 2;
    }
    const std::size_t servers = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 9000;
    const vd::bench::LobbyList list = vd::bench::make_lobby_list(servers);
    if (!vd::platform::write_file(argv[1], list.body)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%zu servers, %zu bytes\n", list.kept_names.size(), list.body.size());
    return 0;
}
