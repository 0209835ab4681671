// The live page's HTTP server: answers every request through page_requests, on a pool of
// workers, each connection within the limits of connection_stream.h and each request past the
// checks of request_guard.h; a page's stream is written as its messages come.
#pragma once

#include "connection_stream.h"
#include "served_panel.h"

#include <atomic>
#include <memory>
#include <string>

namespace host::serve {

struct ServerLimits {
    // Connections served at once; a stream to a page holds one for as long as it is open.
    int workers = 128;
    // Of them, from one client address: a browser opens up to six to one server, and its
    // pages share one stream; a client that holds more is refused.
    int per_address = 48;
    ConnectionLimits connection;
    // A stream to a page sends a heartbeat after this long without news, so that a page gone
    // away is noticed.
    std::chrono::milliseconds heartbeat{1000};
};

class PageServer {
  public:
    // Binds to `address` and `port` (0: any free port). Throws std::runtime_error when it
    // cannot.
    PageServer(ServedPanel& panel, const std::string& address, int port,
               const ServerLimits& limits = {});
    ~PageServer();
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    int port() const { return port_; }

    // Serves until stop() is called. Returns false if serving failed.
    bool serve();
    // Makes serve() return, ending every stream; may be called from any thread.
    void stop();

  private:
    class HttpServer;

    ServedPanel& panel_;
    std::atomic<bool> stopping_ = false;
    std::unique_ptr<HttpServer> server_;
    int port_ = 0;
};

} // namespace host::serve
