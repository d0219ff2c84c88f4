/*
 * Asks a web page which patch builds it offers, and fetches one chosen build, checks it and
 * installs it into the game folder. The list side picks version numbers out of the page's raw
 * text. The fetch side streams the answer into an archive under the data folder, checks its size
 * and contents, installs the first item found in it and deletes it again. Both sides run on a
 * worker and report through a channel, so a failure after the start reaches the receiver as the
 * message itself.
 */
#include "peers/patch_site.h"

#include <fmt/format.h>

#include <utility>

#include "base/text.h"
#include "base/thread.h"
#include "games/assetto_corsa/adding/install.h"
#include "games/assetto_corsa/adding/scan.h"
#include "net/address_rule.h"
#include "net/http.h"
#include "platform/disk.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace vd::ac {

namespace {

// Anything else ends a run, so "0.2.5-preview" is read as "0.2.5" and "latest" as an empty run.
bool is_version_char(char c) {
    return (c >= '0' && c <= '9') || c == '.';
}

// The run of digits and dots after each occurrence of `marker`, empty runs left out, in page order.
template <class Take>
void runs_after(std::string_view body, std::string_view marker, Take&& take) {
    std::size_t at = body.find(marker);
    while (at != std::string_view::npos) {
        std::size_t start = at + marker.size();
        std::size_t end = start;
        while (end < body.size() && is_version_char(body[end]))
            ++end;
        if (end > start && !take(body.substr(start, end - start))) return;
        // The search resumes at the end of the run, not past it, so a marker straight after an
        // empty run still counts: "?info=?info=1.0" gives "1.0".
        at = body.find(marker, end);
    }
}

// Shared by the page query and the build download; the download adds its own body limit on top.
net::HttpSettings site_settings(std::chrono::milliseconds timeout) {
    net::HttpSettings settings;
    settings.user_agent = std::nullopt;
    settings.head_timeout = timeout;
    settings.body_timeout = timeout;
    settings.policy = net::AddressPolicy::HttpsOrThisMachine;
    return settings;
}

Result<PatchVersions> ask_page(const std::string& page, std::chrono::milliseconds timeout) {
    auto client = net::make_http_client(site_settings(timeout));
    if (!client) return std::unexpected(client.error());
    auto answer = client->get(page);
    if (!answer) {
        if (answer.error().stage == net::HttpStage::Reach)
            return fail(fmt::format("{} could not be reached: {}", page, answer.error().text));
        return fail(fmt::format("{} sent something unreadable: {}", page, answer.error().text));
    }
    // Other statuses go on to the parser, so an answer outside 400 to 599 fails only if its body
    // lists no versions. The download is stricter and wants ok().
    if (answer->head.status >= 400 && answer->head.status <= 599)
        return fail(fmt::format("{} answered with {}", page, net::status_text(answer->head.status)));
    PatchVersions found = parse_patch_page(answer->body);
    // A page with only "?get=" links fails here too, because `versions` is filled from "?info="
    // alone.
    if (found.versions.empty())
        return fail(
            fmt::format("{} answered, but nothing on it looks like a list of versions any more", page));
    return found;
}

}  // namespace

// The file is made only once the site has answered with the build.
Result<std::string> download_patch_archive(const PatchFetchJob& job) {
    const std::string archive = patch_archive_path(job.data_folder, job.version);
    const std::string folder(platform::parent_folder(archive));
    // One fetch runs at a time: any archive there was left by a fetch a kill cut off.
    if (auto left = platform::list_folder(folder, platform::Listing::Kinds)) {
        // The prefix and suffix must match the name patch_archive_path builds, or leftovers stay
        // behind. A second fetch on the same data folder would delete the first one's archive
        // here. A folder that can't be listed, as before the first download, is simply passed
        // over.
        for (const platform::FolderEntry& entry : *left)
            if (entry.own_kind == platform::FileKind::File && entry.raw_name.starts_with("csp-") &&
                entry.raw_name.ends_with(".zip"))
                (void)platform::remove_file(platform::join(folder, entry.raw_name));
    }
    // The seam's text reads "{path}: {error}".
    if (auto made = platform::create_folders(folder); !made) return std::unexpected(made.error());
    const std::string address = patch_build_address(job.page, job.version);

    net::HttpSettings settings = site_settings(job.timeout);
    settings.body_limit = job.largest;
    auto client = net::make_http_client(std::move(settings));
    if (!client) return std::unexpected(client.error());

    std::optional<platform::OutputFile> file;
    std::optional<std::string> file_failure;  // creating or writing the archive, with its own text
    std::uint64_t received = 0;
    // Creates the archive on the first call and does nothing once it is open, so the sink can call
    // it for each piece. On failure `file` stays empty and `file_failure` holds the text.
    const auto open = [&]() -> Result<void> {
        if (file) return {};
        auto made = platform::OutputFile::create(archive);
        if (!made) {
            file_failure = made.error().text;
            return std::unexpected(made.error());
        }
        file.emplace(std::move(*made));
        return {};
    };
    net::BodyStream stream;
    stream.sink = [&](std::string_view piece) -> Result<void> {
        if (auto opened = open(); !opened) return opened;
        if (auto wrote = file->write(piece); !wrote) {
            file_failure = fmt::format("{} could not be written: {}", archive, wrote.error().text);
            return wrote;
        }
        // Counted only after the write succeeded. The running total is stored rather than added,
        // and relaxed order is enough because no other data is handed over through this number.
        received += piece.size();
        if (job.received) job.received->store(received, std::memory_order_relaxed);
        return {};
    };
    // Whatever failed, a part-download is no use to anyone: it goes.
    const auto failed = [&](std::string text) {
        // The file object goes before its path is deleted, since Windows can refuse to delete a
        // file that is still open.
        file.reset();
        (void)platform::remove_file(archive);
        return fail(std::move(text));
    };
    auto head = client->get_streamed(address, stream);
    // Looked at before `head`: an error from the sink also ends the transfer, and would otherwise
    // be reported as the site's fault.
    if (file_failure) return failed(*file_failure);
    if (!head) {
        if (head.error().stage == net::HttpStage::Reach)
            return failed(fmt::format("{} could not be reached: {}", address, head.error().text));
        // The site's answer was at fault, not the disk.
        return failed(fmt::format("{} did not send a whole build: {}", address, head.error().text));
    }
    // Only a 2xx answer carries the build: a redirect not followed, or any other answer, is not one.
    if (!head->ok())
        return failed(fmt::format("{} answered with {}", address, net::status_text(head->status)));
    // If no piece reached the sink, an empty archive is made here, which the caller's size check
    // then refuses. When open() fails it has just set `file_failure`, so the dereference holds.
    if (auto opened = open(); !opened) return failed(*file_failure);
    // Closing can still report a write error, so the path is handed out only after it succeeds.
    if (auto closed = file->close(); !closed)
        return failed(fmt::format("{} could not be written: {}", archive, closed.error().text));
    return archive;
}

namespace {

// Everything after the request: write the body, check it, install it.
PatchFetchOutcome fetch_and_install(const PatchFetchJob& job) {
    const auto failed = [](std::string text) { return PatchFetchOutcome{std::move(text), false}; };
    // A failed download has already removed its archive; after a successful one, each way out of
    // this function has to delete it.
    auto downloaded = download_patch_archive(job);
    if (!downloaded) return failed(std::move(downloaded.error().text));
    const std::string& archive = *downloaded;
    const std::string address = patch_build_address(job.page, job.version);

    const auto refuse = [&](std::string why) {
        (void)platform::remove_file(archive);
        return failed(fmt::format("what arrived from {}: {}", address, why));
    };
    const auto info = platform::file_info(archive);
    // A file whose details can't be read counts as 0 bytes and is refused by the size check.
    const std::uint64_t size = info ? info->size : 0;
    if (size < k_smallest_patch_build)
        return refuse(fmt::format("it is {} bytes, which is a page and not sixty megabytes of patch", size));
    std::vector<FoundItem> items = scan_dropped_path(archive);
    // Only the first item is looked at, because only the first is installed: an archive with
    // something else in front is refused even if a patch follows.
    if (items.empty() || items.front().kind != ContentKind::ShaderPatch)
        return refuse(fmt::format("there is no {} and no {} in it, so it is not going anywhere near the game",
                                  "dwrite.dll", "extension"));
    items = scan_dropped_path(archive);
    if (items.empty()) {
        (void)platform::remove_file(archive);
        return failed(fmt::format("nothing recognisable in what arrived for {}", job.version));
    }
    // The archive stays in place until the install has returned, then goes whether or not it
    // worked.
    auto installed = install_content_item(job.game_folder, items.front(), std::nullopt, true);
    (void)platform::remove_file(archive);
    if (!installed) return failed(installed.error().text());
    return PatchFetchOutcome{fmt::format("{} installed into {}", job.version, *installed), true};
}

}  // namespace

std::string patch_page_address(const std::optional<std::string>& override) {
    // An override that can't be used is replaced silently by the built-in page; the caller gets no
    // error.
    if (override && is_valid_utf8(*override) && net::address_may_be_fetched(*override)) return *override;
    return std::string(k_patch_page);
}

PatchVersions parse_patch_page(std::string_view body) {
    PatchVersions found;
    runs_after(body, "?info=", [&](std::string_view run) {
        // A linear search keeps the page's order while dropping repeats: 0.1, 0.2, 0.1 becomes
        // 0.1, 0.2.
        for (const std::string& known : found.versions)
            if (known == run) return true;
        found.versions.emplace_back(run);
        return true;
    });
    // Empty runs never reach the callback, so "?get=latest ?get=9.9.9" recommends 9.9.9. The
    // result is not compared with `versions` and may be missing from that list.
    runs_after(body, "?get=", [&](std::string_view run) {
        found.recommended = std::string(run);
        return false;
    });
    return found;
}

// Nothing is escaped, so `version` has to be plain digits and dots, as parse_patch_page yields
// them.
std::string patch_build_address(std::string_view page, std::string_view version) {
    return fmt::format("{}?get={}", page, version);
}

// The version becomes part of a file name; digits and dots can't bring in a path separator.
std::string patch_archive_path(std::string_view data_folder, std::string_view version) {
    return platform::join(platform::join(data_folder, "patch-downloads"), fmt::format("csp-{}.zip", version));
}

void query_patch_versions(const Sender<PatchListMessage>& sender, const std::string& page,
                          std::chrono::milliseconds timeout) {
    sender.send(ask_page(page, timeout));
}

void download_and_install_patch(const Sender<PatchFetchOutcome>& sender, const PatchFetchJob& job) {
    sender.send(fetch_and_install(job));
}

Result<Receiver<PatchListMessage>> start_csp_list(std::string page) {
    auto [sender, receiver] = channel<PatchListMessage>();
    auto started = program_workers().start(
        "csp-list", WorkerDuty::Reads,
        [sender = std::move(sender), page = std::move(page)] { query_patch_versions(sender, page); });
    if (!started) return std::unexpected(started.error());
    // A structured binding is not moved implicitly on return, hence the explicit move.
    return std::move(receiver);
}

// The job is moved into the worker, so a caller that wants to show progress must keep its own copy
// of the `received` pointer.
Result<Receiver<PatchFetchOutcome>> start_csp_fetch(PatchFetchJob job) {
    auto [sender, receiver] = channel<PatchFetchOutcome>();
    auto started = program_workers().start(
        "csp-fetch", WorkerDuty::Writes,
        [sender = std::move(sender), job = std::move(job)] { download_and_install_patch(sender, job); });
    if (!started) return std::unexpected(started.error());
    return std::move(receiver);
}

}  // namespace vd::ac
