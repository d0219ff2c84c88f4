#pragma once

// The game and the shader patch keep their settings in INI files that players and other tools edit by
// hand. We never rewrite such a file from a model of our own: we read single values, change one key at a
// time and leave every other line as it was, or parse a whole file where all its values are needed.
//
// The three readers differ on purpose, because the game's own files depend on each difference:
//  - parse_ini_sections: ";" starts a comment; names are upper-cased (full Unicode mapping); a section
//    named twice is merged; the last of two equal keys counts.
//  - ini_get: ";" and "#" start a comment; names compare ASCII case-insensitively; the last value in any
//    occurrence of the section counts.
//  - ini_set: nothing is a comment; every line of the key in every occurrence of the section changes (a
//    missing key is added to the section's first occurrence); every other line is kept byte for byte
//    (CRLF line ends become LF). So a value set is the value ini_get reads back.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace vd::ac {

struct IniSection {
    std::string name;                         // upper-cased
    std::map<std::string, std::string> keys;  // upper-cased key -> value, ordered by bytes
    bool operator==(const IniSection&) const = default;
};

// Sections in the order of each one's last header line; names unique.
using IniSections = std::vector<IniSection>;

IniSections parse_ini_sections(std::string_view text);

std::optional<std::string> ini_get(std::string_view text, std::string_view section, std::string_view key);

// The text with `key` of `section` set to `value`, written as key=value in the caller's spelling.
std::string ini_set(std::string_view text, std::string_view section, std::string_view key,
                    std::string_view value);

// Sets one key in a file and gives back the file's path. A missing file counts as empty and is created
// with its folders. A file that exists but cannot be read as text is left as it was and reported as
// "{path}: {cause}": replacing it would throw away everything the player kept in it. The new text is
// written beside the file and renamed in, so a crash never leaves a truncated video.ini.
Result<std::string> ini_file_set(std::string_view path, std::string_view section, std::string_view key,
                                 std::string_view value);

// Numbers equal within 0.01; otherwise ASCII case-insensitive text. Both sides trimmed.
bool ini_values_equal(std::string_view a, std::string_view b);

struct IniChoice {
    std::string value;
    std::string label;
};

// What an option row shows for a value: the label of the first equal choice, else the trimmed value;
// without choices "0" and "1" read as "Off" and "On".
std::string ini_value_label(std::optional<std::span<const IniChoice>> choices, std::string_view value);

// `documents` is the game's folder under the player's Documents ("…/Assetto Corsa").
Result<std::string> video_ini_set(std::string_view documents, std::string_view section, std::string_view key,
                                  std::string_view value);
// Sets WIDTH then HEIGHT of [VIDEO]; stops before HEIGHT when WIDTH fails.
Result<std::string> write_video_resolution(std::string_view documents, std::uint32_t width,
                                           std::uint32_t height);

}  // namespace vd::ac
