#pragma once

// A small web server on this machine for tests of the network code: each test starts its own on a free
// port, tells it what to answer, and reads back what it was asked. Nothing leaves the machine.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vd::test {

struct SeenRequest {
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;
    // The first header of that name, ignoring case.
    std::optional<std::string> header(std::string_view name) const;
};

// The short page a web server sends with a redirect.
inline constexpr std::string_view k_moved_page =
    "<html><head><title>302 Found</title></head><body><h1>Found</h1><p>The document has moved.</p></body>"
    "</html>\n";

class HttpStandIn {
  public:
    // `host` is a loopback address ("127.0.0.2" stands for another machine); `tls` serves https with the
    // committed self-signed certificate (not on Windows).
    explicit HttpStandIn(std::string host = "127.0.0.1", bool tls = false);
    ~HttpStandIn();
    HttpStandIn(const HttpStandIn&) = delete;
    HttpStandIn& operator=(const HttpStandIn&) = delete;

    std::uint16_t port() const;
    // "http://127.0.0.1:<port>" + path (https with TLS).
    std::string address(std::string_view path) const;

    void serve(std::string path, int status, std::string body,
               std::vector<std::pair<std::string, std::string>> headers = {});
    // Accepts the request and never answers, until the stand-in goes.
    void serve_silent(std::string path);
    // Announces `announced` bytes, sends the first of them and then sends nothing more.
    void serve_stalling(std::string path, std::string first_bytes, std::uint64_t announced);
    // Sends `body` in pieces with a pause between them.
    void serve_slowly(std::string path, std::string body, std::size_t piece, std::chrono::milliseconds pause);
    // Announces `announced` bytes, sends `first_bytes` and closes the connection.
    void serve_cut(std::string path, std::string first_bytes, std::uint64_t announced);
    // Sends the redirect after `late` has passed, with `page` as its body (most web servers send one).
    void redirect(std::string path, std::string target, int status = 302,
                  std::chrono::milliseconds late = std::chrono::milliseconds(0), std::string page = {});
    // Answers by the request's query ("get=0.2.5"; "" for none) with 200 and that body; any other
    // query gets a 404.
    void serve_by_query(std::string path, std::map<std::string, std::string> bodies);
    // `size` bytes of a repeating pattern, made as they are sent, so a large body costs no memory here.
    void serve_generated(std::string path, std::uint64_t size);

    std::vector<SeenRequest> requests() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace vd::test
