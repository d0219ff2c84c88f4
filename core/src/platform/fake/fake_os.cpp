/*
 * Holds the made-up machine as plain members behind one mutex. Setters overwrite the world,
 * queries return copies of it, and the calls that would act on a real system write down the
 * request and adjust the stored state instead. Starting and closing programs edit the same process
 * list that `processes` reads, so code under test sees the effects of its own actions.
 */
#include "platform/fake/fake_os.h"

#include <algorithm>

#include "platform/paths.h"

namespace vd::platform {

namespace {

// Builds the map key shared by the setter and the query. Only a to z are folded, so other bytes
// stay as they are whatever the locale. The newline keeps pairs apart: "ab" with "c" gives
// "AB\nC", while "a" with "bc" gives "A\nBC".
std::string registry_name(std::string_view key, std::string_view value) {
    std::string out;
    for (char c : key)
        out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    out += '\n';
    for (char c : value)
        out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return out;
}

// Lies below 5000, where the pids given out by `start_detached` begin, so a started program is not
// mistaken for the caller.
constexpr std::uint32_t k_own_pid = 4242;

}  // namespace

void FakeOs::set_known_folder(KnownFolder folder, std::optional<std::string> path) {
    std::lock_guard lock(mutex_);
    folders_[folder] = std::move(path);
}

// None removes the variable, whereas an empty string leaves it set to empty; `env` tells the two
// apart.
void FakeOs::set_env(std::string name, std::optional<std::string> value) {
    std::lock_guard lock(mutex_);
    if (value) {
        env_[std::move(name)] = std::move(*value);
    } else {
        env_.erase(name);
    }
}

void FakeOs::set_registry_text(std::string key, std::string value, std::optional<std::string> text) {
    std::lock_guard lock(mutex_);
    std::string name = registry_name(key, value);
    if (text) {
        registry_[name] = std::move(*text);
    } else {
        registry_.erase(name);
    }
}

void FakeOs::set_drive_mask(std::uint32_t mask) {
    std::lock_guard lock(mutex_);
    drives_ = mask;
}

void FakeOs::set_steam_folder(std::optional<std::string> path) {
    std::lock_guard lock(mutex_);
    steam_ = std::move(path);
}

void FakeOs::set_own_executable(std::string path) {
    std::lock_guard lock(mutex_);
    exe_ = std::move(path);
}

void FakeOs::set_working_folder(std::string path) {
    std::lock_guard lock(mutex_);
    cwd_ = std::move(path);
}

void FakeOs::set_processes(std::vector<ProcessInfo> list) {
    std::lock_guard lock(mutex_);
    processes_ = std::move(list);
}

// The text is not used up by one failure: it applies to each later start until this is called
// again with none.
void FakeOs::fail_starts(std::optional<std::string> text) {
    std::lock_guard lock(mutex_);
    start_failure_ = std::move(text);
}

void FakeOs::fail_closes(std::optional<std::string> text) {
    std::lock_guard lock(mutex_);
    close_failure_ = std::move(text);
}

void FakeOs::queue_dialog_answer(Result<std::optional<std::string>> answer) {
    std::lock_guard lock(mutex_);
    dialog_answers_.push_back(std::move(answer));
}

std::vector<FakeOs::DialogRequest> FakeOs::dialogs() const {
    std::lock_guard lock(mutex_);
    return dialogs_;
}

std::vector<StartRequest> FakeOs::started() const {
    std::lock_guard lock(mutex_);
    return started_;
}

std::vector<FakeOs::CloseRequest> FakeOs::close_requests() const {
    std::lock_guard lock(mutex_);
    return closes_;
}

std::vector<std::string> FakeOs::opened() const {
    std::lock_guard lock(mutex_);
    return opened_;
}

// A folder set to none stays in the map holding none, so it reads the same as one with no entry.
std::optional<std::string> FakeOs::known_folder(KnownFolder folder) const {
    std::lock_guard lock(mutex_);
    auto it = folders_.find(folder);
    return it == folders_.end() ? std::nullopt : it->second;
}

std::optional<std::string> FakeOs::env(std::string_view name) const {
    std::lock_guard lock(mutex_);
    auto it = env_.find(name);
    if (it == env_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> FakeOs::registry_text(std::string_view key, std::string_view value) const {
    std::lock_guard lock(mutex_);
    auto it = registry_.find(registry_name(key, value));
    if (it == registry_.end()) return std::nullopt;
    return it->second;
}

std::uint32_t FakeOs::drive_mask() const {
    std::lock_guard lock(mutex_);
    return drives_;
}

std::optional<std::string> FakeOs::steam_folder() const {
    std::lock_guard lock(mutex_);
    return steam_;
}

std::string FakeOs::own_executable() const {
    std::lock_guard lock(mutex_);
    return exe_;
}

std::string FakeOs::working_folder() const {
    std::lock_guard lock(mutex_);
    return cwd_;
}

std::uint32_t FakeOs::process_id() const {
    return k_own_pid;
}

std::vector<ProcessInfo> FakeOs::processes() const {
    std::lock_guard lock(mutex_);
    // Counted under the same lock as the copy, in a mutable member because the query is const.
    ++process_snapshots_;
    return processes_;
}

int FakeOs::process_snapshots() const {
    std::lock_guard lock(mutex_);
    return process_snapshots_;
}

Result<std::uint32_t> FakeOs::start_detached(const StartRequest& request) {
    std::lock_guard lock(mutex_);
    // Checked before anything is recorded, so a failed start adds nothing to `started`, uses up no
    // pid and lists no process.
    if (start_failure_) return fail(*start_failure_);
    started_.push_back(request);
    // The first successful start gets 5000, the next 5001.
    std::uint32_t pid = next_pid_++;
    processes_.push_back(ProcessInfo{pid, std::string(file_name(request.program)), request.program});
    return pid;
}

Result<void> FakeOs::ask_to_close(std::uint32_t pid) {
    std::lock_guard lock(mutex_);
    // Recorded before the failure check, unlike a start, so a refused close still shows up in
    // `close_requests`.
    closes_.push_back(CloseRequest{pid});
    if (close_failure_) return fail(*close_failure_);
    // A pid that is not listed removes nothing, and the call still succeeds.
    std::erase_if(processes_, [&](const ProcessInfo& p) { return p.pid == pid; });
    return {};
}

Result<void> FakeOs::open_in_shell(std::string_view folder_or_page) {
    std::lock_guard lock(mutex_);
    opened_.emplace_back(folder_or_page);
    return {};
}

Result<std::optional<std::string>> FakeOs::choose_path(FileDialogKind kind, std::string_view title) {
    std::lock_guard lock(mutex_);
    dialogs_.push_back(DialogRequest{kind, std::string(title)});
    // A cancel is a success that holds no path, which differs from a queued failure.
    if (dialog_answers_.empty()) return std::optional<std::string>();
    // Answers leave from the front, so they are given in the order they were queued.
    auto answer = std::move(dialog_answers_.front());
    dialog_answers_.erase(dialog_answers_.begin());
    return answer;
}

}  // namespace vd::platform
