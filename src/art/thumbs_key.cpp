/*
 * Splits a path into a Windows prefix and a list of components, then turns those into either an
 * in-memory key or a cache file name. Both start from the same parse, so spellings that parse
 * alike share both results. The file name is a hash of a byte stream whose order and numbering
 * decide what copies already on disk are called, so altering either leaves those copies unfound.
 * Nothing here touches the disk or keeps state.
 */
#include "art/thumbs_key.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <vector>

#include "kit/key_hash.h"

namespace vd::art {

namespace {

// The kinds of Windows path prefix, numbered as the hashed stream has them.
enum class Prefix : std::uint64_t {
    None = 99,
    Verbatim = 0,
    VerbatimUnc = 1,
    VerbatimDisk = 2,
    Device = 3,
    Unc = 4,
    Disk = 5
};

// The components are views into the path given to parse(), so that text must outlive them; the
// prefix is a copy of its own.
struct PathParts {
    std::string prefix;  // the prefix as the stream feeds it: kind, then its data
    bool verbatim = false;
    std::vector<std::string_view> components;
};

void put_u64(std::string& out, std::uint64_t v) {
    for (int shift = 0; shift < 64; shift += 8)
        out += static_cast<char>((v >> shift) & 0xffu);
}

// The length in front keeps neighbours apart: "ab", "c" and "a", "bc" give different bytes.
void put_text(std::string& out, std::string_view text) {
    put_u64(out, text.size());
    out += text;
}

bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The next component of a prefix and what follows its separator.
std::pair<std::string_view, std::string_view> next_component(std::string_view path, bool verbatim) {
    const auto end = verbatim ? path.find('\\') : path.find_first_of("\\/");
    if (end == std::string_view::npos) return {path, {}};
    return {path.substr(0, end), path.substr(end + 1)};
}

PathParts parse(std::string_view path) {
    PathParts parts;
    std::string_view rest = path;
    auto kind = Prefix::None;
    // The longer prefixes are tested first, since they too start with two backslashes.
    if (path.starts_with("\\\\?\\")) {
        parts.verbatim = true;
        const std::string_view after = path.substr(4);
        if (after.starts_with("UNC\\")) {
            const auto [server, tail] = next_component(after.substr(4), true);
            const auto [share, _] = next_component(tail, true);
            kind = Prefix::VerbatimUnc;
            put_u64(parts.prefix, static_cast<std::uint64_t>(kind));
            put_text(parts.prefix, server);
            put_text(parts.prefix, share);
            // The 8 covers `\\?\UNC\`. For `\\?\UNC\srv\data\a.png` the prefix ends at 8 + 3 + 1 +
            // 4 = 16, leaving `\a.png`.
            rest = path.substr(
                std::min(path.size(), 8 + server.size() + (share.empty() ? 0 : 1 + share.size())));
        } else if (after.size() >= 2 && is_letter(after[0]) && after[1] == ':' &&
                   (after.size() == 2 || after[2] == '\\')) {
            kind = Prefix::VerbatimDisk;
            put_u64(parts.prefix, static_cast<std::uint64_t>(kind));
            parts.prefix += upper(after[0]);
            rest = path.substr(6);
        } else {
            const auto [name, _] = next_component(after, true);
            kind = Prefix::Verbatim;
            put_u64(parts.prefix, static_cast<std::uint64_t>(kind));
            put_text(parts.prefix, name);
            rest = path.substr(4 + name.size());
        }
    } else if (path.starts_with("\\\\.\\")) {
        const auto [name, _] = next_component(path.substr(4), false);
        kind = Prefix::Device;
        put_u64(parts.prefix, static_cast<std::uint64_t>(kind));
        put_text(parts.prefix, name);
        rest = path.substr(4 + name.size());
    } else if (path.starts_with("\\\\")) {
        const auto [server, tail] = next_component(path.substr(2), false);
        const auto [share, _] = next_component(tail, false);
        // Without both a server and a share there is no prefix: `\\srv` is read as the one
        // component "srv".
        if (!server.empty() && !share.empty()) {
            kind = Prefix::Unc;
            put_u64(parts.prefix, static_cast<std::uint64_t>(kind));
            put_text(parts.prefix, server);
            put_text(parts.prefix, share);
            rest = path.substr(2 + server.size() + 1 + share.size());
        }
    } else if (path.size() >= 2 && is_letter(path[0]) && path[1] == ':') {
        kind = Prefix::Disk;
        put_u64(parts.prefix, static_cast<std::uint64_t>(kind));
        parts.prefix += upper(path[0]);
        rest = path.substr(2);
    }

    const auto is_separator = [&](char c) { return c == '\\' || (!parts.verbatim && c == '/'); };
    std::size_t start = 0;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (!is_separator(rest[i])) continue;
        if (i > start) parts.components.push_back(rest.substr(start, i - start));
        start = i + 1;
        // A "." right after a separator names the same folder.
        if (!parts.verbatim && start < rest.size() && rest[start] == '.' &&
            (start + 1 == rest.size() || is_separator(rest[start + 1]))) {
            // Stepping past the dot leaves an empty component, which the `i > start` test drops:
            // in "a/./b" start goes from 2 to 3 and the separator at 3 adds nothing. A ".." does
            // not match and stays a component.
            ++start;
        }
    }
    if (start < rest.size()) parts.components.push_back(rest.substr(start));
    return parts;
}

}  // namespace

// For `C:\a` the key is eight bytes for kind 5, "C", "-", eight bytes for length 1 and "a": 19
// bytes, binary rather than text to show.
std::string picture_key(std::string_view path) {
    const PathParts parts = parse(path);
    std::string key = parts.prefix;
    key += parts.verbatim ? 'v' : '-';
    for (auto c : parts.components)
        put_text(key, c);
    return key;
}

std::string thumb_file_name(std::string_view path, std::uint64_t mtime_s) {
    const PathParts parts = parse(path);
    std::string stream = parts.prefix;
    std::uint64_t counter = 0;
    for (auto c : parts.components) {
        stream += c;
        // The text is joined without lengths, so the counter tells splits apart: sizes 5 and 2
        // ("Games", "ac") give 0xd000000000000000, size 7 ("Gamesac") gives 0xc000000000000001.
        counter = std::rotr(counter + c.size(), 2);
    }
    put_u64(stream, counter);
    put_u64(stream, mtime_s);
    // With the side in the stream, another k_thumb_side gives other names, and copies of the
    // former size are not picked up.
    for (int shift = 0; shift < 32; shift += 8)
        stream += static_cast<char>((k_thumb_side >> shift) & 0xffu);

    char name[32];
    std::snprintf(name, sizeof name, "%016llx.png", static_cast<unsigned long long>(kit::siphash13(stream)));
    return name;
}

}  // namespace vd::art
