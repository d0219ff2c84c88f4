#include "instance/outside_programs.h"

#include "base/text.h"
#include "instance/process_watch.h"
#include "platform/paths.h"

namespace vd::instance {

Result<void> close_program_and_wait(platform::Os& os, std::uint32_t pid) {
    auto asked = os.ask_to_close(pid);
    if (!asked) return fail("could not ask it to close: " + asked.error().text);
    return {};
}

Result<void> close_started_program(platform::Os& os, std::uint32_t pid, std::string_view program_path) {
    const std::string_view name = platform::file_name(program_path);
    for (const auto& process : os.processes()) {
        if (process.pid == pid && !name.empty() && program_name_matches(process.exe_name, utf8_lossy(name))) {
            return close_program_and_wait(os, pid);
        }
    }
    return {};
}

Result<void> open_folder(platform::Os& os, std::string_view path) {
    const std::string shown = utf8_lossy(path);
    if (platform::file_kind(path) == platform::FileKind::Missing) return fail(shown + " is not there");
    auto opened = os.open_in_shell(path);
    if (!opened) return fail("could not open " + shown + ": " + opened.error().text);
    return {};
}

Result<void> open_web_page(platform::Os& os, std::string_view address) {
    if (!address.starts_with("https://")) return fail(std::string(address) + " is not a web page");
    auto opened = os.open_in_shell(address);
    if (!opened) return fail("could not open " + std::string(address) + ": " + opened.error().text);
    return {};
}

platform::StartRequest steam_start_request(bool windows) {
    platform::StartRequest request;
    if (windows) {
        request.program = "cmd";
        request.args = {"/C", "start", "", "steam://open/main"};
    } else {
        request.program = "steam";
        request.args = {"steam://open/main"};
    }
    return request;
}

Result<void> start_steam(platform::Os& os) {
#ifdef _WIN32
    constexpr bool windows = true;
#else
    constexpr bool windows = false;
#endif
    auto started = os.start_detached(steam_start_request(windows));
    if (!started) return fail(started.error().text);
    return {};
}

}  // namespace vd::instance
