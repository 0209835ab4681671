// The drawing of one served gauge, on a thread of its own: the panel clock hands it the results
// of each panel update and goes on at once; the drawing draws and encodes the latest of them at
// every scale a page watches, once however many pages watch, and posts to the bulletin. When it
// falls behind it skips to the latest update rather than queueing the ones in between.
#pragma once

#include "bulletin.h"
#include "gauge_instance.h"
#include "gauge_renderer.h"
#include "picture.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace host::serve {

// What one panel update left for drawing.
struct UpdateResults {
    int frame = 0;      // the update's number
    int generation = 0; // the load of the module it ran in
    std::vector<ElementResult> results;
};

// A frame drawn at one scale and encoded as PNG.
struct EncodedFrame {
    int frame = 0;
    int generation = 0;
    int scale = 0;
    // Numbers the pictures as they change: a frame that looks like the one before it keeps its
    // number and its PNG.
    std::uint64_t picture = 0;
    std::shared_ptr<const std::string> png;
};

// Room that encode_png() works in, kept from one picture to the next.
struct PngRoom {
    std::vector<std::uint32_t> pixels; // with their alpha no longer premultiplied
    std::vector<unsigned char> png;    // as large as the PNG may come
};

// `picture` as PNG, made for speed rather than size: no filtering and the fastest compression.
// Throws std::runtime_error when libpng cannot encode it.
std::string encode_png(const Picture& picture, PngRoom& room);

class GaugeDrawing {
  public:
    explicit GaugeDrawing(Bulletin& bulletin);
    // Stops the thread; a frame being drawn is finished first.
    ~GaugeDrawing();
    GaugeDrawing(const GaugeDrawing&) = delete;
    GaugeDrawing& operator=(const GaugeDrawing&) = delete;

    // Draws with `renderer` from now on, or draws nothing while it is null. Waits for a frame
    // being drawn, and forgets the results and frames of the renderer before: a module is
    // unloaded only after its renderer is let go of here.
    void use(const GaugeRenderer* renderer);

    // The results of a panel update, of the module whose renderer is in use.
    void publish(UpdateResults results);

    // A page watching the gauge at a scale: while one lives, the drawing draws that scale.
    class Watch {
      public:
        Watch(GaugeDrawing& drawing, int scale);
        ~Watch();
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;

      private:
        GaugeDrawing& drawing_;
        int scale_;
    };

    // The latest frame encoded at `scale`, null before the first.
    std::shared_ptr<const EncodedFrame> latest(int scale) const;

    // The latest update's frame drawn and encoded now, on the caller's thread; null before the
    // first update or while no renderer is in use.
    std::shared_ptr<const EncodedFrame> draw_now(int scale);

    // Pictures drawn and encoded so far, and frames published (drawn or found unchanged).
    std::uint64_t pictures_drawn() const;
    std::uint64_t frames_encoded() const;

  private:
    // What one scale of the drawing last made.
    struct ScaleState {
        std::shared_ptr<const UpdateResults> drawn_from;
        std::shared_ptr<const EncodedFrame> frame;
    };

    void run(std::stop_token stop);
    // The scales that are watched and not yet drawn from the latest results.
    std::vector<int> scales_due() const;
    std::shared_ptr<const EncodedFrame> encode(const UpdateResults& results, int scale,
                                               const ScaleState& before);

    Bulletin& bulletin_;
    // Held while drawing; use() takes it, so that a renderer is never let go of mid-frame.
    // Taken before mutex_ when both are held.
    std::mutex drawing_;
    const GaugeRenderer* renderer_ = nullptr; // written under both mutexes
    std::map<int, Picture> pictures_;         // under drawing_: one to draw into per scale
    PngRoom png_room_;                        // under drawing_
    std::uint64_t next_picture_ = 0;          // under drawing_

    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    std::shared_ptr<const UpdateResults> latest_;
    std::map<int, int> watchers_; // per scale
    std::map<int, ScaleState> scales_;
    std::uint64_t pictures_drawn_ = 0;
    std::uint64_t frames_encoded_ = 0;

    std::jthread thread_;
};

} // namespace host::serve
