/*
 * Checks the marker rules on bytes and on files, the order in which places are searched, and the
 * single answer of the worker. The marker tests run without a fixture, while the search tests
 * share one with a temporary folder and a fake system whose executable lies in "launcher". Files
 * are added step by step within a search test, so its expectations depend on the order of the
 * lines.
 */
#include "updater/engineer.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/fake/fake_os.h"
#include "platform/fake/temp_folder.h"
#include "platform/paths.h"

namespace vd::updater {
namespace {

using platform::FakeOs;
using platform::TempFolder;

const std::string k_m = "LAPW-APP-VERSION=";

TEST(EngineerMarker, FirstValidMarkerWins) {
    struct Case {
        std::string bytes;
        std::optional<std::string> version;
    } cases[] = {
        {"MZ\x90junk" + k_m + "0.9.2;tail", "0.9.2"},
        {k_m + ";" + k_m + "1.4.0-beta.3;", "1.4.0-beta.3"},
        {k_m + "v1.2;..." + k_m + "1.2;", "1.2"},
        {k_m + "1.0 beta;", std::nullopt},
        {k_m + "2.0+local;", "2.0+local"},
        {k_m + "1" + std::string(30, 'a') + ";", "1" + std::string(30, 'a')},
        {k_m + "1" + std::string(31, 'a') + ";", std::nullopt},
        {k_m + "0.9.2", std::nullopt},
        {k_m + "1.\xc3\xa9;", std::nullopt},
        {k_m + "1.\xff;" + k_m + "3;", "3"},
        {k_m + "0.9.1;" + k_m + "0.9.2;", "0.9.1"},
        {"lapw-app-version=1.0;", std::nullopt},
        {"LAPW-APP-VERSION", std::nullopt},
        {k_m, std::nullopt},
        {"", std::nullopt},
        // A marker in a marker: the outer one is rejected, the inner one is found at a later offset.
        {"LAPW-APP-" + k_m + "5.1;", "5.1"},
    };
    TempFolder temp;
    int n = 0;
    // Each case runs through both readers and must give the same answer. The two long cases sit on
    // the limit: "1" and 30 letters make 31 characters and pass, one letter more is rejected.
    for (const Case& c : cases) {
        EXPECT_EQ(engineer_version_in(c.bytes), c.version) << c.bytes;
        const std::string path = temp.write("e" + std::to_string(n++) + ".exe", c.bytes);
        EXPECT_EQ(engineer_version_at(path), c.version) << c.bytes;
    }
}

TEST(EngineerMarker, FileReadInPiecesFindsMarkersAcrossTheirEdges) {
    // The file is read 64 KiB at a time: markers are placed so that each edge cuts one somewhere.
    constexpr std::size_t piece = 64 * 1024;
    TempFolder temp;
    // `cut` is how many bytes of the file lie between the marker's start and the first edge. The
    // marker is 31 bytes long, so 1 to 20 split it and 40 to 49 leave it whole before the edge. It
    // also ends the file, so it is found by the scan that follows the last piece.
    for (std::size_t cut : {1u, 10u, 17u, 20u, 40u, 48u, 49u}) {
        std::string bytes(piece - cut, '\0');
        bytes += k_m + "12.34.56-rc.1;";
        EXPECT_EQ(engineer_version_at(temp.write("cut.exe", bytes)), "12.34.56-rc.1") << cut;
    }
    // A rejected marker across the first edge, a valid one across the second.
    std::string bytes(piece - 20, 'x');
    // This marker is 26 bytes long and starts 20 before the edge, so its last 6 bytes come with
    // the second piece.
    bytes += k_m + "1.0 beta;";
    // Filling up to 8 bytes before the second edge leaves just "LAPW-APP" of the next marker in
    // front of it.
    bytes.resize(2 * piece - 8, 'x');
    bytes += k_m + "7.7;";
    EXPECT_EQ(engineer_version_at(temp.write("two.exe", bytes)), "7.7");
    // A path that cannot be read as a file gives no version rather than an error.
    EXPECT_EQ(engineer_version_at(temp / "missing.exe"), std::nullopt);
    EXPECT_EQ(engineer_version_at(temp.path()), std::nullopt);
}

// Compares as paths, not as text; an empty answer never matches.
bool same_place(const std::optional<std::string>& got, const std::string& want) {
    return got && platform::paths_equal(*got, want);
}

class EngineerSearch : public testing::Test {
  protected:
    void SetUp() override {
        os.set_own_executable(temp / "launcher/velodeck.exe");
        temp.write("launcher/velodeck.exe", "MZ");
    }
    std::optional<std::string> find(std::optional<std::string> configured = std::nullopt) {
        return find_engineer(os, configured);
    }
    TempFolder temp;
    FakeOs os;
};

TEST_F(EngineerSearch, ConfiguredThenBesideTheLauncherThenPath) {
    EXPECT_EQ(find(), std::nullopt);
    // A configured path that names nothing falls through to the other places, which are still
    // empty here.
    EXPECT_EQ(find(temp / "nowhere.exe"), std::nullopt);

    // Any existing file may be configured, whatever its name; a folder may not.
    const std::string odd = temp.write("tools/engineer-build.bin", "MZ");
    // The configured path comes back exactly as given, so plain equality is enough.
    EXPECT_EQ(find(odd), odd);
    EXPECT_EQ(find(temp.make_folder("tools/folder.exe")), std::nullopt);

    // PATH: a folder named like the program is passed over; a folder whose name holds ";" is found.
    temp.make_folder("path-a/lapwise.exe");
    const std::string in_path = temp.write("path;b/lapwise.exe", "MZ");
#ifdef _WIN32
    // The quotes keep the ";" inside the folder's name from splitting the list.
    os.set_env("PATH", temp / "path-a" + ";\"" + (temp / "path;b") + "\";C:\\Windows");
#else
    // Here ":" separates, so ";" is an ordinary character; the "::" puts an empty entry in the
    // list.
    os.set_env("PATH", temp / "path-a" + "::" + (temp / "path;b") + ":/usr/bin");
#endif
    EXPECT_TRUE(same_place(find(), in_path));

    // Beside the launcher wins over PATH, in the order of its three places.
    const std::string second = temp.write("launcher/lapwise-engineer/lapwise.exe", "MZ");
    // The places are filled from the last to the first, so each new file has to win over those
    // already there.
    EXPECT_TRUE(same_place(find(temp / "nowhere.exe"), second));
    const std::string first = temp.write("launcher/Lapwise/lapwise.exe", "MZ");
    EXPECT_TRUE(same_place(find(), first));
    const std::string beside = temp.write("launcher/lapwise.exe", "MZ");
    EXPECT_TRUE(same_place(find(), beside));
    // The configured file still wins with every place beside the launcher filled.
    EXPECT_EQ(find(odd), odd);
}

TEST_F(EngineerSearch, InsideTheGamesProtonPrefixLast) {
    os.set_steam_folder(temp.make_folder("steam"));
    const std::string drive_c = temp.make_folder("steam/steamapps/compatdata/244210/pfx/drive_c");
    temp.make_folder("steam/steamapps/compatdata/244210/pfx/drive_c/users/steamuser/Documents");
    // The prefix exists but holds no program yet.
    EXPECT_EQ(find(), std::nullopt);
    // The two literals join into "Program Files (x86)", the second of the program folders tried.
    const std::string installed = temp.write(
        "steam/steamapps/compatdata/244210/pfx/drive_c/Program Files "
        "(x86)/Lapwise/lapwise.exe",
        "MZ");
    EXPECT_TRUE(same_place(find(), installed));
    const std::string beside = temp.write("launcher/lapwise.exe", "MZ");
    EXPECT_TRUE(same_place(find(), beside));
}

TEST_F(EngineerSearch, WorkerSendsOneAnswerEvenWhenNothingIsFound) {
    auto nothing = start_engineer_search(os, std::nullopt).receive();
    ASSERT_TRUE(nothing);
    EXPECT_EQ(*nothing, FoundEngineer{});

    // These 13 bytes break off inside the prefix, so the path is found but no version.
    const std::string short_file = temp.write("launcher/lapwise.exe", "LAPW-APP-VERS");
    auto rx = start_engineer_search(os, std::nullopt);
    auto found = rx.receive();
    ASSERT_TRUE(found);
    EXPECT_TRUE(same_place(found->path, short_file));
    EXPECT_EQ(found->version, std::nullopt);
    // The worker's sender is gone once its task ends, so a second receive yields nothing instead
    // of another answer.
    EXPECT_FALSE(rx.receive()) << "one message only";

    const std::string marked = temp.write("elsewhere/lapwise.exe", "MZ..." + k_m + "0.9.2;");
    EXPECT_EQ(start_engineer_search(os, marked).receive(), (FoundEngineer{marked, "0.9.2"}));
}

}  // namespace
}  // namespace vd::updater
