// Writes a synthetic game folder for looking at the launcher by hand (scripts/look):
//   write-synthetic-game FOLDER [CARS] [CIRCUITS]

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "pictures/picture.h"
#include "support/synthetic_game.h"

namespace {

// A picture to look at in place of each preview's filler bytes: a diagonal blend of two colours taken
// from the file's path, with a light band across it, so that neighbouring cards differ.
vd::art::Picture preview_picture(const std::string& path) {
    const std::size_t seed = std::hash<std::string>{}(path);
    const auto channel = [&](int shift) { return static_cast<int>((seed >> shift) & 0xFF); };
    vd::art::Picture picture{320, 180, {}};
    picture.rgba.resize(std::size_t{picture.width} * picture.height * 4);
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        for (std::uint32_t x = 0; x < picture.width; ++x) {
            const float t =
                (static_cast<float>(x) / picture.width + static_cast<float>(y) / picture.height) / 2;
            const bool band = y > picture.height * 55 / 100 && y < picture.height * 70 / 100;
            std::uint8_t* px = &picture.rgba[(std::size_t{y} * picture.width + x) * 4];
            for (int c = 0; c < 3; ++c) {
                const float mixed = channel(c * 8) * (1 - t) + channel(24 + c * 8) * t;
                px[c] = static_cast<std::uint8_t>(band ? 200 + mixed / 5 : mixed * 0.8f);
            }
            px[3] = 255;
        }
    }
    return picture;
}

// Replaces every preview's filler with a real picture of its kind.
bool paint_previews(const std::filesystem::path& folder) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name != "preview.jpg" && name != "preview.png") continue;
        const vd::art::Picture picture = preview_picture(entry.path().string());
        const auto bytes =
            name.ends_with(".jpg") ? vd::art::encode_jpeg(picture, 85) : vd::art::encode_png(picture);
        if (!bytes) return false;
        std::ofstream out(entry.path(), std::ios::binary | std::ios::trunc);
        out << *bytes;
        if (!out) return false;
    }
    return true;
}

}  // namespace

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
    if (!paint_previews(argv[1])) {
        std::fputs("write-synthetic-game: could not paint the previews\n", stderr);
        return 1;
    }
    std::printf("%zu files, %zu bytes in %s\n", game->files, game->bytes, argv[1]);
    return 0;
}
