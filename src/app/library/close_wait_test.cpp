/*
 * Plays the worker of a single dropped car to check when a held close is sent. The fixture puts an
 * item in the copying state and keeps the sending end of its channel; a test sends the answer when
 * it wants the copy to end. Nothing changes until take_install_answers has read that answer, which
 * draw() does ahead of the card and the windowless test does by hand. The commands taken from the
 * window handle show whether a Close went out.
 */
#include "app/library/close_wait.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/app.h"
#include "app/library/add_content.h"
#include "support/widget_test_gui.h"

namespace vd::app {
namespace {

using chrome::ViewportCommand;

// A window asked to close while a dropped car is copied into the game, frame after frame.
class CloseWaitFrames : public kit::WidgetGui {
  protected:
    CloseWaitFrames() {
        ImGui::GetIO().DisplaySize = {900, 640};
        app.window = std::make_shared<chrome::WindowHandle>();
        auto [sender, receiver] = channel<InstallAnswer>();
        answer = std::move(sender);
        DroppedItem entry{
            InstallCopying{std::move(receiver)},
            ac::FoundItem{"abc", "Abc GT", std::nullopt, ac::FolderSource{"/drop/abc"}, ac::ContentKind::Car},
            std::nullopt, std::make_shared<ac::InstallProgress>()};
        // Shifting by 20 turns these into MiB: 100 of 300 are written.
        entry.progress->expected = 300u << 20;
        entry.progress->written = 100u << 20;
        app.dropped.items.push_back(std::move(entry));
    }
    // One frame of the close wait; the commands it sent the window.
    std::vector<ViewportCommand> draw() {
        // Answers are read first, so one sent before draw() already counts in that same frame.
        frame([&] {
            take_install_answers(app.dropped);
            draw_close_wait(app, {900, 640});
        });
        return app.window->take_pending().commands;
    }

    App app;
    Sender<InstallAnswer> answer;
};

TEST_F(CloseWaitFrames, TheWindowWaitsForTheCopyAndClosesOnceItIsIn) {
    EXPECT_EQ(copies_under_way(app),
              std::vector<std::string>{"CAR Abc GT: " + copying_text(app.dropped.items[0].progress.get())});
    ASSERT_TRUE(hold_close_for_copies(app)) << "a copy is under way";
    EXPECT_TRUE(draw().empty());
    EXPECT_TRUE(draw().empty()) << "still copying";

    // A string is the answer of a copy that went in; it takes the item out of the copying state.
    answer.send(std::string("/games/ac/content/cars/abc"));
    EXPECT_EQ(draw(), std::vector{ViewportCommand::Close});
    EXPECT_FALSE(hold_close_for_copies(app)) << "nothing left to wait for";
    EXPECT_TRUE(draw().empty()) << "one close";
}

TEST_F(CloseWaitFrames, AMinimisedWindowClosesOnceTheCopyIsInWithoutAFrame) {
    ASSERT_TRUE(hold_close_for_copies(app));
    // Still copying: the close stays held, and asked stays set for the second call below.
    EXPECT_FALSE(close_when_copies_end(app));
    answer.send(std::string("/games/ac/content/cars/abc"));
    take_install_answers(app.dropped);
    EXPECT_TRUE(close_when_copies_end(app));
    EXPECT_EQ(app.window->take_pending().commands, std::vector{ViewportCommand::Close});
}

TEST_F(CloseWaitFrames, KeepingTheWindowOpenForgetsTheCloseAndStoppingLetsItGo) {
    ASSERT_TRUE(hold_close_for_copies(app));
    // Set by hand in place of a click; without asked, the end of the copy has no close to send.
    app.dropped.close_wait.asked = false;  // "Keep the window open"
    answer.send(std::string("/games/ac/content/cars/abc"));
    EXPECT_TRUE(draw().empty()) << "the copy ending does not close a window the player kept";

    // Another copy, stopped: it is told to stop and the window goes at once.
    auto [sender, receiver] = channel<InstallAnswer>();
    DroppedItem& entry = app.dropped.items[0];
    // The new sender never answers, so this item stays in the copying state to the end of the
    // test.
    entry.state = InstallCopying{std::move(receiver)};
    entry.progress = std::make_shared<ac::InstallProgress>();
    ASSERT_TRUE(hold_close_for_copies(app));
    stop_copies_and_close(app);
    EXPECT_TRUE(entry.progress->stop.load());
    EXPECT_EQ(app.window->take_pending().commands, std::vector{ViewportCommand::Close});
    // The item still counts as copying here, so it is letting_go alone that lets the close
    // through.
    EXPECT_FALSE(hold_close_for_copies(app)) << "the close that follows is not held";
}

}  // namespace
}  // namespace vd::app
