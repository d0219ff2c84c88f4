/*
 * Turns a skins folder into liveries with a name and number to show, and finds folders and a
 * preview picture in it. car_liveries checks the id, builds the path and sorts what list_liveries
 * reads from each ui_skin.json; livery_name_from_folder steps in where that gives no name. All the
 * listings skip plain files and names starting with a dot, and a folder that cannot be listed
 * gives an empty result, not an error.
 */
#include "games/assetto_corsa/content/liveries.h"

#include <algorithm>

#include "base/text.h"
#include "games/assetto_corsa/content/content_files.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace vd::ac {

namespace {

std::optional<std::string> trimmed_string(const json::Value& root, std::string_view key) {
    const json::Value* value = root.find(key);
    // A missing key, another JSON type and blank text all give nullopt, so callers need one test
    // before falling back. A number written as 7 instead of "7" is ignored as well.
    if (!value || value->kind() != json::Kind::String) return std::nullopt;
    std::string_view text = trim(value->as_string());
    if (text.empty()) return std::nullopt;
    return std::string(text);
}

std::size_t first_character_length(std::string_view text) {
    if (text.empty()) return 0;
    auto lead = static_cast<unsigned char>(text[0]);
    // The first byte of a UTF-8 character tells its length: 0xC3 gives 2. A stray continuation
    // byte, 0x80 to 0xBF, counts as 1.
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // Keeps a character cut off at the end from reaching past the text.
    return std::min(length, text.size());
}

}  // namespace

bool safe_content_id(std::string_view id) {
    // The id becomes one part of a path, so separators and the dot names are refused. The explicit
    // length 3 keeps the zero byte in the set.
    return !id.empty() && id != "." && id != ".." &&
           id.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::vector<std::string> list_livery_folders(std::string_view skins_folder) {
    std::vector<std::string> folders;
    auto entries = platform::list_folder(skins_folder, platform::Listing::Kinds);
    if (!entries) return folders;
    for (const platform::FolderEntry& entry : *entries) {
        if (entry.kind == platform::FileKind::Folder && !entry.raw_name.starts_with('.'))
            folders.push_back(platform::join(skins_folder, entry.raw_name));
    }
    return folders;
}

std::vector<std::pair<std::string, Livery>> list_liveries(std::string_view skins_folder) {
    std::vector<std::pair<std::string, Livery>> liveries;
    auto entries = platform::list_folder(skins_folder, platform::Listing::Kinds);
    if (!entries) return liveries;
    for (const platform::FolderEntry& entry : *entries) {
        // Hidden folders are an install's copy or what it set aside.
        if (entry.kind != platform::FileKind::Folder || entry.name.empty() || entry.raw_name.starts_with('.'))
            continue;
        std::string folder = platform::join(skins_folder, entry.raw_name);
        std::optional<json::Value> ui;
        // Without a readable file ui stays empty, and the livery is still listed under its
        // folder's name.
        if (auto file = find_entry_ignoring_case(folder, "ui_skin.json")) ui = read_ui_json(*file);
        const bool is_object = ui && ui->is_object();
        Livery livery{entry.name, {}, {}};
        auto skin_name = is_object ? trimmed_string(*ui, "skinname") : std::nullopt;
        livery.name = skin_name ? *skin_name : livery_name_from_folder(entry.name);
        auto number = is_object ? trimmed_string(*ui, "number") : std::nullopt;
        // A number of "0" is treated as none.
        if (number && *number != "0") livery.number = std::move(number);
        liveries.emplace_back(entry.name, std::move(livery));
    }
    return liveries;
}

std::vector<Livery> car_liveries(std::string_view game_folder, std::string_view car_id) {
    if (!safe_content_id(car_id)) return {};
    std::string skins = platform::join(
        platform::join(platform::join(platform::join(game_folder, "content"), "cars"), car_id), "skins");
    auto pairs = list_liveries(skins);
    // Sorts by folder name, not by the name shown, so the order does not depend on how the system
    // lists folders.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Livery> liveries;
    for (auto& pair : pairs)
        liveries.push_back(std::move(pair.second));
    return liveries;
}

std::string livery_name_from_folder(std::string_view folder_name) {
    std::string_view rest = folder_name;
    std::size_t underscore = rest.find('_');
    // Only a prefix of digits is dropped: "07_dark_blue" becomes "Dark blue", while "red_7"
    // becomes "Red 7". With the underscore first there are no characters to test, so it is dropped
    // too.
    if (underscore != std::string_view::npos &&
        std::all_of(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(underscore),
                    [](char c) { return c >= '0' && c <= '9'; })) {
        rest.remove_prefix(underscore + 1);
    }
    std::string spaced(rest);
    std::replace(spaced.begin(), spaced.end(), '-', ' ');
    std::replace(spaced.begin(), spaced.end(), '_', ' ');
    std::size_t first = first_character_length(spaced);
    // Raises the whole first character, so one of several bytes is not split; an empty rest stays
    // empty.
    return to_upper(std::string_view(spaced).substr(0, first)) + spaced.substr(first);
}

std::optional<std::string> first_livery_preview(const platform::OpenFolder& folder, std::string_view skins) {
    auto entries = folder.list(skins, platform::Listing::Kinds);
    if (!entries) return std::nullopt;
    std::vector<std::string> names;
    for (platform::FolderEntry& entry : *entries) {
        if (entry.kind == platform::FileKind::Folder && !entry.raw_name.starts_with('.'))
            names.push_back(std::move(entry.raw_name));
    }
    // Sorted so that the first livery is the same whatever order the listing has.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        // The JPEG is preferred only within one folder; an earlier folder's PNG beats a later
        // folder's JPEG.
        for (std::string_view picture : {"/preview.jpg", "/preview.png"}) {
            const std::string relative = std::string(skins) + '/' + name + std::string(picture);
            const platform::FileKind kind = folder.kind(relative);
            if (kind != platform::FileKind::Missing && kind != platform::FileKind::Folder)
                return folder.path_of(relative);
        }
    }
    return std::nullopt;
}

}  // namespace vd::ac
