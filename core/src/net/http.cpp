#include "net/http.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

#include <fmt/format.h>

#include "base/number.h"
#include "base/text.h"
#include "base/thread.h"
#include "base/version.h"
#include "net/address_rule.h"
#include "platform/curl_library.h"
#include "platform/host.h"

namespace vd::net {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long one wait on the sockets may last before the time limits and the stop check are looked at.
constexpr milliseconds k_poll_step{50};

std::once_flag g_curl_started;
const platform::CurlCalls* g_curl = nullptr;
std::optional<Error> g_curl_start_failure;

Result<void> start_transport() {
    std::call_once(g_curl_started, [] {
        auto calls = platform::curl_calls();
        if (!calls) {
            g_curl_start_failure = Error{"could not build an HTTP client: " + calls.error().text};
            return;
        }
        if (const CURLcode started = (*calls)->global_init(CURL_GLOBAL_DEFAULT); started != CURLE_OK) {
            g_curl_start_failure =
                Error{fmt::format("could not build an HTTP client: {}", (*calls)->easy_strerror(started))};
            return;
        }
        g_curl = *calls;
    });
    if (g_curl_start_failure) return std::unexpected(*g_curl_start_failure);
    return {};
}

// The transport, once `start_transport` has succeeded.
const platform::CurlCalls& curl() {
    return *g_curl;
}

std::string duration_text(milliseconds limit) {
    if (limit.count() % 1000 == 0) return fmt::format("{} s", limit.count() / 1000);
    return fmt::format("{} ms", limit.count());
}

// Every address, the first and each redirect, is judged on its parsed host; one with user information
// or a host that could be read two ways reaches nothing under either policy.
bool may_reach(AddressPolicy policy, std::string_view address) {
    return policy == AddressPolicy::AnyHttp ? parse_web_address(address).has_value()
                                            : address_may_be_fetched(address);
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl().easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl().multi_cleanup(multi); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl().slist_free_all(list); }
};

// One request to one address: what the callbacks learn while libcurl runs it.
struct Hop {
    Hop(const HttpSettings& s, const BodyStream* b) : settings(s), stream(b) {}

    const HttpSettings& settings;
    const BodyStream* stream;  // none: the body is kept whole in `body`
    std::string body;

    HeadSoFar head;
    Clock::time_point head_done_at{};
    Clock::time_point last_data_at{};
    // A redirect that will be followed: its body (most servers send a short page) is read to its end and
    // let go, so that the transfer ends whole and tells where it leads.
    bool redirecting = false;
    // The body is not wanted (a streamed answer that is not 2xx): the transfer ends on purpose at its
    // first byte.
    bool body_unwanted = false;
    bool ended_on_purpose = false;
    std::uint64_t received = 0;
    std::optional<std::uint64_t> announced;
    std::optional<HttpFailure> failure;

    std::string limit_text() const {
        return fmt::format("the answer is larger than the {} bytes allowed", settings.body_limit);
    }
};

// Where a failure at this point of the hop stopped: the final answer's body, or before it.
HttpStage stage_of(const Hop& hop) {
    return hop.head.done && !hop.redirecting ? HttpStage::Body : HttpStage::Reach;
}

bool is_redirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

void finish_head(Hop& hop) {
    hop.head_done_at = hop.last_data_at = Clock::now();
    for (const HttpHeader& h : hop.head.headers) {
        if (equal_ignoring_ascii_case(h.name, "content-length")) {
            hop.announced = parse_u64(h.value);
            break;
        }
    }
    hop.redirecting = is_redirect(hop.head.status) && hop.settings.max_redirects > 0;
    hop.body_unwanted =
        !hop.redirecting && hop.stream != nullptr && (hop.head.status < 200 || hop.head.status > 299);
    if (!hop.body_unwanted && hop.announced && *hop.announced > hop.settings.body_limit)
        hop.failure = HttpFailure{HttpStage::Body, hop.limit_text()};
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    Hop& hop = *static_cast<Hop*>(user);
    const std::size_t n = size * count;
    const bool was_done = hop.head.done;
    if (auto taken = take_head_line(hop.head, std::string_view(data, n)); !taken) {
        hop.failure = HttpFailure{HttpStage::Reach, taken.error().text};
        return 0;
    }
    if (hop.head.done && !was_done) finish_head(hop);
    return hop.failure ? 0 : n;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    Hop& hop = *static_cast<Hop*>(user);
    const std::size_t n = size * count;
    if (hop.failure) return CURL_WRITEFUNC_ERROR;
    if (hop.body_unwanted) {
        hop.ended_on_purpose = true;
        return CURL_WRITEFUNC_ERROR;
    }
    hop.last_data_at = Clock::now();
    if (n > hop.settings.body_limit - std::min(hop.received, hop.settings.body_limit)) {
        hop.failure = HttpFailure{HttpStage::Body, hop.limit_text()};
        return CURL_WRITEFUNC_ERROR;
    }
    hop.received += n;
    std::string_view piece(data, n);
    if (hop.redirecting) return n;
    if (hop.stream) {
        if (hop.stream->sink) {
            if (auto ok = hop.stream->sink(piece); !ok) {
                hop.failure = HttpFailure{HttpStage::Body, ok.error().text};
                return CURL_WRITEFUNC_ERROR;
            }
        }
        if (hop.stream->progress) hop.stream->progress(hop.received, hop.announced);
    } else {
        hop.body.append(piece);
    }
    return n;
}

// What the time limits say at `now`, if one has run out. They hold for the whole request: the head's
// limit counts from the first hop until the final answer's head, redirects' bodies included, so a chain of
// redirects, each answered just in time, cannot stretch it.
std::optional<HttpFailure> overdue(const Hop& hop, Clock::time_point request_start, Clock::time_point now) {
    const HttpSettings& s = hop.settings;
    if (s.total_timeout && now - request_start > *s.total_timeout)
        return HttpFailure{stage_of(hop),
                           fmt::format("the request took longer than {}", duration_text(*s.total_timeout))};
    if (!hop.head.done || hop.redirecting) {
        if (now - request_start > s.head_timeout)
            return HttpFailure{HttpStage::Reach,
                               fmt::format("no answer within {}", duration_text(s.head_timeout))};
        return std::nullopt;
    }
    if (s.body_clock == BodyClock::FromStart && now - hop.head_done_at > s.body_timeout)
        return HttpFailure{HttpStage::Body, fmt::format("the answer took longer than {} to arrive",
                                                        duration_text(s.body_timeout))};
    if (s.body_clock == BodyClock::PerWait && now - hop.last_data_at > s.body_timeout)
        return HttpFailure{HttpStage::Body, fmt::format("the answer stalled: nothing arrived for {}",
                                                        duration_text(s.body_timeout))};
    return std::nullopt;
}

// The transport's failure in our words where it is a common one, else in its own.
std::string failure_text(CURLcode code, const char* error) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
            return "could not find the host";
        case CURLE_COULDNT_CONNECT:
            return "could not connect";
        case CURLE_URL_MALFORMAT:
            return "not a valid address";
        case CURLE_BAD_CONTENT_ENCODING:
            return "the answer's compression is broken";
        case CURLE_PARTIAL_FILE:
            return "the answer was cut short";
        case CURLE_GOT_NOTHING:
            return "the connection closed without an answer";
        case CURLE_OUT_OF_MEMORY:
            // What the transport says of a head line longer than it takes.
            return "the answer's head has a line too long to read";
        default:
            return error[0] != '\0' ? std::string(error) : std::string(curl().easy_strerror(code));
    }
}

class Request {
  public:
    Request(const HttpSettings& settings, const BodyStream* stream) : settings_(settings), stream_(stream) {}

    HttpResult<std::pair<HttpHead, std::string>> run(std::string_view first_address) {
        if (!may_reach(settings_.policy, first_address)) {
            return std::unexpected(HttpFailure{
                HttpStage::Reach,
                fmt::format("refusing to fetch {}: it is not {}", first_address,
                            settings_.policy == AddressPolicy::AnyHttp ? "a web address" : "HTTPS")});
        }
        std::unique_ptr<CURL, EasyDeleter> easy(curl().easy_init());
        std::unique_ptr<CURLM, MultiDeleter> multi(curl().multi_init());
        if (!easy || !multi)
            return std::unexpected(
                HttpFailure{HttpStage::Reach, "could not build an HTTP client: out of memory"});
        std::unique_ptr<curl_slist, ListDeleter> headers;
        for (const std::string& h : settings_.headers) {
            curl_slist* grown = curl().slist_append(headers.get(), h.c_str());
            if (grown == nullptr)
                return std::unexpected(
                    HttpFailure{HttpStage::Reach, "could not build an HTTP client: out of memory"});
            (void)headers.release();
            headers.reset(grown);
        }

        const Clock::time_point request_start = Clock::now();
        std::string address(first_address);
        for (int redirects = 0;; ++redirects) {
            Hop hop(settings_, stream_);
            auto done = run_hop(easy.get(), multi.get(), headers.get(), address, hop, request_start);
            if (!done) return std::unexpected(done.error());
            char* next = nullptr;
            if (is_redirect(hop.head.status) &&
                curl().easy_getinfo(easy.get(), CURLINFO_REDIRECT_URL, &next) == CURLE_OK &&
                next != nullptr) {
                std::string target = next;
                if (settings_.max_redirects <= 0)
                    return std::pair{
                        HttpHead{hop.head.status, std::move(hop.head.headers), std::move(address)},
                        std::move(hop.body)};
                if (redirects >= settings_.max_redirects)
                    return std::unexpected(HttpFailure{
                        HttpStage::Reach,
                        fmt::format("stopped after {} redirects at {}", settings_.max_redirects, address)});
                if (!may_reach(settings_.policy, target)) {
                    return std::unexpected(HttpFailure{
                        HttpStage::Reach,
                        fmt::format("refusing to follow a redirect to {}: it is not {}", target,
                                    settings_.policy == AddressPolicy::AnyHttp ? "a web address" : "HTTPS")});
                }
                address = std::move(target);
                continue;
            }
            return std::pair{HttpHead{hop.head.status, std::move(hop.head.headers), std::move(address)},
                             std::move(hop.body)};
        }
    }

  private:
    HttpResult<void> run_hop(CURL* easy, CURLM* multi, curl_slist* headers, const std::string& address,
                             Hop& hop, Clock::time_point request_start) {
        char error[CURL_ERROR_SIZE] = {};
        curl().easy_reset(easy);
        curl().easy_setopt(easy, CURLOPT_URL, address.c_str());
        curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl().easy_setopt(easy, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
        curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, error);
        const auto head_left =
            settings_.head_timeout - std::chrono::duration_cast<milliseconds>(Clock::now() - request_start);
        curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                           static_cast<long>(std::max<std::int64_t>(1, head_left.count())));
        if (settings_.user_agent) curl().easy_setopt(easy, CURLOPT_USERAGENT, settings_.user_agent->c_str());
        if (headers) curl().easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        if (settings_.accept_compressed) curl().easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        curl().easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header);
        curl().easy_setopt(easy, CURLOPT_HEADERDATA, &hop);
        curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
        curl().easy_setopt(easy, CURLOPT_WRITEDATA, &hop);
        if constexpr (platform::k_windows) {
            // Schannel fails closed when the revocation servers cannot be reached (offline, behind a proxy).
            curl().easy_setopt(easy, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_REVOKE_BEST_EFFORT));
        }

        if (CURLMcode added = curl().multi_add_handle(multi, easy); added != CURLM_OK)
            return std::unexpected(HttpFailure{HttpStage::Reach, curl().multi_strerror(added)});
        struct Detach {
            CURLM* multi;
            CURL* easy;
            ~Detach() { curl().multi_remove_handle(multi, easy); }
        } detach{multi, easy};

        CURLcode result = CURLE_OK;
        for (;;) {
            int running = 0;
            if (CURLMcode mc = curl().multi_perform(multi, &running); mc != CURLM_OK)
                return std::unexpected(HttpFailure{stage_of(hop), curl().multi_strerror(mc)});
            if (hop.failure) return std::unexpected(*hop.failure);
            if (running == 0) {
                int left = 0;
                while (CURLMsg* msg = curl().multi_info_read(multi, &left)) {
                    if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) result = msg->data.result;
                }
                break;
            }
            if (auto late = overdue(hop, request_start, Clock::now())) return std::unexpected(*late);
            if (program_workers().leaving() || (settings_.stop && settings_.stop()) ||
                (stream_ && stream_->stop && stream_->stop()))
                return std::unexpected(HttpFailure{stage_of(hop), "stopped"});
            curl().multi_poll(multi, nullptr, 0, static_cast<int>(k_poll_step.count()), nullptr);
        }
        if (hop.failure) return std::unexpected(*hop.failure);
        if (result != CURLE_OK && !hop.ended_on_purpose) {
            std::string text = failure_text(result, error);
            return std::unexpected(HttpFailure{stage_of(hop), std::move(text)});
        }
        return {};
    }

    const HttpSettings& settings_;
    const BodyStream* stream_;
};

}  // namespace

Result<void> take_head_line(HeadSoFar& head, std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        // A new head: an interim answer (100 Continue) or the real one.
        head = HeadSoFar{};
        if (const std::size_t space = line.find(' '); space != std::string_view::npos) {
            if (auto code = parse_u64(line.substr(space + 1, 3)); code && *code < 1000)
                head.status = static_cast<int>(*code);
        }
        return {};
    }
    if (line.empty()) {
        if (head.status >= 200) head.done = true;
        return {};
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return {};
    if (head.headers.size() >= k_max_head_lines) return fail("the answer's head has too many lines");
    head.headers.push_back(
        HttpHeader{std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1)))});
    return {};
}

std::optional<std::string_view> HttpHead::header(std::string_view name) const {
    for (const HttpHeader& h : headers) {
        if (equal_ignoring_ascii_case(h.name, name)) return std::string_view(h.value);
    }
    return std::nullopt;
}

HttpResult<HttpAnswer> HttpClient::get(std::string_view address) const {
    auto got = Request(settings_, nullptr).run(address);
    if (!got) return std::unexpected(got.error());
    return HttpAnswer{std::move(got->first), std::move(got->second)};
}

HttpResult<HttpHead> HttpClient::get_streamed(std::string_view address, const BodyStream& stream) const {
    auto got = Request(settings_, &stream).run(address);
    if (!got) return std::unexpected(got.error());
    return std::move(got->first);
}

Result<HttpClient> make_http_client(HttpSettings settings) {
    if (auto started = start_transport(); !started) return std::unexpected(started.error());
    return HttpClient(std::move(settings));
}

Result<HttpClient> build_http_client(std::uint64_t body_limit) {
    HttpSettings settings;
    settings.user_agent = fmt::format("Velodeck/{}", k_app_version);
    settings.head_timeout = milliseconds(30'000);
    settings.body_timeout = milliseconds(30'000);
    settings.body_clock = BodyClock::FromStart;
    settings.body_limit = body_limit;
    return make_http_client(std::move(settings));
}

std::string status_text(int status) {
    // The reason phrases of the HTTP registry.
    static constexpr std::pair<int, std::string_view> k_phrases[] = {
        {100, "Continue"},
        {101, "Switching Protocols"},
        {102, "Processing"},
        {103, "Early Hints"},
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {203, "Non-Authoritative Information"},
        {204, "No Content"},
        {205, "Reset Content"},
        {206, "Partial Content"},
        {207, "Multi-Status"},
        {208, "Already Reported"},
        {226, "IM Used"},
        {300, "Multiple Choices"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {304, "Not Modified"},
        {305, "Use Proxy"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {402, "Payment Required"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {406, "Not Acceptable"},
        {407, "Proxy Authentication Required"},
        {408, "Request Timeout"},
        {409, "Conflict"},
        {410, "Gone"},
        {411, "Length Required"},
        {412, "Precondition Failed"},
        {413, "Content Too Large"},
        {414, "URI Too Long"},
        {415, "Unsupported Media Type"},
        {416, "Range Not Satisfiable"},
        {417, "Expectation Failed"},
        {421, "Misdirected Request"},
        {422, "Unprocessable Content"},
        {423, "Locked"},
        {424, "Failed Dependency"},
        {425, "Too Early"},
        {426, "Upgrade Required"},
        {428, "Precondition Required"},
        {429, "Too Many Requests"},
        {431, "Request Header Fields Too Large"},
        {451, "Unavailable For Legal Reasons"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
        {505, "HTTP Version Not Supported"},
        {506, "Variant Also Negotiates"},
        {507, "Insufficient Storage"},
        {508, "Loop Detected"},
        {510, "Not Extended"},
        {511, "Network Authentication Required"},
    };
    for (const auto& [code, phrase] : k_phrases) {
        if (code == status) return fmt::format("{} {}", code, phrase);
    }
    return fmt::format("{} <unknown status code>", status);
}

}  // namespace vd::net
