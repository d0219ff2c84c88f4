// Writes a synthetic game folder for looking at the launcher by hand (scripts/look):
//   write-synthetic-game FOLDER [CARS] [CIRCUITS]

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/synthetic_game.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: write-synthetic-game FOLDER [CARS] [CIRCUITS]\n", stderr);
        return 2;
    }
    vd::bench::SyntheticGameOptions options;
    options.cars = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 40;
    options.circuits = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 12;
    options.line_points = 200;
    const auto game = vd::bench::write_synthetic_game(argv[1], options);
    if (!game) {
        std::fprintf(stderr, "write-synthetic-game: %s\n", game.error().text.c_str());
        return 1;
    }
    std::printf("%zu files, %zu bytes in %s\n", game->files, game->bytes, argv[1]);
    return 0;
}
