// Reference pictures: every gauge under each of its scenarios (gauges/<gauge>/scenarios), drawn
// by `panelhost render` as a panel builder draws it, matches the reference picture committed in
// tests/render/references/<gauge>/<scenario>.png, whose reading a person has checked.
//
// On a difference the new picture and a difference picture (the reference faded to grey, each
// differing pixel in red) are written to reference_pictures/<gauge>/ in this test's build
// directory, and the failure names them with the box the differences lie in. After an intended
// change, `./project.sh references` draws the references again.
#include "child_process.h"
#include "render_harness.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A pixel differs when one of its channels differs by more than this, out of 255: rounding in
// smooth sampling and text drawing may move a channel by a step or two.
constexpr int channel_tolerance = 4;
// A picture matches while no more pixels than this differ.
constexpr int differing_pixels_allowed = 8;

struct Gauge {
    const char* name;
    const char* module;
};

const Gauge gauges[] = {
    {"QX_Classic_Timepiece", MODULE_QX_Classic_Timepiece},
    {"QX_Heli_Baroheight", MODULE_QX_Heli_Baroheight},
    {"QX_Heli_Courseplot", MODULE_QX_Heli_Courseplot},
    {"QX_Heli_Weatherscan", MODULE_QX_Heli_Weatherscan},
    {"QX_Liner_Bearingpair", MODULE_QX_Liner_Bearingpair},
    {"QX_Liner_Groundclear", MODULE_QX_Liner_Groundclear},
};

struct Case {
    std::string gauge;
    std::string module;
    fs::path scenario;
};

// How a failing case is named in gtest's report.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.scenario.string();
}

std::string picture_name(const Case& c) {
    return c.scenario.stem().string() + ".png";
}

std::vector<Case> cases() {
    std::vector<Case> found;
    for (const Gauge& gauge : gauges) {
        const fs::path directory = fs::path(GAUGES_SOURCE_DIR) / gauge.name / "scenarios";
        std::vector<fs::path> scenarios;
        for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
            if (entry.path().extension() == ".scn") {
                scenarios.push_back(entry.path());
            }
        }
        std::sort(scenarios.begin(), scenarios.end());
        for (const fs::path& scenario : scenarios) {
            found.push_back({gauge.name, gauge.module, scenario});
        }
    }
    return found;
}

// A picture as 0xAARRGGBB pixels (premultiplied, as cairo keeps them).
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The PNG file at `path`; an empty image when it cannot be read.
Image read_image(const fs::path& path) {
    Image image;
    const std::optional<host::Picture> picture = render_test::read_png(path);
    if (!picture) {
        return image;
    }
    image.width = picture->width();
    image.height = picture->height();
    cairo_surface_flush(picture->surface());
    const unsigned char* data = cairo_image_surface_get_data(picture->surface());
    const int stride = cairo_image_surface_get_stride(picture->surface());
    for (int y = 0; y < image.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        image.pixels.insert(image.pixels.end(), row, row + image.width);
    }
    return image;
}

int largest_channel_difference(std::uint32_t a, std::uint32_t b) {
    int largest = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int d =
            std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF));
        largest = std::max(largest, d);
    }
    return largest;
}

struct Difference {
    int pixels = 0;
    int left = 1 << 30;
    int top = 1 << 30;
    int right = -1;
    int bottom = -1;
    int largest = 0;
};

Difference compare(const Image& reference, const Image& picture) {
    Difference d;
    for (int y = 0; y < reference.height; ++y) {
        for (int x = 0; x < reference.width; ++x) {
            const int channel = largest_channel_difference(reference.at(x, y), picture.at(x, y));
            d.largest = std::max(d.largest, channel);
            if (channel > channel_tolerance) {
                ++d.pixels;
                d.left = std::min(d.left, x);
                d.top = std::min(d.top, y);
                d.right = std::max(d.right, x);
                d.bottom = std::max(d.bottom, y);
            }
        }
    }
    return d;
}

// The reference faded to a dim grey, with every pixel that differs in red.
void write_difference(const Image& reference, const Image& picture, const fs::path& path) {
    const host::SurfaceHandle surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, reference.width, reference.height));
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < reference.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < reference.width; ++x) {
            const std::uint32_t r = reference.at(x, y);
            if (largest_channel_difference(r, picture.at(x, y)) > channel_tolerance) {
                row[x] = 0xFF0000;
                continue;
            }
            const std::uint32_t grey = ((r >> 16 & 0xFF) + (r >> 8 & 0xFF) + (r & 0xFF)) / 9;
            row[x] = grey << 16 | grey << 8 | grey;
        }
    }
    cairo_surface_mark_dirty(surface.get());
    cairo_surface_write_to_png(surface.get(), path.c_str());
}

const fs::path references = fs::path(REFERENCES_DIR);
const fs::path output = fs::path(OUTPUT_DIR);

class ReferencePicture : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(ReferencePicture, MatchesTheCommittedReference) {
    const Case& c = GetParam();
    const fs::path directory = output / c.gauge;
    fs::create_directories(directory);
    const fs::path picture_path = directory / picture_name(c);
    const fs::path difference_path = directory / (c.scenario.stem().string() + ".difference.png");
    fs::remove(picture_path);
    fs::remove(difference_path);

    const host::ChildOutcome outcome = host::run_child(
        PANELHOST,
        {"render", c.module, "--scenario", c.scenario.string(), "--output", picture_path.string()},
        {});
    ASSERT_TRUE(outcome.exited && outcome.exit_code == 0)
        << "panelhost render " << c.module << " --scenario " << c.scenario.string() << ": "
        << outcome.describe();

    const fs::path reference_path = references / c.gauge / picture_name(c);
    const Image reference = read_image(reference_path);
    ASSERT_GT(reference.width, 0) << "no reference picture " << reference_path.string() << " for "
                                  << c.scenario.string()
                                  << "; draw it with ./project.sh references and look at it";
    const Image picture = read_image(picture_path);
    ASSERT_EQ(picture.width, reference.width) << picture_path.string();
    ASSERT_EQ(picture.height, reference.height) << picture_path.string();

    const Difference d = compare(reference, picture);
    if (d.pixels > differing_pixels_allowed) {
        write_difference(reference, picture, difference_path);
        ADD_FAILURE() << c.gauge << " under " << c.scenario.filename().string() << ": " << d.pixels
                      << " pixels differ from " << reference_path.string() << " by up to "
                      << d.largest << " of 255, from (" << d.left << ", " << d.top << ") to ("
                      << d.right << ", " << d.bottom << ").\n"
                      << "  new picture:        " << picture_path.string() << "\n"
                      << "  difference picture: " << difference_path.string() << "\n"
                      << "After an intended change, ./project.sh references draws the "
                         "references again.";
        return;
    }
    fs::remove(picture_path);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ReferencePicture, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name =
                                 info.param.gauge + "_" + info.param.scenario.stem().string();
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char ch) {
                                     return !std::isalnum(static_cast<unsigned char>(ch));
                                 },
                                 '_');
                             return name;
                         });

TEST(ReferencePictures, EachReferenceHasItsScenario) {
    for (const fs::directory_entry& gauge : fs::directory_iterator(references)) {
        for (const fs::directory_entry& picture : fs::directory_iterator(gauge.path())) {
            const fs::path scenario = fs::path(GAUGES_SOURCE_DIR) / gauge.path().filename() /
                                      "scenarios" / (picture.path().stem().string() + ".scn");
            EXPECT_TRUE(fs::is_regular_file(scenario))
                << picture.path().string() << " has no scenario " << scenario.string()
                << "; ./project.sh references removes it";
        }
    }
}
