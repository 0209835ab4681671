#include "page_server.h"
#include "page_requests.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <stdexcept>

namespace host::serve {

PageServer::PageServer(ServedPanel& panel, const std::string& address, int port)
    : server_(std::make_unique<httplib::Server>()) {
    const auto handle = [&panel](const httplib::Request& request, httplib::Response& response) {
        PageRequest page_request{.method = request.method, .path = request.path, .query = {}};
        for (const auto& [name, value] : request.params) {
            page_request.query.emplace(name, value);
        }
        const PageResponse reply = answer(panel, page_request);
        response.status = reply.status;
        response.set_header("Cache-Control", "no-store");
        for (const auto& [header, value] : reply.headers) {
            response.set_header(header, value);
        }
        if (!reply.body.empty()) {
            response.set_content(reply.body, reply.content_type.c_str());
        }
    };
    // The library would share the port with any other server that asks (SO_REUSEPORT); a port
    // in use must be refused instead. SO_REUSEADDR alone lets a stopped server restart at once.
    server_->set_socket_options([](socket_t socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    server_->Get(".*", handle);
    server_->Post(".*", handle);
    // What the library answers by itself (a method the page never uses, say) is JSON as well.
    server_->set_error_handler([](const httplib::Request& request, httplib::Response& response) {
        if (response.body.empty()) {
            response.set_content(
                nlohmann::json{{"error", "the server refuses " + request.method + " " +
                                             request.path + " (HTTP " +
                                             std::to_string(response.status) + ")"}}
                    .dump(),
                "application/json");
        }
    });
    port_ = port == 0 ? server_->bind_to_any_port(address)
                      : (server_->bind_to_port(address, port) ? port : -1);
    if (port_ < 0) {
        throw std::runtime_error("cannot serve on " + address + " port " + std::to_string(port) +
                                 ": the address is not this machine's or the port is taken");
    }
}

PageServer::~PageServer() = default;

bool PageServer::serve() {
    return server_->listen_after_bind();
}

void PageServer::stop() {
    server_->stop();
}

} // namespace host::serve
