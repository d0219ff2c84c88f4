/*
 * Cuts a text down to its first word, ending at Unicode white space.
 */
#include "games/assetto_corsa/ini_text.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

#include "base/text.h"

namespace vd::ac {

std::string_view first_word(std::string_view text) {
    text = trim(text);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    auto length = static_cast<std::int32_t>(text.size());
    std::int32_t end = 0;
    while (end < length) {
        std::int32_t next = end;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        // Ill-formed bytes give a negative c and stay in the word; end passes whole characters
        // only, so none is split.
        if (c >= 0 && u_isUWhiteSpace(c)) break;
        end = next;
    }
    return text.substr(0, static_cast<std::size_t>(end));
}

}  // namespace vd::ac
