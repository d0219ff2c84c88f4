/*
 * Holds the launcher's path and the restart flag for the whole process, each in a function-local
 * static made on first use.
 */
#include "update/own_executable.h"

#include <utility>

namespace vd::update {

namespace {

std::optional<std::string>& own_executable_slot() {
    static std::optional<std::string> path;
    return path;
}

}  // namespace

void remember_own_executable(const platform::Os& os) {
    std::string path = os.own_executable();
    // An empty answer leaves the slot as it was.
    if (!path.empty()) own_executable_slot() = std::move(path);
}

const std::optional<std::string>& own_executable_path() {
    return own_executable_slot();
}

std::atomic<bool>& restart_requested() {
    static std::atomic<bool> requested{false};
    return requested;
}

}  // namespace vd::update
