#include "games/assetto_corsa/formats/ini_text.h"

#include "base/text.h"

namespace vd::ac {

std::string_view first_word(std::string_view text) {
    text = trim(text);
    // The word ends where white space starts. A byte inside a character never starts white space, so
    // every byte position may be tried.
    for (std::size_t end = 0; end < text.size(); ++end) {
        if (trim_start(text.substr(end)).size() != text.size() - end) return text.substr(0, end);
    }
    return text;
}

}  // namespace vd::ac
