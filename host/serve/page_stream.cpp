/*
 * Turns a watch list into a PageStream and the stream's wait into framed messages. next() loops:
 * it notes the bulletin's post count, asks due() for everything newer than what was last sent, and
 * otherwise waits on the bulletin until a post, a held-back state's retry time or the deadline.
 * due() keeps per-stream memory of what went out: the gauge list version, each gauge's state
 * version and send time, and each feed's last frame. Each message is two length-prefixed parts
 * written by stream_message().
 */
#include "page_stream.h"
#include "page_requests.h"
#include "request_error.h"

#include <charconv>

namespace host::serve {

using nlohmann::json;

namespace {

// A gauge's state is sent at most this often; a page learns its own writes from their answers.
constexpr auto state_interval = std::chrono::milliseconds(100);

// Writes the length as four bytes, most significant first: 300 gives 0, 0, 1, 44.
void append_length(std::string& out, std::size_t length) {
    const auto value = static_cast<std::uint32_t>(length);
    for (const int shift : {24, 16, 8, 0}) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
}

} // namespace

// Splits on commas, then on each item's last colon, so a gauge name may itself hold colons:
// "a:b:2,dial:1" gives {"a:b", 2} and {"dial", 1}. A trailing comma ends the list, but an empty
// item, an empty name (colon at 0), or a scale with extra characters is refused.
std::vector<Watched> parse_watch_list(std::string_view text, int highest_scale) {
    std::vector<Watched> watched;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        text.remove_prefix(comma == std::string_view::npos ? text.size() : comma + 1);
        const std::size_t colon = item.rfind(':');
        int scale = 0;
        const std::string_view scale_text =
            colon == std::string_view::npos ? std::string_view() : item.substr(colon + 1);
        const auto [end, error] =
            std::from_chars(scale_text.data(), scale_text.data() + scale_text.size(), scale);
        if (colon == 0 || colon == std::string_view::npos || error != std::errc() ||
            end != scale_text.data() + scale_text.size() || scale < 1 || scale > highest_scale) {
            bad_request("a watch list is GAUGE:SCALE items separated by commas, the scale 1 to " +
                        std::to_string(highest_scale) + "; not '" + std::string(item) + "'");
        }
        watched.push_back({.gauge = std::string(item.substr(0, colon)), .scale = scale});
    }
    return watched;
}

std::string stream_message(const json& header, std::string_view payload) {
    const std::string text = header.dump();
    std::string message;
    // The 8 covers the two four-byte lengths; an empty payload still gets its zero length.
    message.reserve(8 + text.size() + payload.size());
    append_length(message, text.size());
    message += text;
    append_length(message, payload.size());
    message += payload;
    return message;
}

// There is one frame feed per watched item, but only one state feed per gauge, since try_emplace
// ignores a gauge watched at a second scale.
PageStream::PageStream(ServedPanel& panel, const std::vector<Watched>& watched) : panel_(panel) {
    for (const Watched& item : watched) {
        frames_.emplace_back(item.gauge, item.scale, panel.drawing(item.gauge));
        states_.try_emplace(item.gauge);
    }
}

std::string PageStream::due(Clock::time_point now, Clock::time_point& retry) {
    std::string out;
    const std::uint64_t listed = panel_.gauge_list_version();
    // On the first call the list goes out regardless of its version, so a fresh page always gets
    // one.
    if (!gauge_list_sent_once_ || listed != gauge_list_sent_) {
        json list = gauge_list(panel_);
        list["kind"] = "gauges";
        out += stream_message(list);
        gauge_list_sent_ = listed;
        gauge_list_sent_once_ = true;
    }
    for (auto& [gauge, feed] : states_) {
        // A gauge no longer served (its reload failed) has no state; the list says so.
        std::uint64_t version = 0;
        try {
            version = panel_.state_version(gauge);
        } catch (const RequestError&) {
            continue;
        }
        if (feed.sent && feed.sent_version == version) {
            continue;
        }
        // A changed state sent less than 100 ms ago is held back, and `retry` is pulled in so the
        // wait wakes when it is due.
        if (feed.sent && now < feed.sent_at + state_interval) {
            retry = std::min(retry, feed.sent_at + state_interval);
            continue;
        }
        try {
            out += stream_message(
                {{"kind", "state"}, {"gauge", gauge}, {"state", panel_.state(gauge)}});
        } catch (const RequestError&) {
            continue;
        }
        feed = {.sent_version = version, .sent = true, .sent_at = now};
    }
    for (FrameFeed& feed : frames_) {
        std::shared_ptr<const EncodedFrame> frame = feed.drawing.latest(feed.scale);
        // Comparing pointers skips a frame already sent. A new frame with the same generation and
        // picture is sent with "unchanged" and no PNG.
        if (frame == nullptr || frame == feed.sent) {
            continue;
        }
        const bool unchanged = feed.sent != nullptr && feed.sent->generation == frame->generation &&
                               feed.sent->picture == frame->picture;
        out += stream_message({{"kind", "frame"},
                               {"gauge", feed.gauge},
                               {"scale", feed.scale},
                               {"frame", frame->frame},
                               {"generation", frame->generation},
                               {"unchanged", unchanged}},
                              unchanged ? std::string_view() : std::string_view(*frame->png));
        feed.sent = std::move(frame);
    }
    return out;
}

std::string PageStream::next(Clock::time_point deadline) {
    Bulletin& bulletin = panel_.bulletin();
    for (;;) {
        // The count is read before due() looks, so a post made while it looks is newer than
        // `seen`.
        const std::uint64_t seen = bulletin.posts();
        if (bulletin.closed()) {
            return {};
        }
        const Clock::time_point now = Clock::now();
        Clock::time_point retry = deadline;
        std::string out = due(now, retry);
        if (!out.empty()) {
            return out;
        }
        if (now >= deadline) {
            return stream_message({{"kind", "heartbeat"}});
        }
        bulletin.wait(seen, retry);
    }
}

} // namespace host::serve
