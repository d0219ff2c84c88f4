// Loopback TCP for the single-instance knock.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/posix_util.h"
#include "platform/platform.h"

namespace vd::platform {

namespace {

// Port and address go in network byte order. Port 0 leaves the choice to the system when the
// socket is bound.
sockaddr_in loopback_address(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int fd_of(const LoopbackSocket& socket) {
    return static_cast<int>(socket.handle());
}

Result<LoopbackSocket> new_socket() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return fail(posix::system_text(errno));
    return LoopbackSocket(fd);
}

}  // namespace

// Forgetting the number matters: a second close could otherwise hit an unrelated descriptor that
// has since been given the same one.
void LoopbackSocket::close() {
    if (handle_ != -1) ::close(static_cast<int>(handle_));
    handle_ = -1;
}

Result<LoopbackSocket> listen_on_loopback(std::uint16_t port) {
    auto socket = new_socket();
    if (!socket) return socket;
    // Lets a new launcher take the port while connections of the previous one linger in TIME_WAIT; a live
    // listener still keeps it (on Linux this option never lets two listeners share a port).
    int yes = 1;
    ::setsockopt(fd_of(*socket), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address = loopback_address(port);
    if (::bind(fd_of(*socket), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd_of(*socket), SOMAXCONN) != 0) {
        return fail(posix::system_text(errno));
    }
    return socket;
}

// Tells which port the system picked after listening on port 0. A failure gives 0, which no bound
// socket has.
std::uint16_t bound_port(const LoopbackSocket& socket) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd_of(socket), reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    return ntohs(address.sin_port);
}

Result<LoopbackSocket> connect_to_loopback(std::uint16_t port) {
    auto socket = new_socket();
    if (!socket) return socket;
    sockaddr_in address = loopback_address(port);
    while (::connect(fd_of(*socket), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINTR) return fail(posix::system_text(errno));
    }
    return socket;
}

Result<LoopbackSocket> accept_connection(const LoopbackSocket& listener) {
    // An accepted socket does not inherit close-on-exec from its listener, so the flag is asked
    // for again.
    int fd = ::accept4(fd_of(listener), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return fail(posix::system_text(errno));
    return LoopbackSocket(fd);
}

// On Linux this wakes a thread blocked in accept4, which then fails. The descriptor stays open, so
// its number cannot be reused while that thread still holds it.
void stop_accepting(const LoopbackSocket& listener) {
    ::shutdown(fd_of(listener), SHUT_RDWR);
}

Result<void> send_all(const LoopbackSocket& socket, std::string_view bytes) {
    while (!bytes.empty()) {
        // The kernel may take only part: of 65536 bytes it might accept 40000, and the next round
        // sends the other 25536. MSG_NOSIGNAL turns a gone peer into an error return.
        ssize_t n = ::send(fd_of(socket), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(posix::system_text(errno));
        if (n == 0) return fail("the connection took nothing");
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

// Waits for one piece of whatever has arrived, which may be less than a full message. An empty
// result means the peer has finished sending, provided `limit` is above zero: a read of no bytes
// looks the same.
Result<std::string> receive_some(const LoopbackSocket& socket, std::size_t limit) {
    std::string out(limit, '\0');
    for (;;) {
        ssize_t n = ::recv(fd_of(socket), out.data(), out.size(), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(posix::system_text(errno));
        out.resize(static_cast<std::size_t>(n));
        return out;
    }
}

}  // namespace vd::platform
