/*
 * Answers GET requests on any path by running the test's current script and shaping the reply it
 * returns. Impl::handle records the request, asks the script, waits out the delay and then picks
 * one of three ways to send: a declared length, a drip or a plain body. Handlers run on the
 * server's threads, so a mutex guards the script and the request list, while the atomic `stopping`
 * flag cuts waits short when the server is destroyed.
 */
#include "scripted_server.h"

#include <httplib.h>
#include <zlib.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace vd::test {

struct ScriptedServer::Impl {
    httplib::Server server;
    std::thread thread;
    std::atomic<bool> stopping{false};
    mutable std::mutex mutex;
    // Until a test calls answer(), requests get a 404.
    std::function<StandInReply(const StandInRequest&)> script = [](const StandInRequest&) {
        return StandInReply{.status = 404, .body = "", .content_type = "text/plain"};
    };
    std::vector<StandInRequest> requests;

    // Sleeps in short steps so a stopping server is not held up.
    bool pause(std::chrono::milliseconds total) {
        // False means the server is stopping and the caller should give up. A total of zero skips
        // the loop and just reports the flag.
        auto until = std::chrono::steady_clock::now() + total;
        while (std::chrono::steady_clock::now() < until) {
            if (stopping.load()) return false;
            std::this_thread::sleep_for(
                std::min<std::chrono::milliseconds>(total, std::chrono::milliseconds(5)));
        }
        return !stopping.load();
    }

    void handle(const httplib::Request& req, httplib::Response& res) {
        StandInRequest seen{req.target, req.get_header_value("User-Agent"),
                            req.get_header_value("Accept-Encoding")};
        // The script is copied under the lock and called outside it, so it may be slow or call
        // requests() without blocking on the mutex. The request is recorded first and so counts
        // even while its reply is delayed.
        std::function<StandInReply(const StandInRequest&)> current;
        {
            std::lock_guard lock(mutex);
            requests.push_back(seen);
            current = script;
        }
        StandInReply reply = current(seen);
        if (!pause(reply.delay)) return;
        res.status = reply.status;
        // Shared because the providers below run after handle() has returned.
        auto body = std::make_shared<std::string>(reply.gzip ? gzip(reply.body) : std::move(reply.body));
        if (reply.gzip) res.set_header("Content-Encoding", "gzip");

        // Takes precedence over dripping, and counts the compressed bytes if `gzip` is set. With a
        // body of 10, declaring 4 sends 4 and completes; declaring 20 sends 10, and the next call
        // returns false.
        if (reply.declared_length) {
            std::size_t declared = *reply.declared_length;
            res.set_content_provider(
                declared, reply.content_type,
                [body, declared](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    std::size_t end = std::min(body->size(), declared);
                    if (offset >= end) return false;  // closes short of what was declared
                    return sink.write(body->data() + offset, end - offset);
                });
            return;
        }
        if (reply.drip_every.count() > 0) {
            std::size_t step = std::max<std::size_t>(reply.drip_bytes, 1);
            bool forever = reply.drip_forever;
            auto every = reply.drip_every;
            // The pause comes before each piece, the first included. A body of 5 in steps of 2
            // goes out as 2, 2 and 1, and a fourth call ends the chunks with done(). With
            // `forever`, single spaces are sent instead of the body.
            res.set_chunked_content_provider(
                reply.content_type,
                [this, body, step, forever, every](std::size_t offset, httplib::DataSink& sink) {
                    if (!pause(every)) return false;
                    if (forever) return sink.write(" ", 1);
                    if (offset >= body->size()) {
                        sink.done();
                        return true;
                    }
                    std::size_t n = std::min(step, body->size() - offset);
                    return sink.write(body->data() + offset, n);
                });
            return;
        }
        res.set_content(*body, reply.content_type.c_str());
    }
};

ScriptedServer::ScriptedServer() : impl_(std::make_unique<Impl>()) {
    impl_->server.Get(
        ".*", [this](const httplib::Request& req, httplib::Response& res) { impl_->handle(req, res); });
    port_ = impl_->server.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the stand-in server could not bind a port on 127.0.0.1");
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
}

ScriptedServer::~ScriptedServer() {
    // Set before stop(), so handlers in a pause or an endless drip return and the join can finish.
    impl_->stopping.store(true);
    impl_->server.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

std::string ScriptedServer::host() const {
    return "127.0.0.1:" + std::to_string(port_);
}

void ScriptedServer::answer(StandInReply reply) {
    // Each call returns a fresh copy, so handle() can move the body out of its reply without
    // emptying this one.
    answer([reply = std::move(reply)](const StandInRequest&) { return reply; });
}

void ScriptedServer::answer(std::function<StandInReply(const StandInRequest&)> script) {
    std::lock_guard lock(impl_->mutex);
    impl_->script = std::move(script);
}

std::vector<StandInRequest> ScriptedServer::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

std::size_t ScriptedServer::request_count() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests.size();
}

int closed_port() {
    // The server closes its socket only once it has listened: listen, then stop.
    httplib::Server probe;
    int port = probe.bind_to_any_port("127.0.0.1");
    std::thread listening([&] { probe.listen_after_bind(); });
    // stop() needs a running server; called too early it would leave join() waiting.
    while (!probe.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    probe.stop();
    listening.join();
    return port;
}

std::string gzip(std::string_view bytes) {
    z_stream z{};
    // 15 window bits plus 16: a gzip wrapper rather than zlib's.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("zlib would not start");
    // deflateBound gives the worst-case size, so a single Z_FINISH call can take all the input and
    // return Z_STREAM_END.
    std::string out(deflateBound(&z, static_cast<uLong>(bytes.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    // Freed before the check below, so the throw does not leak zlib's state.
    deflateEnd(&z);
    if (rc != Z_STREAM_END) throw std::runtime_error("zlib could not compress");
    return out;
}

}  // namespace vd::test
