/*
 * Runs the shader patch download against loopback web servers, from the bare functions up to the
 * card a user clicks. The first tests call the list query and the download on the test's own
 * thread and read the one message left in the channel. The later ones press the actions that start
 * a worker, so they have to poll until the state leaves asking or fetching. Temporary folders
 * stand for the game and the data folder, and the checks look at the files left in them as well as
 * at the reported text.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "app/app.h"
#include "app/library/add_content.h"
#include "app/shaders/patch_builds.h"
#include "games/assetto_corsa/content/csp.h"
#include "http_stand_in.h"
#include "peers/patch_site.h"
#include "platform/fake/fake_os.h"
#include "platform/fake/temp_folder.h"
#include "platform/platform.h"
#include "support/widget_test_gui.h"
#include "zip/zip_forge.h"

namespace vd::ac {
namespace {

using platform::TempFolder;
using test::HttpStandIn;
using namespace std::chrono_literals;

// The query runs on the calling thread, so its message is already in the channel when try_receive
// looks and no waiting is needed.
PatchListMessage list_from(const std::string& page) {
    auto [sender, receiver] = channel<PatchListMessage>();
    query_patch_versions(sender, page, 5s);
    auto got = receiver.try_receive();
    EXPECT_TRUE(got);
    return std::move(*got);
}

// A patch build of exactly `size` bytes: the loader, the manifest and a stored entry padding it out.
std::string patch_zip(std::size_t size, std::string_view loader = "dwrite.dll") {
    // The padding entry is stored, not deflated, so one more byte of padding makes the archive
    // exactly one byte longer.
    const auto build = [&](std::size_t pad) {
        return zip::forge::archive({{.name = std::string(loader), .data = "MZ"},
                                    {.name = "extension/config/data_manifest.ini",
                                     .data = "[VERSION]\nSHADERS_PATCH_VERSION=0.2.5\n"},
                                    {.name = "extension/padding.bin", .data = std::string(pad, 'p')}});
    };
    // An archive with empty padding gives the fixed cost of headers and small entries. If that
    // were 500 bytes, a size of 4194304 would need 4193804 bytes of padding. The size must not be
    // below the overhead, or the unsigned subtraction wraps round.
    const std::size_t overhead = build(0).size();
    std::string zip = build(size - overhead);
    EXPECT_EQ(zip.size(), size);
    return zip;
}

// Here the number is the padding alone, so the archive comes out larger than it. Given the
// smallest build size, it passes the size check and is refused for its contents.
std::string car_zip(std::size_t pad) {
    return zip::forge::archive({{.name = "abc/ui/ui_car.json", .data = R"({"name":"Abc"})"},
                                {.name = "abc/padding.bin", .data = std::string(pad, 'p')}});
}

// A game folder and a data folder of their own for one fetch. The temporary folder has to be
// declared first, because the two paths are made from it. Tests may point either path elsewhere
// before calling run.
struct Fetch {
    TempFolder temp;
    std::string game = temp.make_folder("game");
    std::string data = temp.make_folder("data");

    // Downloads and installs on the calling thread, so the outcome is waiting in the channel as
    // soon as the call returns.
    PatchFetchOutcome run(const std::string& page, const std::string& version) {
        auto [sender, receiver] = channel<PatchFetchOutcome>();
        download_and_install_patch(sender, {page, version, game, data, 5s, nullptr});
        auto got = receiver.try_receive();
        EXPECT_TRUE(got);
        return *got;
    }
    // Anything at the archive's path counts as left, be it a file or a folder.
    bool archive_left(const std::string& version) const {
        return platform::file_kind(patch_archive_path(data, version)) != platform::FileKind::Missing;
    }
};

TEST(PatchList, AsksThePageAndSaysWhyNot) {
    HttpStandIn server;
    // The info links are the versions on offer and the get link names the recommended one, which
    // gives the list 0.2.4 and 0.2.5 with 0.2.5 recommended.
    server.serve("/patch/", 200,
                 R"(<a href="?info=0.2.4">a</a><a href="?info=0.2.5">b</a><a href="?get=0.2.5">)");
    // A get mark without a single info mark is not enough to pass as a list of versions.
    server.serve("/empty/", 200, "<html>?get=0.2.5 only</html>");
    const std::string page = server.address("/patch/");

    const PatchListMessage found = list_from(page);
    ASSERT_TRUE(found) << found.error().text;
    EXPECT_EQ(*found, (PatchVersions{{"0.2.4", "0.2.5"}, "0.2.5"}));
    EXPECT_FALSE(server.requests().at(0).header("User-Agent")) << "the site is asked without a User-Agent";

    EXPECT_EQ(list_from(server.address("/gone/")).error().text,
              server.address("/gone/") + " answered with 404 Not Found");
    EXPECT_EQ(
        list_from(server.address("/empty/")).error().text,
        server.address("/empty/") + " answered, but nothing on it looks like a list of versions any more");

    // A redirect to plain http on another machine is not followed.
    HttpStandIn elsewhere("127.0.0.2");
    // A second loopback address makes this another host without leaving the machine. Its page
    // would read as a valid list, so following the redirect would bring a version instead of an
    // error.
    elsewhere.serve("/patch/", 200, "?info=6.6.6");
    server.redirect("/moved/", elsewhere.address("/patch/"));
    const PatchListMessage moved = list_from(server.address("/moved/"));
    ASSERT_FALSE(moved);
    EXPECT_TRUE(moved.error().text.starts_with(server.address("/moved/") + " could not be reached: "))
        << moved.error().text;
    // The error text alone would not show whether the other host was contacted; its empty request
    // log does.
    EXPECT_TRUE(elsewhere.requests().empty());
}

// The size is judged before the contents: too small is refused as a page, large enough but without
// the loader is refused as no patch. In both cases the game folder stays untouched.
TEST(PatchFetch, ChecksWhatArrivesBeforeItGoesIntoTheGame) {
    HttpStandIn server;
    // The bound is 4194304 bytes and counts as large enough: one byte less is refused below, and a
    // patch of exactly this size is installed.
    const std::size_t least = k_smallest_patch_build;
    // Each build has a page of its own: the stand-in matches the path, not the "?get=" after it.
    struct Case {
        std::string version;
        std::string body;
        std::string expected;  // the outcome's text, after "what arrived from <address>: " for refusals
        bool good;
    };
    const std::string dll_text =
        "there is no dwrite.dll and no extension in it, so it is not going anywhere near the game";
    const Case cases[] = {
        {"1.0", "<html>a page</html>", "it is 19 bytes, which is a page and not sixty megabytes of patch",
         false},
        {"1.1", patch_zip(least - 1), "it is 4194303 bytes, which is a page and not sixty megabytes of patch",
         false},
        {"1.2", car_zip(least), dll_text, false},
        {"1.3", patch_zip(least), "", true},
    };
    for (const Case& c : cases)
        server.serve("/" + c.version + "/", 200, c.body);
    for (const Case& c : cases) {
        const std::string page = server.address("/" + c.version + "/");
        Fetch fetch;
        const PatchFetchOutcome got = fetch.run(page, c.version);
        const std::string address = page + "?get=" + c.version;
        if (c.good) {
            EXPECT_EQ(got, (PatchFetchOutcome{c.version + " installed into " + fetch.game, true}));
            EXPECT_EQ(platform::file_kind(fetch.game + "/dwrite.dll"), platform::FileKind::File);
            EXPECT_EQ(platform::file_kind(fetch.game + "/extension/config/data_manifest.ini"),
                      platform::FileKind::File);
        } else {
            EXPECT_EQ(got, (PatchFetchOutcome{"what arrived from " + address + ": " + c.expected, false}));
            EXPECT_EQ(platform::file_kind(fetch.game + "/dwrite.dll"), platform::FileKind::Missing);
        }
        // The downloaded archive has to go after an install just as after a refusal.
        EXPECT_FALSE(fetch.archive_left(c.version)) << c.version;
    }
}

// A redirect with a page of its own, as web servers send one, is followed; an answer that is not a 2xx is
// never taken for the build.
TEST(PatchFetch, FollowsARedirectWithAPageAndTakesOnlyA2xxAnswer) {
    HttpStandIn server;
    server.serve("/builds/", 200, patch_zip(k_smallest_patch_build));
    // The redirect carries a small page as its body, which must not be taken for the build. It
    // leads to the same host, unlike the refused redirects in the other tests.
    server.redirect("/patch/", server.address("/builds/"), 302, {}, std::string(test::k_moved_page));
    Fetch fetch;
    EXPECT_EQ(fetch.run(server.address("/patch/"), "1.4"),
              (PatchFetchOutcome{"1.4 installed into " + fetch.game, true}));
    EXPECT_EQ(platform::file_kind(fetch.game + "/dwrite.dll"), platform::FileKind::File);

    // Moved, but not saying where.
    server.serve("/nowhere/", 302, std::string(test::k_moved_page));
    Fetch other;
    // Calls the download step alone, so the error is seen as that step words it, before any
    // installing.
    const auto downloaded =
        download_patch_archive({server.address("/nowhere/"), "1.5", other.game, other.data, 5s, nullptr});
    ASSERT_FALSE(downloaded);
    EXPECT_EQ(downloaded.error().text, server.address("/nowhere/") + "?get=1.5 answered with 302 Found");
    EXPECT_FALSE(other.archive_left("1.5"));
}

// The blocks go through the failures one by one, from the site's answer to the disk. Each has a
// Fetch of its own, so files left by one cannot decide the next.
TEST(PatchFetch, FailuresNameWhatFailed) {
    HttpStandIn server;
    const std::string page = server.address("/patch/");
    {
        // What a fetch a kill cut off left goes at the next one.
        Fetch fetch;
        // The leftover belongs to 1.9 while the fetch asks for 2.0 and fails with 404, so the
        // clearing depends neither on the same version nor on a successful download.
        fetch.temp.write("data/patch-downloads/csp-1.9.zip", "the first megabytes of a build");
        EXPECT_EQ(fetch.run(page, "2.0"),
                  (PatchFetchOutcome{page + "?get=2.0 answered with 404 Not Found", false}));
        EXPECT_FALSE(fetch.archive_left("1.9"));
    }
    {
        // Cut off half way: the site is blamed, not the disk, and the part that came goes.
        server.serve_cut("/cut/", std::string(100'000, 'x'), 6u << 20);
        Fetch fetch;
        const PatchFetchOutcome got = fetch.run(server.address("/cut/"), "2.1");
        EXPECT_FALSE(got.good);
        // What came is 100,000 bytes of 6 MiB. The text has to open with the site's address, not
        // with a path on the disk.
        EXPECT_TRUE(got.text.starts_with(server.address("/cut/") + "?get=2.1 did not send a whole build: "))
            << got.text;
        EXPECT_FALSE(fetch.archive_left("2.1"));
    }
    {
        // The installer refuses (the game folder is a file); the archive goes all the same.
        server.serve("/build/", 200, patch_zip(k_smallest_patch_build + 10));
        Fetch fetch;
        // The archive itself is a good one, so the failure can come only from installing, and the
        // text has to name this path.
        fetch.game = fetch.temp.write("not-a-folder", "x");
        const PatchFetchOutcome got = fetch.run(server.address("/build/"), "2.2");
        EXPECT_FALSE(got.good);
        EXPECT_TRUE(got.text.find("not-a-folder") != std::string::npos) << got.text;
        EXPECT_FALSE(fetch.archive_left("2.2"));
    }
    {
        // The build's address moved to plain http on another machine: not followed, nothing written.
        HttpStandIn elsewhere("127.0.0.2");
        // A valid build is served here, so a followed redirect would end in a successful install
        // and fail the checks below.
        elsewhere.serve("/build/", 200, patch_zip(k_smallest_patch_build + 10));
        server.redirect("/moved/", elsewhere.address("/build/"));
        Fetch fetch;
        const PatchFetchOutcome got = fetch.run(server.address("/moved/"), "2.4");
        EXPECT_FALSE(got.good);
        EXPECT_TRUE(got.text.starts_with(server.address("/moved/") + "?get=2.4 could not be reached: "))
            << got.text;
        EXPECT_TRUE(elsewhere.requests().empty());
        EXPECT_FALSE(fetch.archive_left("2.4"));
    }
    {
        // Past the largest build the download stops and says so; nothing goes into the game.
        server.serve_generated("/huge/", 6u << 20);
        Fetch fetch;
        auto [sender, receiver] = channel<PatchFetchOutcome>();
        // Called directly because run leaves the size limit at its default. The limit here is 5
        // MiB, 5242880 bytes, and the server has 6 MiB to send.
        download_and_install_patch(
            sender, {server.address("/huge/"), "2.5", fetch.game, fetch.data, 5s, nullptr, 5u << 20});
        const PatchFetchOutcome got = *receiver.try_receive();
        EXPECT_EQ(got.text, server.address("/huge/") +
                                "?get=2.5 did not send a whole build: the answer is larger than the 5242880 "
                                "bytes allowed");
        EXPECT_EQ(platform::file_kind(fetch.game + "/dwrite.dll"), platform::FileKind::Missing);
        EXPECT_FALSE(fetch.archive_left("2.5"));
    }
    {
        // Nowhere to keep the archive: the data folder is a file.
        Fetch fetch;
        fetch.data = fetch.temp.write("data-file", "x");
        const PatchFetchOutcome got = fetch.run(page, "2.3");
        EXPECT_FALSE(got.good);
        // The page is not served either, so a request would have ended in 404. Text that opens
        // with the data folder shows that the folder problem is the one reported.
        EXPECT_TRUE(got.text.starts_with(fetch.data)) << got.text;
    }
}

}  // namespace
}  // namespace vd::ac

namespace vd::app {
namespace {

// Walks the state from idle through asking and offered to fetching without drawing anything, then
// checks what was installed.
TEST(GetABuild, SeeWhatIsOfferedThenInstallIt) {
    test::HttpStandIn server;
    server.serve("/patch/", 200, R"(<a href="?info=0.2.4">a</a> <a href="?info=0.2.5">b</a>)");
    platform::TempFolder temp;
    const std::string game = temp.make_folder("game");
    const PatchSite site{server.address("/patch/"), temp.make_folder("data")};
    // Polls until the state is neither asking nor fetching. If that does not happen in 6000 rounds
    // of 10 ms it simply returns, and the checks after it fail on the state.
    const auto settle = [](PatchBuilds& builds) {
        for (int i = 0; i < 6000; ++i) {  // a minute: only a hang takes so long
            poll_patch_builds(builds);
            if (!std::holds_alternative<PatchAsking>(builds.state) &&
                !std::holds_alternative<PatchFetching>(builds.state))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };

    PatchBuilds builds;
    press_install_it(builds, site, game);
    EXPECT_TRUE(std::holds_alternative<PatchIdle>(builds.state)) << "nothing chosen, nothing fetched";
    press_see_what_is_offered(builds, site);
    // The answer is taken in by a poll, so before the first one the state is still asking, however
    // fast the worker was.
    EXPECT_TRUE(std::holds_alternative<PatchAsking>(builds.state));
    settle(builds);
    ASSERT_TRUE(std::holds_alternative<PatchOffered>(builds.state));
    EXPECT_EQ(builds.chosen, "0.2.5") << "no recommendation: the newest";

    // The stand-in matches paths without the "?get=": the build comes from a page of its own.
    server.serve(
        "/builds/", 200,
        zip::forge::archive({{.name = "dwrite.dll", .data = "MZ"},
                             {.name = "extension/config/data_manifest.ini", .data = "VERSION=0.2.5\n"},
                             {.name = "extension/pad.bin", .data = std::string(5u << 20, 'p')}}));
    // The chosen version stays in the builds from the first press; only the site's address
    // changes.
    press_install_it(builds, {server.address("/builds/"), site.data_folder}, game);
    ASSERT_TRUE(std::holds_alternative<PatchFetching>(builds.state));
    settle(builds);
    EXPECT_EQ(builds.last_press, "0.2.5 installed into " + game);
    EXPECT_TRUE(builds.patch_touched);
    // Reads the version back from the manifest in the game folder, so it shows the files arrived
    // and not just the message.
    EXPECT_EQ(ac::detect_shader_patch(game).version, "0.2.5");
}

// A car needs a game folder and nothing else. A livery also needs a car, either the one it names
// itself or the one passed as the last argument.
TEST(AddContent, InstallIsOfferedWhenTheItemHasSomewhereToGo) {
    const auto entry = [](ac::ContentKind kind, std::optional<std::string> car) {
        DroppedItem d;
        d.item.kind = kind;
        d.item.id = "x";
        d.item.car = std::move(car);
        return d;
    };
    const std::optional<std::string> game = "/g", none;
    EXPECT_TRUE(install_enabled(entry(ac::ContentKind::Car, {}), game, none));
    // A chosen car does not make up for a missing game folder.
    EXPECT_FALSE(install_enabled(entry(ac::ContentKind::Car, {}), none, "abc"));
    EXPECT_FALSE(install_enabled(entry(ac::ContentKind::Livery, {}), game, none));
    EXPECT_TRUE(install_enabled(entry(ac::ContentKind::Livery, {}), game, "abc"));
    EXPECT_TRUE(install_enabled(entry(ac::ContentKind::Livery, "own"), game, none));

    ac::InstallProgress progress;
    EXPECT_EQ(copying_text(nullptr), "copying \u2014 a car mod is a few hundred megabytes");
    // The amounts are bytes and the text divides by 1 MiB: 120 shifted left by 20 is 125829120
    // bytes, shown as 120 MB.
    progress.expected = 300u << 20;
    progress.written = 120u << 20;
    EXPECT_EQ(copying_text(&progress),
              "copying \u2014 a car mod is a few hundred megabytes  \u00b7  120 of 300 MB");
    // With nothing received yet the count is left out altogether, not shown as 0 MB.
    EXPECT_EQ(fetching_text("0.2.5", 0), "fetching 0.2.5 \u2014 it is a hundred megabytes");
    EXPECT_EQ(fetching_text("0.2.5", 3u << 20),
              "fetching 0.2.5 \u2014 it is a hundred megabytes, 3 MB so far");
}

}  // namespace
}  // namespace vd::app

namespace vd::app {
namespace {

// The GET A BUILD card drawn frame after frame, its buttons pressed with the pointer, against a stand-in
// site that serves its page and, behind "?get=", a build.
class GetABuildCard : public kit::WidgetGui {
  protected:
    GetABuildCard() {
        // One path answers by its query: the bare address gives the list, and the recommended
        // version gives a build just above the smallest size. The newer 0.2.6 is listed but not
        // recommended.
        server.serve_by_query("/patch/", {{"", R"(<a href="?info=0.2.5">a</a> <a href="?info=0.2.6">b</a>)"
                                               R"( <a href="?get=0.2.5">recommended</a>)"},
                                          {"get=0.2.5", ac::patch_zip(ac::k_smallest_patch_build + 100)}});
        os.set_env("VELODECK_PATCH_SITE", server.address("/patch/"));
        app.os = &os;
        app.data_folder = temp.make_folder("data");
    }
    // One frame of the App: the answers taken, then the card drawn where the page puts it.
    void draw() {
        frame([&] {
            // Polling comes before drawing, so an answer that has arrived shows in the same frame.
            poll_patch_builds(app.patch_builds);
            ImGui::SetCursorScreenPos({10, 10});
            // The card returns true when the page should read the game folder again; the tests
            // count how often.
            if (draw_patch_builds_section(app, game)) ++touched;
            // An ImGui id is a hash of the label seeded by the id stack. Pushing the same id as
            // the card gives the wanted label the same id as the real button, so a changed card id
            // would make point_at find nothing.
            ImGui::PushID("GET A BUILD");
            wanted_id = ImGui::GetID(wanted.data(), wanted.data() + wanted.size());
            ImGui::PopID();
        });
    }
    // Sweeps the pointer down the card in a few columns; true with the pointer on the button labelled
    // `label`.
    bool point_at(std::string_view label) {
        // Has to be set before drawing, because the frame works out the id from it. It is a view,
        // so the label must outlive the frames that use it; the literals passed here do.
        wanted = label;
        for (float x : {60.0f, 320.0f, 480.0f}) {
            // Steps of 4 pixels from 10 to 586 make 145 frames a column and 435 for a label that
            // is absent. Every one of them polls too, so a sweep can also take in a worker's
            // answer.
            for (float y = 10; y < 590; y += 4) {
                pointer(x, y);
                draw();
                if (ImGui::GetCurrentContext()->HoveredId == wanted_id) return true;
            }
        }
        return false;
    }
    void press(std::string_view label) {
        ASSERT_TRUE(point_at(label)) << label;
        // Down and up get a frame each, since ImGui has to see both states to make a click of
        // them.
        button(true);
        draw();
        button(false);
        draw();
    }
    // Draws while a worker runs, as the busy row keeps the window drawing.
    void draw_while_busy() {
        // Gives up after about ten seconds without failing by itself; the state check that follows
        // each call reports a hang.
        for (int i = 0; i < 1000; ++i) {
            const PatchBuildsState& state = app.patch_builds.state;
            if (!std::holds_alternative<PatchAsking>(state) && !std::holds_alternative<PatchFetching>(state))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            draw();
        }
    }

    test::HttpStandIn server;
    platform::FakeOs os;
    platform::TempFolder temp;
    // Declared after the fake system it points to, so it is destroyed before it.
    App app;
    std::optional<std::string> game;
    std::string_view wanted = "-";
    ImGuiID wanted_id = 0;
    int touched = 0;
};

// Clicks through asking and installing, and takes the game folder away in the middle to check that
// the result is kept and reported once the folder is back.
TEST_F(GetABuildCard, SeeWhatIsOfferedThenInstallItEndsInLastPress) {
    EXPECT_FALSE(point_at("SEE WHAT IS OFFERED")) << "no game folder: only the hint and the warning";
    game = temp.make_folder("game");

    press("SEE WHAT IS OFFERED");
    draw_while_busy();
    ASSERT_TRUE(std::holds_alternative<PatchOffered>(app.patch_builds.state));
    EXPECT_EQ(app.patch_builds.chosen, "0.2.5") << "the recommended build, not the newest";
    EXPECT_FALSE(point_at("SEE WHAT IS OFFERED")) << "offered: INSTALL IT instead";

    press("INSTALL IT");
    // The click lands in the last frame of the press, after that frame's poll, so the state still
    // shows the fetch even if the worker is quick.
    ASSERT_TRUE(std::holds_alternative<PatchFetching>(app.patch_builds.state));
    // The game is lost while the build comes: the card hides all, and keeps the news for later.
    const std::string folder = *std::exchange(game, std::nullopt);
    // These frames have no game folder, yet the poll in them still takes the outcome.
    draw_while_busy();
    ASSERT_TRUE(std::holds_alternative<PatchIdle>(app.patch_builds.state));
    EXPECT_EQ(app.patch_builds.last_press, "0.2.5 installed into " + folder);
    EXPECT_FALSE(point_at("SEE WHAT IS OFFERED"));
    // The install is done, but a card without a game folder must not use up its one report to the
    // page.
    EXPECT_EQ(touched, 0);
    game = folder;
    draw();
    EXPECT_EQ(touched, 1) << "the page is told once to look at the game folder again";
    EXPECT_EQ(ac::detect_shader_patch(folder).version, "0.2.5");
    EXPECT_TRUE(point_at("SEE WHAT IS OFFERED")) << "asking again is possible once the fetch has reported";
    // The sweep just above drew more frames, and none of them may report the same install again.
    EXPECT_EQ(touched, 1);
}

}  // namespace
}  // namespace vd::app
