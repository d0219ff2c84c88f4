// An install killed at any moment, then a start: the game holds the old item or the whole new one, never
// a half copy and never two, and nothing hidden is left behind.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "games/assetto_corsa/adding/install.h"
#include "games/assetto_corsa/adding/landing.h"
#include "games/assetto_corsa/content/content_scan.h"
#include "platform/platform.h"
#include "support/install_world.h"
#include "zip/zip_forge.h"

namespace vd::ac {
namespace {

using namespace test_game;

// A car of many files, so that a kill lands in the middle of its copy.
std::string car_archive(char fill) {
    std::vector<zip::forge::Entry> entries;
    entries.push_back({.name = "abc/ui/ui_car.json", .data = "{\"name\":\"ABC\"}"});
    for (int i = 0; i < 300; ++i)
        entries.push_back({.name = "abc/data/part" + std::to_string(i) + ".bin",
                           .data = std::string(4096 + static_cast<std::size_t>(fill) * 8, fill),
                           .deflate = true});
    return zip::forge::archive(entries);
}

// Runs the install in a child and kills it `after` its start (or lets it end); true when it was killed
// before it ended.
bool install_killed_after(const std::string& game, const std::string& archive,
                          std::chrono::microseconds after) {
    const pid_t child = ::fork();
    if (child == 0) {
        auto done = install_content_item(game, from_zip(ContentKind::Car, "abc", archive, "abc/"),
                                         std::nullopt, true);
        ::_exit(done ? 0 : 1);
    }
    if (child < 0) return false;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + after;
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(child, &status, WNOHANG) == child) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status);
}

TEST(InstallKilled, TheNextStartLeavesTheOldItemOrTheWholeNewOne) {
#ifdef __SANITIZE_THREAD__
    GTEST_SKIP() << "a child forked under ThreadSanitizer keeps a thread of its own";
#endif
    const TempGame temp;
    const std::string& game = temp.game;
    const std::string cars = temp.cars();
    const std::string older = temp.write("older.zip", car_archive('o'));
    const std::string newer = temp.write("newer.zip", car_archive('n'));

    // The two whole states, each installed without a kill.
    ASSERT_FALSE(install_killed_after(game, newer, std::chrono::seconds(30)));
    const Files whole_new = file_sizes_below(cars);
    ASSERT_FALSE(install_killed_after(game, older, std::chrono::seconds(30)));
    const Files whole_old = file_sizes_below(cars);
    ASSERT_NE(whole_old, whole_new);

    // Kills spread over the copy's length, for INSTALL (nothing there before) and REPLACE IT.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_FALSE(install_killed_after(game, newer, std::chrono::seconds(30)));
    const auto span =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    int caught = 0;
    for (int round = 0; round < 200 && (round < 40 || caught < 6); ++round) {
        const bool replacing = round % 2 == 1;
        (void)platform::remove_tree(cars);
        if (replacing) {
            ASSERT_FALSE(install_killed_after(game, older, std::chrono::seconds(30)));
        }
        const auto at = span * ((round * 7) % 40) / 32;
        const bool killed = install_killed_after(game, newer, at);
        finish_interrupted_installs(game);
        const Files after = file_sizes_below(cars);
        const bool as_before = replacing ? after == whole_old : after.empty();
        EXPECT_TRUE(as_before || after == whole_new) << "round " << round;
        auto entries = platform::list_folder(cars);
        for (const platform::FolderEntry& e : entries.value_or(std::vector<platform::FolderEntry>{}))
            EXPECT_EQ(e.name, "abc") << "round " << round << " left " << e.name;
        EXPECT_LE(scan_game_folder(game).cars.size(), 1u);
        if (killed && after != (replacing ? whole_new : Files{})) ++caught;
    }
    EXPECT_GE(caught, 1) << "no kill landed in the middle of a copy";
}

// Each kind of item, its install cut off by a kill right after each of its steps, then a start: the old
// item or the whole new one, nothing hidden left, and the next install of it goes through.
TEST(InstallKilled, ACutAfterAnyStepOfAnyItemIsFinishedByTheNextStart) {
#ifdef __SANITIZE_THREAD__
    GTEST_SKIP() << "a child forked under ThreadSanitizer keeps a thread of its own";
#endif
    const auto archive = [](std::string_view root, std::string_view version) {
        return zip::forge::archive({{.name = std::string(root) + "a.ini", .data = std::string(version)},
                                    {.name = std::string(root) + "sub/b.ini", .data = std::string(version)}});
    };
    const auto patch = [](std::string_view version) {
        return zip::forge::archive({{.name = "dwrite.dll", .data = std::string(version)},
                                    {.name = "extension/config/a.ini", .data = std::string(version)}});
    };
    const struct {
        std::string_view what;
        ContentKind kind;
        std::string id;
        std::optional<std::string> car;
        // A whole patch copy is put in by the start once its files have begun to go in.
        bool new_once_aside = false;
    } kinds[] = {
        {"car", ContentKind::Car, "abc", std::nullopt},
        {"circuit", ContentKind::Track, "spa", std::nullopt},
        {"weather", ContentKind::Weather, "fog", std::nullopt},
        {"livery", ContentKind::Livery, "red", "abc"},
        {"patch", ContentKind::ShaderPatch, "patch", std::nullopt, true},
    };
    constexpr int k_cut = 42;
    for (const auto& kind : kinds) {
        const bool is_patch = kind.kind == ContentKind::ShaderPatch;
        for (const bool replacing : {false, true}) {
            for (const LandingStep step : {LandingStep::Copied, LandingStep::OldAside, LandingStep::NewIn}) {
                const std::string context = std::string(kind.what) + (replacing ? ", replacing" : "") +
                                            ", cut after step " + std::to_string(static_cast<int>(step));
                const TempGame temp;
                const std::string& game = temp.game;
                const auto item = [&](std::string_view version) {
                    const std::string name = std::string(version) + ".zip";
                    return from_zip(kind.kind, kind.id,
                                    temp.write(name, is_patch ? patch(version) : archive("x/", version)),
                                    is_patch ? "" : "x/", kind.car);
                };
                const FoundItem older = item("old");
                const FoundItem newer = item("new");
                if (replacing) {
                    ASSERT_TRUE(install_content_item(game, older, std::nullopt, true)) << context;
                }
                const Files before = files_below(game);

                const pid_t child = ::fork();
                if (child == 0) {
                    InstallProgress progress;
                    progress.passed = [step](LandingStep reached) {
                        if (reached == step) ::_exit(k_cut);
                    };
                    auto done = install_content_item(game, newer, std::nullopt, true, &progress);
                    ::_exit(done ? 0 : 1);
                }
                ASSERT_GT(child, 0);
                int status = 0;
                ::waitpid(child, &status, 0);
                ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == k_cut) << context;

                finish_interrupted_installs(game);
                const Files after = files_below(game);
                EXPECT_EQ(hidden_below(game), Files{}) << context;
                auto again = install_content_item(game, newer, std::nullopt, true);
                ASSERT_TRUE(again) << context << ": " << again.error().text();
                const Files whole_new = files_below(game);
                const bool new_in =
                    step == LandingStep::NewIn || (kind.new_once_aside && step != LandingStep::Copied);
                EXPECT_EQ(after, new_in ? whole_new : before) << context;
            }
        }
    }
}

}  // namespace
}  // namespace vd::ac
