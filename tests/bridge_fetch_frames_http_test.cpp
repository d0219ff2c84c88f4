// FETCH IT on THIS MACHINE against a slow stand-in host: the window keeps drawing while the fetch runs on
// its worker, shows how far it is, and STOP ends it with nothing installed.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/app.h"
#include "app/settings/this_machine.h"
#include "http_stand_in.h"
#include "platform/fake/fake_os.h"
#include "platform/fake/temp_folder.h"
#include "platform/platform.h"
#include "support/app_world.h"
#include "support/widget_test_gui.h"

namespace vd::settings {
namespace {

using namespace std::chrono_literals;

// The length 10 is given because the text holds a zero byte, at which a plain C string would end.
const std::string k_marked =
    std::string("MZ\x90\0bridge", 10) + "MEMLINK-VERSION=0.7.0;" + std::string(400, 't');

class FetchItFrames : public kit::WidgetGui {
  protected:
    FetchItFrames() {
        ImGui::GetIO().DisplaySize = {900, 1400};
        os.set_env("VELODECK_RELEASE_API", server.address("/api"));
        // The bridge is installed beside the program, so this path keeps the test's files inside
        // the temporary folder.
        os.set_own_executable(program / "velodeck");
        app.os = &os;
        app.machine_check.slot = ac::MachineFacts{};
    }
    ~FetchItFrames() override {
        // The worker ends before the stand-in it asks does.
        if (app.settings_page.bridge_fetch) app.settings_page.bridge_fetch->shared->stop = true;
        // A drawn frame is what takes the worker's answer and clears `bridge_fetch`, so frames
        // must go on here after the stop is asked for.
        frames_until_answered();
    }
    void offer(const std::string& download) {
        server.serve_slowly(
            "/api/repos/Tovik/memlink/releases",
            R"([{"tag_name":"v0.7.0","assets":[{"name":"memlink.exe","browser_download_url":")" +
                server.address(download) + R"(","size":0}]}])",
            64, 20ms);
    }
    void draw() {
        SettingsOutcome outcome;
        frame([&] { draw_this_machine_view(app, std::nullopt, outcome); });
        ++frames;
    }
    void press(const char* button) {
        ImGuiID id = 0;
        frame([&] {
            // An ImGui ID depends on the ID stack, so the button's is worked out under the same
            // "THE BRIDGE" scope as the view uses. The activation takes effect in the next frame,
            // hence the `draw` after it.
            ImGui::PushID("THE BRIDGE");
            id = ImGui::GetID(button);
            ImGui::PopID();
        });
        ImGui::ActivateItemByID(id);
        draw();
    }
    // Draws until the fetch has answered; the frames drawn while it ran.
    int frames_until_answered() {
        const int before = frames;
        // At most 6000 rounds of 5 ms, about 30 s or a little more, so a fetch that never answers
        // fails the test instead of hanging it.
        for (int i = 0; i < 6000 && app.settings_page.bridge_fetch; ++i) {
            std::this_thread::sleep_for(5ms);
            draw();
        }
        return frames - before;
    }

    // Members are destroyed in reverse order: `app` goes before the `os` it points to, and the
    // server last.
    test::HttpStandIn server;
    platform::TempFolder program;
    platform::FakeOs os;
    app::App app;
    int frames = 0;
};

TEST_F(FetchItFrames, FramesKeepComingWhileTheBridgeArrives) {
    offer("/memlink.exe");
    server.serve_slowly("/memlink.exe", k_marked, 8, 20ms);
    draw();
    press("FETCH IT");
    // A fetch on the window's thread would have finished inside the press, leaving the slot
    // already empty.
    ASSERT_TRUE(app.settings_page.bridge_fetch) << "the fetch ran on the window's thread";
    EXPECT_GT(frames_until_answered(), 3);
    EXPECT_EQ(app.settings_page.machine_last_press, "the bridge is now at " + program / "memlink.exe");
    EXPECT_EQ(platform::read_file(program / "memlink.exe").value_or(""), k_marked);
}

TEST_F(FetchItFrames, StopEndsTheFetchWithNothingInstalled) {
    offer("/stalled");
    server.serve_stalling("/stalled", "MZ", 3u << 20);
    draw();
    press("FETCH IT");
    ASSERT_TRUE(app.settings_page.bridge_fetch);
    // Waits for the first bytes, so that STOP meets a download under way and not one still asking
    // for the release list.
    for (int i = 0; i < 6000 && app.settings_page.bridge_fetch->shared->received == 0; ++i) {
        std::this_thread::sleep_for(5ms);
        draw();
    }
    // The two bytes of "MZ" show as 1 KB, and the promised 3 << 20 = 3,145,728 bytes as 3.0 MB.
    EXPECT_EQ(fetching_bridge_text(app.settings_page.bridge_fetch->shared->received,
                                   app.settings_page.bridge_fetch->shared->total),
              "fetching the bridge \u00b7 1 KB of 3.0 MB");
    press("STOP");
    frames_until_answered();
    EXPECT_EQ(app.settings_page.machine_last_press, std::string(updater::k_bridge_fetch_stopped));
    // The stop leaves no file under the bridge's name, not even a partial one.
    EXPECT_EQ(platform::file_kind(program / "memlink.exe"), platform::FileKind::Missing);
}

}  // namespace
}  // namespace vd::settings
