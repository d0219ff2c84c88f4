#include "base/thread.h"

#include "platform/platform.h"

namespace vd {

void name_this_thread(std::string_view name) {
    platform::set_thread_name(name);
}

}  // namespace vd
