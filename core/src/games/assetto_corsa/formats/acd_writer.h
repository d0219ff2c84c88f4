#pragma once

// Packs files the way the game does, so tests and fuzz seeds can make a data.acd for any folder name.
// The launcher itself only ever reads these files.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "games/assetto_corsa/formats/acd.h"

namespace vd::ac {

inline std::string pack_acd(std::string_view car_folder_name,
                            const std::vector<std::pair<std::string, std::string>>& files,
                            bool with_header = true) {
    const std::string key = acd_key(car_folder_name);
    std::string out;
    auto put = [&](std::uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8)
            out += static_cast<char>((v >> shift) & 0xffu);
    };
    if (with_header) {
        put(static_cast<std::uint32_t>(-1111));
        put(1);
    }
    for (const auto& [name, bytes] : files) {
        put(static_cast<std::uint32_t>(name.size()));
        out += name;
        put(static_cast<std::uint32_t>(bytes.size()));
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            put(static_cast<unsigned char>(bytes[i]) + static_cast<unsigned char>(key[i % key.size()]));
        }
    }
    return out;
}

}  // namespace vd::ac
