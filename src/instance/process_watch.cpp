/*
 * Polls the system's process list on a worker thread and sends what each snapshot shows through a
 * channel. The owner puts the engineer's file name in a locked slot that the loop reads afresh
 * each cycle, so a new name takes effect at the next report without a restart. The start function
 * ties channel, slot and thread together, while the loop gets its clock, period and stop token
 * from outside and so can run on a manual clock.
 */
#include "instance/process_watch.h"

#include "base/text.h"
#include "base/thread.h"
#include "platform/paths.h"

namespace vd::instance {

void EngineerNameSlot::set(std::optional<std::string> name) {
    std::lock_guard lock(lock_);
    name_ = std::move(name);
}

std::optional<std::string> EngineerNameSlot::get() const {
    std::lock_guard lock(lock_);
    return name_;
}

std::optional<std::string> engineer_name_of(const std::optional<std::string>& engineer_path) {
    if (!engineer_path) return std::nullopt;
    std::string_view name = platform::file_name(*engineer_path);
    if (name.empty() || name == "..") return std::nullopt;
    return utf8_lossy(name);
}

bool program_name_matches(std::string_view exe_name, std::string_view wanted) {
    return equal_ignoring_ascii_case(exe_name, wanted);
}

bool is_steam_client(const platform::ProcessInfo& process) {
    if (program_name_matches(process.exe_name, k_steam_program)) return true;
    // Case counts here, unlike in the test above. A path ending in ubuntu12_32/steam passes,
    // /usr/games/steam fails on its folder, and an empty path fails too.
    return process.exe_name == k_steam_client &&
           platform::file_name(platform::parent_folder(process.exe_path)) == k_steam_client_folder;
}

std::optional<std::uint32_t> find_process(const platform::Os& os, std::string_view program_name) {
    for (const auto& process : os.processes()) {
        if (program_name_matches(process.exe_name, program_name)) return process.pid;
    }
    return std::nullopt;
}

bool process_running(const platform::Os& os, std::string_view program_name) {
    return find_process(os, program_name).has_value();
}

RunningPrograms look_at_processes(const platform::Os& os, const std::optional<std::string>& engineer_name) {
    RunningPrograms report;
    for (const auto& process : os.processes()) {
        if (is_steam_client(process)) report.steam_running = true;
        if (program_name_matches(process.exe_name, k_game_program)) report.game_running = true;
        // The pid check keeps the first match: with Lapwise.exe as 20 and lapwise.exe as 21, the
        // report holds 20.
        if (engineer_name && !report.engineer_pid && program_name_matches(process.exe_name, *engineer_name))
            report.engineer_pid = process.pid;
    }
    return report;
}

void watch_processes(const platform::Os& os, const Sender<RunningPrograms>& reports,
                     const std::shared_ptr<EngineerNameSlot>& engineer_name,
                     const std::function<void()>& request_repaint, Clock& clock, Clock::Duration period,
                     std::stop_token stop) {
    std::optional<RunningPrograms> last_sent;
    while (!stop.stop_requested()) {
        RunningPrograms report = look_at_processes(os, engineer_name->get());
        if (!reports.send_unless_repeat(report)) return;
        // `last_sent` starts empty, so the first report also asks for a frame. The request follows
        // the send, so the report is already in the channel when the frame is drawn.
        if (report != last_sent && request_repaint) request_repaint();
        last_sent = report;
        if (!clock.sleep_for(period, stop)) return;
    }
}

ProcessWatch start_process_watch(const platform::Os& os, std::function<void()> request_repaint,
                                 Clock& clock) {
    auto [sender, receiver] = channel<RunningPrograms>();
    ProcessWatch watch;
    watch.reports = std::move(receiver);
    // The thread shares ownership of the slot, so moving the returned watch leaves both sides on
    // the same one; `os` and `clock` are held by reference only.
    auto thread = start_named_thread(
        "watch-processes", [&os, &clock, sender = std::move(sender), slot = watch.engineer_name,
                            repaint = std::move(request_repaint)](std::stop_token stop) {
            watch_processes(os, sender, slot, repaint, clock, k_watch_period, std::move(stop));
        });
    if (thread) watch.worker = std::move(*thread);
    return watch;
}

}  // namespace vd::instance
