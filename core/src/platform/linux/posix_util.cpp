#include "platform/linux/posix_util.h"

#include <cstring>

namespace vd::platform::posix {

std::string system_text(int error) {
    char buffer[256];
    // The GNU strerror_r returns a pointer that may or may not be `buffer`.
    const char* text = strerror_r(error, buffer, sizeof buffer);
    return text;
}

std::string path_error(std::string_view path, int error) {
    std::string out(path);
    out += ": ";
    out += system_text(error);
    return out;
}

}  // namespace vd::platform::posix
