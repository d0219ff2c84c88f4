/*
 * Leaves one crash note in the data folder, whether the process ends by an uncaught exception, a
 * worker thread fails or a fatal fault strikes. The first two build their text at the moment of
 * failure. A fault cannot rely on allocating memory, so its text is cut into pieces and its file
 * prepared at installation. The place named in a note comes from the innermost FailureSite of the
 * failing thread, or from a fallback location.
 */
#include "instance/crash_note.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "base/thread.h"
#include "base/version.h"
#include "platform/host.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace vd::instance {

namespace {

// A location inside this source tree, without the folders of the machine it was built on. Allocates
// nothing: a fault's handler uses it.
std::string_view short_source_path(std::string_view file) {
    // The longer root goes first because every path that contains it also contains "/src/":
    // "/home/x/core/src/a.cpp" must give "core/src/a.cpp", not "src/a.cpp". The last occurrence
    // counts, so a build folder that is itself called "src" does no harm.
    for (std::string_view root : {"/core/src/", "/src/"}) {
        std::size_t at = file.rfind(root);
        if (at != std::string_view::npos) return file.substr(at + 1);
    }
    return file;
}

std::string location_text(const std::source_location& where) {
    return std::string(short_source_path(where.file_name())) + ":" + std::to_string(where.line());
}

// Head of a linked list that runs through the live FailureSite objects of this thread, so
// recording a place needs no allocation.
thread_local const FailureSite* t_innermost_site = nullptr;

// Two threads failing at once take turns; a failure inside the writing itself, on the same thread, is let
// through rather than waiting for ever.
std::recursive_timed_mutex g_note_lock;

// Empty until install_crash_note runs; failures before that write no note. It is called anew for
// each failure, so the note follows a folder that changes.
std::function<std::string()> g_data_folder;
std::source_location g_installed_at;
std::terminate_handler g_previous_terminate = nullptr;
// Set once an ending failure has written its note, so that the abort which follows keeps it.
std::atomic<bool> g_ending_noted{false};

// The fault note, made ready at installation: the file and the note's text around "what" and "where".
platform::FaultFile g_fault_file;
std::string g_fault_text[3];

void note_fault(const char* what) {
    if (g_ending_noted.load()) return;
    std::string_view file = "unknown";
    char line[16] = {};
    std::size_t line_length = 0;
    if (const FailureSite* site = FailureSite::innermost()) {
        file = short_source_path(site->where().file_name());
        char digits[12];
        std::size_t n = 0;
        // Writes the number by hand, since std::to_string may allocate. The digits come out last
        // first, so 305 is stored as 5, 0, 3 and copied backwards into ":305". The n == 0 test
        // makes a zero still give one digit.
        for (auto value = site->where().line(); n == 0 || value > 0; value /= 10)
            digits[n++] = static_cast<char>('0' + value % 10);
        line[line_length++] = ':';
        while (n > 0)
            line[line_length++] = digits[--n];
    }
    const std::string_view parts[] = {
        g_fault_text[0], what, g_fault_text[1], file, std::string_view(line, line_length), g_fault_text[2]};
    platform::write_fault_file(g_fault_file, parts);
}

// Leaves g_ending_noted alone, because the process goes on and a later fatal failure must still be
// able to write its own note.
void note_worker_failure(std::string_view thread_name, std::exception_ptr failure,
                         const std::source_location& started_at) {
    FailureReport report = describe_failure(failure, started_at);
    if (g_data_folder) write_crash_note(g_data_folder(), report);
    std::fprintf(stderr, "velodeck: the %.*s thread stopped unexpectedly at %s: %s\n",
                 static_cast<int>(thread_name.size()), thread_name.data(), report.where.c_str(),
                 report.what.c_str());
}

[[noreturn]] void note_ending_failure() {
    const FailureSite* site = FailureSite::innermost();
    // terminate can also be called with no exception in flight; the pointer is then null and
    // describe_failure keeps the report's default reason.
    FailureReport report = describe_failure(std::current_exception(), site ? site->where() : g_installed_at);
    if (g_data_folder) {
        g_ending_noted = true;
        write_crash_note(g_data_folder(), report);
    }
    if (g_previous_terminate) g_previous_terminate();
    std::abort();
}

}  // namespace

std::string crash_note_text(const FailureReport& report) {
    std::string text;
    text += "Velodeck " + std::string(app_version()) + " stopped unexpectedly.\n";
    text += "\n";
    text += "What: " + report.what + "\n";
    text += "Where: " + report.where + "\n";
    text += "System: " + std::string(platform::k_system_name) + "\n";
    text += "\n";
    text += "Send this file to the authors with what you were doing \u2014 it says nothing about you.\n";
    return text;
}

FailureReport describe_failure(std::exception_ptr failure, const std::source_location& where) {
    FailureReport report;
    report.where = location_text(where);
    // Without an exception, or with one of a type not caught below, the report keeps its default
    // reason.
    if (!failure) return report;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        report.what = e.what();
    } catch (const std::string& text) {
        report.what = text;
    } catch (const char* text) {
        report.what = text ? text : "";
    } catch (...) {
    }
    return report;
}

void write_crash_note(std::string_view folder, const FailureReport& report) {
    // If the lock is not free within five seconds the note is written anyway; the unique_lock
    // releases only what it really took.
    std::unique_lock lock(g_note_lock, std::defer_lock);
    (void)lock.try_lock_for(std::chrono::seconds(5));
    (void)platform::create_folders(folder);
    (void)platform::replace_file(platform::join(folder, k_crash_note_name), crash_note_text(report));
}

void install_crash_note(std::function<std::string()> data_folder, std::source_location installed_at) {
    g_data_folder = std::move(data_folder);
    g_installed_at = installed_at;
    // The folder and location are stored first, because the handler may run as soon as it is set.
    // The handler it replaces is kept and called after the note.
    g_previous_terminate = std::set_terminate(note_ending_failure);
    set_worker_failure_hook(note_worker_failure);
}

void install_fault_note(std::string_view data_folder) {
    // The note's own text with markers where the fault's name and place go.
    const std::string text = crash_note_text({"\x01", "\x02"});
    // The pieces are everything up to "What: ", then the line break and "Where: ", then the rest
    // from the next line break. This needs "What" to come before "Where" in crash_note_text and
    // neither marker byte to occur elsewhere in it.
    const std::size_t what = text.find('\x01');
    const std::size_t where = text.find('\x02');
    g_fault_text[0] = text.substr(0, what);
    g_fault_text[1] = text.substr(what + 1, where - what - 1);
    g_fault_text[2] = text.substr(where + 1);
    g_fault_file = platform::prepare_fault_file(data_folder, k_crash_note_name);
    // Registered last, since the handler reads the pieces and the file prepared above.
    platform::on_fatal_fault(note_fault);
}

FailureSite::FailureSite(std::source_location where) : where_(where), outer_(t_innermost_site) {
    t_innermost_site = this;
}

// Puts back the site that was current before, so sites must end in the reverse order of their
// creation and on the same thread, as local variables do.
FailureSite::~FailureSite() {
    t_innermost_site = outer_;
}

const FailureSite* FailureSite::innermost() {
    return t_innermost_site;
}

}  // namespace vd::instance
