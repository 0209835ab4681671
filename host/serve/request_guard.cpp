/*
 * Decides whether the live page's server takes a request. RequestGuard::refusal checks the Host
 * header, then the Origin, then Sec-Fetch-Site, and returns the reason of the first check that
 * fails. body_refusal checks the stated body length on its own. Host and Origin both go through
 * parse_authority, which splits them into a lower-case name, an IPv6 flag and a port, so they are
 * compared field by field rather than as raw text. The guard keeps only its address, port and
 * machine name, lowered once when it is built, and holds no state between requests.
 */
#include "request_guard.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace host::serve {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    // Each byte goes through unsigned char because std::tolower takes only unsigned char values or
    // EOF; a negative char would be out of its range.
    std::ranges::transform(out, out.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// A Host header's or an origin's name and port: "name", "name:port", "[v6]", "[v6]:port".
struct Authority {
    std::string name; // lower case, an IPv6 address without its brackets
    bool ipv6 = false;
    // A name given without a port keeps 80. So a plain "localhost" Host matches only a server on
    // port 80.
    int port = 80;
};

std::optional<Authority> parse_authority(std::string_view text) {
    Authority authority;
    std::string_view rest;
    if (text.starts_with('[')) {
        // For "[::1]:8080" the name is "::1" and the rest is ":8080".
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        authority.name = lower(text.substr(1, close - 1));
        authority.ipv6 = true;
        rest = text.substr(close + 1);
    } else {
        // For "localhost:8080" the name is "localhost". An unbracketed "::1" yields an empty name,
        // which is refused below.
        const std::size_t colon = text.find(':');
        authority.name = lower(text.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view() : text.substr(colon);
    }
    if (!rest.empty()) {
        // Whatever follows the name must be a colon and at least one more character: "host:" and
        // "[::1]x" are both refused.
        if (!rest.starts_with(':') || rest.size() == 1) {
            return std::nullopt;
        }
        rest.remove_prefix(1);
        // The port must be digits to the end: "80abc" stops early and a value too large for int
        // reports an error. Both are refused.
        const auto [end, error] =
            std::from_chars(rest.data(), rest.data() + rest.size(), authority.port);
        if (error != std::errc() || end != rest.data() + rest.size()) {
            return std::nullopt;
        }
    }
    if (authority.name.empty()) {
        return std::nullopt;
    }
    return authority;
}

bool ip_address(const Authority& authority) {
    unsigned char address[16];
    return inet_pton(authority.ipv6 ? AF_INET6 : AF_INET, authority.name.c_str(), address) == 1;
}

} // namespace

RequestGuard::RequestGuard(std::string address, int port, std::string machine)
    : address_(lower(address)), port_(port), machine_(lower(machine)) {}

bool RequestGuard::names_server(std::string_view name) const {
    return name == "localhost" || name == address_ || (!machine_.empty() && name == machine_);
}

std::optional<std::string> RequestGuard::refusal(const RequestSource& request) const {
    const std::optional<std::string_view>& host = request.host;
    const std::optional<std::string_view>& origin = request.origin;
    const std::optional<std::string_view>& fetch_site = request.fetch_site;
    const std::string served = "this server (port " + std::to_string(port_) + ")";
    if (!host) {
        return "the request names no host (it has no Host header), so it cannot be told from "
               "another site's";
    }
    const std::optional<Authority> authority = parse_authority(*host);
    if (!authority || authority->port != port_ ||
        !(ip_address(*authority) || (!authority->ipv6 && names_server(authority->name)))) {
        return "the request is addressed to '" + std::string(*host) + "', which does not name " +
               served +
               ": refused, so that no other site can reach the gauges under a name of its own";
    }
    if (origin) {
        const std::string_view scheme = "http://";
        const std::optional<Authority> from = origin->starts_with(scheme)
                                                  ? parse_authority(origin->substr(scheme.size()))
                                                  : std::nullopt;
        if (!from || from->name != authority->name || from->ipv6 != authority->ipv6 ||
            from->port != authority->port) {
            return "the request comes from " + std::string(*origin) +
                   ", another site's page: only the page served here may work the gauges";
        }
    }
    // "same-origin": the page served here; "none": the user, typing the address, say.
    const bool followed_link = request.method == "GET" && request.fetch_mode == "navigate";
    // A request with no Sec-Fetch-Site passes this check. Any other value, such as "cross-site" or
    // "same-site", is refused unless the request is a navigating GET.
    if (fetch_site && *fetch_site != "same-origin" && *fetch_site != "none" && !followed_link) {
        return "the request comes from another site's page (Sec-Fetch-Site: " +
               std::string(*fetch_site) + "): only the page served here may use the gauges";
    }
    return std::nullopt;
}

std::optional<std::string> body_refusal(std::optional<std::string_view> content_length,
                                        bool transfer_encoding) {
    const std::string most = "at most " + std::to_string(body_limit) + " bytes are taken";
    // Chunked bodies are refused before Content-Length is looked at, even when both are given.
    if (transfer_encoding) {
        return "the request body comes in chunks of no stated length; a body must give its "
               "length (Content-Length), and " +
               most;
    }
    if (!content_length) {
        return std::nullopt;
    }
    // The length is parsed as an unsigned size, so "-1", an empty value, trailing text or an
    // overflowing number all come out as "not a number".
    std::size_t length = 0;
    const auto [end, error] = std::from_chars(
        content_length->data(), content_length->data() + content_length->size(), length);
    if (error != std::errc() || end != content_length->data() + content_length->size()) {
        return "the request body's length is not a number: '" + std::string(*content_length) + "'";
    }
    if (length > body_limit) {
        return "the request body is " + std::to_string(length) + " bytes; " + most;
    }
    return std::nullopt;
}

} // namespace host::serve
