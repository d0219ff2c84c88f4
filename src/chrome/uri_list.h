#pragma once

// The list of dragged files another program hands over (text/uri-list): one address a line, lines
// ending in CR LF (a bare LF is taken too), lines starting with # are comments.

#include <string_view>

namespace vd::chrome {

// How many files the list names. Blank lines and comments name none.
int count_uri_list(std::string_view list);

}  // namespace vd::chrome
