#include "instance/crash_note.h"

#include <cstdio>
#include <mutex>

#include "base/thread.h"
#include "base/version.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace vd::instance {

namespace {

constexpr std::string_view k_system =
#if defined(_WIN32)
    "windows"
#elif defined(__linux__)
    "linux"
#else
    "unknown"
#endif
    " "
#if defined(__x86_64__) || defined(_M_X64)
    "x86_64";
#elif defined(__aarch64__)
    "aarch64";
#else
    "unknown";
#endif

// A location inside this source tree, without the folders of the machine it was built on.
std::string short_source_path(std::string_view file) {
    for (std::string_view root : {"/core/src/", "/src/"}) {
        std::size_t at = file.rfind(root);
        if (at != std::string_view::npos) return std::string(file.substr(at + 1));
    }
    return std::string(file);
}

std::string location_text(const std::source_location& where) {
    return short_source_path(where.file_name()) + ":" + std::to_string(where.line());
}

// Two threads failing at once take turns; a failure inside the writing itself, on the same thread, is let
// through rather than waiting for ever.
std::recursive_timed_mutex g_note_lock;

std::function<std::string()> g_data_folder;
std::source_location g_installed_at;
std::terminate_handler g_previous_terminate = nullptr;

void note_worker_failure(std::string_view thread_name, std::exception_ptr failure,
                         const std::source_location& started_at) {
    FailureReport report = describe_failure(failure, started_at);
    if (g_data_folder) write_crash_note(g_data_folder(), report);
    std::fprintf(stderr, "velodeck: the %.*s thread stopped unexpectedly at %s: %s\n",
                 static_cast<int>(thread_name.size()), thread_name.data(), report.where.c_str(),
                 report.what.c_str());
}

[[noreturn]] void note_ending_failure() {
    FailureReport report = describe_failure(std::current_exception(), g_installed_at);
    if (g_data_folder) write_crash_note(g_data_folder(), report);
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
    text += "System: " + std::string(k_system) + "\n";
    text += "\n";
    text += "Send this file to the authors with what you were doing \u2014 it says nothing about you.\n";
    return text;
}

FailureReport describe_failure(std::exception_ptr failure, const std::source_location& where) {
    FailureReport report;
    report.where = location_text(where);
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
    std::unique_lock lock(g_note_lock, std::defer_lock);
    (void)lock.try_lock_for(std::chrono::seconds(5));
    (void)platform::create_folders(folder);
    (void)platform::replace_file(platform::join(folder, k_crash_note_name), crash_note_text(report));
}

void install_crash_note(std::function<std::string()> data_folder, std::source_location installed_at) {
    g_data_folder = std::move(data_folder);
    g_installed_at = installed_at;
    g_previous_terminate = std::set_terminate(note_ending_failure);
    set_worker_failure_hook(note_worker_failure);
}

}  // namespace vd::instance
