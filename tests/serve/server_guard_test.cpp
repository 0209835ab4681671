// The live page's server closed to other sites and to clients that would hold it: a request
// from another site's page or addressed to a name of another site's is refused, a large body is
// refused unread, and slow, idle or many connections leave the server answering others.
#include "page_server.h"
#include "request_guard.h"
#include "served_panel.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using host::serve::RequestGuard;
using nlohmann::json;

namespace {

// One row of the guard's table: a name printed with each failure, the address the guard is built
// with, the request's headers, and a part of the refusal text to look for.
struct GuardCase {
    const char* name;
    const char* address; // the server's, as bound
    host::serve::RequestSource request;
    const char* refusal; // a part of the reason, "" when taken
};

// Each case gets a guard of its own on port 8080 with the machine name "bench-machine", which is
// what lets "bench-machine:8080" be taken when the guard is bound to 0.0.0.0.
TEST(RequestGuard, TakesRequestsForThisServerFromItsOwnPageOnly) {
    // A GET carrying only the headers given; std::nullopt stands for a header the request does not
    // carry, as in the "no Host" case.
    const auto get = [](std::optional<std::string_view> host,
                        std::optional<std::string_view> origin = std::nullopt,
                        std::optional<std::string_view> fetch_site = std::nullopt,
                        std::optional<std::string_view> fetch_mode = std::nullopt) {
        return host::serve::RequestSource{.method = "GET",
                                          .host = host,
                                          .origin = origin,
                                          .fetch_site = fetch_site,
                                          .fetch_mode = fetch_mode};
    };
    // A script's write from a page: built through `get` with Sec-Fetch-Mode "cors", then made a
    // POST, so the write cases differ from the reads only in method and mode.
    const auto post = [&](std::optional<std::string_view> host,
                          std::optional<std::string_view> origin,
                          std::optional<std::string_view> fetch_site = std::nullopt) {
        host::serve::RequestSource request = get(host, origin, fetch_site, "cors");
        request.method = "POST";
        return request;
    };
    // The address and port every guard below is built with, so this Host names the server.
    const char* const ours = "127.0.0.1:8080";
    const GuardCase cases[] = {
        {"loopback address", "127.0.0.1", get(ours), ""},
        {"localhost", "127.0.0.1", get("localhost:8080"), ""},
        {"name in capitals", "127.0.0.1", get("LocalHost:8080"), ""},
        {"IPv6 loopback", "::1", get("[::1]:8080"), ""},
        {"the machine's name", "0.0.0.0", get("bench-machine:8080"), ""},
        {"an address of the machine", "0.0.0.0", get("192.168.1.20:8080"), ""},
        {"the name bound to", "gauges.example", get("gauges.example:8080"), ""},
        {"same-origin write", "127.0.0.1", post(ours, "http://127.0.0.1:8080", "same-origin"), ""},
        {"the address typed in", "127.0.0.1", get(ours, std::nullopt, "none", "navigate"), ""},
        {"a link on another site's page", "127.0.0.1",
         get(ours, std::nullopt, "cross-site", "navigate"), ""},
        {"no Host", "127.0.0.1", get(std::nullopt), "has no Host header"},
        {"another site's name (DNS rebinding)", "127.0.0.1", get("evil.example:8080"),
         "'evil.example:8080', which does not name this server"},
        {"a name ending like ours", "127.0.0.1", get("localhost.evil.example:8080"),
         "does not name this server"},
        {"another port", "127.0.0.1", get("127.0.0.1:9090"), "does not name"},
        {"no port, so port 80", "127.0.0.1", get("localhost"), "does not name"},
        {"a malformed Host", "127.0.0.1", get("[::1:8080"), "does not name"},
        {"another site's page", "127.0.0.1", post(ours, "http://evil.example"),
         "comes from http://evil.example, another site's page"},
        {"a page on another port", "127.0.0.1", post(ours, "http://127.0.0.1:9090"),
         "another site's page"},
        {"a page of ours under another name", "127.0.0.1", post(ours, "http://localhost:8080"),
         "another site's page"},
        {"a sandboxed page", "127.0.0.1", post(ours, "null"), "another site's page"},
        {"https", "127.0.0.1", post(ours, "https://127.0.0.1:8080"), "another site's page"},
        {"a picture on another site's page", "127.0.0.1",
         get(ours, std::nullopt, "cross-site", "no-cors"), "Sec-Fetch-Site: cross-site"},
        {"a page on another port, no Origin", "127.0.0.1",
         get(ours, std::nullopt, "same-site", "no-cors"), "Sec-Fetch-Site: same-site"},
        {"a form on another site's page", "127.0.0.1", post(ours, std::nullopt, "cross-site"),
         "Sec-Fetch-Site: cross-site"},
    };
    for (const GuardCase& test : cases) {
        // A fresh guard for every case, so no case depends on one before it.
        const RequestGuard guard(test.address, 8080, "bench-machine");
        const std::optional<std::string> refusal = guard.refusal(test.request);
        // An empty expected refusal means the request must be taken.
        if (std::string(test.refusal).empty()) {
            EXPECT_EQ(refusal, std::nullopt) << test.name;
        } else {
            // ASSERT returns from the whole test, so the cases after the first missing refusal go
            // unchecked; it keeps the dereference below from running on an empty optional.
            ASSERT_TRUE(refusal.has_value()) << test.name;
            // Only a part of the message is matched, so the wording around it may change.
            EXPECT_NE(refusal->find(test.refusal), std::string::npos)
                << test.name << ": " << *refusal;
        }
    }
}

// body_refusal takes the Content-Length text and whether the body comes in chunks. 4096 bytes is
// the most taken and 4097 the least refused; a length with anything after its digits, as "12abc",
// is refused rather than read as 12.
TEST(RequestGuard, TakesSmallBodiesOfAStatedLengthOnly) {
    EXPECT_EQ(host::serve::body_refusal(std::nullopt, false), std::nullopt);
    EXPECT_EQ(host::serve::body_refusal("4096", false), std::nullopt);
    EXPECT_NE(host::serve::body_refusal("4097", false)->find("4097 bytes; at most 4096"),
              std::string::npos);
    EXPECT_NE(host::serve::body_refusal("268435456", false), std::nullopt);
    EXPECT_NE(host::serve::body_refusal("12abc", false)->find("not a number"), std::string::npos);
    // A chunked body is refused even with no Content-Length, as its size is not stated in the
    // head.
    EXPECT_NE(host::serve::body_refusal(std::nullopt, true)->find("in chunks"), std::string::npos);
}

// A plain connection to the server, to send it what a browser would not.
class RawConnection {
  public:
    explicit RawConnection(int port) : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    // The server sees the connection open until this object is destroyed, which is how the tests
    // below hold connections.
    ~RawConnection() { close(socket_); }
    // Copies are deleted since two would close the same socket twice.
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return connected_; }
    // True only when one send takes the whole text; MSG_NOSIGNAL makes a send on a connection the
    // server has closed fail with an error instead of raising SIGPIPE and ending the test process.
    bool send_text(const std::string& text) {
        return ::send(socket_, text.data(), text.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(text.size());
    }
    // What the server sends until it closes the connection or is silent for `silence`.
    std::string answer(std::chrono::milliseconds silence = std::chrono::milliseconds(3000)) {
        // The silence split into seconds and microseconds: 3000 ms gives 3 s and 0 µs, 300 ms
        // gives 0 s and 300000 µs.
        timeval limit{.tv_sec = silence.count() / 1000, .tv_usec = silence.count() % 1000 * 1000};
        // With this receive timeout, recv returns -1 after `silence` without data, which ends the
        // loop below.
        setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        std::string text;
        char buffer[4096];
        // The loop ends when recv returns 0, the server having closed, or -1, on the timeout or an
        // error; on a connection the server leaves open, answer therefore takes at least
        // `silence`.
        for (ssize_t got = 0; (got = recv(socket_, buffer, sizeof buffer, 0)) > 0;) {
            text.append(buffer, static_cast<std::size_t>(got));
        }
        return text;
    }

  private:
    // -1 when socket() failed, in which case connect fails too and connected() is false.
    int socket_;
    bool connected_ = false;
};

class GuardedServer : public testing::Test {
  protected:
    // The panel holds one gauge module; declared before `server`, it is built first and is still
    // there when the destructor stops the server.
    GuardedServer() : panel({MODULE_QX_Liner_Groundclear}, {}) {}
    // Stopping here joins the serving thread even when a failed ASSERT has left a test early; a
    // std::thread still joinable when destroyed calls std::terminate.
    ~GuardedServer() override { stop(); }

    void start(const host::serve::ServerLimits& limits = {}) {
        // Port 0 is passed, and the tests read the port in use from server->port(). Each test
        // calls start before client() or any use of `server`, since both dereference it.
        server = std::make_unique<host::serve::PageServer>(panel, "127.0.0.1", 0, limits);
        // serve runs on its own thread until stop() is called.
        serving = std::thread([this] { server->serve(); });
    }
    // After the first call `server` is null, so the destructor's call after an explicit stop does
    // nothing.
    void stop() {
        if (server) {
            // The order matters: stop makes serve return, join waits for the thread, and only then
            // is the server it used destroyed.
            server->stop();
            serving.join();
            server.reset();
        }
    }

    // A client that waits two seconds at most: less than the five that an idle or slow
    // connection could hold a server that waits on it.
    std::unique_ptr<httplib::Client> client() const {
        auto made = std::make_unique<httplib::Client>("127.0.0.1", server->port());
        made->set_connection_timeout(2);
        made->set_read_timeout(2);
        made->set_write_timeout(2);
        return made;
    }

    // The value of the gauge's named variable "ratest" in the panel's state, or -1 when there is
    // no such entry, which fails both the checks for 0 and for 1.
    int ratest() {
        const json state = panel.state("QX_Liner_Groundclear");
        for (const json& named : state["named"]) {
            if (named["name"] == "ratest") {
                return named["value"];
            }
        }
        return -1;
    }

    // Sets "ratest" to 1; ratest() reads it back to tell whether a write reached the panel.
    const std::string test_button = "/api/gauges/QX_Liner_Groundclear/named/ratest?value=1";
    host::serve::ServedPanel panel;
    std::unique_ptr<host::serve::PageServer> server;
    std::thread serving;
};

TEST_F(GuardedServer, RefusesAnotherSitesWritesAndNames) {
    start();
    const auto browser = client();
    const httplib::Result cross_site =
        browser->Post(test_button, {{"Origin", "http://evil.example"}}, "", "text/plain");
    ASSERT_TRUE(cross_site);
    EXPECT_EQ(cross_site->status, 403);
    EXPECT_NE(json::parse(cross_site->body)["error"].get<std::string>().find("another site"),
              std::string::npos);

    // Sent over a plain connection so that its Host line is exactly the one written: evil.example
    // with the server's own port.
    RawConnection rebound(server->port());
    // Content-Length: 0 makes the request whole, so the refusal comes from the Host alone.
    ASSERT_TRUE(rebound.send_text("POST " + test_button + " HTTP/1.1\r\nHost: evil.example:" +
                                  std::to_string(server->port()) +
                                  "\r\nContent-Length: 0\r\n\r\n"));
    const std::string answer = rebound.answer();
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 403")) << answer;
    EXPECT_NE(answer.find("does not name this server"), std::string::npos) << answer;
    // Still 0 shows that neither refused write reached the panel.
    EXPECT_EQ(ratest(), 0) << "the test mode was not switched on";

    // The Origin carries the port the server was bound to, making it the server's own page.
    const httplib::Result own = browser->Post(
        test_button, {{"Origin", "http://127.0.0.1:" + std::to_string(server->port())}}, "",
        "text/plain");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->status, 200);
    EXPECT_EQ(ratest(), 1);
}

// The 413 quotes the stated length of 100000 against the 4096 allowed, and a request after it is
// still answered.
TEST_F(GuardedServer, RefusesLargeBodiesUnread) {
    start();
    const auto browser = client();
    const httplib::Result large =
        browser->Post(test_button, std::string(100000, 'x'), "application/octet-stream");
    ASSERT_TRUE(large);
    EXPECT_EQ(large->status, 413);
    EXPECT_NE(large->body.find("100000 bytes; at most 4096"), std::string::npos) << large->body;

    // A body in chunks, endless as far as the server can tell: refused after its head.
    RawConnection chunked(server->port());
    ASSERT_TRUE(chunked.send_text("POST /api/gauges/QX_Liner_Groundclear/step HTTP/1.1\r\n"
                                  "Host: 127.0.0.1:" +
                                  std::to_string(server->port()) +
                                  "\r\nTransfer-Encoding: chunked\r\n\r\n"));
    // The size line is hex: 100000 is 0x100000, 1048576 bytes, so the loop offers up to 16 MiB.
    const std::string chunk = "100000\r\n" + std::string(0x100000, 'x') + "\r\n";
    // Sending stops at the first failed send, as when the server has closed the connection after
    // refusing.
    for (int i = 0; i < 16 && chunked.send_text(chunk); ++i) {
    }
    const std::string answer = chunked.answer();
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 413")) << answer.substr(0, 200);
    EXPECT_NE(answer.find("in chunks"), std::string::npos);

    // Answered after both refusals, so refusing left the server serving.
    const httplib::Result after = browser->Get("/api/gauges");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 200);
}

TEST_F(GuardedServer, SlowAndIdleConnectionsLeaveOthersAnswered) {
    start();
    // Sixteen connections that send a request's head a byte at a time, and twenty that send
    // nothing.
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 36; ++i) {
        held.push_back(std::make_unique<RawConnection>(server->port()));
        // All 36 must be open before any request is made, so every one of them is held against the
        // server.
        ASSERT_TRUE(held.back()->connected());
    }
    for (int i = 0; i < 16; ++i) {
        // The first byte of a GET head, which is never finished.
        held[static_cast<std::size_t>(i)]->send_text("G");
    }
    const auto browser = client();
    for (int i = 0; i < 5; ++i) {
        const httplib::Result answer = browser->Get("/api/gauges/QX_Liner_Groundclear/state");
        // On failure, prints httplib's reason, such as a timeout.
        ASSERT_TRUE(answer) << "request " << i << ": " << httplib::to_string(answer.error());
        EXPECT_EQ(answer->status, 200);
        // One more byte on each slow connection between requests, so by the end each has sent
        // "GEEEEE" and none has a whole head.
        for (int slow = 0; slow < 16; ++slow) {
            held[static_cast<std::size_t>(slow)]->send_text("E");
        }
    }
}

TEST_F(GuardedServer, ClosesARequestThatTakesTooLongAndRefusesOneAddressTooManyConnections) {
    // At most four connections from one address, and 300 ms for a request to arrive whole.
    host::serve::ServerLimits limits;
    limits.per_address = 4;
    limits.connection.request_time = std::chrono::milliseconds(300);
    start(limits);

    RawConnection slow(server->port());
    // A request line with no blank line after it, so the head never ends and the server must
    // answer 408 at the 300 ms limit; answer waits up to its three seconds of silence.
    ASSERT_TRUE(slow.send_text("GET /api/gauges HTTP/1.1\r\n"));
    const std::string late = slow.answer();
    EXPECT_TRUE(late.starts_with("HTTP/1.1 408")) << late;
    EXPECT_NE(late.find("did not arrive whole within 300 ms"), std::string::npos) << late;

    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<RawConnection>(server->port()));
    }
    // The server has taken up the four before it looks at the fifth.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    RawConnection fifth(server->port());
    const std::string answer = fifth.answer();
    // The expected message counts four open, the held ones, so the slow connection answered with
    // 408 is not among them.
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 503")) << answer;
    EXPECT_NE(answer.find("too many connections from 127.0.0.1: 4 are open"), std::string::npos)
        << answer;
}

} // namespace
