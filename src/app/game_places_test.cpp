/*
 * Checks when the memo looks again, by counting calls to the fake system's Steam folder. The steps
 * share one App and run in order, each starting from the memo the last one left.
 */
#include "app/game_places.h"

#include <gtest/gtest.h>

#include <atomic>

#include "app/app.h"
#include "platform/fake/fake_os.h"
#include "platform/fake/temp_folder.h"

namespace vd::app {
namespace {

// Counts the looks for Steam: each lookup of the game's places starts with one or more.
class CountingOs final : public platform::FakeOs {
  public:
    std::optional<std::string> steam_folder() const override {
        ++looks;
        return FakeOs::steam_folder();
    }
    // Mutable because the counted call is const.
    mutable std::atomic<int> looks{0};
};

TEST(GamePlaces, LookedUpAgainOnlyWhenTheFoldersOrTheContentChange) {
#ifdef _WIN32
    GTEST_SKIP() << "the game's Documents folder is the system's there, not found through Steam";
#endif
    platform::TempFolder root;
    CountingOs os;
    os.set_steam_folder(root.make_folder("steam"));
    const std::string documents =
        root.make_folder("steam/steamapps/compatdata/244210/pfx/drive_c/users/steamuser/Documents");
    App app;
    app.os = &os;
    app.scan = std::make_shared<const ac::Catalogue>();

    // True when the step caused at least one look; the exact number doesn't matter, as one lookup
    // may ask more than once.
    const auto looks_for = [&](auto&& step) {
        const int before = os.looks;
        step();
        return os.looks > before;
    };
    EXPECT_TRUE(looks_for([&] { game_documents(app); }));
    EXPECT_FALSE(looks_for([&] {
        for (int frame = 0; frame < 100; ++frame)
            game_documents(app);
    }));
    EXPECT_TRUE(looks_for([&] {
        app.documents_override = root.make_folder("elsewhere");
        game_documents(app);
    }));
    EXPECT_TRUE(looks_for([&] {
        // This catalogue is as empty as the first, but it is another object, and identity is what
        // the memo compares.
        app.scan = std::make_shared<const ac::Catalogue>();
        game_documents(app);
    }));
    EXPECT_TRUE(looks_for([&] {
        forget_game_places(app);
        game_documents(app);
    }));
    // Forgetting costs a single lookup: the ask after it is answered from the memo again.
    EXPECT_FALSE(looks_for([&] { game_documents(app); }));
#ifndef _WIN32
    EXPECT_EQ(game_documents(app), platform::join(documents, "Assetto Corsa"));
#endif
}

}  // namespace
}  // namespace vd::app
