#pragma once

// A made-up machine for tests: every fact the program asks of the system is set by the test, and every
// program the code under test starts, closes or opens is recorded instead of run. Files are not faked:
// tests point the file functions at a `TempFolder`.
//
// Safe to use from several threads at once (a worker may ask while the test changes the world).

#include <map>
#include <mutex>

#include "platform/platform.h"

namespace vd::platform {

class FakeOs : public Os {
  public:
    struct CloseRequest {
        std::uint32_t pid = 0;
    };

    // Starts with every known folder, no environment, no registry, no drives, no Steam and no processes.
    FakeOs() = default;

    // ---- the world, set by the test ----
    void set_known_folder(KnownFolder folder, std::optional<std::string> path);
    void set_env(std::string name, std::optional<std::string> value);
    // Keys and value names are matched ignoring ASCII case, as the registry does.
    void set_registry_text(std::string key, std::string value, std::optional<std::string> text);
    void set_drive_mask(std::uint32_t mask);
    void set_steam_folder(std::optional<std::string> path);
    void set_own_executable(std::string path);
    void set_working_folder(std::string path);
    void set_processes(std::vector<ProcessInfo> list);
    // The next starts fail with this text (none: they succeed and the program shows up in `processes`).
    void fail_starts(std::optional<std::string> text);
    // Closing fails with this text (none: the process leaves the list).
    void fail_closes(std::optional<std::string> text);
    // What the next file dialogs answer, in order; with none left they answer a cancel.
    void queue_dialog_answer(Result<std::optional<std::string>> answer);

    // ---- what the code under test did ----
    std::vector<StartRequest> started() const;
    std::vector<CloseRequest> close_requests() const;
    // How many times the process list was read.
    int process_snapshots() const;
    std::vector<std::string> opened() const;
    struct DialogRequest {
        FileDialogKind kind = FileDialogKind::File;
        std::string title;
    };
    std::vector<DialogRequest> dialogs() const;

    // ---- Os ----
    std::optional<std::string> known_folder(KnownFolder folder) const override;
    std::optional<std::string> env(std::string_view name) const override;
    std::optional<std::string> registry_text(std::string_view key, std::string_view value) const override;
    std::uint32_t drive_mask() const override;
    std::optional<std::string> steam_folder() const override;
    std::string own_executable() const override;
    std::string working_folder() const override;
    std::uint32_t process_id() const override;
    std::vector<ProcessInfo> processes() const override;
    Result<std::uint32_t> start_detached(const StartRequest& request) override;
    Result<void> ask_to_close(std::uint32_t pid) override;
    Result<void> open_in_shell(std::string_view folder_or_page) override;
    Result<std::optional<std::string>> choose_path(FileDialogKind kind, std::string_view title) override;

  private:
    mutable std::mutex mutex_;
    std::map<KnownFolder, std::optional<std::string>> folders_{
        {KnownFolder::RoamingData, "/fake/home/roaming"},
        {KnownFolder::LocalData, "/fake/home/local"},
        {KnownFolder::Documents, "/fake/home/Documents"},
    };
    std::map<std::string, std::string, std::less<>> env_;
    std::map<std::string, std::string> registry_;  // "KEY\nVALUE" upper-cased -> text
    std::uint32_t drives_ = 0;
    std::optional<std::string> steam_;
    std::string exe_ = "/fake/bin/velodeck";
    std::string cwd_ = "/fake/work";
    std::vector<ProcessInfo> processes_;
    mutable int process_snapshots_ = 0;
    std::optional<std::string> start_failure_;
    std::optional<std::string> close_failure_;
    std::vector<StartRequest> started_;
    std::vector<CloseRequest> closes_;
    std::vector<std::string> opened_;
    std::vector<Result<std::optional<std::string>>> dialog_answers_;
    std::vector<DialogRequest> dialogs_;
    std::uint32_t next_pid_ = 5000;
};

}  // namespace vd::platform
