#include "games/assetto_corsa/machine/machine_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "games/assetto_corsa/file_view.h"
#include "platform/fake/fake_os.h"
#include "platform/fake/temp_folder.h"

namespace vd::ac {
namespace {

using platform::FakeOs;
using platform::TempFolder;

MachineFacts check(const FakeOs& os, std::optional<std::string> game, std::optional<std::string> documents) {
    auto [sender, receiver] = channel<MachineFacts>();
    check_machine(sender, os, std::move(game), std::move(documents));
    auto facts = receiver.try_receive();
    EXPECT_TRUE(facts);
    return facts ? *facts : MachineFacts{};
}

TEST(MachineCheck, GathersWhatIsThere) {
    TempFolder root;
    FakeOs os;
    os.set_known_folder(platform::KnownFolder::Documents, std::nullopt);
    os.set_steam_folder(root.make_folder("steam"));
    root.write("steam/config/loginusers.vdf",
               "\"users\"\n{\n\t\"7656\"\n\t{\n\t\t\"AccountName\"\t\"racer\"\n\t}\n}\n");
    // Configured folders inside the game's prefix, which is where the game reads them under Proton.
    const std::string drive_c = root.make_folder("steam/steamapps/compatdata/244210/pfx/drive_c");
    root.make_folder("steam/steamapps/compatdata/244210/pfx/drive_c/users/steamuser/Documents");
    const std::string documents = root.make_folder("steam/steamapps/compatdata/244210/pfx/drive_c/docs");
    const std::string race_ini = join_names(documents, {"Assetto Corsa", "cfg", "race.ini"});

    MachineFacts facts = check(os, std::nullopt, documents);
    EXPECT_EQ(facts.game_folder, std::nullopt);
    EXPECT_EQ(facts.patch, std::nullopt);
    EXPECT_EQ(facts.race_ini, race_ini);
    EXPECT_FALSE(facts.race_ini_ok);
    EXPECT_EQ(facts.documents_warning, std::nullopt);
    ASSERT_TRUE(facts.steam_user);
    EXPECT_EQ(facts.steam_user->account_name, "racer");

    root.make_folder("steam/steamapps/compatdata/244210/pfx/drive_c/docs/Assetto Corsa/cfg/race.ini");
    EXPECT_FALSE(check(os, std::nullopt, documents).race_ini_ok);  // a folder is not the file

    const std::string other = platform::join(drive_c, "other");
    root.write("steam/steamapps/compatdata/244210/pfx/drive_c/other/Assetto Corsa/cfg/race.ini", "[RACE]\n");
    TempFolder game;
    game.write("dwrite.dll", "MZ");
    facts = check(os, game.path(), other);
    EXPECT_TRUE(facts.race_ini_ok);
    EXPECT_EQ(facts.game_folder, game.path());
    ASSERT_TRUE(facts.patch);
    EXPECT_TRUE(facts.patch->has_loader);

#ifdef _WIN32
    facts = check(os, game.path(), root / "no such folder");
    EXPECT_EQ(facts.race_ini, std::nullopt);  // and no Documents folder known to the system either
    EXPECT_FALSE(facts.race_ini_ok);
#else
    // A native folder is not where the game reads under Proton: the prefix's is used, and it is said.
    const std::string native = root.make_folder("native");
    facts = check(os, game.path(), native);
    EXPECT_EQ(facts.race_ini,
              join_names(drive_c, {"users", "steamuser", "Documents", "Assetto Corsa", "cfg", "race.ini"}));
    ASSERT_TRUE(facts.documents_warning);
    EXPECT_TRUE(facts.documents_warning->starts_with(native + " is not read by the game under Proton"));
#endif
}

TEST(MachineCheck, OnlyTheLatestCheckLands) {
    static FakeOs* os = new FakeOs;  // outlives the first worker, whose answer nobody takes
    TempFolder one;
    TempFolder two;
    MachineCheck state;
    EXPECT_EQ(state.poll(), MachineCheck::Poll::Answered);  // starts with the empty answer
    EXPECT_EQ(std::get<MachineFacts>(state.slot), MachineFacts{});
    EXPECT_FALSE(state.checked_game_folder);

    state.start(*os, one.path(), std::nullopt);
    state.start(*os, two.path(), std::nullopt);
    EXPECT_EQ(state.checked_game_folder, std::optional<std::optional<std::string>>(two.path()));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (state.poll() == MachineCheck::Poll::Waiting && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(std::holds_alternative<MachineFacts>(state.slot));
    EXPECT_EQ(std::get<MachineFacts>(state.slot).game_folder, two.path());

    state.start(*os, std::nullopt, std::nullopt);
    ASSERT_TRUE(state.checked_game_folder);  // a check was made, without a game folder
    EXPECT_EQ(*state.checked_game_folder, std::nullopt);
}

TEST(MachineCheck, WorkerGoneWithoutAnAnswer) {
    static FakeOs* os = new FakeOs;  // outlives the worker that does start
    MachineCheck state;
    MachineFacts earlier;
    earlier.game_folder = "/games/earlier";
    state.slot = earlier;

    // A machine out of threads: the check's work is dropped unrun, and with it the only sender.
    static int asked = 0;
    state.start_thread = [](std::string_view, std::function<void()>) -> Result<std::jthread> {
        ++asked;
        return fail("could not start the ask-the-machine thread: Resource temporarily unavailable");
    };
    state.start(*os, "/games/ac", std::nullopt);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(state.checked_game_folder, std::optional<std::optional<std::string>>("/games/ac"));
    EXPECT_EQ(state.poll(), MachineCheck::Poll::ClosedWithoutAnswer);
    EXPECT_FALSE(std::holds_alternative<MachineFacts>(state.slot))
        << "the earlier answer is not this check's";

    // The same check once a thread can be had answers for its own game folder.
    state.start_thread = start_check_thread;
    state.start(*os, std::nullopt, std::nullopt);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (state.poll() == MachineCheck::Poll::Waiting && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(std::holds_alternative<MachineFacts>(state.slot));
    EXPECT_EQ(std::get<MachineFacts>(state.slot).game_folder, std::nullopt);

    // A worker that ends without sending closes its channel too.
    {
        auto [sender, receiver] = channel<MachineFacts>();
        state.slot = std::move(receiver);
        EXPECT_EQ(state.poll(), MachineCheck::Poll::Waiting);
    }
    EXPECT_EQ(state.poll(), MachineCheck::Poll::ClosedWithoutAnswer);
}

}  // namespace
}  // namespace vd::ac
