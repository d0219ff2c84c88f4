#pragma once

// Says what a dropped folder or zip archive holds and where each thing would go. Only reads.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "games/assetto_corsa/adding/found_item.h"
#include "games/assetto_corsa/adding/listing.h"

namespace vd::ac {

inline constexpr std::size_t k_info_file_limit = 512 * 1024;

// Every item found in the dropped path, in the order found; nothing for whatever cannot be read or is not
// recognised. Never fails and never writes. With `read`, each folder entry or archive name read is counted
// there, for a window showing how far it is.
std::vector<FoundItem> scan_dropped_path(std::string_view path, std::atomic<std::uint64_t>* read = nullptr);
// The same, and why a dropped archive could not be read at all (cut off, damaged): the reader's text.
struct DroppedPathScan {
    std::vector<FoundItem> items;
    std::optional<std::string> damage;
};
DroppedPathScan scan_dropped(std::string_view path, std::atomic<std::uint64_t>* read = nullptr);

// The item whose folder is `root` (lower case, ending in "/", or empty) in what was dropped: for a folder
// drop its folder on disk, in the letter case the disk stores; for an archive, the same archive with the
// root appended.
FoundItem make_found_item(ContentKind kind, std::string id, std::optional<std::string> car,
                          const ItemSource& scan_source, std::string_view root, const DropListing& listing);

// The items a listing holds: the whole drop, else the items under content/cars|tracks|weather folders,
// else the recognised folders at the top. Display names are left out.
std::vector<FoundItem> find_items(const DropListing& listing, const ItemSource& scan_source,
                                  std::string_view dropped_name);

// The info file each kind takes its display name from, below the item's folder.
std::string_view info_file_of(ContentKind kind);
// The display name in an info file's bytes.
std::optional<std::string> display_name_from(ContentKind kind, std::string_view bytes);

// The path of `relative` ("/" between names) below `folder`, joined name by name; empty names are
// skipped.
std::string join_relative(std::string_view folder, std::string_view relative);

// The path of `relative` ("/" between names) below `folder`, each name matched in any ASCII letter case
// to what the disk holds; names not found are kept as given.
std::string find_path_ignoring_case(std::string_view folder, std::string_view relative);

}  // namespace vd::ac
