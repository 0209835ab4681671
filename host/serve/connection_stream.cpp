/*
 * Serves the HTTP library's stream over one client socket while holding each request to its
 * limits. Reads are served from a 16 KiB buffer that recv refills only when it is empty, and each
 * read is cut so that a request never passes request_bytes. next_request() starts each request's
 * deadline and byte count, and waits for data end at that deadline or after the silence time,
 * whichever comes first. A request that overruns is answered here by refuse(), which sets overrun_
 * so that later reads fail and later writes are swallowed. AddressCounts hands out tickets that
 * count one address's connections until they are destroyed.
 */
#include "connection_stream.h"

#include <nlohmann/json.hpp>

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace host::serve {

namespace {

// Every wait looks at whether the server stops at least this often.
constexpr auto wait_step = std::chrono::milliseconds(100);
// Bytes of a request that did not fit its limits, read and dropped before the connection is
// closed, so that the client sees the answer rather than a reset connection.
constexpr std::size_t drained_bytes = 256 * 1024;
// Together with drained_bytes this bounds the destructor's draining, which stops at 200 ms or 256
// KiB, whichever comes first.
constexpr auto drain_time = std::chrono::milliseconds(200);

// getnameinfo is asked for the numeric host and port only, so no name lookup is made. On failure
// it answers an empty address and port 0.
std::pair<std::string, int> numeric_address(const sockaddr_storage& address, socklen_t length) {
    char host[NI_MAXHOST] = "";
    char service[NI_MAXSERV] = "";
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof host, service,
                    sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
        return {"", 0};
    }
    return {host, std::atoi(service)};
}

} // namespace

ConnectionStream::ConnectionStream(socket_t socket, const ConnectionLimits& limits,
                                   const std::atomic<bool>& stopping)
    : socket_(socket), limits_(limits), stopping_(stopping), buffer_(16 * 1024) {
    // Small messages of a stream go out at once.
    const int yes = 1;
    setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    // The peer is looked up once here. If getpeername fails, peer_ stays empty and peer_port_
    // stays 0.
    if (getpeername(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        std::tie(peer_, peer_port_) = numeric_address(address, length);
    }
}

ConnectionStream::~ConnectionStream() {
    // What the client still sends is read and dropped for a moment, so that closing does not
    // reset the connection before the client has read the answer.
    shutdown(socket_, SHUT_WR);
    // One deadline covers the whole drain, so a client that keeps trickling data is still cut off
    // after drain_time. When the server is stopping, wait() answers false at once and nothing is
    // drained.
    const Clock::time_point until = Clock::now() + drain_time;
    std::size_t drained = 0;
    char scrap[4096];
    while (drained < drained_bytes && wait(POLLIN, until)) {
        const ssize_t got = recv(socket_, scrap, sizeof scrap, 0);
        // 0 means the client closed its side and a negative value means an error; either one ends
        // the drain.
        if (got <= 0) {
            break;
        }
        drained += static_cast<std::size_t>(got);
    }
    close(socket_);
}

// Polls in steps of at most wait_step, rounded up to whole milliseconds so that 0.3 ms left still
// polls for 1 ms rather than 0. For example, 250 ms left polls 100, 100 and then 50 ms. EINTR only
// loops again. True means poll reported an event, and that event may also be an error or a
// hang-up.
bool ConnectionStream::wait(short events, Clock::time_point deadline) const {
    for (;;) {
        if (stopping_) {
            return false;
        }
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            return false;
        }
        const auto step = std::min<Clock::duration>(deadline - now, wait_step);
        pollfd watched{.fd = socket_, .events = events, .revents = 0};
        const int ready =
            poll(&watched, 1,
                 static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(step).count()));
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
    }
}

// Bytes still buffered from the last read count as the next request having begun, so a pipelined
// request skips the idle wait. The deadline and byte count restart here, so each request on a
// kept-alive connection gets the full request_time and request_bytes.
bool ConnectionStream::next_request() {
    if (overrun_ || stopping_) {
        return false;
    }
    if (begin_ == end_ && !wait(POLLIN, Clock::now() + limits_.idle)) {
        return false;
    }
    request_deadline_ = Clock::now() + limits_.request_time;
    request_read_ = 0;
    return true;
}

// The request deadline can cut a wait short: with 3 s of a request's 10 s left, the wait ends
// after 3 s rather than after the 5 s silence.
bool ConnectionStream::is_readable() const {
    return begin_ != end_ ||
           wait(POLLIN, std::min(Clock::now() + limits_.silence, request_deadline_));
}

bool ConnectionStream::is_writable() const {
    return wait(POLLOUT, Clock::now() + limits_.silence);
}

// The answer is a complete response with Connection: close. It is written before overrun_ is set,
// because once that flag is set write() drops everything.
void ConnectionStream::refuse(const char* status, const std::string& message) {
    const std::string body = nlohmann::json{{"error", message}}.dump();
    const std::string answer =
        std::string("HTTP/1.1 ") + status +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n\r\n" + body;
    write(answer.data(), answer.size());
    overrun_ = true;
}

ssize_t ConnectionStream::read(char* ptr, size_t size) {
    if (overrun_) {
        return -1;
    }
    // Once request_bytes have been handed out, the next read refuses with 431 instead of reading.
    // Before that, each read is cut: with 65,000 of 65,536 bytes read, a read of 4096 gets at most
    // 536.
    if (request_read_ >= limits_.request_bytes) {
        refuse("431 Request Header Fields Too Large",
               "the request is longer than " + std::to_string(limits_.request_bytes) + " bytes");
        return -1;
    }
    size = std::min(size, limits_.request_bytes - request_read_);
    if (begin_ == end_) {
        if (!is_readable()) {
            // When the server is stopping, nothing is answered. Otherwise the message names the
            // request time if the deadline has passed, and the silence time if it has not.
            if (!stopping_) {
                refuse("408 Request Timeout",
                       Clock::now() >= request_deadline_
                           ? "the request did not arrive whole within " +
                                 std::to_string(limits_.request_time.count()) + " ms"
                           : "nothing of the request came for " +
                                 std::to_string(limits_.silence.count()) + " ms");
            }
            return -1;
        }
        ssize_t got = 0;
        do {
            got = recv(socket_, buffer_.data(), buffer_.size(), 0);
        } while (got < 0 && errno == EINTR);
        // 0 (the client closed the connection) or an error is handed on to the library as it came.
        if (got <= 0) {
            return got;
        }
        begin_ = 0;
        end_ = static_cast<std::size_t>(got);
    }
    const std::size_t taken = std::min(size, end_ - begin_);
    std::memcpy(ptr, buffer_.data() + begin_, taken);
    begin_ += taken;
    request_read_ += taken;
    return static_cast<ssize_t>(taken);
}

// After a refusal, the library's own writes are reported as fully sent so that it does not see
// them fail. Otherwise the method waits up to the silence time for room and sends once, which may
// send fewer than size bytes. MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
ssize_t ConnectionStream::write(const char* ptr, size_t size) {
    if (overrun_) {
        // The request is answered already.
        return static_cast<ssize_t>(size);
    }
    if (!is_writable()) {
        return -1;
    }
    ssize_t sent = 0;
    do {
        sent = send(socket_, ptr, size, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent;
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    ip = peer_;
    port = peer_port_;
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    // Looked up on each call. If getsockname fails, ip and port are left as the caller passed
    // them.
    if (getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        std::tie(ip, port) = numeric_address(address, length);
    }
}

AddressCounts::Ticket::~Ticket() {
    // A ticket that was moved from has no counts and does nothing.
    if (counts_ == nullptr) {
        return;
    }
    const std::lock_guard lock(counts_->mutex_);
    // The entry is erased at zero, so the map holds only addresses that still have connections.
    if (--counts_->counts_[address_] == 0) {
        counts_->counts_.erase(address_);
    }
}

std::optional<AddressCounts::Ticket> AddressCounts::admit(const std::string& address) {
    const std::lock_guard lock(mutex_);
    // operator[] inserts 0 for a new address. If limit_ is 0 or less, that address is refused, and
    // the entry just inserted is erased so that refused addresses do not pile up in the map.
    int& count = counts_[address];
    if (count >= limit_) {
        if (count == 0) {
            counts_.erase(address);
        }
        return std::nullopt;
    }
    ++count;
    return Ticket(*this, address);
}

} // namespace host::serve
