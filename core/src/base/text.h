#pragma once

// Text is UTF-8 inside the program. These are the few routines every module needs on it.

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>

namespace vd {

// True when the bytes are well-formed UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view bytes);

// The length of the well-formed UTF-8 sequence that starts at `at` (1 to 4), or 0 when the bytes there
// are ill-formed or cut short.
std::size_t utf8_sequence_length(std::string_view bytes, std::size_t at);

// The bytes as UTF-8, each maximal ill-formed subsequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// Where a character that the bytes' end cuts short begins, the bytes' size when none is: bytes still to
// come may finish it, so what is known of bytes that arrive in pieces ends there.
std::size_t utf8_finished_size(std::string_view bytes);

// Bytes that arrive in pieces, mended as `utf8_lossy` mends them whole: a character cut by a piece's end
// is held back and mended with the next piece, or alone after the last.
class Utf8Mender {
  public:
    std::string take(std::string_view piece, bool last);

  private:
    std::string held_;
};

// Without leading and trailing characters of the Unicode White_Space property (not only ASCII blanks).
// Ill-formed bytes are not white space.
std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);

// Full Unicode case mapping, independent of the user's locale: "straße" upper-cases to "STRASSE".
// Ill-formed input is made lossy first.
std::string to_upper(std::string_view text);
std::string to_lower(std::string_view text);

// Only the ASCII letters A-Z lower-cased, every other byte as it is: for ids, file names, and the words of
// protocols and file formats, which match without regard to case in ASCII alone.
constexpr char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string ascii_lowered(std::string_view text);
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b);

// The character references of HTML in `text` replaced by what they stand for, in one pass (so "&amp;lt;"
// becomes "&lt;", never "<"): the named ones content files use (&amp; &lt; &gt; &quot; &apos; &nbsp;, and
// &#39;) and numeric ones (&#NNN; &#xHH;) that name a Unicode scalar value other than NUL. Anything else,
// an unknown name or a reference without its ";", stays as written.
std::string decode_html_entities(std::string_view text);

// Orders texts by their UTF-8 bytes as unsigned values, a prefix first (the order of code points).
inline std::strong_ordering compare_bytes(std::string_view a, std::string_view b) {
    return a.compare(b) <=> 0;
}

}  // namespace vd
