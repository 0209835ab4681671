#include "animation.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <stdexcept>

namespace host {

namespace {

// libwebp's lossless effort, from 0 (fastest) to 9 (smallest): gauge frames differ from one to
// the next only where something moved, which the encoder finds at any level; beyond this one
// a level costs more time than it saves bytes.
constexpr int lossless_level = 3;

// A picture as libwebp holds it, released on leaving.
struct EncoderPicture {
    WebPPicture picture;
    EncoderPicture() { WebPPictureInit(&picture); }
    ~EncoderPicture() { WebPPictureFree(&picture); }
    EncoderPicture(const EncoderPicture&) = delete;
    EncoderPicture& operator=(const EncoderPicture&) = delete;
};

// An encoded WebP file, released on leaving.
struct EncodedData {
    WebPData data;
    EncodedData() { WebPDataInit(&data); }
    ~EncodedData() { WebPDataClear(&data); }
    EncodedData(const EncodedData&) = delete;
    EncodedData& operator=(const EncodedData&) = delete;
};

} // namespace

void Animation::EncoderRelease::operator()(WebPAnimEncoder* encoder) const {
    WebPAnimEncoderDelete(encoder);
}

Animation::Animation(int width, int height, int frames_per_second)
    : width_(width), height_(height), frames_per_second_(frames_per_second) {
    if (width < 1 || height < 1 || width > WEBP_MAX_DIMENSION || height > WEBP_MAX_DIMENSION) {
        throw std::invalid_argument("an animation is 1 to " + std::to_string(WEBP_MAX_DIMENSION) +
                                    " pixels wide and tall, not " + std::to_string(width) + " x " +
                                    std::to_string(height));
    }
    if (frames_per_second < 1 || frames_per_second > max_frames_per_second) {
        throw std::invalid_argument("an animation shows 1 to " +
                                    std::to_string(max_frames_per_second) +
                                    " frames a second, not " + std::to_string(frames_per_second));
    }
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options)) {
        throw std::runtime_error("the WebP library is not the version the host was built with");
    }
    options.anim_params.loop_count = 0; // for ever
    encoder_.reset(WebPAnimEncoderNew(width, height, &options));
    if (!encoder_) {
        throw std::runtime_error("cannot make a WebP animation encoder");
    }
}

Animation::~Animation() = default;

int Animation::start_of(int index) const {
    return static_cast<int>((static_cast<long long>(index) * 1000 + frames_per_second_ / 2) /
                            frames_per_second_);
}

void Animation::add(const Picture& frame) {
    if (encoded_) {
        throw std::logic_error("a frame added to an animation already encoded");
    }
    if (frame.width() != width_ || frame.height() != height_) {
        throw std::invalid_argument("a frame of " + std::to_string(frame.width()) + " x " +
                                    std::to_string(frame.height()) + " pixels in an animation of " +
                                    std::to_string(width_) + " x " + std::to_string(height_));
    }
    // The encoder copies the frame, so the picture it is given is a view of the pixels.
    std::vector<std::uint32_t> pixels = frame.argb_pixels();
    EncoderPicture picture;
    picture.picture.use_argb = 1;
    picture.picture.width = width_;
    picture.picture.height = height_;
    picture.picture.argb = pixels.data();
    picture.picture.argb_stride = width_;
    WebPConfig config;
    if (!WebPConfigInit(&config) || !WebPConfigLosslessPreset(&config, lossless_level)) {
        throw std::runtime_error("cannot prepare a frame for the WebP encoder");
    }
    if (!WebPAnimEncoderAdd(encoder_.get(), &picture.picture, start_of(frames_), &config)) {
        throw std::runtime_error(std::string("cannot add frame ") + std::to_string(frames_ + 1) +
                                 " to the animation: " + WebPAnimEncoderGetError(encoder_.get()));
    }
    ++frames_;
}

std::string Animation::encode() {
    if (encoded_ || frames_ == 0) {
        throw std::logic_error(encoded_ ? "an animation encoded twice"
                                        : "an animation without frames");
    }
    encoded_ = true;
    // The last frame lasts as long as every other.
    EncodedData encoded;
    if (!WebPAnimEncoderAdd(encoder_.get(), nullptr, start_of(frames_), nullptr) ||
        !WebPAnimEncoderAssemble(encoder_.get(), &encoded.data)) {
        throw std::runtime_error(std::string("cannot assemble the animation: ") +
                                 WebPAnimEncoderGetError(encoder_.get()));
    }
    return {reinterpret_cast<const char*>(encoded.data.bytes), encoded.data.size};
}

} // namespace host
