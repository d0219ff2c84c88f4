/*
 * Checks the page's logic apart from a real desktop: a fake machine and a temporary folder stand
 * in for programs, environment and dialogs, and the last test draws whole frames without a window.
 * Lists of companions are built in memory, passed to the page's functions and compared afterwards,
 * so order matters within a test: later expectations rest on what earlier calls left in the list
 * or form. The dialog tests use two threads, one blocked inside the dialog call and the test's
 * own, which decides when the answer arrives.
 */
#include "app/companions_page/companions_page.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/app.h"
#include "platform/fake/fake_os.h"
#include "platform/fake/temp_folder.h"
#include "platform/paths.h"
#include "support/test_gui.h"

namespace vd::app {
namespace {

using platform::TempFolder;

// A machine whose file dialog answers only when the test lets it.
class SlowDialogOs : public platform::FakeOs {
  public:
    // Blocks its caller until answer() is called, so it has to run off the test's thread. The wait
    // releases the mutex, which lets the other two methods in. The answer is never cleared, so one
    // instance serves one held dialog; a second call would return at once.
    Result<std::optional<std::string>> choose_path(platform::FileDialogKind, std::string_view) override {
        std::unique_lock lock(mutex_);
        open_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return answer_.has_value(); });
        return answer_;
    }
    void answer(std::string path) {
        std::lock_guard lock(mutex_);
        answer_ = path;
        changed_.notify_all();
    }
    // Returns only once choose_path has been entered, so what the test does next surely happens
    // with the dialog open. The flag stays set, so calling this late does not hang.
    void wait_until_open() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return open_; });
    }

  private:
    std::mutex mutex_;
    // Shared by both waits, for the opening and for the answer; each has its own predicate, so a
    // wake meant for the other is harmless.
    std::condition_variable changed_;
    bool open_ = false;
    std::optional<std::string> answer_;
};

// Polls until the dialog's answer has been taken.
void settle(AddProgramForm& form) {
    // Gives up after 5000 tries of 2 ms, at least 10 seconds, without failing by itself; the
    // expectations after the call catch an answer that never came.
    for (int i = 0; i < 5000 && take_dialog_answer(form); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

TEST(CompanionsPage, KnownToolsComeFromTheProgramFoldersAndTheEngineer) {
#ifdef _WIN32
    GTEST_SKIP() << "the program-folder fixture does not hold under Wine yet";
#endif
    TempFolder temp;
    platform::FakeOs os;
    os.set_env("ProgramFiles(x86)", temp / "x86");
    os.set_env("ProgramFiles", temp / "p");
    // SimHub is in both program folders, and the 32-bit copy must win. Crew Chief's 32-bit
    // candidate below is a folder, so the search has to go on to the second one.
    const std::string simhub_x86 = temp.write("x86/SimHub/SimHubWPF.exe", "x");
    temp.write("p/SimHub/SimHubWPF.exe", "x");
    temp.make_folder("x86/Britton IT Ltd/CrewChiefV4/CrewChiefV4.exe");  // a folder is no program
    const std::string crew = temp.write("p/Britton IT Ltd/CrewChiefV4/CrewChiefV4.exe", "x");
    // Never written to disk, yet expected in the result: the engineer's path is taken as given.
    const std::optional<std::string> engineer = temp / "Lapwise/lapwise.exe";

    EXPECT_EQ(known_tools(os, engineer, {}),
              (std::vector<KnownTool>{{"SimHub", simhub_x86}, {"Crew Chief", crew}, {"Lapwise", *engineer}}));
    // Listed at its exact path it is not offered again; a copy elsewhere does not count.
    const std::vector<kept::Companion> listed{new_companion("Sim", simhub_x86), new_companion("E", *engineer),
                                              new_companion("Crew copy", temp / "copy/CrewChiefV4.exe")};
    EXPECT_EQ(known_tools(os, engineer, listed), (std::vector<KnownTool>{{"Crew Chief", crew}}));

    // Without the variables the usual folders are looked in, which this machine does not have.
    platform::FakeOs bare;
    EXPECT_TRUE(known_tools(bare, std::nullopt, {}).empty());

    // With the game's Proton prefix its drive_c is the Windows world the tools live in.
    const std::string prefix = temp / "compatdata/244210";
    const std::string in_prefix =
        temp.write("compatdata/244210/pfx/drive_c/Program Files (x86)/SimHub/SimHubWPF.exe", "x");
    // The variables set above still point at a Crew Chief, but it is not expected: a prefix
    // replaces the machine's program folders and does not add to them.
    EXPECT_EQ(known_tools(os, std::nullopt, {}, prefix), (std::vector<KnownTool>{{"SimHub", in_prefix}}));
}

TEST(CompanionsPage, AddTakesARegularFileAndNamesItByItsStem) {
    TempFolder temp;
    const std::string crew = temp.write("tools/CrewChiefV4.exe", "x");
    std::vector<kept::Companion> list;
    AddProgramForm form;

    form.name_text = "   ";
    form.path_text = "  " + crew + "\t";
    EXPECT_TRUE(add_program(form, list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], new_companion("CrewChiefV4", crew));
    EXPECT_EQ(list[0].delay, 2.0f);
    EXPECT_TRUE(list[0].enabled && list[0].close_with_game && list[0].args.empty());
    EXPECT_EQ(form.message, "CrewChiefV4 added");
    EXPECT_TRUE(form.message_ok);
    EXPECT_TRUE(form.name_text.empty() && form.path_text.empty());

    // Nothing typed, a folder and a missing file are refused alike. The typed name must survive,
    // so the user can correct the path alone.
    for (const std::string& refused : {std::string(), temp / "tools", temp / "gone.exe"}) {
        form.name_text = "Named";
        form.path_text = refused;
        EXPECT_FALSE(add_program(form, list));
        EXPECT_EQ(form.message, refused + " is not a program here");
        EXPECT_FALSE(form.message_ok);
        EXPECT_EQ(form.name_text, "Named");
    }
    EXPECT_EQ(list.size(), 1u);
}

TEST(CompanionsPage, AnAddDropsTheOpenDialogOnlyWhenItSucceeds) {
    TempFolder temp;
    const std::string dash = temp.write("Dash/dash.exe", "x");
    std::vector<kept::Companion> list;
    {
        // Declared before the form and so destroyed after it, since the form's dialog call runs on
        // this object.
        SlowDialogOs os;
        AddProgramForm form;
        ASSERT_TRUE(form.pick.press(os, platform::FileDialogKind::File, "t"));
        os.wait_until_open();
        form.path_text = "/not/here.exe";
        EXPECT_FALSE(add_program(form, list));  // refused: the dialog's answer still comes
        EXPECT_TRUE(take_dialog_answer(form));
        // A lone space counts as blank, so the chosen file's stem, "dash", replaces it. The path
        // field is overwritten even though it held text.
        form.name_text = " ";
        os.answer(dash);
        settle(form);
        EXPECT_EQ(form.path_text, dash);
        EXPECT_EQ(form.name_text, "dash");
        EXPECT_FALSE(form.pick.choosing());
    }
    {
        SlowDialogOs os;
        AddProgramForm form;
        ASSERT_TRUE(form.pick.press(os, platform::FileDialogKind::File, "t"));
        os.wait_until_open();
        form.name_text = "Dash";
        form.path_text = dash;
        EXPECT_TRUE(add_program(form, list));  // added: the later answer is lost
        EXPECT_TRUE(form.pick.choosing());     // while its dialog is still open
        os.answer(temp / "other.exe");
        settle(form);
        EXPECT_FALSE(form.pick.choosing());
        // Had the answer not been dropped, other.exe would now stand in the form the add had just
        // emptied.
        EXPECT_TRUE(form.path_text.empty());
        EXPECT_EQ(form.name_text, "");
    }
    {
        // A typed name is kept when a file is chosen.
        platform::FakeOs os;
        os.queue_dialog_answer(std::optional<std::string>(dash));
        AddProgramForm form;
        form.name_text = "My dash";
        ASSERT_TRUE(form.pick.press(os, platform::FileDialogKind::File, "t"));
        settle(form);
        EXPECT_EQ(form.name_text, "My dash");
        EXPECT_EQ(form.path_text, dash);
    }
}

TEST(CompanionsPage, CardPressesMoveRemoveAndStart) {
    TempFolder temp;
    platform::FakeOs os;
    const std::string a = temp.write("a/a.exe", "x");
    std::vector<kept::Companion> list{new_companion("A", a), new_companion("B", temp / "b.exe"),
                                      new_companion("C", a)};
    using K = CardPress::Kind;
    // A false result here means no notice, not a failure; moves and removals never give one in
    // this test, so the list itself has to be checked.
    EXPECT_FALSE(apply_card_press(os, list, {K::Up, 0}));  // nothing above the first
    EXPECT_FALSE(apply_card_press(os, list, {K::Down, 2}));
    EXPECT_FALSE(apply_card_press(os, list, {K::Down, 0}));
    EXPECT_EQ(list[0].name, "B");
    EXPECT_EQ(list[1].name, "A");
    // The order goes from A, B, C to B, A, C with the Down above, then to B, C, A. Index 2 below
    // is therefore A, whose file exists, and index 0 is B, whose file does not.
    EXPECT_FALSE(apply_card_press(os, list, {K::Up, 2}));
    EXPECT_EQ(list[1].name, "C");
    EXPECT_EQ(apply_card_press(os, list, {K::StartNow, 2}), "A started");
    EXPECT_EQ(apply_card_press(os, list, {K::StartNow, 0}), temp / "b.exe" + " is not there");
    EXPECT_EQ(os.started().size(), 1u);
    EXPECT_FALSE(apply_card_press(os, list, {K::Remove, 0}));
    // An index past the end is ignored: C and A remain.
    EXPECT_FALSE(apply_card_press(os, list, {K::Remove, 5}));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "C");
}

TEST(CompanionsPage, EngineerCardsFillColumnsOf300Points) {
    // The widths fit columns of 300 with gaps of 14: two need 2 * 300 + 14 = 614, three need 3 *
    // 300 + 2 * 14 = 928. Even a width of 0 gives one column.
    const std::pair<float, int> cases[] = {{0, 1}, {299, 1}, {300, 1}, {613, 1}, {614, 2}, {928, 3}};
    for (const auto& [width, columns] : cases)
        EXPECT_EQ(engineer_columns(width), columns) << width;
    for (const EngineerCard& card : k_engineer_cards)
        EXPECT_TRUE(card.address.starts_with("https://")) << card.address;
}

TEST(CompanionsPage, DrawsWithoutAWindowAndSavesOnlyOnAChange) {
    TempFolder temp;
    platform::FakeOs os;
    kit::TestGui gui;
    kept::Settings kept;
    std::optional<Notice> notice;
    AddProgramForm form;
    std::optional<std::string> engineer;
    // Holds references to the settings and the form, so the companions put in below are seen by
    // the next draw without building this again.
    const CompanionsPageParts parts{kept, notice, 0, engineer, form, os, temp.path(), nullptr};
    for (double t : {0.1, 0.2}) {
        gui.frame_at(t, [&] { EXPECT_FALSE(draw_companions_page(parts)); });
    }
    kept.companions = {new_companion("A", "/a.exe"), new_companion("B", "/b.exe")};
    kept.companions[1].enabled = false;
    gui.frame_at(0.3, [&] { EXPECT_FALSE(draw_companions_page(parts)); });
    // No frame reported a change, so no settings file may have appeared in the data folder.
    EXPECT_EQ(platform::file_kind(temp / "velodeck-settings.json"), platform::FileKind::Missing);
}

}  // namespace
}  // namespace vd::app
