#pragma once

// Small readers for the game's content folders, where names come in any letter case, the ui json files
// are often not quite JSON, and numbers are free text with units.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.h"
#include "platform/folder.h"
#include "platform/platform.h"

namespace vd::ac {

// The path of the entry of `folder` named exactly `name` when there is one; else of the first entry, in
// listing order, whose name equals `name` when the ASCII letters are folded (other bytes must match as
// they are). With `listing`: a listing of `folder` already there is searched instead of the folder, and
// one made here is left in it for the caller's next use.
std::optional<std::string> find_entry_ignoring_case(
    std::string_view folder, std::string_view name,
    std::optional<std::vector<platform::FolderEntry>>* listing = nullptr);

// The number formed by every digit and full stop of the text, wherever they stand ("1,200 kg" -> 1200,
// "-3" -> 3). Nothing without a digit or with more than one full stop.
std::optional<float> parse_number_text(std::string_view text);

// A ui json file read as JSON; when that fails, read once more after `repair_ui_json_text`. Nothing when
// the file cannot be read or neither reading gives a document.
std::optional<json::Value> read_ui_json(std::string_view path);
std::optional<json::Value> read_ui_json(const platform::OpenFolder& folder, std::string_view relative);
// The same on the file's bytes.
std::optional<json::Value> parse_ui_json(std::string_view bytes);

// What a second reading of a ui json file gets when the strict one fails: the byte-order mark dropped,
// bytes that are not UTF-8 read as Windows-1252, raw tabs and line breaks inside strings escaped, and
// commas right before a closing bracket removed.
std::string repair_ui_json_text(std::string_view bytes);

}  // namespace vd::ac
