#include "page_server.h"
#include "page_requests.h"
#include "page_stream.h"
#include "request_guard.h"

#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <stdexcept>

namespace host::serve {

namespace {

std::string machine_name() {
    char name[HOST_NAME_MAX + 1] = "";
    return gethostname(name, sizeof name) == 0 ? name : "";
}

std::optional<std::string_view> header(const httplib::Request& request, const char* name) {
    const auto found = request.headers.find(name);
    if (found == request.headers.end()) {
        return std::nullopt;
    }
    return std::string_view(found->second);
}

std::string error_json(const std::string& message) {
    return nlohmann::json{{"error", message}}.dump();
}

// Why the request is refused before it is looked at, with the status to answer.
std::optional<std::pair<int, std::string>> refusal(const RequestGuard& guard,
                                                   const httplib::Request& request) {
    if (std::optional<std::string> why =
            guard.refusal({.method = request.method,
                           .host = header(request, "Host"),
                           .origin = header(request, "Origin"),
                           .fetch_site = header(request, "Sec-Fetch-Site"),
                           .fetch_mode = header(request, "Sec-Fetch-Mode")})) {
        return std::pair(403, std::move(*why));
    }
    if (std::optional<std::string> why = body_refusal(header(request, "Content-Length"),
                                                      request.has_header("Transfer-Encoding"))) {
        return std::pair(413, std::move(*why));
    }
    return std::nullopt;
}

// Headers every answer carries: nothing is cached, and no other site may show the page in a
// frame of its own or use its pictures.
void set_common_headers(httplib::Response& response) {
    response.set_header("Cache-Control", "no-store");
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("X-Frame-Options", "DENY");
    response.set_header("Content-Security-Policy", "frame-ancestors 'none'");
    response.set_header("Cross-Origin-Resource-Policy", "same-origin");
}

} // namespace

// The HTTP library's server with connections handled here: each within its limits, no client
// address holding more than its share of the workers, and a refused request's connection closed.
class PageServer::HttpServer : public httplib::Server {
  public:
    HttpServer(const ServerLimits& limits, const std::atomic<bool>& stopping)
        : limits_(limits), stopping_(stopping), counts_(limits.per_address) {
        const auto workers = static_cast<std::size_t>(limits.workers);
        new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
        set_payload_max_length(body_limit);
    }

    // The library listens with room for five connections waiting to be taken; more, coming at
    // once, would wait a second or more to be let in.
    void widen_backlog() { ::listen(svr_sock_, SOMAXCONN); }

    // Requests are checked by `guard` from now on.
    void guard_with(std::unique_ptr<RequestGuard> guard) { guard_ = std::move(guard); }
    const RequestGuard& guard() const { return *guard_; }

  private:
    bool process_and_close_socket(socket_t socket) override {
        ConnectionStream connection(socket, limits_.connection, stopping_);
        const std::optional<AddressCounts::Ticket> ticket = counts_.admit(connection.peer());
        if (!ticket) {
            connection.refuse("503 Service Unavailable", "too many connections from " +
                                                             connection.peer() + ": " +
                                                             std::to_string(counts_.limit()) +
                                                             " are open; close some and try again");
            return false;
        }
        while (is_running() && connection.next_request()) {
            // A refused request's body is left unread, so nothing more can be read after it.
            bool refused = false;
            bool closed = false;
            const bool served = process_request(connection, stopping_, closed,
                                                [&](const httplib::Request& request) {
                                                    refused = refusal(*guard_, request).has_value();
                                                });
            if (!served || closed || refused || connection.overrun()) {
                break;
            }
        }
        return true;
    }

    ServerLimits limits_;
    const std::atomic<bool>& stopping_;
    AddressCounts counts_;
    std::unique_ptr<RequestGuard> guard_;
};

PageServer::PageServer(ServedPanel& panel, const std::string& address, int port,
                       const ServerLimits& limits)
    : panel_(panel), server_(std::make_unique<HttpServer>(limits, stopping_)) {
    // The library would share the port with any other server that asks (SO_REUSEPORT); a port
    // in use must be refused instead. SO_REUSEADDR alone lets a stopped server restart at once.
    server_->set_socket_options([](socket_t socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    port_ = port == 0 ? server_->bind_to_any_port(address)
                      : (server_->bind_to_port(address, port) ? port : -1);
    if (port_ < 0) {
        throw std::runtime_error("cannot serve on " + address + " port " + std::to_string(port) +
                                 ": the address is not this machine's or the port is taken");
    }
    server_->widen_backlog();
    server_->guard_with(std::make_unique<RequestGuard>(address, port_, machine_name()));

    server_->set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response) {
            const std::optional<std::pair<int, std::string>> refused =
                refusal(server_->guard(), request);
            if (!refused) {
                return httplib::Server::HandlerResponse::Unhandled;
            }
            set_common_headers(response);
            response.status = refused->first;
            response.set_header("Connection", "close");
            response.set_content(error_json(refused->second), "application/json");
            return httplib::Server::HandlerResponse::Handled;
        });

    const auto handle = [this, heartbeat = limits.heartbeat](const httplib::Request& request,
                                                             httplib::Response& response) {
        PageRequest page_request{.method = request.method, .path = request.path, .query = {}};
        for (const auto& [name, value] : request.params) {
            page_request.query.emplace(name, value);
        }
        PageResponse reply = answer(panel_, page_request);
        response.status = reply.status;
        set_common_headers(response);
        for (const auto& [name, value] : reply.headers) {
            response.set_header(name, value);
        }
        if (reply.stream != nullptr) {
            response.set_chunked_content_provider(
                reply.content_type,
                [this, heartbeat, stream = reply.stream](std::size_t, httplib::DataSink& sink) {
                    const std::string messages = stream->next(Clock::now() + heartbeat);
                    return !messages.empty() && !stopping_ &&
                           sink.write(messages.data(), messages.size());
                });
        } else if (!reply.body.empty()) {
            response.set_content(reply.body, reply.content_type.c_str());
        }
    };
    server_->Get(".*", handle);
    server_->Post(".*", handle);
    // What the library answers by itself (a method the page never uses, say) is JSON as well.
    server_->set_error_handler([](const httplib::Request& request, httplib::Response& response) {
        if (response.body.empty()) {
            set_common_headers(response);
            response.set_content(error_json("the server refuses " + request.method + " " +
                                            request.path + " (HTTP " +
                                            std::to_string(response.status) + ")"),
                                 "application/json");
        }
    });
}

PageServer::~PageServer() = default;

bool PageServer::serve() {
    return server_->listen_after_bind();
}

void PageServer::stop() {
    stopping_ = true;
    // Streams waiting for news look again, and end.
    panel_.bulletin().post();
    server_->stop();
}

} // namespace host::serve
