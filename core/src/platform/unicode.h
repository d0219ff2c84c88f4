#pragma once

// Unicode character data behind base/text.h: ICU on Linux; on Windows, tables taken from that same ICU
// when the Windows libraries are built (mingw has no ICU, and Windows' own case mapping maps one
// character to one, so "ß" would not become "SS").

#include <string>
#include <string_view>

namespace vd::platform {

// The Unicode White_Space property.
bool is_white_space(char32_t c);
// A letter or digit of any script: the Alphabetic property or a Number category. Windows answers only for
// the basic plane (from its own character types); anything beyond counts as neither there.
bool is_letter_or_digit(char32_t c);

// Full case mapping in the root locale, so the player's language settings change nothing. `text` must be
// well-formed UTF-8.
std::string to_upper_case(std::string_view text);
std::string to_lower_case(std::string_view text);

}  // namespace vd::platform
