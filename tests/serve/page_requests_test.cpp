// The live page's requests against the six gauges served together: every host variable a gauge
// reads is found and carries its README role, writes and clicks reach the host, a bad request
// gets a clear refusal, and the server keeps its port to itself.
#include "page_requests.h"
#include "page_server.h"
#include "served_panel.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

using host::serve::PageRequest;
using host::serve::PageResponse;
using nlohmann::json;

namespace {

const char* const baroheight = "/api/gauges/QX_Heli_Baroheight";
const char* const courseplot = "/api/gauges/QX_Heli_Courseplot";
const char* const weatherscan = "/api/gauges/QX_Heli_Weatherscan";

class PageRequests : public testing::Test {
  protected:
    PageRequests()
        : panel({MODULE_QX_Classic_Timepiece, MODULE_QX_Heli_Baroheight, MODULE_QX_Heli_Courseplot,
                 MODULE_QX_Heli_Weatherscan, MODULE_QX_Liner_Bearingpair,
                 MODULE_QX_Liner_Groundclear},
                {}) {}

    PageResponse ask(const std::string& method, const std::string& path,
                     std::map<std::string, std::string> query = {}) {
        return host::serve::answer(panel, {.method = method, .path = path, .query = query});
    }

    json ask_json(const std::string& method, const std::string& path,
                  std::map<std::string, std::string> query = {}) {
        const PageResponse response = ask(method, path, std::move(query));
        EXPECT_EQ(response.status, 200) << path << ": " << response.body;
        return json::parse(response.body);
    }

    json state_of(const std::string& gauge) { return ask_json("GET", gauge + "/state"); }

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
    for (const VariablesCase& test : cases) {
        const json state = state_of(std::string("/api/gauges/") + test.gauge);
        std::vector<std::uint32_t> tokens;
        for (const json& variable : state["variables"]) {
            tokens.push_back(variable["token"]);
            EXPECT_FALSE(variable.value("role", "").empty())
                << test.gauge << " " << variable["token"];
            EXPECT_TRUE(variable.contains("lowest")) << test.gauge << " " << variable["token"];
        }
        EXPECT_EQ(tokens, test.tokens) << test.gauge;
    }
}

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

TEST_F(PageRequests, AKnobClickIsLoggedAndActedOnByTheHost) {
    ask_json("POST", std::string(courseplot) + "/variables/107", {{"value", "359"}});
    // The right half of the HEADING SET knob.
    const json click =
        ask_json("POST", std::string(courseplot) + "/click", {{"x", "46"}, {"y", "274"}});
    EXPECT_EQ(click["calls"], 1);
    const json state = state_of(courseplot);
    ASSERT_EQ(state["key_events"].size(), 1u);
    EXPECT_EQ(state["key_events"][0]["id"], "0x10157");
    EXPECT_EQ(state["key_events"][0]["changes"][0]["after"], 0.0);
    EXPECT_EQ(variable(state, 107)["value"], 0.0);
}

TEST_F(PageRequests, WritesReachTheHostAndThePictureIsDrawn) {
    ask_json("POST", std::string(weatherscan) + "/run", {{"running", "false"}});
    ask_json("POST", std::string(weatherscan) + "/named/movement", {{"value", "100"}});
    json state = ask_json("POST", std::string(weatherscan) + "/variables/61", {{"value", "75"}});
    // Paused, each write runs one panel update, and the open gate scrolls the picture a step.
    EXPECT_EQ(state["running"], false);
    EXPECT_EQ(variable(state, 61)["value"], 75.0);
    const auto movement = std::ranges::find(state["named"], "movement",
                                            [](const json& named) { return named["name"]; });
    ASSERT_NE(movement, state["named"].end());
    EXPECT_EQ((*movement)["value"], 101);

    const PageResponse picture =
        ask("GET", std::string(weatherscan) + "/picture", {{"scale", "1"}});
    EXPECT_EQ(picture.status, 200);
    EXPECT_EQ(picture.content_type, "image/png");
    EXPECT_EQ(picture.body.substr(1, 3), "PNG");
    const std::string frame = picture.headers.at("X-Gauge-Frame");
    EXPECT_EQ(frame, std::to_string(state["frame"].get<int>()));
    // No picture again until the gauge runs another update.
    EXPECT_EQ(ask("GET", std::string(weatherscan) + "/picture", {{"after", frame}}).status, 204);
    ask_json("POST", std::string(weatherscan) + "/step");
    EXPECT_EQ(ask("GET", std::string(weatherscan) + "/picture", {{"after", frame}}).status, 200);
}

struct BadCase {
    const char* method;
    std::string path;
    std::map<std::string, std::string> query;
    int status;
    const char* message; // a part of the error's text
};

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
        {"GET", baro + "/picture", {{"after", "latest"}}, 400, "after must be a whole number"},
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
        const json body = json::parse(response.body, nullptr, false);
        ASSERT_TRUE(body.contains("error")) << test.path << ": " << response.body;
        EXPECT_NE(body["error"].get<std::string>().find(test.message), std::string::npos)
            << test.method << " " << test.path << ": " << body["error"];
    }
}

TEST_F(PageRequests, ThePageAndOnlyThePageIsServed) {
    for (const char* path : {"/", "/page.css", "/page.js"}) {
        const PageResponse response = ask("GET", path);
        EXPECT_EQ(response.status, 200) << path;
        EXPECT_FALSE(response.body.empty()) << path;
    }
    EXPECT_EQ(ask("GET", "/").content_type, "text/html; charset=utf-8");
}

TEST_F(PageRequests, APortInUseIsRefusedRatherThanShared) {
    const host::serve::PageServer first(panel, "127.0.0.1", 0);
    EXPECT_THROW(host::serve::PageServer(panel, "127.0.0.1", first.port()), std::runtime_error);
}

} // namespace
