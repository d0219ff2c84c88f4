/*
 * Copes with game content that is loosely spelled or written: it finds folder entries in any ASCII
 * letter case, takes numbers out of free text and parses ui json that a strict parser refuses.
 * Both read_ui_json overloads load the bytes and pass them to parse_ui_json, which tries them as
 * they are before it turns to repair_ui_json_text. The repair converts the bytes to UTF-8 first
 * and then mends the syntax in one pass. No state is kept here between calls; a caller can hold on
 * to a folder listing and pass it in again.
 */
#include "games/assetto_corsa/content/content_files.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <utility>

#include "base/text.h"
#include "platform/host.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace vd::ac {

namespace {

// Real ui json files are a few kilobytes; this is far above any of them.
constexpr std::size_t k_ui_json_limit = 4u << 20;

// Length of the well-formed UTF-8 sequence at `at`, or 0.
std::size_t utf8_sequence_at(std::string_view s, std::size_t at) {
    // char can be signed, which would make bytes from 0x80 up negative and break the range checks
    // below.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(at);
    if (b0 < 0x80) return 1;
    std::size_t n = 0;
    // Range allowed for the second byte. Four lead bytes narrow it: e0 and f0 to shut out overlong
    // forms, ed to shut out surrogates, and f4 to stay within U+10FFFF.
    unsigned char lo = 0x80, hi = 0xbf;
    if (b0 >= 0xc2 && b0 <= 0xdf) {
        n = 2;
    } else if (b0 >= 0xe0 && b0 <= 0xef) {
        n = 3;
        if (b0 == 0xe0) lo = 0xa0;
        if (b0 == 0xed) hi = 0x9f;
    } else if (b0 >= 0xf0 && b0 <= 0xf4) {
        n = 4;
        if (b0 == 0xf0) lo = 0x90;
        if (b0 == 0xf4) hi = 0x8f;
    } else {
        // Continuation bytes, c0, c1 and anything from f5 up cannot begin a sequence.
        return 0;
    }
    // Has to come before the next byte is read; a sequence cut off by the end of the text counts
    // as malformed.
    if (s.size() - at < n) return 0;
    if (byte(at + 1) < lo || byte(at + 1) > hi) return 0;
    for (std::size_t i = 2; i < n; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xbf) return 0;
    }
    return n;
}

// Windows-1252 for 0x80..0x9f; the five holes keep their Latin-1 code points, as Windows maps them.
constexpr std::array<char16_t, 32> k_cp1252_high = {
    0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008d, 0x017d, 0x008f, 0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
    0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x009d, 0x017e, 0x0178};

// Writes at most three bytes, so it serves up to U+FFFF; the highest code point in the table above
// is U+2122. For example, U+20AC becomes e2 82 ac.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

// Keeps every well-formed UTF-8 sequence; any other byte is a Windows-1252 character.
std::string utf8_or_cp1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        if (const auto n = utf8_sequence_at(bytes, i)) {
            out.append(bytes.substr(i, n));
            i += n;
            continue;
        }
        const auto b = static_cast<unsigned char>(bytes[i++]);
        // ASCII has been taken as a one-byte sequence above, so b is at least 0x80 here. 0x93 goes
        // through the table at index 19 to U+201C, while 0xe9 is its own code point, U+00E9.
        append_utf8(out, b >= 0x80 && b <= 0x9f ? k_cp1252_high[b - 0x80] : char32_t{b});
    }
    return out;
}

bool is_json_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

// Gives the path in the disk's own spelling. A listing made here is left in `listing` when the
// caller passes one, so further lookups can reuse it; it must then be for the same folder, as this
// is not checked.
std::optional<std::string> find_entry_ignoring_case(
    std::string_view folder, std::string_view name,
    std::optional<std::vector<platform::FolderEntry>>* listing) {
    const bool listed = listing && *listing;
    // Nearly every folder spells it the usual way: one look instead of a listing. (Windows would find any
    // spelling of it, and lists a folder in one call anyway.)
    if (!platform::k_windows && !listed) {
        std::string exact = platform::join(folder, name);
        // A hit returns without filling the caller's listing; the folder is listed once the exact
        // name is not there.
        if (platform::own_file_kind(exact) != platform::FileKind::Missing) return exact;
    }
    std::optional<std::vector<platform::FolderEntry>> made;
    if (!listed) {
        auto entries = platform::list_folder(folder, platform::Listing::Kinds);
        if (!entries) return std::nullopt;
        made = std::move(*entries);
    }
    const std::vector<platform::FolderEntry>& entries = listed ? **listing : *made;
    const platform::FolderEntry* found = nullptr;
    for (const auto& entry : entries) {
        // The exact name wins wherever it stands; failing that, the first other spelling does.
        // With "UI" listed before "ui", a search for "ui" first holds "UI" and then replaces it.
        if (entry.raw_name == name || (!found && equal_ignoring_ascii_case(entry.raw_name, name)))
            found = &entry;
        if (entry.raw_name == name) break;
    }
    std::optional<std::string> path;
    if (found) path = platform::join(folder, found->raw_name);
    if (made && listing) *listing = std::move(made);
    return path;
}

// Keeps digits and points and drops everything else, signs and exponents included: "1,250 kg"
// gives 1250 and "1.5e3" gives 1.53. A second point, as in "1.2.3", gives nothing.
std::optional<float> parse_number_text(std::string_view text) {
    std::string kept;
    bool digit = false, before_point = false;
    int points = 0;
    for (char c : text) {
        if (c == '.') {
            ++points;
        } else if (c >= '0' && c <= '9') {
            digit = true;
            // from_chars reports too large and too small with the same error; a nonzero digit
            // before the point tells the two apart below.
            if (points == 0 && c != '0') before_point = true;
        } else {
            continue;
        }
        kept += c;
    }
    if (!digit || points > 1) return std::nullopt;
    float value = 0.0f;
    const auto [end, ec] = std::from_chars(kept.data(), kept.data() + kept.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // The nearest f32 to a run of digits too long for it: infinity above, zero below.
        return before_point ? std::numeric_limits<float>::infinity() : 0.0f;
    }
    if (ec != std::errc() || end != kept.data() + kept.size()) return std::nullopt;
    return value;
}

std::optional<json::Value> read_ui_json(std::string_view path) {
    const auto bytes = platform::read_file(path, k_ui_json_limit);
    if (!bytes) return std::nullopt;
    return parse_ui_json(*bytes);
}

std::optional<json::Value> read_ui_json(const platform::OpenFolder& folder, std::string_view relative) {
    const auto bytes = folder.read(relative, k_ui_json_limit);
    if (!bytes) return std::nullopt;
    return parse_ui_json(*bytes);
}

std::optional<json::Value> parse_ui_json(std::string_view bytes) {
    // Bytes that are not UTF-8 skip the strict parse, so they go through the conversion in the
    // repair.
    if (is_valid_utf8(bytes)) {
        if (auto strict = json::parse(bytes)) return std::move(*strict);
    }
    if (auto repaired = json::parse(repair_ui_json_text(bytes))) return std::move(*repaired);
    return std::nullopt;
}

std::string repair_ui_json_text(std::string_view bytes) {
    // The conversion would keep this byte order mark as a valid sequence and leave it in front of
    // the JSON, so it goes first.
    if (bytes.starts_with("\xef\xbb\xbf")) bytes.remove_prefix(3);
    const std::string text = utf8_or_cp1252(bytes);

    std::string out;
    out.reserve(text.size() + 16);
    bool in_string = false;
    // Going byte by byte is sound because every byte of a longer UTF-8 character is 0x80 or above
    // and cannot pass for a quote, comma or backslash.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!in_string) {
            if (c == '"') in_string = true;
            // A comma is left out when the next character after any blanks closes an object or
            // array: "[1, 2, ]" becomes "[1, 2 ]". Commas inside strings do not reach this branch.
            if (c == ',') {
                std::size_t next = i + 1;
                while (next < text.size() && is_json_space(text[next]))
                    ++next;
                if (next < text.size() && (text[next] == '}' || text[next] == ']')) continue;
            }
            out += c;
            continue;
        }
        switch (c) {
            case '"':
                in_string = false;
                out += c;
                break;
            case '\\':
                // The next character goes as it is, so an escaped quote does not end the string.
                out += c;
                // The check keeps a backslash at the very end of the text from reading past it.
                if (i + 1 < text.size()) out += text[++i];
                break;
            case '\t':
                // JSON forbids raw control characters inside strings, so a real tab or line break
                // there becomes its escape; outside strings they are blanks and stay.
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace vd::ac
