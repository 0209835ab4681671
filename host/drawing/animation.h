// A run of frames written as an animated picture: animated WebP through libwebp's animation
// encoder, every frame kept exactly (lossless), shown at a fixed rate and looping.
#pragma once

#include "picture.h"

#include <memory>
#include <string>

struct WebPAnimEncoder;

namespace host {

// Frames a second an animation is shown at, unless told otherwise: the live page's panel
// updates a second.
inline constexpr int default_frames_per_second = 18;
inline constexpr int max_frames_per_second = 60;

class Animation {
  public:
    // An animation of pictures `width` x `height` pixels, `frames_per_second` of them a second
    // (1 to max_frames_per_second). Throws std::invalid_argument for a size or rate outside
    // those, std::runtime_error when the encoder cannot be made.
    Animation(int width, int height, int frames_per_second);
    ~Animation();
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    // Adds `frame`, of the animation's size, after the frames added so far. Throws
    // std::invalid_argument for a picture of another size, std::logic_error after encode(),
    // std::runtime_error when the encoder fails.
    void add(const Picture& frame);
    int frames() const { return frames_; }

    // The animated picture, a WebP file's content; no frame can be added after it. Throws
    // std::logic_error when no frame was added or it was encoded already, std::runtime_error
    // when the encoder fails.
    std::string encode();

  private:
    // When frame `index` starts, in milliseconds from the first.
    int start_of(int index) const;

    struct EncoderRelease {
        void operator()(WebPAnimEncoder* encoder) const;
    };
    std::unique_ptr<WebPAnimEncoder, EncoderRelease> encoder_;
    int width_;
    int height_;
    int frames_per_second_;
    int frames_ = 0;
    bool encoded_ = false;
};

} // namespace host
