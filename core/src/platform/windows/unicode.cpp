#include "platform/unicode.h"

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <span>

namespace vd::platform {

namespace {

struct CaseMapping {
    char32_t code;
    const char* utf8;
};

struct CodeRange {
    char32_t first;
    char32_t last;
};

// k_upper, k_lower (sorted by code point), k_white_space, k_cased, k_case_ignorable (sorted ranges).
#include "velodeck/unicode_tables.inc"

bool in_ranges(std::span<const CodeRange> ranges, char32_t c) {
    auto it = std::upper_bound(ranges.begin(), ranges.end(), c,
                               [](char32_t v, const CodeRange& r) { return v < r.first; });
    return it != ranges.begin() && c <= std::prev(it)->last;
}

const char* mapping_of(std::span<const CaseMapping> table, char32_t c) {
    auto it = std::lower_bound(table.begin(), table.end(), c,
                               [](const CaseMapping& m, char32_t v) { return m.code < v; });
    return it != table.end() && it->code == c ? it->utf8 : nullptr;
}

// Decodes the well-formed UTF-8 character at `i` and moves `i` past it.
char32_t next_code_point(std::string_view s, std::size_t& i) {
    auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t len = b0 < 0x80 ? 1 : b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
    char32_t c = len == 1 ? b0 : b0 & (0x7Fu >> len);
    for (std::size_t k = 1; k < len && i + k < s.size(); ++k)
        c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += len;
    return c;
}

// Decodes the character that ends just before `i` and moves `i` to its start.
char32_t previous_code_point(std::string_view s, std::size_t& i) {
    std::size_t start = i - 1;
    while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80)
        --start;
    i = start;
    return next_code_point(s, start);
}

// Whether the first character past the case-ignorable ones, walking one way from `i`, is cased.
bool cased_beyond(std::string_view s, std::size_t i, bool forward) {
    while (forward ? i < s.size() : i > 0) {
        char32_t c = forward ? next_code_point(s, i) : previous_code_point(s, i);
        if (in_ranges(k_case_ignorable, c)) continue;
        return in_ranges(k_cased, c);
    }
    return false;
}

void append_utf8(std::string& out, char32_t c) {
    auto put = [&](char32_t v) { out += static_cast<char>(v); };
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | (c >> 6));
        put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        put(0xE0 | (c >> 12));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | (c >> 18));
        put(0x80 | ((c >> 12) & 0x3F));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    }
}

std::string map_case(std::string_view text, std::span<const CaseMapping> table, bool lower) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t start = i;
        char32_t c = next_code_point(text, i);
        // A capital sigma that ends a word lower-cases to the final form: in the root locale the one
        // mapping that depends on the characters around it.
        if (lower && c == 0x03A3 && cased_beyond(text, start, false) && !cased_beyond(text, i, true)) {
            out += "\xCF\x82";
            continue;
        }
        if (const char* mapped = mapping_of(table, c))
            out += mapped;
        else
            append_utf8(out, c);
    }
    return out;
}

}  // namespace

bool is_white_space(char32_t c) {
    return in_ranges(k_white_space, c);
}

bool is_letter_or_digit(char32_t c) {
    if (c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    wchar_t unit = static_cast<wchar_t>(c);
    WORD type = 0;
    if (!GetStringTypeW(CT_CTYPE1, &unit, 1, &type)) return false;
    return (type & (C1_ALPHA | C1_DIGIT)) != 0;
}

std::string to_upper_case(std::string_view text) {
    return map_case(text, k_upper, false);
}

std::string to_lower_case(std::string_view text) {
    return map_case(text, k_lower, true);
}

}  // namespace vd::platform
