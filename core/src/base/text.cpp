/*
 * Validates, mends, trims and case-maps UTF-8 text, and decodes HTML character references. Most of
 * it steps through the bytes with sequence_length, which gives the length of the well-formed
 * sequence at an index, or 0 where there is none. Unicode white space and full case mapping are
 * left to the platform functions, which are given only well-formed input. Utf8Mender alone keeps
 * state, the bytes of a character cut by a piece's end, so pieces must be passed in their order.
 */
#include "base/text.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "platform/unicode.h"

namespace vd {

namespace {

// Length of the well-formed sequence at `i`, or 0 when the bytes there are ill-formed.
std::size_t sequence_length(std::string_view s, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b0 = byte(i);
    std::size_t left = s.size() - i;
    if (b0 < 0x80) return 1;
    // The bound is part of the test, so a sequence cut short by the end of the text counts as
    // ill-formed.
    auto cont = [&](std::size_t k) { return k < s.size() && (byte(k) & 0xC0) == 0x80; };
    // 0xC0 and 0xC1 are left out because they could begin only overlong forms; they reach the
    // final return 0, as do stray continuation bytes and 0xF5 upward.
    if (b0 >= 0xC2 && b0 <= 0xDF) return cont(i + 1) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        // The second byte is read directly below, without the bound in `cont`, so the length has
        // to be checked first.
        if (left < 3) return 0;
        unsigned char b1 = byte(i + 1);
        if (b0 == 0xE0 && b1 < 0xA0) return 0;  // overlong
        if (b0 == 0xED && b1 > 0x9F) return 0;  // surrogate
        return cont(i + 1) && cont(i + 2) ? 3 : 0;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (left < 4) return 0;
        unsigned char b1 = byte(i + 1);
        if (b0 == 0xF0 && b1 < 0x90) return 0;  // overlong
        if (b0 == 0xF4 && b1 > 0x8F) return 0;  // above U+10FFFF
        return cont(i + 1) && cont(i + 2) && cont(i + 3) ? 4 : 0;
    }
    return 0;
}

// How many bytes a maximal ill-formed subsequence at `i` spans (at least 1), as the Unicode standard's
// "substitution of maximal subparts" counts them.
std::size_t ill_formed_length(std::string_view s, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b0 = byte(i);
    std::size_t need;
    // These limits hold for the second byte only, and are narrowed for the same lead bytes as in
    // sequence_length so that both agree on what is ill-formed.
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 1;
    }
    std::size_t n = 1;
    for (std::size_t k = 0; k < need && i + n < s.size(); ++k) {
        unsigned char b = byte(i + n);
        // E2 82 41 stops at 41 and spans two bytes, leaving the "A" to be read as itself; E0 80
        // spans one, since 80 is below A0.
        if (k == 0 ? (b < lo || b > hi) : (b & 0xC0) != 0x80) break;
        ++n;
    }
    return n;
}

// The code point of the well-formed `len`-byte sequence at `i`.
char32_t code_point_at(std::string_view s, std::size_t i, std::size_t len) {
    auto byte = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k])); };
    if (len == 1) return byte(0);
    // The shift leaves just the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
    // 0x07 for four. E2 82 AC starts with 2, becomes 0x82, then 0x20AC.
    char32_t c = byte(0) & (0x7Fu >> len);
    for (std::size_t k = 1; k < len; ++k)
        c = (c << 6) | (byte(k) & 0x3F);
    return c;
}

// `len` must be the nonzero length sequence_length gave for `i`.
bool white_at(std::string_view s, std::size_t i, std::size_t len) {
    // ASCII, nearly all of what is trimmed, is told here rather than by the Unicode tables.
    if (len == 1) return s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r');
    return platform::is_white_space(code_point_at(s, i, len));
}

}  // namespace

std::size_t utf8_sequence_length(std::string_view bytes, std::size_t at) {
    // sequence_length reads its first byte unchecked, so an index at or past the end is answered
    // here.
    return at < bytes.size() ? sequence_length(bytes, at) : 0;
}

bool is_valid_utf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Runs of ASCII are the common case.
        while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80)
            ++i;
        if (i == bytes.size()) break;
        std::size_t n = sequence_length(bytes, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t n = sequence_length(bytes, i);
        if (n > 0) {
            out.append(bytes.substr(i, n));
            i += n;
        } else {
            out.append("\xEF\xBF\xBD");
            // The step is at least one byte, so the loop ends on any input. A character cut after
            // E2 82 gives one replacement, not two.
            i += ill_formed_length(bytes, i);
        }
    }
    return out;
}

std::size_t utf8_finished_size(std::string_view bytes) {
    // Only the last three bytes can begin a character that needs more; whatever precedes such a start
    // ends before it, for a lead byte is no continuation.
    const std::size_t from = bytes.size() < 3 ? 0 : bytes.size() - 3;
    // The test comes before the decrement, so the unsigned index can reach 0 without wrapping
    // below it.
    for (std::size_t i = bytes.size(); i-- > from;) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if ((b & 0xC0) == 0x80) continue;
        const std::size_t needs = b >= 0xC2 && b <= 0xDF   ? 2
                                  : b >= 0xE0 && b <= 0xEF ? 3
                                  : b >= 0xF0 && b <= 0xF4 ? 4
                                                           : 1;
        // For "a" followed by E2 82, the lead at 1 needs three bytes and has two, so the answer is
        // 1. A complete character, or a byte that can begin none, gives the full size.
        return bytes.size() - i < needs ? i : bytes.size();
    }
    // Reached when the text is empty or its last bytes are all continuations; no later byte could
    // complete a character there.
    return bytes.size();
}

std::string Utf8Mender::take(std::string_view piece, bool last) {
    std::string joined;
    if (!held_.empty()) {
        // `joined` is declared outside this block because `piece` becomes a view of it and is read
        // to the end of the function. `held_` is assigned anew before it is read again.
        joined = std::move(held_) + std::string(piece);
        piece = joined;
    }
    // With `last` set, everything counts as finished: a cut character turns into U+FFFD and
    // nothing stays held, so the object can start on new bytes.
    const std::size_t finished = last ? piece.size() : utf8_finished_size(piece);
    std::string out = utf8_lossy(piece.substr(0, finished));
    held_.assign(piece.substr(finished));
    return out;
}

std::string_view trim_start(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t n = sequence_length(text, i);
        if (n == 0 || !white_at(text, i, n)) break;
        i += n;
    }
    return text.substr(i);
}

std::string_view trim_end(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0) {
        // Step back over continuation bytes to the start of the last character.
        std::size_t start = end - 1;
        // Four bytes are the longest sequence, so the step back ends there even in a long run of
        // continuation bytes.
        while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        std::size_t n = sequence_length(text, start);
        // The sequence must cover exactly the bytes stepped over. A blank followed by a stray 0x80
        // has length 1 against 2, so trimming stops and both stay.
        if (n != end - start || !white_at(text, start, n)) break;
        end = start;
    }
    return text.substr(0, end);
}

std::string_view trim(std::string_view text) {
    return trim_end(trim_start(text));
}

std::string to_upper(std::string_view text) {
    return platform::to_upper_case(utf8_lossy(text));
}

std::string to_lower(std::string_view text) {
    // Plain ASCII, most names and ids, lower-cases the same under the full mapping; it skips the copy and
    // the case map.
    bool ascii = true;
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    // Only text with a byte of 0x80 or above pays for the mended copy and the full mapping.
    if (!ascii) return platform::to_lower_case(utf8_lossy(text));
    return ascii_lowered(text);
}

std::string ascii_lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = ascii_lower(c);
    return out;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    // Lower-casing ASCII never changes the length, so texts of different sizes cannot match.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

namespace {

// `c` must be a Unicode scalar value, as entity_value makes sure; a surrogate would be written out
// as ill-formed UTF-8.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// The character a reference's body ("amp", "#39", "#x2019") stands for, or nothing.
std::optional<char32_t> entity_value(std::string_view body) {
    static constexpr std::pair<std::string_view, char32_t> named[] = {
        {"amp", U'&'}, {"lt", U'<'}, {"gt", U'>'}, {"quot", U'"'}, {"apos", U'\''}, {"nbsp", U'\u00A0'},
    };
    // Names match with their case, so "&AMP;" stays as written.
    for (const auto& [name, value] : named) {
        if (body == name) return value;
    }
    if (body.size() < 2 || body[0] != '#') return std::nullopt;
    const bool hex = body[1] == 'x' || body[1] == 'X';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    // Eight digits cannot overflow 32 bits, even in hex, where they reach 0xFFFFFFFF. A number
    // padded with zeros beyond that is refused.
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (char d : digits) {
        int v = -1;
        if (d >= '0' && d <= '9')
            v = d - '0';
        else if (hex && d >= 'a' && d <= 'f')
            v = d - 'a' + 10;
        else if (hex && d >= 'A' && d <= 'F')
            v = d - 'A' + 10;
        // A hex letter in a decimal reference also leaves `v` at -1 and refuses the whole body.
        if (v < 0) return std::nullopt;
        value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(v);
    }
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    return static_cast<char32_t>(value);
}

}  // namespace

std::string decode_html_entities(std::string_view text) {
    // The longest reference taken: "&#x10FFFF;" and "&#1114111;" are ten bytes.
    constexpr std::size_t k_longest = 12;
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t amp = text.find('&', at);
        if (amp == std::string_view::npos) break;
        out.append(text.substr(at, amp - at));
        // The search looks at twelve bytes at most, so a text full of lone ampersands does not get
        // scanned to its end for each of them. `semi` counts from the byte after the '&'.
        const std::size_t semi = text.substr(amp + 1, k_longest).find(';');
        const auto value =
            semi == std::string_view::npos ? std::nullopt : entity_value(text.substr(amp + 1, semi));
        if (!value) {
            // Only the '&' is passed over, so a reference right behind it is still found: "&&lt;"
            // becomes "&<".
            out.push_back('&');
            at = amp + 1;
            continue;
        }
        append_utf8(out, *value);
        // The 2 covers the '&' and the ';': for "&lt;" at 0, `semi` is 2 and reading goes on at 4.
        at = amp + semi + 2;
    }
    // Copies what follows the last reference, or the whole text when it has no '&'.
    if (at < text.size()) out.append(text.substr(at));
    return out;
}

}  // namespace vd
