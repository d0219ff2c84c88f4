/*
 * Finds the cars, tracks, liveries, weathers and shader patches in a dropped folder or zip and
 * reads a name to show for them. scan_dropped lists the drop's paths, find_items picks the items
 * out of that listing alone, and only then are their info files opened. An ItemSource goes along
 * all the way: it starts as the whole drop, and make_found_item narrows it to the item's own
 * folder or archive root. An info file that is missing or cannot be read leaves its item in the
 * result, without a name.
 */
#include "games/assetto_corsa/adding/scan.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/text.h"
#include "games/assetto_corsa/content/content_files.h"
#include "games/assetto_corsa/content/csp.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace vd::ac {

namespace {

// The text after the last "." of a name; none for a name without one, one whose only "." is its first
// character, and "..".
std::optional<std::string_view> extension_of(std::string_view name) {
    // "my.car.zip" gives "zip", while "car." gives an empty extension, which is not the same as
    // none. The result points into `name` and must not outlive it.
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || name == ".." ||
        (dot == 0 && name.find('.', 1) == std::string_view::npos))
        return std::nullopt;
    return name.substr(dot + 1);
}

std::string stem_of(std::string_view name) {
    if (!extension_of(name)) return std::string(trim(name));
    return std::string(trim(name.substr(0, name.rfind('.'))));
}

// The source and the shown name are left out, so the same car found in two places of a drop is one
// item. The car is compared because two cars may each have a livery called "red".
bool same_item(const FoundItem& a, const FoundItem& b) {
    return a.kind == b.kind && a.id == b.id && a.car == b.car;
}

// The first one found is kept, with its source; a later duplicate is dropped.
void add_once(std::vector<FoundItem>& items, FoundItem item) {
    for (const FoundItem& known : items) {
        if (same_item(known, item)) return;
    }
    items.push_back(std::move(item));
}

// Gives the raw bytes of the item's info file, or none when it is absent, too large or unreadable.
// A folder is searched on disk, name by name; a zip is opened anew and its entries are compared in
// turn, since the source keeps only the archive's path and the root.
std::optional<std::string> read_info_file(const FoundItem& item) {
    std::string_view info = info_file_of(item.kind);
    if (const auto* folder = std::get_if<FolderSource>(&item.source)) {
        std::string path = find_path_ignoring_case(folder->path, info);
        // Kind and size are checked before the file is opened, so a folder of that name or a file
        // above the limit is turned down without reading it.
        auto facts = platform::file_info(path);
        if (!facts || facts->kind != platform::FileKind::File || facts->size > k_info_file_limit)
            return std::nullopt;
        auto bytes = platform::read_file(path, k_info_file_limit);
        return bytes ? std::optional(std::move(*bytes)) : std::nullopt;
    }
    const auto& zip = std::get<ZipSource>(item.source);
    auto archive = zip::Archive::open_file(zip.archive);
    if (!archive) return std::nullopt;
    // The root was cut from listing texts and is lower case, as are the names from info_file_of,
    // so entry names must pass through listing_text before they are compared.
    std::string wanted = zip.root + std::string(info);
    std::size_t count = archive->size();
    for (std::size_t i = 0; i < count; ++i) {
        if (listing_text(archive->entry(i).name) != wanted) continue;
        auto bytes = archive->read_whole(i, k_info_file_limit);
        return bytes ? std::optional(std::move(*bytes)) : std::nullopt;
    }
    return std::nullopt;
}

// Takes the value of the first "name" key, whatever section it stands in: " NAME = Clear " gives
// "Clear". An empty value ends the search with none; later lines are not tried.
std::optional<std::string> weather_name(std::string_view text) {
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (line.ends_with('\r')) line.remove_suffix(1);
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || !equal_ignoring_ascii_case(trim(line.substr(0, eq)), "name"))
            continue;
        std::string_view value = trim(line.substr(eq + 1));
        if (value.empty()) return std::nullopt;
        return std::string(value);
    }
    return std::nullopt;
}

}  // namespace

// Empty names are skipped, so doubled or trailing slashes add nothing: "a//b/" goes down to a,
// then b. An empty `relative` gives the folder back.
std::string join_relative(std::string_view folder, std::string_view relative) {
    std::string path(folder);
    std::size_t start = 0;
    while (start < relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string_view::npos) end = relative.size();
        if (end > start) path = platform::join(path, relative.substr(start, end - start));
        start = end + 1;
    }
    return path;
}

// These names must stay lower case with "/" between them, because read_info_file compares them
// with texts in the listing's form.
std::string_view info_file_of(ContentKind kind) {
    switch (kind) {
        case ContentKind::Car:
            return "ui/ui_car.json";
        case ContentKind::Track:
            return "ui/ui_track.json";
        case ContentKind::Livery:
            return "ui_skin.json";
        case ContentKind::Weather:
            return "weather.ini";
        case ContentKind::ShaderPatch:
            return "extension/config/data_manifest.ini";
    }
    return "";
}

// Bytes that are not valid UTF-8 are replaced first, so the parsers get proper text. For the JSON
// kinds, a document that is not an object, a missing or non-string value and a blank name all end
// as none.
std::optional<std::string> display_name_from(ContentKind kind, std::string_view bytes) {
    std::string text = utf8_lossy(bytes);
    switch (kind) {
        case ContentKind::ShaderPatch:
            return read_patch_version(text);
        case ContentKind::Weather:
            return weather_name(text);
        case ContentKind::Car:
        case ContentKind::Track:
        case ContentKind::Livery: {
            auto document = parse_ui_json(text);
            if (!document || !document->is_object()) return std::nullopt;
            const json::Value* value = document->find(kind == ContentKind::Livery ? "skinname" : "name");
            if (!value || value->kind() != json::Kind::String) return std::nullopt;
            std::string_view name = trim(value->as_string());
            if (name.empty()) return std::nullopt;
            return std::string(name);
        }
    }
    return std::nullopt;
}

// Looks each name up in the folder reached so far. One that is not found is joined as written, so
// a path comes back even when nothing is there, and the caller must check that it exists.
std::string find_path_ignoring_case(std::string_view folder, std::string_view relative) {
    std::string path(folder);
    std::size_t start = 0;
    while (start < relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string_view::npos) end = relative.size();
        std::string_view name = relative.substr(start, end - start);
        start = end + 1;
        if (name.empty()) continue;
        if (auto found = find_entry_ignoring_case(path, name)) {
            path = std::move(*found);
        } else {
            path = platform::join(path, name);
        }
    }
    return path;
}

FoundItem make_found_item(ContentKind kind, std::string id, std::optional<std::string> car,
                          const ItemSource& scan_source, std::string_view root, const DropListing& listing) {
    FoundItem item;
    item.kind = kind;
    item.id = std::move(id);
    item.car = std::move(car);
    if (const auto* zip = std::get_if<ZipSource>(&scan_source)) {
        item.source = ZipSource{zip->archive, zip->root + std::string(root)};
        return item;
    }
    const auto& folder = std::get<FolderSource>(scan_source);
    // The listing is lower case; the disk may tell letter case apart, so the folder is named as stored.
    std::string relative;
    // Example: the root "content/cars/abc/" may be stored as "Content/Cars/ABC", which is the
    // spelling to open. When the folder has no entry of its own, the lower-case root has to do,
    // and its trailing "/" is taken off below.
    if (auto stored = listing.stored(root)) {
        relative = std::move(*stored);
    } else {
        relative = std::string(root);
    }
    while (!relative.empty() && relative.back() == '/')
        relative.pop_back();
    item.source = FolderSource{relative.empty() ? folder.path : join_relative(folder.path, relative)};
    return item;
}

// Tries three layouts in turn: the drop is itself an item, it holds content/ folders, or its top
// folders are items. A later one is tried only when those before it gave nothing, so an item's
// inner folders are not taken for further items.
std::vector<FoundItem> find_items(const DropListing& listing, const ItemSource& scan_source,
                                  std::string_view dropped_name) {
    std::vector<FoundItem> items;
    // The item has no folder name inside the listing, so its id comes from the dropped name:
    // "abc.zip" gives "abc".
    if (auto kind = classify_content_root(listing, "")) {
        items.push_back(FoundItem{stem_of(dropped_name), std::nullopt, std::nullopt, scan_source, *kind});
        return items;
    }

    static constexpr std::array<std::pair<std::string_view, ContentKind>, 3> containers = {{
        {"content/cars/", ContentKind::Car},
        {"content/tracks/", ContentKind::Track},
        {"content/weather/", ContentKind::Weather},
    }};
    std::vector<std::pair<std::string, ContentKind>> found_containers;
    for (const std::string& text : listing.texts()) {
        for (const auto& [pattern, kind] : containers) {
            // The pattern may stand deeper in the path, so a wrapping folder does no harm: "my
            // mod/content/cars/abc/data.acd" gives the container "my mod/content/cars/". Many
            // paths share one container, hence the search before it is added.
            std::size_t at = text.find(pattern);
            if (at == std::string::npos) continue;
            std::pair<std::string, ContentKind> container{text.substr(0, at) + std::string(pattern), kind};
            if (std::ranges::find(found_containers, container) == found_containers.end())
                found_containers.push_back(std::move(container));
        }
    }
    for (const auto& [container, kind] : found_containers) {
        for (const std::string& child : listing_children(listing, container)) {
            std::string root = container + child + "/";
            // The markers must agree with the container: a folder under content/cars/ that looks
            // like a track is not added as one.
            if (classify_content_root(listing, root) == kind) {
                add_once(items, make_found_item(kind, child, std::nullopt, scan_source, root, listing));
            } else if (kind == ContentKind::Car) {
                // A car folder that carries liveries only.
                std::string skins = root + "skins/";
                // Each name below skins/ becomes a livery without a marker being asked for, and
                // `child` records the car it belongs to.
                for (const std::string& livery : listing_children(listing, skins)) {
                    add_once(items, make_found_item(ContentKind::Livery, livery, child, scan_source,
                                                    skins + livery + "/", listing));
                }
            }
        }
    }
    if (!items.empty()) return items;

    // No container tells the kind here, so whatever the markers say is taken, and a livery found
    // this way has no car.
    for (const std::string& child : listing_children(listing, "")) {
        std::string root = child + "/";
        if (auto kind = classify_content_root(listing, root))
            add_once(items, make_found_item(*kind, child, std::nullopt, scan_source, root, listing));
    }
    return items;
}

std::vector<FoundItem> scan_dropped_path(std::string_view path, std::atomic<std::uint64_t>* read) {
    return scan_dropped(path, read).items;
}

// A result without items and without an error text means that nothing was recognised; the text is
// set only when a zip's names could not be read. `read` is handed to the readers to count entries
// and may be null for a folder.
DroppedPathScan scan_dropped(std::string_view path, std::atomic<std::uint64_t>* read) {
    std::string dropped_name = utf8_lossy(platform::file_name(path));
    DropListing listing;
    ItemSource source;
    bool read_names = true;
    if (platform::file_kind(path) == platform::FileKind::Folder) {
        listing = list_dropped_folder(path, read);
        source = FolderSource{std::string(path)};
    } else if (auto ext = extension_of(dropped_name); ext && equal_ignoring_ascii_case(*ext, "zip") &&
                                                      platform::file_kind(path) == platform::FileKind::File) {
        // A named pipe or a device called *.zip would hold its reader for ever: only files are read.
        // Only the first names are read, however many the archive declares.
        auto names = zip::read_entry_names(path, k_listing_limit, read);
        if (!names) {
            // The reader's text starts with the path, which the window shows on its own.
            std::string_view why = names.error().text;
            // "/drops/a.zip: reason" becomes "reason"; a text that does not start with this path
            // is kept whole.
            if (const std::string prefix = std::string(path) + ": "; why.starts_with(prefix))
                why.remove_prefix(prefix.size());
            return {{}, std::string(why)};
        }
        listing = list_archive(*names);
        source = ZipSource{std::string(path), ""};
        // Reading an info file reads the whole directory: not for an archive far larger than any mod.
        read_names = names->declared <= k_listing_limit;
    } else {
        return {};
    }
    std::vector<FoundItem> items = find_items(listing, source, dropped_name);
    for (FoundItem& item : items) {
        // For an archive declaring more than 40000 entries, the items found among the first names
        // are still returned, just without display names.
        if (!read_names) break;
        if (auto bytes = read_info_file(item)) item.name = display_name_from(item.kind, *bytes);
    }
    return {std::move(items), std::nullopt};
}

}  // namespace vd::ac
