// The live page's requests and their answers, apart from any HTTP library: the page and its
// assets, the served gauges, each gauge's description, state and picture, the stream that keeps
// a page up to date, and the writes the page makes (host variables, named variables, clicks, run
// and pause).
//
//   GET  /  /page.css  /page.js  /stream.js    the page
//   GET  /api/gauges                           the served gauges and the files refused
//   GET  /api/gauges/G                         G's size, tooltip and click areas
//   GET  /api/gauges/G/state                   G's updates, variables, key events and module
//   GET  /api/gauges/G/picture?scale=N         G's latest frame as PNG, with its update's number
//   GET  /api/stream?watch=G:N,...             frames and states as they come (page_stream.h)
//   POST /api/gauges/G/variables/TOKEN?value=V set a host variable G reads
//   POST /api/gauges/G/named/NAME?value=V      write a named variable G publishes
//   POST /api/gauges/G/click?x=X&y=Y           a left click at a gauge point
//   POST /api/gauges/G/repeat?x=X&y=Y          one repeat of the button held there
//   POST /api/gauges/G/run?running=B&rate=N    run or pause G; its updates a second
//   POST /api/gauges/G/step                    one panel update
#pragma once

#include "served_panel.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>

namespace host::serve {

class PageStream;

// The largest scale a page may ask for.
inline constexpr int highest_scale = 3;

struct PageRequest {
    std::string method; // "GET" or "POST"
    std::string path;   // decoded
    std::map<std::string, std::string> query;
};

struct PageResponse {
    int status = 200;
    std::string content_type;
    std::string body;
    std::map<std::string, std::string> headers;
    // Set for a stream: its messages follow the response's head for as long as both sides
    // keep it open.
    std::shared_ptr<PageStream> stream;
};

// The served gauges with their sizes and tooltips, the files refused with the reasons, and the
// scales and rates a page may ask for.
nlohmann::json gauge_list(ServedPanel& panel);

// Answers a request. A refused request is answered with its status and a JSON object
// {"error": message}; nothing outside the served gauges and the page is reachable.
PageResponse answer(ServedPanel& panel, const PageRequest& request);

} // namespace host::serve
