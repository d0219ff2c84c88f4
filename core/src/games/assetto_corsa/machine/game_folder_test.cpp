#include "games/assetto_corsa/machine/game_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "games/assetto_corsa/machine/documents.h"
#include "platform/fake/temp_folder.h"

namespace vd::ac {
namespace {

#ifndef _WIN32
// Steam on Linux: the library list in ~/.steam/steam names a second library that holds the game, and the
// game's Documents folder is inside its Proton prefix there.
TEST(FindGameOnLinux, SecondLibraryAndItsProtonDocuments) {
    platform::TempFolder home;
    platform::TempFolder disk;
    const char* old_home = std::getenv("HOME");
    std::string kept_home = old_home ? old_home : "";
    ::setenv("HOME", home.path().c_str(), 1);

    home.write(".steam/steam/steamapps/libraryfolders.vdf",
               "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" + (home / ".local/share/Steam") +
                   "\"\n\t}\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" + disk.path() + "\"\n\t}\n}\n");
    std::string game = disk.make_folder("steamapps/common/assettocorsa/content/cars");
    std::string documents =
        disk.make_folder("steamapps/compatdata/244210/pfx/drive_c/users/steamuser/Documents");

    auto found = find_game(platform::real_os(), std::nullopt);
    auto game_documents = game_documents_folder(platform::real_os(), std::nullopt);

    if (old_home)
        ::setenv("HOME", kept_home.c_str(), 1);
    else
        ::unsetenv("HOME");

    EXPECT_EQ(found, disk / "steamapps/common/assettocorsa");
    EXPECT_EQ(game_documents, documents + "/Assetto Corsa");
}
#endif

}  // namespace
}  // namespace vd::ac
