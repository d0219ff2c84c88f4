#pragma once

// A car's liveries: the folders of content/cars/<car>/skins, each named by its ui_skin.json or, failing
// that, by its folder name.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/folder.h"

namespace vd::ac {

struct Livery {
    std::string id;  // the livery's folder name
    std::string name;
    std::optional<std::string> number;
    bool operator==(const Livery&) const = default;
};

// Whether a car or livery id (from a listing, the session plan or a server) may be joined into a path:
// not empty, not "." or "..", and without a separator.
bool safe_content_id(std::string_view id);

// The folders in `skins_folder` (links followed), in listing order. None when it can't be listed. A folder
// whose name is not valid UTF-8 is left out: no path the program can spell reaches it.
std::vector<std::string> list_livery_folders(std::string_view skins_folder);

// Each livery folder's name with its `Livery`, in listing order.
std::vector<std::pair<std::string, Livery>> list_liveries(std::string_view skins_folder);

// The liveries of one car ordered by folder name (bytes). None for an id that is not safe to join.
std::vector<Livery> car_liveries(std::string_view game_folder, std::string_view car_id);

// "07_red_bull-racing" -> "Red bull racing": a leading number and "_" dropped, "-" and "_" made spaces,
// the first letter in capitals.
std::string livery_name_from_folder(std::string_view folder_name);

// The first preview.jpg, else preview.png, of the livery folders of `skins` inside `folder`, taken in byte
// order of their names; the car's picture when no livery is chosen. Gives the whole path.
std::optional<std::string> first_livery_preview(const platform::OpenFolder& folder, std::string_view skins);

}  // namespace vd::ac
