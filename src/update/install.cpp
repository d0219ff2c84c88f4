/*
 * Fetches a new launcher build, checks it and swaps it in for the running launcher's file.
 * `install_build` runs the steps in order and turns each failure into a sentence for the card.
 * `apply_update` wraps it for the worker thread and sends the result, good or bad, as one message.
 * `launcher_swap` sets the names of the files beside the launcher, and `remove_interrupted_update`
 * uses the same names at a later start, so the two must stay in step.
 */
#include "update/install.h"

#include <algorithm>

#include "base/text.h"
#include "net/address_rule.h"
#include "net/http.h"
#include "platform/executable_swap.h"
#include "platform/hash.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "update/own_executable.h"

namespace vd::update {

const std::optional<std::string>& launcher_path() {
    // Taken once at start-up, before anything could rename the file.
    return own_executable_path();
}

std::string with_extension(std::string_view path, std::string_view extension) {
    // A dot counts only after the first character of the file name. In "/opt/v.d/velodeck" the
    // name begins at 9 and the last dot is at 6, so the extension is added, not replaced. A name
    // such as ".velodeck" also keeps its dot.
    const std::size_t name_at = path.size() - platform::file_name(path).size();
    const std::size_t dot = path.rfind('.');
    std::string out(dot != std::string_view::npos && dot > name_at ? path.substr(0, dot) : path);
    out += '.';
    out += extension;
    return out;
}

std::expected<std::string, std::string> download_build(std::string_view address) {
    auto client = net::build_http_client(k_build_limit);
    if (!client) return std::unexpected(client.error().text);
    auto answer = client->get(address);
    if (!answer) {
        // A failure in the body means the server had begun to answer, so the message differs from
        // one where it was never reached.
        if (answer.error().stage == net::HttpStage::Body)
            return std::unexpected("the download stopped part way: " + answer.error().text);
        return std::unexpected("could not reach the download: " + answer.error().text);
    }
    if (!answer->head.ok())
        return std::unexpected("the download answered " + net::status_text(answer->head.status));
    return std::move(answer->body);
}

// Only the manifest's side is trimmed. The lengths must agree, so an empty or shortened checksum
// does not match.
bool checksum_matches(std::string_view expected, std::string_view computed) {
    return equal_ignoring_ascii_case(trim(expected), computed);
}

platform::ExecutableSwap launcher_swap(const std::string& launcher,
                                       std::function<void(int step)> after_step) {
    return {launcher, with_extension(launcher, "downloading"), with_extension(launcher, "previous"),
            std::move(after_step)};
}

void remove_interrupted_update(const std::optional<std::string>& launcher) {
    if (!launcher) return;
    // The results are ignored because in the usual case neither file exists.
    const platform::ExecutableSwap swap = launcher_swap(*launcher);
    (void)platform::remove_file(swap.downloading);
    (void)platform::remove_file(platform::half_made_previous(swap));
}

std::expected<std::string, std::string> install_build(const Download& download, const InstallTarget& target) {
    if (!target.launcher) return std::unexpected("cannot tell where the launcher is");
    const std::string& launcher = *target.launcher;
    // Checked before the request, so a refused address is not contacted.
    if (!net::address_may_be_fetched(download.url))
        return std::unexpected("refusing a download that is not HTTPS: " + download.url);
    auto body = download_build(download.url);
    if (!body) return std::unexpected(std::move(body.error()));
    auto digest = platform::sha256_hex(*body);
    if (!digest) return std::unexpected(digest.error().text);
    // Compared before the swap: on a mismatch the launcher and its `previous` have not been
    // touched.
    if (!checksum_matches(download.sha256, *digest))
        return std::unexpected("the download does not match its checksum — expected " + download.sha256 +
                               ", got " + *digest);

    auto swapped = platform::swap_in_executable(launcher_swap(launcher, target.after_step), *body);
    if (!swapped) {
        const auto& failure = swapped.error();
        switch (failure.stage) {
            case platform::SwapStage::WriteBeside:
                return std::unexpected("could not write beside " + launcher + " (" + failure.text +
                                       ") — is its folder writable?");
            case platform::SwapStage::MoveAside:
                return std::unexpected("could not move the running launcher aside: " + failure.text);
            case platform::SwapStage::PutInPlace:
                return std::unexpected("could not put the new build in place: " + failure.text);
        }
    }
    return launcher;
}

void apply_update(const Download& download, Manifest manifest, const Sender<UpdateMessage>& sender,
                  const std::function<void()>& repaint) {
    auto installed = install_build(download, InstallTarget{launcher_path(), {}});
    // Sent before the repaint, so the frame it wakes can find the message.
    sender.send(Fetched{std::move(manifest), std::move(installed)});
    if (repaint) repaint();
}

}  // namespace vd::update
