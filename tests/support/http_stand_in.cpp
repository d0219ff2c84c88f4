/*
 * Runs an httplib server on a background thread and turns each serve call into a GET route on it.
 * A hook that runs before routing records the request in State, which the test's thread and the
 * server's threads share under one mutex. Routes that stall or pause wait on State's condition
 * variable, and the destructor wakes them before it stops the server and joins the thread. A route
 * has to be added before the client asks for its path, or httplib answers 404.
 */
#include "http_stand_in.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace vd::test {

namespace {

// The sizes are compared first because std::equal reads as much of `b` as `a` is long. The casts
// keep bytes above 127 from reaching std::tolower as negative values, for which it is undefined.
bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::optional<std::string> SeenRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (same_name(key, name)) return value;
    }
    return std::nullopt;
}

// Kept behind a pointer, so its address stays fixed for the handlers that hold on to it. The mutex
// guards `released` and `seen`.
struct HttpStandIn::State {
    std::unique_ptr<httplib::Server> server;
    std::string scheme;
    std::string host;
    int port = 0;
    std::thread thread;

    mutable std::mutex mutex;
    std::condition_variable released_changed;
    bool released = false;
    std::vector<SeenRequest> seen;

    // Holds a handler until the stand-in goes.
    void wait_for_release() {
        std::unique_lock lock(mutex);
        released_changed.wait(lock, [&] { return released; });
    }
    bool wait_for_release(std::chrono::milliseconds pause) {
        std::unique_lock lock(mutex);
        return released_changed.wait_for(lock, pause, [&] { return released; });
    }
};

HttpStandIn::HttpStandIn(std::string host, bool tls) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.host = std::move(host);
    if (tls) {
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
        const std::string folder = VELODECK_STAND_IN_FOLDER;
        s.server = std::make_unique<httplib::SSLServer>((folder + "/stand_in_cert.pem").c_str(),
                                                        (folder + "/stand_in_key.pem").c_str());
        s.scheme = "https";
#else
        throw std::runtime_error("this stand-in was built without TLS");
#endif
    } else {
        s.server = std::make_unique<httplib::Server>();
        s.scheme = "http";
    }
    // One request per connection: the server closes it after the answer, so no worker lingers on
    // an idle client.
    s.server->set_keep_alive_max_count(1);
    // Returning Unhandled lets routing go on as usual, so requests for paths without a route are
    // recorded too.
    s.server->set_pre_routing_handler([&s](const httplib::Request& request, httplib::Response&) {
        SeenRequest seen;
        seen.path = request.path;
        for (const auto& [key, value] : request.headers)
            seen.headers.emplace_back(key, value);
        std::lock_guard lock(s.mutex);
        s.seen.push_back(std::move(seen));
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Binding here rather than on the thread makes the port known when the constructor returns,
    // and a failure throws before there is a thread to join.
    s.port = s.server->bind_to_any_port(s.host);
    if (s.port <= 0) throw std::runtime_error("the stand-in could not listen on " + s.host);
    s.thread = std::thread([&s] { s.server->listen_after_bind(); });
    while (!s.server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

HttpStandIn::~HttpStandIn() {
    {
        // Set under the mutex, so a handler cannot check `released`, miss the notification and
        // then sleep. The release has to precede the join, which waits for handlers still held.
        std::lock_guard lock(state_->mutex);
        state_->released = true;
    }
    state_->released_changed.notify_all();
    state_->server->stop();
    if (state_->thread.joinable()) state_->thread.join();
}

std::uint16_t HttpStandIn::port() const {
    return static_cast<std::uint16_t>(state_->port);
}

// `path` is appended as it stands, so it brings its own leading slash.
std::string HttpStandIn::address(std::string_view path) const {
    return state_->scheme + "://" + state_->host + ":" + std::to_string(state_->port) + std::string(path);
}

void HttpStandIn::serve(std::string path, int status, std::string body,
                        std::vector<std::pair<std::string, std::string>> headers) {
    state_->server->Get(path, [status, body = std::move(body), headers = std::move(headers)](
                                  const httplib::Request&, httplib::Response& response) {
        response.status = status;
        for (const auto& [key, value] : headers)
            response.set_header(key, value);
        response.set_content(body, "application/octet-stream");
    });
}

void HttpStandIn::serve_silent(std::string path) {
    State* s = state_.get();
    state_->server->Get(path, [s](const httplib::Request&, httplib::Response& response) {
        s->wait_for_release();
        response.status = 503;
    });
}

void HttpStandIn::serve_stalling(std::string path, std::string first_bytes, std::uint64_t announced) {
    State* s = state_.get();
    state_->server->Get(path, [s, first_bytes = std::move(first_bytes), announced](
                                  const httplib::Request&, httplib::Response& response) {
        // httplib calls the provider again until `announced` bytes are out. With 10 first bytes
        // and 100 announced, the call at offset 0 writes 10 and the call at offset 10 blocks until
        // the release, then returns false to drop the connection. Empty `first_bytes` block at
        // once, after the headers.
        response.set_content_provider(
            static_cast<std::size_t>(announced), "application/octet-stream",
            [s, first_bytes](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                if (offset == 0 && !first_bytes.empty())
                    return sink.write(first_bytes.data(), first_bytes.size());
                s->wait_for_release();
                return false;
            });
    });
}

void HttpStandIn::serve_slowly(std::string path, std::string body, std::size_t piece,
                               std::chrono::milliseconds pause) {
    State* s = state_.get();
    state_->server->Get(path, [s, body = std::move(body), piece, pause](const httplib::Request&,
                                                                        httplib::Response& response) {
        response.set_content_provider(
            body.size(), "application/octet-stream",
            [s, body, piece, pause](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                // The first piece goes out without a pause. A body of 10 with pieces of 4 is sent
                // as 4, 4 and 2, with two pauses. `piece` must be at least 1, since an empty write
                // leaves the offset where it is.
                if (offset > 0 && s->wait_for_release(pause)) return false;
                std::size_t n = std::min(piece, body.size() - offset);
                return sink.write(body.data() + offset, n);
            });
    });
}

void HttpStandIn::serve_cut(std::string path, std::string first_bytes, std::uint64_t announced) {
    state_->server->Get(path, [first_bytes = std::move(first_bytes), announced](const httplib::Request&,
                                                                                httplib::Response& response) {
        response.set_content_provider(
            static_cast<std::size_t>(announced), "application/octet-stream",
            [first_bytes](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                // The provider is asked again while bytes are owed; its false then makes httplib
                // close the connection short of the announced length.
                if (offset == 0) return sink.write(first_bytes.data(), first_bytes.size());
                return false;
            });
    });
}

void HttpStandIn::redirect(std::string path, std::string target, int status, std::chrono::milliseconds late,
                           std::string page) {
    State* s = state_.get();
    state_->server->Get(path, [s, target = std::move(target), status, late, page = std::move(page)](
                                  const httplib::Request&, httplib::Response& response) {
        // The result is ignored: a release merely ends the wait early, and the redirect is still
        // written.
        if (late.count() > 0) s->wait_for_release(late);
        response.status = status;
        response.set_header("Location", target);
        if (!page.empty()) response.set_content(page, "text/html");
    });
}

void HttpStandIn::serve_by_query(std::string path, std::map<std::string, std::string> bodies) {
    state_->server->Get(
        path, [bodies = std::move(bodies)](const httplib::Request& request, httplib::Response& response) {
            std::string query;
            // Only one parameter counts, the first in the order of the params map, which sorts by
            // name: "b=2&a=1" is looked up as "a=1".
            if (!request.params.empty())
                query = request.params.begin()->first + "=" + request.params.begin()->second;
            const auto found = bodies.find(query);
            if (found == bodies.end()) {
                response.status = 404;
                return;
            }
            response.set_content(found->second, "application/octet-stream");
        });
}

void HttpStandIn::serve_generated(std::string path, std::uint64_t size) {
    state_->server->Get(path, [size](const httplib::Request&, httplib::Response& response) {
        // One 64 KiB block per request, shared by the copies of the provider, which runs after
        // this handler has returned. The pattern repeats every 256 bytes (7, 138, 13, ...), so it
        // continues unbroken from block to block. A size of 100000 goes out as 65536 and then
        // 34464 bytes.
        auto block = std::make_shared<std::string>(std::size_t{1} << 16, '\0');
        for (std::size_t i = 0; i < block->size(); ++i)
            (*block)[i] = static_cast<char>(i * 131 + 7);
        response.set_content_provider(
            static_cast<std::size_t>(size), "application/octet-stream",
            [block, size](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                const std::size_t n =
                    static_cast<std::size_t>(std::min<std::uint64_t>(block->size(), size - offset));
                return sink.write(block->data(), n);
            });
    });
}

std::vector<SeenRequest> HttpStandIn::requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->seen;
}

}  // namespace vd::test
