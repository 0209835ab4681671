/*
 * Answers the live page's HTTP requests. The fixed page files are matched by exact path first;
 * other paths are split into parts and routed under /api. Parameter helpers turn query text into
 * checked numbers and refuse bad text through bad_request. answer() turns any RequestError or
 * other exception into a JSON error, so every request gets a PageResponse. Writes to a gauge go
 * through panel.with_gauge and answer the gauge's state afterwards. The stream request hands back
 * a PageStream for the server to run.
 */
#include "page_requests.h"
#include "embedded_files.h"
#include "page_stream.h"
#include "request_error.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace host::serve {

using nlohmann::json;

namespace {

// The page's files: path, embedded file, content type.
struct PageFile {
    std::string_view path;
    std::string_view file;
    std::string_view content_type;
};

// Matched against the request path exactly, before any API route. A name with no embedded file is
// served with an empty body.
constexpr PageFile page_files[] = {
    {"/", "index.html", "text/html; charset=utf-8"},
    {"/page.css", "page.css", "text/css; charset=utf-8"},
    {"/page.js", "page.js", "text/javascript; charset=utf-8"},
    {"/stream.js", "stream.js", "text/javascript; charset=utf-8"},
};

// Empty parts are dropped, so leading, trailing and doubled slashes do not count: "/api//gauges/"
// gives "api", "gauges".
std::vector<std::string> split_path(std::string_view path) {
    std::vector<std::string> parts;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        if (slash != 0) {
            parts.emplace_back(path.substr(0, slash));
        }
        path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
    }
    return parts;
}

PageResponse json_response(const json& body, int status = 200) {
    return {.status = status,
            .content_type = "application/json",
            .body = body.dump(),
            .headers = {},
            .stream = nullptr};
}

const std::string& parameter(const PageRequest& request, const std::string& name) {
    const auto found = request.query.find(name);
    if (found == request.query.end()) {
        bad_request("the request needs the parameter '" + name + "'");
    }
    return found->second;
}

// The whole text must parse. "2.5x" stops at the x and is refused, as are an empty text, a leading
// +, values out of range, and inf or nan.
double number(const std::string& text, const std::string& what) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value)) {
        bad_request(what + " must be a number, not '" + text + "'");
    }
    return value;
}

// The range is checked after the parse. A value beyond long long already fails in from_chars.
long long whole_number(const std::string& text, const std::string& what, long long lowest,
                       long long highest) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        value < lowest || value > highest) {
        bad_request(what + " must be a whole number from " + std::to_string(lowest) + " to " +
                    std::to_string(highest) + ", not '" + text + "'");
    }
    return value;
}

// Only these four spellings are accepted.
bool truth(const std::string& text, const std::string& what) {
    if (text == "true" || text == "1") {
        return true;
    }
    if (text == "false" || text == "0") {
        return false;
    }
    bad_request(what + " must be true or false, not '" + text + "'");
}

int coordinate(const PageRequest& request, const std::string& name) {
    return static_cast<int>(whole_number(parameter(request, name), name, -100000, 100000));
}

// Draws on the request's thread through draw_now() rather than from the stored frames, so any
// scale can be asked for, watched or not. Without a scale parameter the panel's configured scale
// is used.
PageResponse picture(ServedPanel& panel, const std::string& name, const PageRequest& request) {
    const auto scale_text = request.query.find("scale");
    const int scale =
        scale_text == request.query.end()
            ? panel.options().scale
            : static_cast<int>(whole_number(scale_text->second, "scale", 1, highest_scale));
    const std::shared_ptr<const EncodedFrame> frame = panel.drawing(name).draw_now(scale);
    if (frame == nullptr) {
        // draw_now() answers null before the first update or while no renderer is in use.
        throw RequestError(503, name + " has no frame to draw yet");
    }
    return {.status = 200,
            .content_type = "image/png",
            .body = *frame->png,
            .headers = {{"X-Gauge-Frame", std::to_string(frame->frame)}},
            .stream = nullptr};
}

PageResponse stream(ServedPanel& panel, const PageRequest& request) {
    const auto watch = request.query.find("watch");
    // A missing watch parameter is parsed as an empty list text.
    const std::vector<Watched> watched = parse_watch_list(
        watch == request.query.end() ? std::string_view() : watch->second, highest_scale);
    return {.status = 200,
            .content_type = "application/octet-stream",
            .body = {},
            .headers = {},
            .stream = std::make_shared<PageStream>(panel, watched)};
}

// A write to one gauge: /api/gauges/G/<what>[/<item>].
json write(ServedPanel& panel, const std::string& name, const std::vector<std::string>& parts,
           const PageRequest& request) {
    // parts are "api", "gauges", the gauge, what to write, and an optional item; the caller has
    // made sure there are at least four.
    const std::string& what = parts[3];
    if (what == "variables" && parts.size() == 5) {
        // Token 0 is refused; the range is 1 to UINT32_MAX.
        const auto token = static_cast<std::uint32_t>(
            whole_number(parts[4], "a host variable's token", 1, UINT32_MAX));
        const double value = number(parameter(request, "value"), "the value");
        panel.with_gauge(name, [&](ServedGauge& gauge) { gauge.set_variable(token, value); });
        return panel.state(name);
    }
    if (what == "named" && parts.size() == 5) {
        // All 32 bits may be given either way: -1 and 4294967295 are the same value.
        const auto value = static_cast<std::int32_t>(static_cast<std::uint32_t>(whole_number(
            parameter(request, "value"), "a named variable's value", INT32_MIN, UINT32_MAX)));
        panel.with_gauge(name, [&](ServedGauge& gauge) { gauge.write_named(parts[4], value); });
        return panel.state(name);
    }
    if ((what == "click" || what == "repeat") && parts.size() == 4) {
        const int x = coordinate(request, "x");
        const int y = coordinate(request, "y");
        return panel.with_gauge(name, [&](ServedGauge& gauge) {
            return what == "click" ? gauge.click(x, y) : gauge.repeat(x, y);
        });
    }
    if (what == "run" && parts.size() == 4) {
        const auto running = request.query.find("running");
        const auto rate = request.query.find("rate");
        // Both parameters are checked before the gauge is touched, so a bad rate changes nothing,
        // not even running. Each one changes the gauge only when it is given.
        const bool run = running != request.query.end() && truth(running->second, "running");
        const int per_second = rate == request.query.end()
                                   ? 0
                                   : static_cast<int>(whole_number(rate->second, "the rate",
                                                                   lowest_rate, highest_rate));
        panel.with_gauge(name, [&](ServedGauge& gauge) {
            if (running != request.query.end()) {
                gauge.set_running(run);
            }
            if (per_second != 0) {
                gauge.set_rate(per_second);
            }
        });
        return panel.state(name);
    }
    if (what == "step" && parts.size() == 4) {
        panel.with_gauge(name, [&](ServedGauge& gauge) { gauge.frame(); });
        return panel.state(name);
    }
    // A POST whose parts match no case above, including a wrong part count, ends here.
    not_found("no such request: POST " + request.path);
}

PageResponse answer_api(ServedPanel& panel, const PageRequest& request) {
    const std::vector<std::string> parts = split_path(request.path);
    const bool get = request.method == "GET";
    // The stream is the only API path outside /api/gauges.
    if (parts.size() == 2 && parts[0] == "api" && parts[1] == "stream") {
        if (!get) {
            throw RequestError(405, "use GET for " + request.path);
        }
        return stream(panel, request);
    }
    if (parts.size() < 2 || parts[0] != "api" || parts[1] != "gauges") {
        not_found("no such page: " + request.path);
    }
    if (parts.size() == 2 && get) {
        return json_response(gauge_list(panel));
    }
    if (parts.size() == 2) {
        throw RequestError(405, "use GET for " + request.path);
    }
    const std::string& name = parts[2];
    // An unknown gauge is refused before anything else in the request is looked at.
    panel.look_at(name, [](const ServedGauge&) {});
    if (get && parts.size() == 3) {
        return json_response(
            panel.look_at(name, [](const ServedGauge& gauge) { return gauge.description(); }));
    }
    if (get && parts.size() == 4 && parts[3] == "state") {
        return json_response(panel.state(name));
    }
    if (get && parts.size() == 4 && parts[3] == "picture") {
        return picture(panel, name, request);
    }
    // write() checks the exact part count for each kind of write.
    if (request.method == "POST" && parts.size() >= 4) {
        return json_response(write(panel, name, parts, request));
    }
    not_found("no such request: " + request.method + " " + request.path);
}

} // namespace

// The names are taken first and each gauge is then looked at on its own. Besides the gauges, the
// list gives the refused files and the scale and rate bounds the page needs.
json gauge_list(ServedPanel& panel) {
    json gauges = json::array();
    for (const std::string& name : panel.gauge_names()) {
        try {
            gauges.push_back(panel.look_at(name, [&](const ServedGauge& gauge) -> json {
                return {{"name", name},
                        {"width", gauge.width()},
                        {"height", gauge.height()},
                        {"tooltip", gauge.description()["tooltip"]}};
            }));
        } catch (const RequestError&) {
            // no longer served: its reload failed since the names were taken
        }
    }
    json refused = json::array();
    for (const RefusedFile& file : panel.refused()) {
        refused.push_back({{"file", file.file.string()}, {"reason", file.reason}});
    }
    return {{"gauges", gauges},
            {"refused", refused},
            {"scale", panel.options().scale},
            {"highest_scale", highest_scale},
            {"lowest_rate", lowest_rate},
            {"highest_rate", highest_rate}};
}

PageResponse answer(ServedPanel& panel, const PageRequest& request) {
    try {
        for (const PageFile& file : page_files) {
            if (request.path == file.path) {
                if (request.method != "GET") {
                    throw RequestError(405, "use GET for " + request.path);
                }
                return {.status = 200,
                        .content_type = std::string(file.content_type),
                        .body = std::string(embedded_file(file.file).value_or("")),
                        .headers = {},
                        .stream = nullptr};
            }
        }
        return answer_api(panel, request);
    } catch (const RequestError& error) {
        return json_response({{"error", error.what()}}, error.status());
    } catch (const std::exception& error) {
        return json_response({{"error", std::string("the host failed: ") + error.what()}}, 500);
    }
}

} // namespace host::serve
