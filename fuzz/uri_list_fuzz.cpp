// The list of files another program hands over while dragging them over the window.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "chrome/uri_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view list(reinterpret_cast<const char*>(data), size);
    const int files = vd::chrome::count_uri_list(list);
    if (files < 0 || static_cast<std::size_t>(files) > size) std::abort();
    return 0;
}
