/*
 * Downloads the update manifest, parses it and reports the result as one message. A failure at any
 * step becomes readable text inside that message, so the receiver hears about a failed look in the
 * same way as a good one.
 */
#include "update/check.h"

#include "net/http.h"

namespace vd::update {

namespace {

// A manifest is a few hundred bytes; anything near this is not one.
constexpr std::uint64_t k_manifest_limit = 1u << 20;

}  // namespace

std::expected<std::string, std::string> fetch_manifest_text(std::string_view address) {
    auto client = net::build_http_client(k_manifest_limit);
    if (!client) return std::unexpected(client.error().text);
    auto answer = client->get(address);
    if (!answer) {
        // A failure while reading the body means the site had already begun to answer, so the text
        // does not claim that it could not be reached.
        if (answer.error().stage == net::HttpStage::Body)
            return std::unexpected("could not read the answer: " + answer.error().text);
        return std::unexpected("could not reach " + std::string(address_host(address)) + ": " +
                               answer.error().text);
    }
    // A status that is not a success is refused here, so an error page's body is never handed to
    // the manifest parser.
    if (!answer->head.ok())
        return std::unexpected("the site answered " + net::status_text(answer->head.status));
    return std::move(answer->body);
}

void check_for_update(const std::string& address, const Sender<UpdateMessage>& sender,
                      const std::function<void()>& repaint) {
    const auto text = fetch_manifest_text(address);
    Looked looked;
    if (!text) {
        looked.manifest = std::unexpected(text.error());
    } else if (auto manifest = read_manifest(*text); !manifest) {
        looked.manifest = std::unexpected("the update manifest is not readable: " + manifest.error().text);
    } else {
        looked.manifest = std::move(*manifest);
    }
    // The message is sent before the repaint is asked for, so the frame it wakes can already find
    // it in the channel.
    sender.send(std::move(looked));
    if (repaint) repaint();
}

}  // namespace vd::update
