#include "instance/outside_programs.h"

#include <algorithm>

#include "base/text.h"
#include "instance/process_watch.h"
#include "platform/host.h"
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
        // Both the id and the name must match. If id 600 was CrewChief.exe and now belongs to
        // notepad.exe, nothing is asked to close. A path without a file name matches no process.
        if (process.pid == pid && !name.empty() && program_name_matches(process.exe_name, utf8_lossy(name))) {
            return close_program_and_wait(os, pid);
        }
    }
    return {};
}

Result<void> open_folder(platform::Os& os, std::string_view path) {
    // The cleaned-up text is for messages only; the lookup and the shell get the path's own bytes,
    // which need not be valid UTF-8.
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

namespace {

constexpr std::string_view k_steam_page = "steam://open/main";

// A Flatpak app is installed for this user or for the whole machine.
bool flatpak_installed(const platform::Os& os, std::string_view app) {
    std::vector<std::string> places = {platform::join("/var/lib/flatpak/app", app)};
    // With HOME unset or empty only the machine-wide place is looked at, instead of a path built
    // on nothing.
    if (auto home = os.env("HOME"); home && !home->empty())
        places.push_back(platform::join(platform::join(*home, ".local/share/flatpak/app"), app));
    return std::ranges::any_of(places, [](const std::string& place) {
        return platform::file_kind(place) == platform::FileKind::Folder;
    });
}

// For the error text only: arguments are joined by spaces without quoting, so the line is not fit
// to be run.
std::string command_line(const platform::StartRequest& request) {
    std::string line = request.program;
    for (const std::string& arg : request.args)
        line += " " + arg;
    return line;
}

}  // namespace

// The system is a parameter, not a compile-time choice, so either list can be built on any
// machine.
std::vector<platform::StartRequest> steam_start_requests(const platform::Os& os, bool windows) {
    const auto way = [](std::string program, std::vector<std::string> args) {
        platform::StartRequest request;
        request.program = std::move(program);
        request.args = std::move(args);
        return request;
    };
    const std::string page(k_steam_page);
    if (windows) return {way("cmd", {"/C", "start", "", page})};
    std::vector<platform::StartRequest> ways = {way("steam", {page})};
    if (flatpak_installed(os, k_steam_flatpak))
        ways.push_back(way("flatpak", {"run", std::string(k_steam_flatpak), page}));
    ways.push_back(way("xdg-open", {page}));
    return ways;
}

Result<void> start_steam(platform::Os& os) {
    std::string tried;
    for (const platform::StartRequest& request : steam_start_requests(os, platform::k_windows)) {
        auto started = os.start_detached(request);
        // Success means that the command started, not that Steam appeared. The first start ends
        // the search: if "steam" fails and "flatpak" starts, "xdg-open" is not tried.
        if (started) return {};
        // Failures gather in the order tried, parted by "; ", and are shown only if every way
        // fails.
        tried += (tried.empty() ? "" : "; ") + command_line(request) + ": " + started.error().text;
    }
    return fail("tried " + tried);
}

}  // namespace vd::instance
