// Loopback TCP for the single-instance knock, on Winsock.

#include <winsock2.h>
#include <ws2tcpip.h>

#include <mutex>
#include <set>

#include "platform/platform.h"
#include "platform/windows/wide.h"

namespace vd::platform {

namespace {

// Winsock must be started once per process before any socket call; it stays up until the process ends.
bool winsock_ready() {
    static const bool ready = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return ready;
}

sockaddr_in loopback_address(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

SOCKET socket_of(const LoopbackSocket& socket) {
    return static_cast<SOCKET>(socket.handle());
}

std::string last_error() {
    return win::error_text(static_cast<DWORD>(WSAGetLastError()));
}

// Listeners told to stop accepting. Winsock has no way to wake a thread waiting in accept but a
// connection, so the stop is remembered here and the connection that wakes it is turned away.
std::mutex g_stopped_mutex;
std::set<SOCKET> g_stopped;  // guarded by g_stopped_mutex; shared by the stopping and the waiting thread

bool stopped(SOCKET listener) {
    std::lock_guard lock(g_stopped_mutex);
    return g_stopped.contains(listener);
}

Result<LoopbackSocket> new_socket() {
    if (!winsock_ready()) return fail("the network layer could not be started");
    SOCKET s = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET) return fail(last_error());
    return LoopbackSocket(static_cast<std::intptr_t>(s));
}

}  // namespace

void LoopbackSocket::close() {
    if (handle_ != -1) {
        {
            // The system may hand the same number to a later socket.
            std::lock_guard lock(g_stopped_mutex);
            g_stopped.erase(static_cast<SOCKET>(handle_));
        }
        closesocket(static_cast<SOCKET>(handle_));
    }
    handle_ = -1;
}

Result<LoopbackSocket> listen_on_loopback(std::uint16_t port) {
    auto socket = new_socket();
    if (!socket) return socket;
    // No address reuse here: on Windows that option would let a second listener take the port.
    BOOL exclusive = TRUE;
    setsockopt(socket_of(*socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
               sizeof exclusive);
    sockaddr_in address = loopback_address(port);
    if (bind(socket_of(*socket), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(socket_of(*socket), SOMAXCONN) != 0) {
        return fail(last_error());
    }
    return socket;
}

std::uint16_t bound_port(const LoopbackSocket& socket) {
    sockaddr_in address{};
    int length = sizeof address;
    if (getsockname(socket_of(socket), reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    return ntohs(address.sin_port);
}

Result<LoopbackSocket> connect_to_loopback(std::uint16_t port) {
    auto socket = new_socket();
    if (!socket) return socket;
    sockaddr_in address = loopback_address(port);
    if (connect(socket_of(*socket), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        return fail(last_error());
    }
    return socket;
}

Result<LoopbackSocket> accept_connection(const LoopbackSocket& listener) {
    const auto stopped_text = [] { return fail("the listener has stopped accepting"); };
    if (stopped(socket_of(listener))) return stopped_text();
    SOCKET s = accept(socket_of(listener), nullptr, nullptr);
    if (s == INVALID_SOCKET) return fail(last_error());
    LoopbackSocket accepted(static_cast<std::intptr_t>(s));
    if (stopped(socket_of(listener))) return stopped_text();
    return accepted;
}

void stop_accepting(const LoopbackSocket& listener) {
    {
        std::lock_guard lock(g_stopped_mutex);
        g_stopped.insert(socket_of(listener));
    }
    // A waiting accept wakes only for a connection: make one, which the accept then turns away.
    if (auto wake = connect_to_loopback(bound_port(listener))) wake->close();
}

Result<void> send_all(const LoopbackSocket& socket, std::string_view bytes) {
    while (!bytes.empty()) {
        int chunk = static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20));
        int n = send(socket_of(socket), bytes.data(), chunk, 0);
        if (n == SOCKET_ERROR) return fail(last_error());
        if (n == 0) return fail("the connection took nothing");
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

Result<std::string> receive_some(const LoopbackSocket& socket, std::size_t limit) {
    std::string out(std::min<std::size_t>(limit, 1 << 20), '\0');
    int n = recv(socket_of(socket), out.data(), static_cast<int>(out.size()), 0);
    if (n == SOCKET_ERROR) return fail(last_error());
    out.resize(static_cast<std::size_t>(n));
    return out;
}

}  // namespace vd::platform
