/*
 * Draws the gauge on its own thread and encodes each frame as PNG. publish() replaces the shared
 * latest results under mutex_ and wakes the thread. Watch objects count pages per scale, and run()
 * draws every watched scale not yet drawn from the latest results, then posts once to the
 * bulletin. drawing_ is held for a whole round of drawing so that use() cannot swap the renderer
 * mid-frame; mutex_ is held only briefly to read or store shared state, and is taken after
 * drawing_ when both are needed. A frame whose results equal those of the one before keeps that
 * frame's picture number and PNG.
 */
#include "gauge_drawing.h"

#include <png.h>

#include <bit>
#include <stdexcept>

namespace host::serve {

namespace {

// The renderer draws a frame from the update's results alone, so equal results draw the same
// picture.
bool same_picture(const UpdateResults& a, const UpdateResults& b) {
    return a.generation == b.generation && a.results == b.results;
}

} // namespace

std::string encode_png(const Picture& picture, PngRoom& room) {
    // The picture keeps its alpha premultiplied; PNG wants it straight.
    picture.argb_pixels(room.pixels);
    const int width = picture.width();
    const int height = picture.height();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    // 0xAARRGGBB words lie in memory as B, G, R, A on a little-endian machine, as A, R, G, B
    // on a big-endian one.
    image.format = std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    image.flags = PNG_IMAGE_FLAG_FAST;
    // PNG_IMAGE_PNG_SIZE_MAX is the largest the PNG can come, so the write into memory has room.
    // The vector lives in room and keeps its capacity from one picture to the next.
    room.png.resize(PNG_IMAGE_PNG_SIZE_MAX(image));
    // size goes in as the room available and comes back as the bytes written; only those bytes are
    // copied into the answer.
    png_alloc_size_t size = room.png.size();
    // Each row is width * 4 bytes, one 32-bit word per pixel.
    if (png_image_write_to_memory(&image, room.png.data(), &size, 0, room.pixels.data(), width * 4,
                                  nullptr) == 0) {
        // The message is copied before png_image_free releases the image.
        const std::string message = image.message;
        png_image_free(&image);
        throw std::runtime_error("cannot encode the picture as PNG: " + message);
    }
    return {reinterpret_cast<const char*>(room.png.data()), size};
}

GaugeDrawing::GaugeDrawing(Bulletin& bulletin)
    : bulletin_(bulletin), thread_([this](std::stop_token stop) { run(stop); }) {}

GaugeDrawing::~GaugeDrawing() {
    thread_.request_stop();
    thread_.join();
}

// Takes drawing_ before mutex_, the same order that run() keeps, so it waits out a frame being
// drawn. Clearing latest_ leaves nothing due until the next publish. Clearing scales_ makes every
// watched scale due again.
void GaugeDrawing::use(const GaugeRenderer* renderer) {
    const std::lock_guard drawing(drawing_);
    const std::lock_guard lock(mutex_);
    renderer_ = renderer;
    latest_.reset();
    scales_.clear();
    pictures_.clear();
}

void GaugeDrawing::publish(UpdateResults results) {
    {
        const std::lock_guard lock(mutex_);
        // Only the newest results are kept. Results published while the thread is drawing replace
        // one another, so the thread skips straight to the last of them.
        latest_ = std::make_shared<const UpdateResults>(std::move(results));
    }
    wake_.notify_all();
}

GaugeDrawing::Watch::Watch(GaugeDrawing& drawing, int scale) : drawing_(drawing), scale_(scale) {
    {
        const std::lock_guard lock(drawing_.mutex_);
        ++drawing_.watchers_[scale_];
    }
    // The notify lets the thread draw a new scale at once when results are already there, instead
    // of waiting for the next publish.
    drawing_.wake_.notify_all();
}

GaugeDrawing::Watch::~Watch() {
    const std::lock_guard lock(drawing_.mutex_);
    // At zero the scale stops being due; its last frame stays in scales_ for latest().
    if (--drawing_.watchers_[scale_] == 0) {
        drawing_.watchers_.erase(scale_);
    }
}

std::shared_ptr<const EncodedFrame> GaugeDrawing::latest(int scale) const {
    const std::lock_guard lock(mutex_);
    const auto found = scales_.find(scale);
    return found == scales_.end() ? nullptr : found->second.frame;
}

std::uint64_t GaugeDrawing::pictures_drawn() const {
    const std::lock_guard lock(mutex_);
    return pictures_drawn_;
}

std::uint64_t GaugeDrawing::frames_encoded() const {
    const std::lock_guard lock(mutex_);
    return frames_encoded_;
}

// The caller holds mutex_. Results are compared by pointer, not by content: each publish makes a
// new object, so a scale is due even when the results are equal, and encode() then catches the
// equal case.
std::vector<int> GaugeDrawing::scales_due() const {
    std::vector<int> due;
    if (renderer_ == nullptr || latest_ == nullptr) {
        return due;
    }
    for (const auto& [scale, count] : watchers_) {
        const auto found = scales_.find(scale);
        if (found == scales_.end() || found->second.drawn_from != latest_) {
            due.push_back(scale);
        }
    }
    return due;
}

// An equal result gives a new EncodedFrame with the new frame number but the old picture number
// and shared PNG. Otherwise it draws into the scale's Picture, which is made on first use at the
// renderer's size times the scale and kept afterwards. For example, 200×100 at scale 2 gives
// 400×200.
std::shared_ptr<const EncodedFrame> GaugeDrawing::encode(const UpdateResults& results, int scale,
                                                         const ScaleState& before) {
    auto frame = std::make_shared<EncodedFrame>(EncodedFrame{.frame = results.frame,
                                                             .generation = results.generation,
                                                             .scale = scale,
                                                             .picture = 0,
                                                             .png = nullptr});
    if (before.frame != nullptr && before.drawn_from != nullptr &&
        same_picture(*before.drawn_from, results)) {
        frame->picture = before.frame->picture;
        frame->png = before.frame->png;
        return frame;
    }
    auto [picture, made] =
        pictures_.try_emplace(scale, renderer_->width() * scale, renderer_->height() * scale);
    renderer_->draw(results.results, picture->second, scale);
    frame->picture = ++next_picture_;
    frame->png = std::make_shared<const std::string>(encode_png(picture->second, png_room_));
    return frame;
}

// Passes an empty ScaleState, so it always draws afresh and numbers a new picture. It neither
// stores the frame in scales_ nor counts it; holding drawing_ keeps it from running alongside the
// thread.
std::shared_ptr<const EncodedFrame> GaugeDrawing::draw_now(int scale) {
    const std::lock_guard drawing(drawing_);
    std::shared_ptr<const UpdateResults> results;
    {
        const std::lock_guard lock(mutex_);
        results = latest_;
    }
    if (renderer_ == nullptr || results == nullptr) {
        return nullptr;
    }
    return encode(*results, scale, {});
}

void GaugeDrawing::run(std::stop_token stop) {
    while (!stop.stop_requested()) {
        {
            std::unique_lock lock(mutex_);
            // The predicate is checked under mutex_; the wait answers false only when a stop is
            // requested.
            if (!wake_.wait(lock, stop, [&] { return !scales_due().empty(); })) {
                return;
            }
        }
        const std::lock_guard drawing(drawing_);
        // What is due is asked again: use() may have run since the wait.
        std::shared_ptr<const UpdateResults> results;
        std::vector<int> due;
        std::map<int, ScaleState> before;
        {
            const std::lock_guard lock(mutex_);
            results = latest_;
            due = scales_due();
            // A copy, so that encode() reads the past frames without holding mutex_.
            before = scales_;
        }
        for (const int scale : due) {
            const ScaleState& was = before[scale];
            std::shared_ptr<const EncodedFrame> frame = encode(*results, scale, was);
            const std::lock_guard lock(mutex_);
            // Each scale is stored as soon as it is done, so latest() serves it before the other
            // scales are finished.
            scales_[scale] = {.drawn_from = results, .frame = frame};
            ++frames_encoded_;
            // A picture is counted only when encode() drew anew rather than reusing the number of
            // the frame before.
            if (was.frame == nullptr || frame->picture != was.frame->picture) {
                ++pictures_drawn_;
            }
        }
        bulletin_.post();
    }
}

} // namespace host::serve
