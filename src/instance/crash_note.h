#pragma once

// The crash note: when the launcher fails in a way it does not handle, it leaves a short text in the data
// folder that the user can send to the authors. The next start moves it aside and says where it is.

#include <exception>
#include <functional>
#include <source_location>
#include <string>
#include <string_view>

namespace vd::instance {

inline constexpr std::string_view k_crash_note_name = "velodeck-crash.txt";

struct FailureReport {
    std::string what;   // the failure's message; empty when it carried no text
    std::string where;  // "file:line"
};

// The seven lines of the note, each ended by a line feed.
std::string crash_note_text(const FailureReport& report);

// What a failure says about itself: the text of an exception or of a thrown string, else nothing.
FailureReport describe_failure(std::exception_ptr failure, const std::source_location& where);

// Writes the note into `folder` (made when missing), replacing an older one. Errors are ignored: a note
// is a courtesy, never a second failure. Two failures at once write one after the other, each note whole.
void write_crash_note(std::string_view folder, const FailureReport& report);

// Installs the launcher's handling of unexpected failures, once, on the main thread before any other
// thread exists: a worker whose body throws (see base/thread.h) and a failure that ends the program both
// write the note into `data_folder()` (asked at the time of the failure), then report as before on
// standard error. A worker's failure ends that worker only; the window keeps running.
void install_crash_note(std::function<std::string()> data_folder,
                        std::source_location installed_at = std::source_location::current());

// Also leaves the note when the program ends on a fault (a bad memory access, an abort and the like),
// written into `data_folder` from the fault's own handler. What the crash-note handling above already
// wrote for the same ending is kept. Once, on the main thread.
void install_fault_note(std::string_view data_folder);

// Names the step the calling thread is in for the note's "Where", when a failure or a fault ends the
// program there: the window's frame step, for one. Steps nest; the innermost is named. Outside every
// step the note names where the handling was installed.
class FailureSite {
  public:
    explicit FailureSite(std::source_location where = std::source_location::current());
    ~FailureSite();
    FailureSite(const FailureSite&) = delete;
    FailureSite& operator=(const FailureSite&) = delete;

    const std::source_location& where() const { return where_; }
    // The innermost step of the calling thread, or none.
    static const FailureSite* innermost();

  private:
    std::source_location where_;
    const FailureSite* outer_;
};

}  // namespace vd::instance
