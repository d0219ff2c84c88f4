#include "instance/crash_note.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "base/thread.h"
#include "base/version.h"
#include "platform/fake/temp_folder.h"
#include "platform/platform.h"

namespace vd::instance {
namespace {

std::string note_in(const platform::TempFolder& temp) {
    return platform::read_file(temp / "data/velodeck-crash.txt").value_or("(no note)");
}

TEST(CrashNote, SevenLines) {
    EXPECT_EQ(
        crash_note_text({"index out of range", "src/app/app.cpp:42"}),
        "Velodeck " + std::string(app_version()) +
            " stopped unexpectedly.\n"
            "\n"
            "What: index out of range\n"
            "Where: src/app/app.cpp:42\n"
#ifdef _WIN32
            "System: windows x86_64\n"
#else
            "System: linux x86_64\n"
#endif
            "\n"
            "Send this file to the authors with what you were doing \u2014 it says nothing about you.\n");
}

TEST(CrashNote, TakesTheMessageOnlyWhenItIsText) {
    const auto where = std::source_location::current();
    const auto what_of = [&](auto thrown) {
        return describe_failure(std::make_exception_ptr(thrown), where).what;
    };
    EXPECT_EQ(what_of(std::runtime_error("car " + std::to_string(7) + " has no data")), "car 7 has no data");
    EXPECT_EQ(what_of(std::string("composed")), "composed");
    EXPECT_EQ(what_of("fixed"), "fixed");
    EXPECT_EQ(what_of(42), "");
    EXPECT_EQ(describe_failure(nullptr, where).what, "");
    EXPECT_EQ(describe_failure(nullptr, where).where,
              "src/instance/crash_note_test.cpp:" + std::to_string(where.line()));
}

TEST(CrashNote, AFailingWorkerLeavesTheNoteAndTheProgramRunsOn) {
    platform::TempFolder temp;
    // The handlers stay for the rest of the test program: they hold their own copy of the folder.
    install_crash_note([folder = temp / "data"] { return folder; });
    const auto started = std::source_location::current();
    auto worker = start_named_thread("scan-content", [] { throw std::out_of_range("no such car"); });
    ASSERT_TRUE(worker);
    worker->join();
    EXPECT_EQ(note_in(temp), crash_note_text({"no such car", "src/instance/crash_note_test.cpp:" +
                                                                 std::to_string(started.line() + 1)}));

    // Two at once: the note is one of them, whole.
    std::vector<std::jthread> workers;
    for (const char* what : {"first", "second"}) {
        workers.push_back(
            std::move(*start_named_thread("ask-the-machine", [what] { throw std::runtime_error(what); })));
    }
    workers.clear();
    const std::string note = note_in(temp);
    EXPECT_TRUE(note.find("What: first\n") != std::string::npos ||
                note.find("What: second\n") != std::string::npos)
        << note;
    EXPECT_EQ(std::count(note.begin(), note.end(), '\n'), 7);
    EXPECT_EQ(platform::list_folder(temp / "data")->size(), 1u);
    set_worker_failure_hook(nullptr);
}

TEST(CrashNote, AFolderThatCannotBeMadeMeansNoNote) {
    platform::TempFolder temp;
    temp.write("data", "a file where the folder should be");
    write_crash_note(temp / "data", {"boom", "x.cpp:1"});
    EXPECT_EQ(platform::read_file(temp / "data").value(), "a file where the folder should be");
}

#ifndef _WIN32
TEST(CrashNoteDeathTest, AnEndingFailureWritesTheNoteThenReportsAsBefore) {
    platform::TempFolder temp;
    EXPECT_DEATH(
        {
            install_crash_note([&] { return temp / "data"; });
            std::thread([] { throw std::runtime_error("the plan is broken"); }).join();
        },
        "terminate called after throwing.*the plan is broken");
    EXPECT_NE(note_in(temp).find("What: the plan is broken\n"), std::string::npos) << note_in(temp);
}

#endif

}  // namespace
}  // namespace vd::instance
