#pragma once

// The one HTTP client every network peer of the launcher is reached through: the update manifest and
// builds, the patch site, the bridge's releases and the online lobby. One client per request; nothing is
// kept between requests.
//
// Redirects are followed by hand, at most ten, and every address on the way must pass the request's
// address policy before it is contacted. Only http and https are spoken; no credentials are ever sent.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace vd::net {

// Which addresses a request may reach, the first one and every redirect.
enum class AddressPolicy : std::uint8_t {
    // `address_may_be_fetched`: https anywhere, plain http only to this machine.
    HttpsOrThisMachine,
    // Plain http anywhere too: only for peers that speak nothing else (the online lobby).
    AnyHttp,
};

// How the body's time-out is counted.
enum class BodyClock : std::uint8_t {
    FromStart,  // the whole body must arrive within the limit, counted from the end of the head
    PerWait,    // no single wait for more data may last longer than the limit
};

struct HttpSettings {
    // None: no User-Agent header at all.
    std::optional<std::string> user_agent;
    // From sending the request (connecting included) until the answer's head has arrived.
    std::chrono::milliseconds head_timeout{30'000};
    std::chrono::milliseconds body_timeout{30'000};
    BodyClock body_clock = BodyClock::FromStart;
    // The whole request, redirects included; none: no limit beyond the two above.
    std::optional<std::chrono::milliseconds> total_timeout;
    // A body larger than this fails the request.
    std::uint64_t body_limit = 64u << 20;
    AddressPolicy policy = AddressPolicy::HttpsOrThisMachine;
    // Extra request headers ("Accept: application/json").
    std::vector<std::string> headers;
    // Redirects followed before the redirect itself is the answer; zero: never followed.
    int max_redirects = 10;
    // Asks for a compressed answer and hands on the body decompressed; the body limit counts what it
    // decompresses to.
    bool accept_compressed = false;
    // Asked between waits; true ends the request with "stopped". A request also stops once the program's
    // workers are asked to end (`program_workers().end`), so none is left waiting on a peer.
    std::function<bool()> stop;
};

struct HttpHeader {
    std::string name;
    std::string value;
    bool operator==(const HttpHeader&) const = default;
};

// The head of the final answer (after redirects).
struct HttpHead {
    int status = 0;
    std::vector<HttpHeader> headers;
    // The address that answered, after redirects.
    std::string address;

    // The first header of that name, compared ignoring ASCII case.
    std::optional<std::string_view> header(std::string_view name) const;
    bool ok() const { return status >= 200 && status < 300; }
};

struct HttpAnswer {
    HttpHead head;
    std::string body;
};

// Where a failed request stopped: before the answer's head (the peer could not be reached, an address
// was refused) or while its body was read.
enum class HttpStage : std::uint8_t { Reach, Body };

struct HttpFailure {
    HttpStage stage = HttpStage::Reach;
    std::string text;  // one line, lower case: "no answer within 30 s"
    bool operator==(const HttpFailure&) const = default;
};

template <class T>
using HttpResult = std::expected<T, HttpFailure>;

// A streamed body: each piece as it arrives. A failure the sink returns ends the request with its text.
struct BodyStream {
    std::function<Result<void>(std::string_view piece)> sink;
    // Bytes so far and the size the peer announced (when it did); called after each piece.
    std::function<void(std::uint64_t received, std::optional<std::uint64_t> total)> progress;
    // Asked between waits; true ends the request with "stopped".
    std::function<bool()> stop;
};

class HttpClient {
  public:
    // The whole body in memory, whatever the status.
    HttpResult<HttpAnswer> get(std::string_view address) const;
    // The body handed to `stream` piece by piece, but only for a 2xx answer: any other answer ends
    // after its head, which is returned for the caller to report.
    HttpResult<HttpHead> get_streamed(std::string_view address, const BodyStream& stream) const;

    const HttpSettings& settings() const { return settings_; }

  private:
    friend Result<HttpClient> make_http_client(HttpSettings settings);
    explicit HttpClient(HttpSettings settings) : settings_(std::move(settings)) {}
    HttpSettings settings_;
};

// Fails with "could not build an HTTP client: {}" when the transport cannot start.
Result<HttpClient> make_http_client(HttpSettings settings);

// The launcher's own client, for the update manifest and builds: User-Agent "Velodeck/<version>", 30 s
// for the head and 30 s for the whole body, at most `body_limit` bytes of body.
Result<HttpClient> build_http_client(std::uint64_t body_limit = HttpSettings{}.body_limit);

// ---- The answer's head as it arrives ------------------------------------------------------------------

// A peer that sends more header lines than this is not answering in earnest.
inline constexpr std::size_t k_max_head_lines = 256;

// What the head lines so far say; `done` once the final answer's head has ended.
struct HeadSoFar {
    int status = 0;
    std::vector<HttpHeader> headers;
    bool done = false;
};

// One line of an answer's head as the transport hands it over, its line end included: a status line
// starts a new head (an interim answer's or the final one's), an empty line ends a head whose status is
// 200 or more, "name: value" adds a header and any other line is passed over. Fails with the line to show
// once the head has more header lines than `k_max_head_lines`.
Result<void> take_head_line(HeadSoFar& head, std::string_view line);

// "404 Not Found"; a code without a known phrase reads "599 <unknown status code>".
std::string status_text(int status);

}  // namespace vd::net
