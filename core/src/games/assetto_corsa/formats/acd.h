#pragma once

// The game packs a car's data files into data.acd beside its data folder. The container is a list of
// entries, each a length-prefixed name and a length-prefixed run of bytes; every byte is stored in a
// four-byte little-endian slot, shifted by one character of a key made from the car's folder name.
// Newer files start with the marker -1111 and a version number; older ones start with the first entry.

#include <optional>
#include <string>
#include <string_view>

namespace vd::ac {

// "n-n-n-n-n-n-n-n": eight bytes in decimal, derived from the car's folder name (ASCII letters lower-cased).
std::string acd_key(std::string_view car_folder_name);

// The deciphered bytes of the entry named `entry_name` (ASCII case ignored; the first such entry wins).
// Nothing when the packed bytes are malformed anywhere up to that entry, or when there is no such entry.
// Walks the entries in place: only the wanted entry is ever copied, and every length is checked against
// what is left of the file before it is used.
std::optional<std::string> acd_entry(std::string_view packed, std::string_view car_folder_name,
                                     std::string_view entry_name);

}  // namespace vd::ac
