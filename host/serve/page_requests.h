// The live page's requests and their answers, apart from any HTTP library: the page and its
// assets, the served gauges, each gauge's description, state and picture, and the writes the
// page makes (host variables, named variables, clicks, run and pause).
//
//   GET  /  /page.css  /page.js                the page
//   GET  /api/gauges                           the served gauges
//   GET  /api/gauges/G                         G's size, tooltip and click areas
//   GET  /api/gauges/G/state                   G's updates, variables and key events
//   GET  /api/gauges/G/picture?scale=N&after=F G's current frame as PNG, with its update's
//                                              number; none (204) while that is still F
//   POST /api/gauges/G/variables/TOKEN?value=V set a host variable G reads
//   POST /api/gauges/G/named/NAME?value=V      write a named variable G publishes
//   POST /api/gauges/G/click?x=X&y=Y           a left click at a gauge point
//   POST /api/gauges/G/repeat?x=X&y=Y          one repeat of the button held there
//   POST /api/gauges/G/run?running=B&rate=N    run or pause G; its updates a second
//   POST /api/gauges/G/step                    one panel update
#pragma once

#include "served_panel.h"

#include <map>
#include <string>

namespace host::serve {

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
};

// Answers a request. A refused request is answered with its status and a JSON object
// {"error": message}; nothing outside the served gauges and the page is reachable.
PageResponse answer(ServedPanel& panel, const PageRequest& request);

} // namespace host::serve
