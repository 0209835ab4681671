// Which requests the live page's server takes. Any web page the user visits can send requests
// to the server's address, and a site can even have its own name resolve to it (DNS rebinding);
// so a request is taken only when its Host names this server, it comes from no other site's page
// (Origin), and its body is small.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace host::serve {

// The largest request body taken. The page's requests carry their parameters in the address and
// send no body at all.
inline constexpr std::size_t body_limit = 4096;

// What a request says of where it comes from: its method and headers (nullopt: absent).
struct RequestSource {
    std::string_view method;
    std::optional<std::string_view> host;
    std::optional<std::string_view> origin;
    std::optional<std::string_view> fetch_site; // Sec-Fetch-Site
    std::optional<std::string_view> fetch_mode; // Sec-Fetch-Mode
};

class RequestGuard {
  public:
    // A server bound to `address` (as given to it: "127.0.0.1", "0.0.0.0", "::1", a name) on
    // `port`, on the machine named `machine`.
    RequestGuard(std::string address, int port, std::string machine);

    // Why the request is refused, or nullopt when it is taken. A Host is taken when it gives
    // the server's port and a name that no other site can have resolve here: an IP address,
    // "localhost", the address the server is bound to, or the machine's name. An Origin, when
    // there is one, must be the page's own: "http://" and the Host. A browser says with
    // Sec-Fetch-Site whose page a request comes from; one that another site's page makes (a
    // picture it shows, say, which carries no Origin) is refused too, but for following a link
    // to the page, which only shows it.
    std::optional<std::string> refusal(const RequestSource& request) const;

  private:
    bool names_server(std::string_view name) const;

    std::string address_;
    int port_;
    std::string machine_;
};

// Why a request's body is refused, or nullopt: a body must state its length (Content-Length,
// nullopt when absent) and be at most body_limit bytes; one sent in chunks
// (`transfer_encoding`) is refused unread.
std::optional<std::string> body_refusal(std::optional<std::string_view> content_length,
                                        bool transfer_encoding);

} // namespace host::serve
