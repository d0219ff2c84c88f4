/*
 * Makes a randomly named folder under the system's temporary one and deletes the tree on
 * destruction. The helpers between build paths inside it and create files, folders and pipes
 * there, ending the whole test program when the fixture cannot be set up.
 */
#include "platform/fake/temp_folder.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "platform/paths.h"
#include "platform/platform.h"

namespace vd::platform {

namespace {

// Aborting runs no destructors, so a folder already made stays on disk.
[[noreturn]] void give_up(const std::string& text) {
    std::fprintf(stderr, "test fixture: %s\n", text.c_str());
    std::abort();
}

}  // namespace

TempFolder::TempFolder() {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) give_up("no temporary folder: " + error.message());
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path candidate = base / ("velodeck-test-" + std::to_string(random()));
        // True only when this call made the folder; a name already taken gives false, and the loop
        // draws another number.
        if (std::filesystem::create_directory(candidate, error)) {
            path_ = candidate.string();
            return;
        }
    }
    give_up("cannot make a temporary folder under " + base.string());
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The overload taking an error code reports a failed removal there instead of throwing out of
    // the destructor.
    std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::operator/(std::string_view name) const {
    return join(path_, name);
}

std::string TempFolder::write(std::string_view name, std::string_view bytes) const {
    std::string path = *this / name;
    (void)create_folders(parent_folder(path));
    // A failure to make the parent folders is not checked by itself; it surfaces here, when the
    // file cannot be written.
    if (auto ok = write_file(path, bytes); !ok) give_up(ok.error().text);
    return path;
}

std::string TempFolder::make_folder(std::string_view name) const {
    std::string path = *this / name;
    if (auto ok = create_folders(path); !ok) give_up(ok.error().text);
    return path;
}

bool TempFolder::make_pipe(std::string_view name) const {
#ifdef _WIN32
    (void)name;
    return false;
#else
    std::string path = *this / name;
    (void)create_folders(parent_folder(path));
    if (::mkfifo(path.c_str(), 0666) != 0) give_up(path + ": no pipe could be made");
    return true;
#endif
}

}  // namespace vd::platform
