// Animations: every frame kept exactly, shown at the chosen rate and looping; and through the
// command line, one frame for each panel update of the scenario.
#include "animation.h"
#include "child_process.h"
#include "render_harness.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <webp/demux.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t radar_gate_token = 61;

// An animation as a decoder reads it back: each frame's pixels (0xAARRGGBB, not premultiplied)
// and the time it ends, in milliseconds from the start.
struct Decoded {
    int width = 0;
    int height = 0;
    int loop_count = -1;
    std::vector<int> ends;
    std::vector<std::vector<std::uint32_t>> frames;
};

Decoded decode(const std::string& bytes) {
    WebPData data{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
    WebPAnimDecoderOptions options;
    WebPAnimDecoderOptionsInit(&options);
    options.color_mode = MODE_RGBA;
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    Decoded decoded;
    if (decoder == nullptr) {
        return decoded;
    }
    WebPAnimInfo info;
    WebPAnimDecoderGetInfo(decoder, &info);
    decoded.width = static_cast<int>(info.canvas_width);
    decoded.height = static_cast<int>(info.canvas_height);
    decoded.loop_count = static_cast<int>(info.loop_count);
    while (WebPAnimDecoderHasMoreFrames(decoder)) {
        std::uint8_t* rgba = nullptr;
        int end = 0;
        if (!WebPAnimDecoderGetNext(decoder, &rgba, &end)) {
            break;
        }
        std::vector<std::uint32_t> pixels;
        for (int i = 0; i < decoded.width * decoded.height; ++i) {
            const std::uint8_t* p = rgba + 4 * i;
            pixels.push_back(static_cast<std::uint32_t>(p[3]) << 24 |
                             static_cast<std::uint32_t>(p[0]) << 16 |
                             static_cast<std::uint32_t>(p[1]) << 8 | p[2]);
        }
        decoded.frames.push_back(std::move(pixels));
        decoded.ends.push_back(end);
    }
    WebPAnimDecoderDelete(decoder);
    return decoded;
}

// The pixels that differ beyond `tolerance` in a channel; a fully transparent pixel has no
// colour to compare.
int differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
              int tolerance) {
    if (a.size() != b.size()) {
        return -1;
    }
    int count = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if ((a[i] >> 24) == 0 && (b[i] >> 24) == 0) {
            continue;
        }
        for (int shift = 0; shift < 32; shift += 8) {
            if (std::abs(static_cast<int>(a[i] >> shift & 0xFF) -
                         static_cast<int>(b[i] >> shift & 0xFF)) > tolerance) {
                ++count;
                break;
            }
        }
    }
    return count;
}

// The frame shown during panel update `index` (from 0), which ends at `end` milliseconds: the
// encoder keeps identical frames in a row as one that lasts as long as they do.
const std::vector<std::uint32_t>& shown_until(const Decoded& decoded, int end) {
    for (std::size_t j = 0; j < decoded.ends.size(); ++j) {
        if (decoded.ends[j] >= end) {
            return decoded.frames[j];
        }
    }
    throw std::out_of_range("the animation ends before " + std::to_string(end) + " ms");
}

std::string read_whole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(Animation, KeepsEveryFrameExactlyAtItsRateAndLoops) {
    render_test::RenderHarness radar(MODULE_QX_Heli_Weatherscan);
    const int width = radar.renderer().width();
    const int height = radar.renderer().height();
    host::Animation animation(width, height, 10);
    std::vector<std::vector<std::uint32_t>> drawn;
    for (int i = 0; i < 5; ++i) {
        const host::Picture frame = radar.draw({{radar_gate_token, 100}});
        drawn.push_back(frame.argb_pixels());
        animation.add(frame);
    }
    EXPECT_EQ(animation.frames(), 5);
    const Decoded decoded = decode(animation.encode());
    EXPECT_EQ(decoded.width, width);
    EXPECT_EQ(decoded.height, height);
    EXPECT_EQ(decoded.loop_count, 0) << "loops for ever";
    ASSERT_FALSE(decoded.ends.empty());
    EXPECT_EQ(decoded.ends.back(), 500) << "five tenths of a second";
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const int end = 100 * static_cast<int>(i + 1);
        EXPECT_EQ(differing(shown_until(decoded, end), drawn[i], 0), 0) << "frame " << i + 1;
    }
    EXPECT_GT(differing(drawn.front(), drawn.back(), 0), 100) << "the beam and the picture moved";
}

TEST(Animation, RefusesWhatItCannotWrite) {
    EXPECT_THROW(host::Animation(0, 10, 18), std::invalid_argument);
    EXPECT_THROW(host::Animation(10, 20000, 18), std::invalid_argument);
    EXPECT_THROW(host::Animation(10, 10, 0), std::invalid_argument);
    EXPECT_THROW(host::Animation(10, 10, 61), std::invalid_argument);

    host::Animation animation(10, 10, 18);
    EXPECT_THROW(animation.encode(), std::logic_error) << "no frames";
    EXPECT_THROW(animation.add(host::Picture(11, 10)), std::invalid_argument);
    animation.add(host::Picture(10, 10));
    EXPECT_FALSE(animation.encode().empty());
    EXPECT_THROW(animation.add(host::Picture(10, 10)), std::logic_error);
    EXPECT_THROW(animation.encode(), std::logic_error);
}

TEST(Animation, RenderCommandWritesOneFramePerPanelUpdate) {
    namespace fs = std::filesystem;
    const fs::path directory = fs::path(OUTPUT_DIR).parent_path() / "animation_test";
    fs::create_directories(directory);
    const fs::path webp = directory / "radar.webp";
    const fs::path png = directory / "radar.png";
    fs::remove(webp);
    fs::remove(png);
    const host::ChildOutcome outcome = host::run_child(
        PANELHOST,
        {"render", MODULE_QX_Heli_Weatherscan, "--var", "61=100", "--frames", "7", "--rate", "12",
         "--scale", "2", "--animate", webp.string(), "--output", png.string()},
        {});
    ASSERT_TRUE(outcome.exited && outcome.exit_code == 0) << outcome.describe();

    const Decoded decoded = decode(read_whole(webp));
    EXPECT_EQ(decoded.width, 2 * 192);
    EXPECT_EQ(decoded.height, 2 * 220);
    // Seven frames of a twelfth of a second each, in whole milliseconds. The radar's first two
    // are alike (its first draw sets the beam back to 0) and are kept as one.
    EXPECT_EQ(decoded.ends, (std::vector<int>{167, 250, 333, 417, 500, 583}));
    ASSERT_FALSE(decoded.frames.empty());

    // The last frame is the picture --output writes.
    const std::optional<host::Picture> picture = render_test::read_png(png);
    ASSERT_TRUE(picture) << "cannot read " << png;
    EXPECT_EQ(differing(decoded.frames.back(), picture->argb_pixels(), 2), 0);
    EXPECT_GT(differing(decoded.frames.front(), picture->argb_pixels(), 2), 100);
}
