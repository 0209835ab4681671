// The live page's requests against the six gauges served together: every host variable a gauge
// reads is found and carries its README role, writes and clicks reach the host, a bad request
// gets a clear refusal, and the server keeps its port to itself.
#include "page_requests.h"
#include "page_server.h"
#include "page_stream.h"
#include "served_panel.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>

using host::serve::PageRequest;
using host::serve::PageResponse;
using nlohmann::json;

namespace {

const char* const baroheight = "/api/gauges/QX_Heli_Baroheight";
const char* const courseplot = "/api/gauges/QX_Heli_Courseplot";
const char* const weatherscan = "/api/gauges/QX_Heli_Weatherscan";

// The fixture serves these six gauge modules together in one panel, built afresh for each test, so
// a write or click in one test never carries into the next. Requests go straight to
// host::serve::answer as values, with no socket, except in the port test at the end.
class PageRequests : public testing::Test {
  protected:
    PageRequests()
        : panel({MODULE_QX_Classic_Timepiece, MODULE_QX_Heli_Baroheight, MODULE_QX_Heli_Courseplot,
                 MODULE_QX_Heli_Weatherscan, MODULE_QX_Liner_Bearingpair,
                 MODULE_QX_Liner_Groundclear},
                {}) {}

    // Builds a PageRequest from the method, path and query and returns the panel's whole response,
    // status included, so the refusal tests can check statuses other than 200.
    PageResponse ask(const std::string& method, const std::string& path,
                     std::map<std::string, std::string> query = {}) {
        return host::serve::answer(panel, {.method = method, .path = path, .query = query});
    }

    // For requests meant to succeed: a status other than 200 is recorded as a failure with the
    // body shown, but the body is still parsed, so the test goes on with whatever JSON came back.
    json ask_json(const std::string& method, const std::string& path,
                  std::map<std::string, std::string> query = {}) {
        const PageResponse response = ask(method, path, std::move(query));
        EXPECT_EQ(response.status, 200) << path << ": " << response.body;
        return json::parse(response.body);
    }

    json state_of(const std::string& gauge) { return ask_json("GET", gauge + "/state"); }

    // Returns the first entry of the state's "variables" array whose token matches, or a null json
    // when none does. Indexing that null value yields null, so a missing token shows up as a
    // failed comparison rather than a throw.
    static json variable(const json& state, std::uint32_t token) {
        for (const json& variable : state["variables"]) {
            if (variable["token"] == token) {
                return variable;
            }
        }
        return {};
    }

    host::serve::ServedPanel panel;
};

// The tokens are compared as a whole vector, so their order here must match the order the state
// lists them in.
struct VariablesCase {
    const char* gauge;
    std::vector<std::uint32_t> tokens; // in the README's order
};

TEST_F(PageRequests, EveryGaugeOffersTheVariablesItReadsWithTheirReadmeRoles) {
    // 61 (the radar's gate), 550 and 59 (the VOR/RMI's pointers) are global variables only,
    // found through the gauge's lookups.
    const VariablesCase cases[] = {
        {"QX_Classic_Timepiece", {3, 4, 5}},
        {"QX_Heli_Baroheight", {74, 75, 76, 109}},
        {"QX_Heli_Courseplot", {81, 107, 854, 39, 40, 41, 31, 35}},
        {"QX_Heli_Weatherscan", {61}},
        {"QX_Liner_Bearingpair", {81, 550, 59}},
        {"QX_Liner_Groundclear", {614, 615}},
    };
    // For each gauge, the state's variables are collected in the order given and each must carry a
    // role and a lower bound. The list as a whole must equal the expected one, so an extra,
    // missing or reordered variable fails the test.
    for (const VariablesCase& test : cases) {
        const json state = state_of(std::string("/api/gauges/") + test.gauge);
        std::vector<std::uint32_t> tokens;
        for (const json& variable : state["variables"]) {
            tokens.push_back(variable["token"]);
            // value() falls back to the empty string when "role" is absent, so a missing role and
            // an empty role both fail here.
            EXPECT_FALSE(variable.value("role", "").empty())
                << test.gauge << " " << variable["token"];
            EXPECT_TRUE(variable.contains("lowest")) << test.gauge << " " << variable["token"];
        }
        EXPECT_EQ(tokens, test.tokens) << test.gauge;
    }
}

// The role is the short form and the description the full line. For token 109 the description is
// the token number, then the role, then the further detail ", on the long needle's scale".
TEST_F(PageRequests, RolesAreTheReadmesUpToTheirFirstDetail) {
    const std::pair<std::uint32_t, const char*> roles[] = {
        {550, "the single-line pointer's bearing"},
        {59, "the double-line pointer's bearing"},
        {81, "the heading"},
    };
    const json state = state_of("/api/gauges/QX_Liner_Bearingpair");
    for (const auto& [token, role] : roles) {
        EXPECT_EQ(variable(state, token)["role"], role);
    }
    const json altimeter = state_of(baroheight);
    EXPECT_EQ(variable(altimeter, 109)["role"], "the altitude the rim marker shows");
    EXPECT_EQ(variable(altimeter, 109)["description"],
              "109 the altitude the rim marker shows, on the long needle's scale");
}

// The heading setting is first put at 359 so that the click's effect is a wrap: the host turns 359
// into 0, and both the logged key event's change record and the variable's value must show 0.
TEST_F(PageRequests, AKnobClickIsLoggedAndActedOnByTheHost) {
    ask_json("POST", std::string(courseplot) + "/variables/107", {{"value", "359"}});
    // The right half of the HEADING SET knob.
    const json click =
        ask_json("POST", std::string(courseplot) + "/click", {{"x", "46"}, {"y", "274"}});
    // The click response reports how many calls the click gave rise to; exactly one is expected.
    EXPECT_EQ(click["calls"], 1);
    const json state = state_of(courseplot);
    // Exactly one key event is logged, so the variable write before the click raised none.
    ASSERT_EQ(state["key_events"].size(), 1u);
    EXPECT_EQ(state["key_events"][0]["id"], "0x10157");
    EXPECT_EQ(state["key_events"][0]["changes"][0]["after"], 0.0);
    EXPECT_EQ(variable(state, 107)["value"], 0.0);
}

TEST_F(PageRequests, WritesReachTheHostAndThePictureIsDrawn) {
    // Pausing first means updates happen only because of the writes below; while running, further
    // updates between requests would move the scroll counter and the frame count away from the
    // values checked.
    ask_json("POST", std::string(weatherscan) + "/run", {{"running", "false"}});
    ask_json("POST", std::string(weatherscan) + "/variables/61", {{"value", "75"}});
    json state = ask_json("POST", std::string(weatherscan) + "/named/movement", {{"value", "100"}});
    // Paused, each write runs one panel update, and the open gate scrolls the picture a step.
    EXPECT_EQ(state["running"], false);
    EXPECT_EQ(variable(state, 61)["value"], 75.0);
    const auto movement = std::ranges::find(state["named"], "movement",
                                            [](const json& named) { return named["name"]; });
    ASSERT_NE(movement, state["named"].end());
    // 100 as written, plus the one scroll step of the single update that the write ran with the
    // gate open at 75, gives 101.
    EXPECT_EQ((*movement)["value"], 101);

    const PageResponse picture =
        ask("GET", std::string(weatherscan) + "/picture", {{"scale", "1"}});
    EXPECT_EQ(picture.status, 200);
    EXPECT_EQ(picture.content_type, "image/png");
    // A PNG file starts with one byte outside ASCII followed by the letters "PNG", so bytes 1 to 3
    // identify the picture's format.
    EXPECT_EQ(picture.body.substr(1, 3), "PNG");
    // The picture's header names the frame it was drawn at; no update ran after the last write, so
    // it equals the frame that write reported.
    EXPECT_EQ(picture.headers.at("X-Gauge-Frame"), std::to_string(state["frame"].get<int>()));
}

TEST_F(PageRequests, EachGaugeStartsInAnOperatingStateWithinItsSpans) {
    // The altimeter on the standard setting, its two readouts agreeing.
    const json altimeter = state_of(baroheight);
    // 1013.25 hPa and 29.92 inHg express the same pressure, so the two readouts agree; the
    // tolerance allows for rounding in the conversion between the units.
    EXPECT_EQ(variable(altimeter, 75)["value"], 1013.25);
    EXPECT_NEAR(variable(altimeter, 76)["value"].get<double>(), 29.92, 0.005);
    // Every served gauge, not only the altimeter: each variable's starting value must lie within
    // its lowest and highest bounds, ends included.
    for (const std::string& gauge : panel.gauge_names()) {
        const json state = state_of("/api/gauges/" + gauge);
        for (const json& variable : state["variables"]) {
            EXPECT_GE(variable["value"], variable["lowest"]) << gauge << " " << variable;
            EXPECT_LE(variable["value"], variable["highest"]) << gauge << " " << variable;
        }
    }
}

// One message of a stream: its JSON header and the bytes that follow it, which for a frame are a
// PNG or nothing.
struct StreamMessage {
    json header;
    std::string payload;
};

// The messages in a stream's bytes.
std::vector<StreamMessage> messages_in(std::string_view bytes) {
    // Reads the four bytes at `at` as a big-endian unsigned length. bytes.at throws
    // std::out_of_range when the stream is cut short, so a truncated stream fails the test instead
    // of reading past its end.
    const auto length = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
        }
        return std::size_t{value};
    };
    std::vector<StreamMessage> messages;
    // Each message is laid out as a header length, the header JSON, a payload length and the
    // payload. For example, a 10-byte header with an empty payload puts the next message 18 bytes
    // further on.
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t header = length(at);
        const std::size_t payload = length(at + 4 + header);
        messages.push_back({json::parse(bytes.substr(at + 4, header)),
                            std::string(bytes.substr(at + 8 + header, payload))});
        at += 8 + header + payload;
    }
    return messages;
}

TEST_F(PageRequests, StreamsPushFramesDrawnOnceAnUpdateHoweverManyPagesWatch) {
    // Three pages watch the radar, whose picture changes at every update, and the VOR/RMI,
    // whose picture stays the same.
    const std::vector<host::serve::Watched> watched = {{"QX_Heli_Weatherscan", 1},
                                                       {"QX_Liner_Bearingpair", 1}};
    // The radar's frame count before the streams start; together with the count after them it
    // bounds how many updates, and so pictures, there can have been.
    const int first = state_of(weatherscan)["frame"];
    std::vector<std::unique_ptr<host::serve::PageStream>> streams;
    for (int i = 0; i < 3; ++i) {
        streams.push_back(std::make_unique<host::serve::PageStream>(panel, watched));
    }
    std::vector<std::vector<StreamMessage>> received(streams.size());
    // For 600 ms each stream is polled in turn, each call to next waiting at most 20 ms, so all
    // three pages are read during the same run of updates.
    const auto until = host::serve::Clock::now() + std::chrono::milliseconds(600);
    while (host::serve::Clock::now() < until) {
        for (std::size_t i = 0; i < streams.size(); ++i) {
            const auto more = messages_in(
                streams[i]->next(host::serve::Clock::now() + std::chrono::milliseconds(20)));
            received[i].insert(received[i].end(), more.begin(), more.end());
        }
    }
    const int last = state_of(weatherscan)["frame"];

    for (const std::vector<StreamMessage>& messages : received) {
        ASSERT_FALSE(messages.empty());
        // Every stream opens with a "gauges" message before any frame.
        EXPECT_EQ(messages.front().header["kind"], "gauges");
        std::map<std::string, int> frames;
        std::map<std::string, int> pictures;
        for (const StreamMessage& message : messages) {
            if (message.header["kind"] != "frame") {
                continue;
            }
            const std::string gauge = message.header["gauge"];
            const int frame = message.header["frame"];
            // frames[gauge] starts at 0 for a gauge not yet seen, so the first frame number must
            // also be above zero.
            EXPECT_GT(frame, frames[gauge]) << gauge << ": frames come in order";
            frames[gauge] = frame;
            // A frame marked unchanged carries no payload, and every frame with no payload is
            // marked unchanged.
            EXPECT_EQ(message.header["unchanged"], message.payload.empty());
            if (!message.payload.empty()) {
                EXPECT_EQ(message.payload.substr(1, 3), "PNG");
                ++pictures[gauge];
            }
        }
        EXPECT_GT(frames["QX_Heli_Weatherscan"], first);
        EXPECT_GT(pictures["QX_Heli_Weatherscan"], 1);
        // The VOR/RMI's picture never changes, so each page gets it once as a PNG and afterwards
        // only empty frames marked unchanged.
        EXPECT_EQ(pictures["QX_Liner_Bearingpair"], 1) << "an unchanged picture is sent once";
    }
    // One picture an update at most, not one for each page.
    EXPECT_LE(panel.drawing("QX_Heli_Weatherscan").pictures_drawn(),
              static_cast<std::uint64_t>(last - first + 1));
    // Across all three pages the unchanging picture is drawn once, while more than one frame of it
    // is still encoded for the streams.
    EXPECT_EQ(panel.drawing("QX_Liner_Bearingpair").pictures_drawn(), 1u);
    EXPECT_GT(panel.drawing("QX_Liner_Bearingpair").frames_encoded(), 1u);
}

struct BadCase {
    const char* method;
    std::string path;
    std::map<std::string, std::string> query;
    int status;
    const char* message; // a part of the error's text
};

// Every refusal must come back as JSON with an "error" text that contains the case's fragment.
// Paths that try to leave the served tree, such as "..", are answered like any unknown gauge or
// page.
TEST_F(PageRequests, BadRequestsAreRefusedClearly) {
    const std::string baro = baroheight;
    const BadCase cases[] = {
        {"GET", "/api/gauges/QX_Nothing/state", {}, 404, "no gauge 'QX_Nothing' is served"},
        {"POST", "/api/gauges/QX_Nothing/variables/abc", {}, 404, "no gauge 'QX_Nothing'"},
        {"POST",
         baro + "/variables/9999",
         {{"value", "1"}},
         404,
         "QX_Heli_Baroheight does not read host variable 9999; it reads 74, 75, 76, 109"},
        {"POST", baro + "/variables/0", {{"value", "1"}}, 400, "token must be a whole number"},
        {"POST", baro + "/variables/abc", {{"value", "1"}}, 400, "not 'abc'"},
        {"POST", baro + "/variables/74", {{"value", "ten"}}, 400, "must be a number, not 'ten'"},
        {"POST", baro + "/variables/74", {{"value", "nan"}}, 400, "must be a number"},
        {"POST", baro + "/variables/74", {{"value", "1e999"}}, 400, "must be a number"},
        {"POST", baro + "/variables/74", {{"value", "12 "}}, 400, "must be a number"},
        {"POST", baro + "/variables/74", {}, 400, "needs the parameter 'value'"},
        {"POST",
         baro + "/named/ratest",
         {{"value", "1"}},
         404,
         "publishes no named variable \"ratest\""},
        {"POST",
         std::string(weatherscan) + "/named/movement",
         {{"value", "1.5"}},
         400,
         "whole number"},
        {"POST",
         std::string(weatherscan) + "/named/movement",
         {{"value", "4294967296"}},
         400,
         "whole number"},
        {"POST", baro + "/click", {{"x", "left"}, {"y", "3"}}, 400, "x must be a whole number"},
        {"POST", baro + "/click", {{"x", "3"}}, 400, "needs the parameter 'y'"},
        {"POST", baro + "/run", {{"running", "maybe"}}, 400, "true or false"},
        {"POST", baro + "/run", {{"rate", "0"}}, 400, "the rate must be a whole number from 1"},
        {"GET", baro + "/picture", {{"scale", "9"}}, 400, "scale must be a whole number"},
        {"GET", "/api/stream", {{"watch", "QX_Heli_Baroheight"}}, 400, "GAUGE:SCALE items"},
        {"GET", "/api/stream", {{"watch", "QX_Heli_Baroheight:4"}}, 400, "the scale 1 to 3"},
        {"GET", "/api/stream", {{"watch", "QX_Nothing:1"}}, 404, "no gauge 'QX_Nothing'"},
        {"POST", "/api/stream", {}, 405, "use GET"},
        {"GET", baro + "/variables/74", {}, 404, "no such request"},
        {"POST", baro + "/explode", {}, 404, "no such request"},
        {"GET", "/README.md", {}, 404, "no such page"},
        {"GET", "/api/gauges/../../README.md", {}, 404, "no gauge '..'"},
        {"GET", "/etc/passwd", {}, 404, "no such page"},
        {"POST", "/", {}, 405, "use GET"},
        {"POST", "/api/gauges", {}, 405, "use GET"},
    };
    for (const BadCase& test : cases) {
        const PageResponse response = ask(test.method, test.path, test.query);
        EXPECT_EQ(response.status, test.status) << test.method << " " << test.path;
        EXPECT_EQ(response.content_type, "application/json") << test.path;
        // Parsing with exceptions off yields a discarded value for a body that is not JSON;
        // contains() is false on it, so such a body fails the assertion below with the body shown,
        // rather than throwing.
        const json body = json::parse(response.body, nullptr, false);
        ASSERT_TRUE(body.contains("error")) << test.path << ": " << response.body;
        EXPECT_NE(body["error"].get<std::string>().find(test.message), std::string::npos)
            << test.method << " " << test.path << ": " << body["error"];
    }
}

// These four paths make up the page; any other path, such as /README.md, is refused in the test
// above.
TEST_F(PageRequests, ThePageAndOnlyThePageIsServed) {
    for (const char* path : {"/", "/page.css", "/page.js", "/stream.js"}) {
        const PageResponse response = ask("GET", path);
        EXPECT_EQ(response.status, 200) << path;
        EXPECT_FALSE(response.body.empty()) << path;
    }
    EXPECT_EQ(ask("GET", "/").content_type, "text/html; charset=utf-8");
}

TEST_F(PageRequests, APortInUseIsRefusedRatherThanShared) {
    // Port 0 lets the system pick a free port, which port() then reports. A second server on the
    // same address and port must throw std::runtime_error rather than share it.
    const host::serve::PageServer first(panel, "127.0.0.1", 0);
    EXPECT_THROW(host::serve::PageServer(panel, "127.0.0.1", first.port()), std::runtime_error);
}

} // namespace
