#include "kit/text.h"

#include <fmt/format.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace vd::kit {

namespace {

std::string to_utf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

struct Lead {
    std::size_t length = 0;   // 0: not a lead byte
    unsigned char lo = 0x80;  // allowed range of the second byte
    unsigned char hi = 0xBF;
};

Lead lead(unsigned char b0) {
    if (b0 < 0x80) return {1};
    if (b0 >= 0xC2 && b0 <= 0xDF) return {2};
    if (b0 == 0xE0) return {3, 0xA0, 0xBF};
    if (b0 == 0xED) return {3, 0x80, 0x9F};  // no surrogates
    if (b0 >= 0xE1 && b0 <= 0xEF) return {3};
    if (b0 == 0xF0) return {4, 0x90, 0xBF};
    if (b0 == 0xF4) return {4, 0x80, 0x8F};  // nothing above U+10FFFF
    if (b0 >= 0xF1 && b0 <= 0xF3) return {4};
    return {};
}

// How many bytes from `i` on form the longest start of a valid sequence (at least 1). Equal to the
// sequence's length when it is whole.
std::size_t valid_prefix(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const Lead l = lead(byte(i));
    if (l.length <= 1) return 1;
    if (i + 1 >= s.size() || byte(i + 1) < l.lo || byte(i + 1) > l.hi) return 1;
    std::size_t k = 2;
    while (k < l.length && i + k < s.size() && (byte(i + k) & 0xC0) == 0x80)
        ++k;
    return k;
}

bool whole_sequence(std::string_view s, std::size_t i, std::size_t n) {
    return lead(static_cast<unsigned char>(s[i])).length == n;
}

}  // namespace

std::string car_caption(std::string_view car_class, float power) {
    return fmt::format("{}  \u00b7  {:.0f} hp", car_class, power);
}

std::string layout_key(std::string_view circuit_id, std::string_view layout) {
    if (layout.empty()) return std::string(circuit_id);
    return fmt::format("{}/{}", circuit_id, layout);
}

std::string path_text(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    // A broken sequence becomes one U+FFFD for its longest valid start, as the usual decoders do.
    for (std::size_t i = 0; i < path.size();) {
        const std::size_t n = valid_prefix(path, i);
        if (whole_sequence(path, i, n)) {
            out.append(path.substr(i, n));
        } else {
            out.append("\xEF\xBF\xBD");
        }
        i += n;
    }
    return out;
}

std::string days_ago_text(std::optional<std::chrono::system_clock::time_point> then,
                          std::chrono::system_clock::time_point now) {
    if (!then) return {};
    if (*then > now) return "today";
    const auto d = std::chrono::duration_cast<std::chrono::seconds>(now - *then).count() / 86'400;
    if (d == 0) return "today";
    if (d == 1) return "yesterday";
    if (d < 14) return fmt::format("{} days ago", d);
    if (d < 60) return fmt::format("{} weeks ago", d / 7);
    if (d < 730) return fmt::format("{} months ago", d / 30);
    return fmt::format("{} years ago", d / 365);
}

std::string capitalize_first(std::string_view text) {
    if (text.empty()) return {};
    const std::size_t n = valid_prefix(text, 0);
    // A text that does not start with a character is left as it is; the rest always keeps its bytes.
    if (!whole_sequence(text, 0, n)) return std::string(text);
    icu::UnicodeString first =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(n)));
    first.toUpper(icu::Locale::getRoot());
    return to_utf8(first).append(text.substr(n));
}

std::string sentence_case(std::string_view text) {
    icu::UnicodeString s =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    s.toLower(icu::Locale::getRoot());
    return capitalize_first(to_utf8(s));
}

}  // namespace vd::kit
