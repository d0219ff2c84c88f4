// catalogue-dump <game folder>: scans a game folder as the launcher does and prints the catalogue as JSON,
// for checking the scan against a real installation.

#include <cstdio>
#include <string>

#include "games/assetto_corsa/content/content_scan.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: catalogue-dump <game folder>\n");
        return 2;
    }
    std::string json = vd::ac::catalogue_json(vd::ac::scan_game_folder(argv[1]));
    std::fwrite(json.data(), 1, json.size(), stdout);
    std::fputc('\n', stdout);
    return 0;
}
