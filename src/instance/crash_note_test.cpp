/*
 * Follows a failure from the thrown value to the file on disk: describe_failure turns it into a
 * FailureReport, crash_note_text into seven lines, and write_crash_note or the installed handlers
 * put those into velodeck-crash.txt. Each test that touches the disk has a temporary folder of its
 * own. Handlers belong to the whole process, so endings that kill it run inside EXPECT_DEATH's
 * child, and the parent then reads the note the child left. Several expectations count source
 * lines relative to a marker, so the distance between marker and marked line must stay as it is.
 */
#include "instance/crash_note.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <stdexcept>
#include <thread>
#include <tuple>

#include "base/thread.h"
#include "base/version.h"
#include "platform/fake/temp_folder.h"
#include "platform/platform.h"

namespace vd::instance {
namespace {

// A missing note reads as "(no note)", so a failed comparison tells it apart from a note that is
// there but empty.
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
    // Taking the value by copy turns the literal "fixed" into a const char*, the type a thrown
    // literal has. The exception is a temporary that is gone before the comparison, so the report
    // has to own its text.
    const auto what_of = [&](auto thrown) {
        return describe_failure(std::make_exception_ptr(thrown), where).what;
    };
    EXPECT_EQ(what_of(std::runtime_error("car " + std::to_string(7) + " has no data")), "car 7 has no data");
    EXPECT_EQ(what_of(std::string("composed")), "composed");
    EXPECT_EQ(what_of("fixed"), "fixed");
    // An int carries no text, and a null exception_ptr holds nothing to rethrow; both must give an
    // empty message instead of failing.
    EXPECT_EQ(what_of(42), "");
    EXPECT_EQ(describe_failure(nullptr, where).what, "");
    EXPECT_EQ(describe_failure(nullptr, where).where,
              "src/instance/crash_note_test.cpp:" + std::to_string(where.line()));
}

TEST(CrashNote, AFailingWorkerLeavesTheNoteAndTheProgramRunsOn) {
    platform::TempFolder temp;
    // The handlers stay for the rest of the test program: they hold their own copy of the folder.
    install_crash_note([folder = temp / "data"] { return folder; });
    // The worker has to start on the very next line: the note names the call to
    // start_named_thread, and the expectation below finds it as this line plus one.
    const auto started = std::source_location::current();
    auto worker = start_named_thread("scan-content", [] { throw std::out_of_range("no such car"); });
    ASSERT_TRUE(worker);
    // Joining first means the worker is through with its failure before the note is read. Getting
    // past this line also shows that the throw did not end the program.
    worker->join();
    EXPECT_EQ(note_in(temp), crash_note_text({"no such car", "src/instance/crash_note_test.cpp:" +
                                                                 std::to_string(started.line() + 1)}));

    // Takes back the hook for throwing workers, so a worker that fails in a later test does not
    // write into this test's folder.
    set_worker_failure_hook(nullptr);
}

TEST(CrashNote, FailuresAtOnceLeaveOneWholeNote) {
    platform::TempFolder temp;
    // Notes of different lengths, long enough that writes would cut into each other if they could: a
    // shorter note written over a longer one in place would leave the longer one's tail behind.
    const auto report_of = [](char c) {
        // The length grows with the letter: 'a' gives 1 * 24 KiB, 'b' 48 KiB and 'l', the twelfth,
        // 288 KiB, each filled with its own letter, so no two notes are equal.
        return FailureReport{std::string(static_cast<std::size_t>(c - 'a' + 1) * 24 * 1024, c),
                             "src/app/app.cpp:1"};
    };
    std::vector<std::string> notes;
    for (char c = 'a'; c < 'a' + 12; ++c)
        notes.push_back(crash_note_text(report_of(c)));
    // Equality with one of the twelve full texts rules out both a cut note and a mix of two.
    const auto whole = [&](const std::string& note) {
        return std::find(notes.begin(), notes.end(), note) != notes.end();
    };
    // The program may end at any moment while a note is written (a fault on another thread): whenever
    // the note is there, it is whole.
    std::atomic<bool> writing = true;
    std::atomic<int> seen_cut = 0;
    // Reads over and over while the writers run. A file that is not there yet is passed over; one
    // that is there but matches no full note counts as cut.
    std::jthread reader([&] {
        while (writing) {
            auto note = platform::read_file(temp / "data/velodeck-crash.txt");
            if (note && !whole(*note)) ++seen_cut;
        }
    });
    std::vector<std::jthread> writers;
    for (char c = 'a'; c < 'a' + 12; ++c) {
        writers.emplace_back([&temp, &report_of, c] {
            for (int i = 0; i < 3; ++i)
                write_crash_note(temp / "data", report_of(c));
        });
    }
    // Destroying the jthreads joins them, so all 36 writes (12 writers, 3 each) are over before
    // the flag drops. Clearing the flag first would let the reader stop while notes are still
    // being written.
    writers.clear();
    writing = false;
    // Joined by hand, as the jthread's own join would come only at the end of the scope, after
    // seen_cut has been checked.
    reader.join();
    EXPECT_EQ(seen_cut, 0) << "a note was seen cut short or mixed with another";
    const std::string note = note_in(temp);
    EXPECT_TRUE(whole(note)) << note.size() << " bytes";
    // The note is the only entry left in the folder, so nothing a writer may have used on the way
    // stays behind.
    EXPECT_EQ(platform::list_folder(temp / "data")->size(), 1u);
}

// A plain file already has the folder's name, so the folder cannot be made. The call must return
// quietly and leave that file's content as it was.
TEST(CrashNote, AFolderThatCannotBeMadeMeansNoNote) {
    platform::TempFolder temp;
    temp.write("data", "a file where the folder should be");
    write_crash_note(temp / "data", {"boom", "x.cpp:1"});
    EXPECT_EQ(platform::read_file(temp / "data").value(), "a file where the folder should be");
}

#ifndef _WIN32
// A bare std::thread is used on purpose: an exception leaving it goes to std::terminate, not to
// the worker hook. The pattern is the standard library's usual terminate message, which must still
// reach standard error after the note is written.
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

// Two lines further down is the FailureSite declaration, whose default argument records the line
// it stands on. A line added or removed between here and there makes the two disagree.
constexpr int k_step_line = __LINE__ + 2;
void fail_inside_a_step(int signal_number) {
    FailureSite step;
    // Zero raises nothing and falls through to the throw, so one function serves both endings, and
    // both happen while the step is alive.
    if (signal_number != 0) std::raise(signal_number);
    throw std::runtime_error("the plan is broken");
}

// Both handlers are installed because one ending runs through both: terminate writes the
// exception's text, then its abort raises SIGABRT. If the fault handler replaced the note, "What"
// would name the abort instead of the broken plan.
TEST(CrashNoteDeathTest, AnEndingFailureNamesTheStepItHappenedIn) {
    platform::TempFolder temp;
    EXPECT_DEATH(
        {
            install_crash_note([&] { return temp / "data"; });
            install_fault_note(temp / "data");  // the abort that follows keeps the note
            std::thread([] { fail_inside_a_step(0); }).join();
        },
        "the plan is broken");
    const std::string note = note_in(temp);
    EXPECT_NE(note.find("What: the plan is broken\n"), std::string::npos) << note;
    EXPECT_NE(note.find("Where: src/instance/crash_note_test.cpp:" + std::to_string(k_step_line) + "\n"),
              std::string::npos)
        << note;
}

// Neither "data" nor "deeper" exists beforehand, so the note also shows that the whole path gets
// made. The empty pattern accepts whatever is on standard error; what counts is that the child
// dies.
TEST(CrashNoteDeathTest, AFaultLeavesTheNoteToo) {
    const std::tuple<int, const char*> faults[] = {
        {SIGSEGV, "What: segmentation fault (SIGSEGV)\n"},
        {SIGABRT, "What: abort (SIGABRT)\n"},
    };
    for (const auto& [number, what] : faults) {
        platform::TempFolder temp;
        EXPECT_DEATH(
            {
                install_fault_note(temp / "data/deeper");
                fail_inside_a_step(number);
            },
            "");
        const std::string note = platform::read_file(temp / "data/deeper/velodeck-crash.txt").value_or("");
        EXPECT_EQ(note.substr(0, note.find('\n')), "Velodeck 0.5.5 stopped unexpectedly.");
        EXPECT_NE(note.find(what), std::string::npos) << note;
        EXPECT_NE(note.find("Where: src/instance/crash_note_test.cpp:" + std::to_string(k_step_line) + "\n"),
                  std::string::npos)
            << note;
        // Seven line feeds, blank lines included: the handler's note has the same shape as the one
        // crash_note_text builds.
        EXPECT_EQ(std::count(note.begin(), note.end(), '\n'), 7);
    }
}

// Deep enough to run out of any stack; the frame's bytes are used so no call is folded away.
[[gnu::noinline]] int recurse_forever(int depth) {
    // At 512 bytes or more a call, an 8 MiB stack is gone in fewer than 16,384 calls.
    volatile char frame[512];
    frame[depth % 512] = static_cast<char>(depth);
    // Depth starts at 0 and only grows, so the stack runs out long before this exit could be
    // taken.
    if (depth < 0) return frame[0];
    // Reading the frame after the call returns keeps this from being a tail call, which could
    // become a loop that never uses up the stack.
    return recurse_forever(depth + 1) + frame[0];
}

// With its stack used up, a thread can run a signal handler only on an alternate stack, and POSIX
// sets that per thread. Hence the overflow happens on a started worker and not on the main thread.
// Should the worker not start, the block ends normally and the death test fails.
TEST(CrashNoteDeathTest, AWorkerThatRunsOutOfStackLeavesTheNote) {
    platform::TempFolder temp;
    EXPECT_DEATH(
        {
            install_fault_note(temp / "data");
            auto worker = start_named_thread("deep-worker", [] { (void)recurse_forever(0); });
            if (worker) worker->join();
        },
        "");
    const std::string note = note_in(temp);
    EXPECT_NE(note.find("What: segmentation fault (SIGSEGV)\n"), std::string::npos) << note;
}

#endif

}  // namespace
}  // namespace vd::instance
