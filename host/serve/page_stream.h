// A page's stream: the gauges a page watches, each at a scale, and the messages that keep the
// page up to date with them, pushed as they come rather than asked for: each new frame once it is
// drawn, each gauge's state as it changes (ten times a second at most), and the list of gauges.
// One browser's pages share one stream.
//
// Each message is a JSON header and a payload, each preceded by its length in bytes as a 32-bit
// big-endian number:
//   {"kind": "gauges", ...}                         the served gauges and refused files
//   {"kind": "state", "gauge": G, "state": {...}}   G's state (ServedPanel::state())
//   {"kind": "frame", "gauge": G, "scale": S, "frame": N, "generation": L, "unchanged": B}
//       with the PNG as payload; none when the picture is the one sent before
//   {"kind": "heartbeat"}                           nothing for a second
#pragma once

#include "gauge_drawing.h"
#include "served_panel.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host::serve {

// A gauge a page watches, and the scale it shows it at.
struct Watched {
    std::string gauge;
    int scale = 0;
};

// Reads a watch list, "GAUGE:SCALE,GAUGE:SCALE"; empty for none. Throws RequestError (400) for
// one that cannot be read or a scale outside 1 to `highest_scale`.
std::vector<Watched> parse_watch_list(std::string_view text, int highest_scale);

// One message of a stream.
std::string stream_message(const nlohmann::json& header, std::string_view payload = {});

class PageStream {
  public:
    // Throws RequestError (404) for a gauge that is not served.
    PageStream(ServedPanel& panel, const std::vector<Watched>& watched);
    PageStream(const PageStream&) = delete;
    PageStream& operator=(const PageStream&) = delete;

    // The messages due, waiting for some until `deadline`, when a heartbeat is due instead.
    // Empty once the panel has closed its bulletin: the stream ends.
    std::string next(Clock::time_point deadline);

  private:
    struct FrameFeed {
        FrameFeed(std::string gauge, int scale, GaugeDrawing& drawing)
            : gauge(std::move(gauge)), scale(scale), drawing(drawing),
              watch(std::make_unique<GaugeDrawing::Watch>(drawing, scale)) {}

        std::string gauge;
        int scale;
        GaugeDrawing& drawing;
        std::unique_ptr<GaugeDrawing::Watch> watch;
        std::shared_ptr<const EncodedFrame> sent;
    };
    struct StateFeed {
        std::uint64_t sent_version = 0;
        bool sent = false;
        Clock::time_point sent_at;
    };

    // The messages due now; sets `retry` to when a state held back becomes due.
    std::string due(Clock::time_point now, Clock::time_point& retry);

    ServedPanel& panel_;
    std::vector<FrameFeed> frames_;
    std::map<std::string, StateFeed> states_;
    std::uint64_t gauge_list_sent_ = 0;
    bool gauge_list_sent_once_ = false;
};

} // namespace host::serve
