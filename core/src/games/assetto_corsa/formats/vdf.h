#pragma once

// Steam's text key-value files (libraryfolders.vdf, loginusers.vdf, ...).
//
// A file is a list of pairs; a pair is a key and either a text value or a block `{ ... }` of further pairs.
// Keys and values are quoted texts with the escapes \\ \" \n \t, or bare words. What Steam really writes is
// accepted: `//` comments, CRLF line ends, a byte-order mark, platform tags such as [$WIN32] after a value,
// and a key written twice (both pairs are kept, in file order). A broken structure (a brace too many or
// too few, a key without a value, an unterminated text) is an error, never a guess.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace vd::ac {

struct VdfNode {
    std::string key;
    std::string text;               // the value of a text pair; empty for a block
    std::vector<VdfNode> children;  // the pairs of a block, in file order
    bool is_block = false;

    // The first pair named `key` (exact bytes), or null.
    const VdfNode* find(std::string_view key) const;
};

inline constexpr std::size_t k_vdf_depth_limit = 64;

// The node reached from `root` through `keys` in turn, each the first pair of that name with ASCII letters
// in either case (Steam writes some keys either way: "Valve", "valve"); null where one is missing.
const VdfNode* find_ignoring_case(const VdfNode& root, std::initializer_list<std::string_view> keys);

// The whole text as one block (key empty) holding the file's top-level pairs.
Result<VdfNode> parse_vdf(std::string_view text);

}  // namespace vd::ac
