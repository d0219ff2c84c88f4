#pragma once

// A small HTTP server on 127.0.0.1 at a free port whose every answer a test scripts: compressed, late,
// dripping or lying about its length. The server counts and keeps the requests it was sent. (For paths,
// redirects and TLS, see http_stand_in.h.) Linux only.
//
//   ScriptedServer server;
//   server.answer({.body = "[]"});
//   fetch("127.0.0.1:" + std::to_string(server.port()));

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vd::test {

struct StandInReply {
    int status = 200;
    std::string body{};
    std::string content_type = "application/json";
    // Sent gzip-compressed with "Content-Encoding: gzip".
    bool gzip = false;
    // Waited before the answer starts.
    std::chrono::milliseconds delay{0};
    // Sent in pieces of `drip_bytes` with this pause between them (chunked, no length), until the body is
    // out or, with `drip_forever`, until the client leaves or the server stops.
    std::chrono::milliseconds drip_every{0};
    std::size_t drip_bytes = 1;
    bool drip_forever = false;
    // Declares this Content-Length whatever the body is; the body is sent up to it, then the connection
    // closes.
    std::optional<std::size_t> declared_length{};
};

struct StandInRequest {
    std::string target;  // path and query as sent: "/lobby.ashx/list?guid=7"
    std::string user_agent;
    std::string accept_encoding;
};

class ScriptedServer {
  public:
    ScriptedServer();
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    int port() const { return port_; }
    // "127.0.0.1:<port>"
    std::string host() const;

    // Every request gets this reply from now on.
    void answer(StandInReply reply);
    // Or the reply made per request.
    void answer(std::function<StandInReply(const StandInRequest&)> script);

    std::vector<StandInRequest> requests() const;
    std::size_t request_count() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
};

// A port on 127.0.0.1 where nothing listens (bound, then released).
int closed_port();

// `bytes` gzip-compressed.
std::string gzip(std::string_view bytes);

}  // namespace vd::test
