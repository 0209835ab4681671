// One client connection of the live page's server, as the HTTP library reads and writes it,
// with the limits that keep one client from holding the server: each request's head and body
// must arrive within a time and a size, a client that takes nothing for a while is dropped, an
// idle connection is closed, and every wait ends soon once the server stops.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace host::serve {

struct ConnectionLimits {
    // A request's line, headers and body must arrive within this time and these bytes.
    std::chrono::milliseconds request_time{10000};
    std::size_t request_bytes = 64 * 1024;
    // A client that sends or takes nothing for this long is dropped.
    std::chrono::milliseconds silence{5000};
    // A connection with no request for this long is closed.
    std::chrono::milliseconds idle{5000};
};

class ConnectionStream : public httplib::Stream {
  public:
    using Clock = std::chrono::steady_clock;

    // Takes over the socket; closes it when destroyed. `stopping` becomes true when the server
    // stops.
    ConnectionStream(socket_t socket, const ConnectionLimits& limits,
                     const std::atomic<bool>& stopping);
    ~ConnectionStream() override;
    ConnectionStream(const ConnectionStream&) = delete;
    ConnectionStream& operator=(const ConnectionStream&) = delete;

    // Waits for the next request to begin, at most the idle time; false when none comes, the
    // client has closed the connection or the server stops. The request's limits start then.
    bool next_request();
    // The request overran its limits: it was answered with an error here, and the connection
    // is closed.
    bool overrun() const { return overrun_; }

    // Answers with `status` and the JSON error naming `message`, and takes nothing more
    // written on the connection: for a connection refused before any request is read, and for
    // a request that overran its limits, which the library cannot answer once its reading has
    // failed.
    void refuse(const char* status, const std::string& message);

    // The client's address, numeric.
    const std::string& peer() const { return peer_; }

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return socket_; }

  private:
    // Waits until the socket can be read (POLLIN) or written (POLLOUT), until `deadline`, in
    // short steps so as to notice the server stopping.
    bool wait(short events, Clock::time_point deadline) const;

    socket_t socket_;
    ConnectionLimits limits_;
    const std::atomic<bool>& stopping_;
    std::string peer_;
    int peer_port_ = 0;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    Clock::time_point request_deadline_;
    std::size_t request_read_ = 0;
    bool overrun_ = false;
};

// How many connections each client address holds, so that no address holds more than its share.
class AddressCounts {
  public:
    explicit AddressCounts(int limit) : limit_(limit) {}

    // A connection counted while it lives.
    class Ticket {
      public:
        Ticket(AddressCounts& counts, std::string address)
            : counts_(&counts), address_(std::move(address)) {}
        ~Ticket();
        Ticket(Ticket&& other) noexcept
            : counts_(std::exchange(other.counts_, nullptr)), address_(std::move(other.address_)) {}
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;
        Ticket& operator=(Ticket&&) = delete;

      private:
        AddressCounts* counts_;
        std::string address_;
    };

    // A ticket for one more connection from `address`, or nullopt when it holds its limit.
    std::optional<Ticket> admit(const std::string& address);
    int limit() const { return limit_; }

  private:
    int limit_;
    std::mutex mutex_;
    std::map<std::string, int> counts_;
};

} // namespace host::serve
