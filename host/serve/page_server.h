// The live page's HTTP server: answers every request through page_requests on the HTTP
// library's threads.
#pragma once

#include "served_panel.h"

#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace host::serve {

class PageServer {
  public:
    // Binds to `address` and `port` (0: any free port). Throws std::runtime_error when it
    // cannot.
    PageServer(ServedPanel& panel, const std::string& address, int port);
    ~PageServer();
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    int port() const { return port_; }

    // Serves until stop() is called. Returns false if serving failed.
    bool serve();
    // Makes serve() return; may be called from any thread.
    void stop();

  private:
    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;
};

} // namespace host::serve
