/*
 * Calls the heap preference first, then returns the launcher's result.
 */
#include <span>

#include "app/startup.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    vd::platform::prefer_a_lean_heap();
    return vd::app::run_launcher(std::span<char*>(argv, static_cast<std::size_t>(argc)));
}
