#pragma once

// Text rules of the game's INI files.

#include <string>
#include <string_view>

#include "games/assetto_corsa/content/content_files.h"

namespace vd::ac {

// Calls `each(line)` for every line of an INI text: a line ends at "\n", a "\r" right before it belongs
// to the line end, the last line needs no end, and a final line end opens no further line.
template <class F>
void for_each_line(std::string_view text, F&& each) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            each(text.substr(start));
            return;
        }
        std::size_t stop = end;
        if (stop > start && text[stop - 1] == '\r') --stop;
        each(text.substr(start, stop - start));
        start = end + 1;
    }
}

// The text up to the first Unicode White_Space character after any leading ones.
std::string_view first_word(std::string_view text);

}  // namespace vd::ac
