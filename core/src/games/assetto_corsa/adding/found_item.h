#pragma once

// What a dropped folder or archive holds that the game can take: cars, circuits, liveries, weather
// presets and the shader patch.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace vd::ac {

enum class ContentKind : std::uint8_t { Car = 0, Track = 1, Livery = 2, Weather = 3, ShaderPatch = 4 };

// The item's own folder on disk.
struct FolderSource {
    std::string path;
    bool operator==(const FolderSource&) const = default;
};

// A part of an archive: `root` is the item's folder inside it, lower case and ending in "/", or empty
// when the item is the whole archive.
struct ZipSource {
    std::string archive;
    std::string root;
    bool operator==(const ZipSource&) const = default;
};

using ItemSource = std::variant<FolderSource, ZipSource>;

struct FoundItem {
    std::string id;                   // the folder name it takes in the game
    std::optional<std::string> name;  // from its info file; the version for the shader patch
    std::optional<std::string> car;   // the car a livery found under a car's skins folder belongs to
    ItemSource source;
    ContentKind kind = ContentKind::Car;
    bool operator==(const FoundItem&) const = default;
};

}  // namespace vd::ac
