/*
 * Checks the settings rows on two levels: the pure rules run over tables of values, and the rows
 * themselves are drawn frame by frame in a test window with a simulated pointer. The folder tests
 * swap the machine's dialog for one that blocks until the test answers it, so an open dialog is a
 * state a test can hold. Such a test presses Browse, gives an answer, then draws until the slot no
 * longer waits; each press that opens a dialog is answered before the test ends.
 */
#include "app/settings/rows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "kit/button.h"
#include "platform/fake/eventually.h"
#include "platform/fake/fake_os.h"
#include "platform/fake/temp_folder.h"
#include "platform/paths.h"
#include "support/widget_test_gui.h"

namespace vd::settings {
namespace {

TEST(PathFromText, TrimsBlanksAndExpandsOnlyTildeSlash) {
    struct Case {
        std::string_view text;
        std::optional<std::string_view> home;
        std::optional<std::string> path;
    };
    // Joined by the platform's own rule, so the expected path does not depend on which separator
    // it puts in.
    const std::string under_home = platform::join("/home/kim", "games/ac");
    const Case cases[] = {
        {"", "/home/kim", std::nullopt},
        {" \t\u00a0 ", "/home/kim", std::nullopt},
        {"  /srv/ac  ", "/home/kim", "/srv/ac"},
        {"~/games/ac", "/home/kim", under_home},
        {" ~/games/ac ", "/home/kim", under_home},
        {"~/games/ac", std::nullopt, "~/games/ac"},
        {"~", "/home/kim", "~"},
        {"~\\games", "/home/kim", "~\\games"},
        {"a~/b", "/home/kim", "a~/b"},
    };
    // The text is printed in quotes because a failing case made of blanks would otherwise be
    // invisible.
    for (const Case& c : cases) {
        EXPECT_EQ(path_from_text(c.text, c.home), c.path) << "\"" << c.text << "\"";
    }
}

TEST(PathFromText, ReadsHomeFromTheMachine) {
    platform::FakeOs os;
    // Runs before HOME is set: with no home known the tilde stays in the text.
    EXPECT_EQ(path_from_text("~/x", os), "~/x");
    os.set_env("HOME", "/home/kim");
    EXPECT_EQ(path_from_text("~/x", os), platform::join("/home/kim", "x"));
}

TEST(CheckFolder, WarnsUnlessTheFolderHoldsTheEntry) {
    platform::TempFolder temp;
    const std::string game = temp.make_folder("game");
    temp.make_folder("game/content");
    const std::string empty = temp.make_folder("empty");
    const std::string file = temp.write("file.txt", "x");
    const std::string entry_is_file = temp.make_folder("docs");
    temp.write("docs/content", "not a folder, still the entry");
    // Only the name is built; nothing is made on disk under it.
    const std::string missing = temp / "missing";

    EXPECT_EQ(check_folder(std::nullopt, "content"), std::nullopt);
    EXPECT_EQ(check_folder(game, "content"), std::nullopt);
    EXPECT_EQ(check_folder(entry_is_file, "content"), std::nullopt);
    EXPECT_EQ(check_folder(missing, "content"), missing + " is not a folder");
    EXPECT_EQ(check_folder(file, "content"), file + " is not a folder");
    // The folder exists here, so the warning is about the entry and not the path.
    EXPECT_EQ(check_folder(empty, "content"),
              empty + " has no content in it \u2014 is that the right folder?");
}

TEST(RowWidths, NarrowHostsShrinkTheLabelColumnAndKeepFieldsInside) {
    EXPECT_FLOAT_EQ(label_column_width(800), 190);  // a wide host: the usual column
    // 38 % of 304 is 115.52, between the two limits. For 800 it would be 304, cut to 190, and for
    // 150 it would be 57, raised to 90.
    EXPECT_FLOAT_EQ(label_column_width(304), 304 * 0.38f);
    EXPECT_FLOAT_EQ(label_column_width(150), 90);
    struct Case {
        float remaining, beside, width;
    };
    // The fourth row leaves 200 - 130 = 70, which is raised to 120. The last leaves 0 - 6 = -6 and
    // still gives 1, so the width stays positive even in a full row.
    const Case cases[] = {
        {500, 6, 494},    // room enough: all but what follows
        {200, 6, 194},    // under 120 is never reached while the row has room
        {100, 6, 94},     // a row narrower than 120: the field stops at its end
        {200, 130, 120},  // a folder row keeps 120 for the text and lets Browse go on
        {0, 6, 1},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(field_width(c.remaining, c.beside), c.width) << c.remaining;
}

TEST(ActionButton, WidthIsTheLabelPlusFortyAndAtLeast120) {
    EXPECT_EQ(action_button_width(0), 120);
    EXPECT_EQ(action_button_width(8), 120);
    // 80 + 40 is exactly the least width, so 81 is the first whole label width that makes the
    // button grow.
    EXPECT_EQ(action_button_width(80), 120);
    EXPECT_EQ(action_button_width(81), 121);
    EXPECT_EQ(action_button_width(200), 240);
}

TEST(BrowseAnswer, OnlyAChosenPathReplacesTheText) {
    using enum instance::BrowseSlot::Outcome;
    const BrowseResult waiting = take_browse_answer({Waiting, {}});
    EXPECT_TRUE(waiting.repaint_soon);
    EXPECT_FALSE(waiting.new_text || waiting.failure);

    EXPECT_EQ(take_browse_answer({Chosen, "/srv/ac"}).new_text, "/srv/ac");
    // Both outcomes give an entirely empty result: the caller keeps its text, shows no warning and
    // asks for no early repaint.
    for (auto gone : {Cancelled, Nothing}) {
        const BrowseResult r = take_browse_answer({gone, {}});
        EXPECT_FALSE(r.new_text || r.failure || r.repaint_soon);
    }
    const BrowseResult failed =
        take_browse_answer({Failed, "no dialog program (zenity or kdialog) was found"});
    EXPECT_FALSE(failed.new_text);
    EXPECT_EQ(failed.failure, "no dialog program (zenity or kdialog) was found");
}

// A machine whose folder dialog stays open until the test answers it.
class HeldDialogOs : public platform::FakeOs {
  public:
    // Blocks the calling thread until `answer` has stored a value. The call is recorded before the
    // wait, so `opened` and `last_title` can be read while the dialog is still open.
    Result<std::optional<std::string>> choose_path(platform::FileDialogKind kind,
                                                   std::string_view title) override {
        {
            // Held only for this block. The mutex is not recursive, so taking it again below while
            // still holding it would be an error.
            std::lock_guard lock(mutex_);
            ++opened_;
            last_kind_ = kind;
            last_title_ = std::string(title);
        }
        std::unique_lock lock(mutex_);
        // The condition is tested before sleeping, so an answer given before the dialog got here
        // is not lost.
        released_.wait(lock, [&] { return answer_.has_value(); });
        auto answer = std::move(*answer_);
        // A moved-from optional still counts as filled; without the reset the next dialog would
        // return at once.
        answer_.reset();
        return answer;
    }
    void answer(Result<std::optional<std::string>> a) {
        {
            std::lock_guard lock(mutex_);
            answer_ = std::move(a);
        }
        // Notified after the lock is released, so the woken thread need not wait for this one to
        // let go of the mutex.
        released_.notify_all();
    }
    int opened() const {
        std::lock_guard lock(mutex_);
        return opened_;
    }
    std::string last_title() const {
        std::lock_guard lock(mutex_);
        return last_title_;
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable released_;
    // The outer optional is empty until the test answers. Inside it, the Result is either a
    // failure or an optional path, where no path means the dialog was cancelled.
    std::optional<Result<std::optional<std::string>>> answer_;
    int opened_ = 0;
    platform::FileDialogKind last_kind_ = platform::FileDialogKind::File;
    std::string last_title_;
};

// Plays the caller's part: the text and the Browse state live here and are handed to the row again
// in every frame.
class Rows : public kit::WidgetGui {
  protected:
    void draw_folder() {
        // Set again in each frame so that the row stays where `press_browse` points.
        ImGui::SetCursorScreenPos({20, 20});
        folder_field_row("INSTALL FOLDER", "not found", text, browse, os);
    }
    // Where the Browse button stands: the right end of the 800-point wide test window.
    void press_browse() {
        // Moving, pressing and releasing each get a frame of their own, because the row sees the
        // pointer only when it is drawn.
        pointer(760, 35);
        frame([&] { draw_folder(); });
        button(true);
        frame([&] { draw_folder(); });
        button(false);
        frame([&] { draw_folder(); });
    }
    // Draws until the dialog's answer has been taken in.
    void until_answered() {
        // The answer comes from another thread, so no fixed number of frames would do. Each try
        // has to draw, since it is the row that takes the answer from the slot.
        ASSERT_TRUE(platform::eventually([&] {
            frame([&] { draw_folder(); });
            return !browse.slot.choosing();
        }));
    }

    // Declared before `browse` and so destroyed after it: the slot's dialog call runs on this
    // object.
    HeldDialogOs os;
    std::string text = "/typed/by/hand";
    FolderBrowse browse;
};

TEST_F(Rows, BrowseOpensOneFolderDialogAndAChosenFolderReplacesTheText) {
    press_browse();
    ASSERT_TRUE(browse.slot.choosing());
    // The slot is choosing as soon as the button is pressed, but the call on the other thread may
    // start later, hence the wait.
    EXPECT_TRUE(platform::eventually([&] { return os.opened() > 0; }));
    EXPECT_EQ(os.last_title(), "Choose a folder");

    press_browse();  // while it is open: nothing more
    EXPECT_EQ(os.opened(), 1);
    EXPECT_EQ(text, "/typed/by/hand");

    os.answer(std::optional<std::string>("/srv/assettocorsa"));
    until_answered();
    EXPECT_EQ(text, "/srv/assettocorsa");
    EXPECT_FALSE(browse.failure);
}

TEST_F(Rows, ACancelledDialogKeepsTheText) {
    press_browse();
    // A successful Result without a path: the dialog was closed with nothing chosen, which is not
    // a failure.
    os.answer(std::optional<std::string>());
    until_answered();
    EXPECT_EQ(text, "/typed/by/hand");
}

TEST_F(Rows, NoDialogProgramIsShownAsAWarningUntilTheNextPress) {
    press_browse();
    os.answer(std::unexpected(Error{"no dialog program was found"}));
    until_answered();
    EXPECT_EQ(text, "/typed/by/hand");
    EXPECT_EQ(browse.failure, "no dialog program was found");
    // One more frame with the failure already set, so the check does not depend on the frame that
    // took the answer also drawing the warning.
    frame([&] { draw_folder(); });
    EXPECT_TRUE(drew(kit::theme_colour(kit::Slot::accent_warm)));

    press_browse();
    // The old warning goes with the press itself, while the new dialog is still unanswered.
    EXPECT_FALSE(browse.failure);
    // Releases the blocked dialog call before the fixture is torn down.
    os.answer(std::optional<std::string>());
    until_answered();
}

TEST_F(Rows, ClickingAToggleRowsLabelFlipsItLikeTheSwitch) {
    bool value = false;
    bool changed = false;
    const auto draw = [&] {
        ImGui::SetCursorScreenPos({20, 20});
        // Overwritten in each frame, so after a click it tells only what the last frame, the one
        // with the release, reported.
        changed = toggle_row(value, "Calm", "No rings behind the pages.");
    };
    // The row starts at x = 20 and the switch ends at 60, so 80 falls on the label and 40, used
    // below, on the switch.
    pointer(80, 31);  // on the label, right of the 40-point switch
    frame(draw);
    button(true);
    frame(draw);
    button(false);
    frame(draw);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(value);

    pointer(40, 31);  // on the switch
    button(true);
    frame(draw);
    button(false);
    frame(draw);
    EXPECT_TRUE(changed);
    EXPECT_FALSE(value);
    // A frame without new input: the change is reported once and not repeated.
    frame(draw);
    EXPECT_FALSE(changed);
}

TEST_F(Rows, ActionButtonsTakeTheirLabelsWidth) {
    kit::Response one, long_one;
    frame([&] {
        one = action_button("X", false);
        long_one = action_button("SAVE AND LOOK AGAIN WITH A LONG LABEL", true);
    });
    EXPECT_FLOAT_EQ(one.rect.GetWidth(), 120);
    EXPECT_FLOAT_EQ(one.rect.GetHeight(), 34);
    // Measured with the font in use instead of a fixed number, so the expected width follows the
    // font.
    const float label =
        kit::text_size("SAVE AND LOOK AGAIN WITH A LONG LABEL", {kit::Family::Display, 14.56f}).x;
    EXPECT_FLOAT_EQ(long_one.rect.GetWidth(), label + 40);
}

TEST_F(Rows, AnAbsentValueReadsNotFoundInTheWarmColourAndAnEmptyOneDoesNot) {
    // An empty string is a value that happens to be blank; only an absent one counts as not found.
    frame([&] { value_row("NAME", std::string()); });
    EXPECT_FALSE(drew(kit::theme_colour(kit::Slot::accent_warm)));
    frame([&] { value_row("NAME", std::nullopt); });
    EXPECT_TRUE(drew(kit::theme_colour(kit::Slot::accent_warm)));
}

TEST_F(Rows, RowsInASectionStopAtItsInnerEdge) {
    float inner_right = 0, after_right = 0;
    frame([&] {
        ImGui::SetCursorScreenPos({0, 0});
        settings_section("THE GAME", [&] {
            std::string t;
            text_field_row("WHERE", "", t, false);
            // Read inside the body, where the section has narrowed the region; the second reading
            // below shows that the full width is given back.
            inner_right = ImGui::GetContentRegionMaxAbs().x;
        });
        after_right = ImGui::GetContentRegionMaxAbs().x;
    });
    // 800 wide less the window's padding; the section keeps 18 points inside its right edge.
    const float window_right = 800 - ImGui::GetStyle().WindowPadding.x;
    EXPECT_FLOAT_EQ(inner_right, window_right - 18);
    EXPECT_FLOAT_EQ(after_right, window_right);
}

TEST_F(Rows, ATextRowInANarrowCardEndsInsideIt) {
    float field_right = 0;
    frame([&] {
        ImGui::SetCursorScreenPos({0, 0});
        ImGui::BeginChild("card", {340, 200});
        settings_section("JOIN", [&] {
            std::string t;
            text_field_row("SERVER ADDRESS", "host:port", t, false);
            // The furthest point reached by what was drawn so far, taken inside the body before
            // the section closes its frame.
            field_right = ImGui::GetCurrentWindow()->DC.CursorMaxPos.x;
        });
        ImGui::EndChild();
    });
    // The lower bound makes sure a field was really drawn; without it a field shrunk to nothing
    // would pass.
    EXPECT_GT(field_right, 200);
    EXPECT_LE(field_right, 340 - 18);
}

}  // namespace
}  // namespace vd::settings
