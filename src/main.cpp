#include <span>

#include "app/startup.h"

int main(int argc, char** argv) {
    return vd::app::run_launcher(std::span<char*>(argv, static_cast<std::size_t>(argc)));
}
