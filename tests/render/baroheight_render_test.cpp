// The altimeter drawn: the long needle points at its 0 and 500 rows, the drums show whole
// digits or roll between two numbers where their values say so, the ten-thousands window shows
// its striped flag below 10000 feet, and the readouts land inside the windows painted for them.
#include "render_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using render_test::RenderHarness;

constexpr std::uint32_t altitude_token = 74;
constexpr std::uint32_t hp_setting_token = 75;
constexpr std::uint32_t in_setting_token = 76;
constexpr std::uint32_t rim_marker_token = 109;
constexpr std::int32_t face_bitmap = 0x2200;

// Drawing order: face, lit face, tens, hundreds, thousands and ten-thousands drums, long
// needle, left and right readouts, rim marker.
constexpr std::size_t tens_drum = 2;
constexpr std::size_t ten_thousands_drum = 5;
constexpr std::size_t long_needle = 6;

const ELEMENT_NEEDLE& needle(const RenderHarness& gauge) {
    return *reinterpret_cast<const ELEMENT_NEEDLE*>(gauge.module().elements()[long_needle].element);
}

int brightness(std::uint32_t rgb) {
    return static_cast<int>(render_test::red_of(rgb) + render_test::green_of(rgb) +
                            render_test::blue_of(rgb)) /
           3;
}

TEST(AltimeterRender, LongNeedlePointsAtItsRowsAndNotAQuarterTurnAway) {
    RenderHarness gauge(MODULE_QX_Heli_Baroheight);
    const ELEMENT_NEEDLE& n = needle(gauge);
    const host::Bitmap& bitmap = *gauge.resources().bitmap(n.header.resource_id);
    std::set<std::uint32_t> needle_colours(bitmap.pixels.begin(), bitmap.pixels.end());
    needle_colours.erase(0); // pure black is not drawn

    for (std::uint32_t r = 0; r < n.NONLINEARITY_COUNT; ++r) {
        const NONLINEARITY& row = n.NONLINEARITY_TABLE[r];
        const host::Picture on = gauge.draw({{altitude_token, row.value}, {rim_marker_token, 250}});
        const host::Picture off = gauge.draw({{altitude_token, row.value + 250}});
        // Points on the ray towards the row's point: on the shaft, and on the white tip where
        // it crosses the dial's marks.
        const double dx = row.point.x - n.header.position.x;
        const double dy = row.point.y - n.header.position.y;
        const double length = std::hypot(dx, dy);
        for (const double reach : {25.0, 60.0, 95.0}) {
            const int x =
                static_cast<int>(std::floor(n.header.position.x + 0.5 + dx / length * reach));
            const int y =
                static_cast<int>(std::floor(n.header.position.y + 0.5 + dy / length * reach));
            const std::string what =
                "row " + std::to_string(row.value) + ", " + std::to_string(reach) + " pixels out";
            EXPECT_TRUE(needle_colours.contains(on.rgb(x, y))) << what;
            EXPECT_NE(on.rgb(x, y), off.rgb(x, y)) << what << ": the needle is not drawn elsewhere";
        }
    }
}

// A drum's window on the face: the mask's size at the element's position.
struct Window {
    int x, y, width, height;
};

Window drum_window(const RenderHarness& gauge, std::size_t element) {
    const ELEMENT_HEADER* drum = gauge.module().elements()[element].element;
    const host::Bitmap& mask = *gauge.resources().bitmap(drum->resource_id + 1);
    return {drum->position.x, drum->position.y, mask.width, mask.height};
}

// The light digit pixels in a drum's window: the rows they span and whether any pixel is the
// flag's green.
struct WindowInk {
    int top = 1 << 30;
    int bottom = -1;
    bool green = false;
};

WindowInk window_ink(const host::Picture& picture, Window w) {
    WindowInk ink;
    for (int y = w.y; y < w.y + w.height; ++y) {
        for (int x = w.x; x < w.x + w.width; ++x) {
            const std::uint32_t rgb = picture.rgb(x, y);
            if (render_test::green_of(rgb) > 120 && render_test::red_of(rgb) < 100) {
                ink.green = true;
            } else if (brightness(rgb) > 128) {
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
        }
    }
    return ink;
}

// What one drum's window shows: a whole number centred in it, two numbers in passing (one
// cut by the window's top edge, the other by its bottom edge), or the striped flag.
enum class Shows { whole, rolling, flag };

struct DrumView {
    const char* name;
    double altitude;
    Shows tens, hundreds, thousands, ten_thousands;
};

TEST(AltimeterRender, DrumsShowWholeDigitsRollBetweenNumbersAndFlagBelowTenThousand) {
    const DrumView cases[] = {
        {"0", 0, Shows::whole, Shows::whole, Shows::whole, Shows::flag},
        {"1234", 1234, Shows::rolling, Shows::rolling, Shows::whole, Shows::flag},
        {"12345.5", 12345.5, Shows::rolling, Shows::rolling, Shows::whole, Shows::whole},
        {"59999", 59999, Shows::whole, Shows::whole, Shows::whole, Shows::whole},
        {"-250 holds every drum at zero", -250, Shows::whole, Shows::whole, Shows::whole,
         Shows::flag},
    };
    RenderHarness gauge(MODULE_QX_Heli_Baroheight);
    for (const DrumView& c : cases) {
        const host::Picture picture = gauge.draw({{altitude_token, c.altitude}});
        const Shows expected[] = {c.tens, c.hundreds, c.thousands, c.ten_thousands};
        for (std::size_t d = 0; d < std::size(expected); ++d) {
            const Window w = drum_window(gauge, tens_drum + d);
            const WindowInk ink = window_ink(picture, w);
            const std::string what = std::string(c.name) + ", drum " + std::to_string(d + 1);
            EXPECT_EQ(ink.green, expected[d] == Shows::flag) << what;
            switch (expected[d]) {
            case Shows::flag:
                EXPECT_EQ(ink.bottom, -1) << what << ": no digit beside the flag";
                break;
            case Shows::whole:
                ASSERT_GE(ink.bottom, 0) << what;
                EXPECT_GT(ink.top, w.y) << what << ": not cut at the top";
                EXPECT_LT(ink.bottom, w.y + w.height - 1) << what << ": not cut at the bottom";
                EXPECT_NEAR((ink.top + ink.bottom + 1) / 2.0, w.y + w.height / 2.0, 2.5) << what;
                break;
            case Shows::rolling:
                EXPECT_EQ(ink.top, w.y) << what << ": a number leaving at the top";
                EXPECT_EQ(ink.bottom, w.y + w.height - 1) << what << ": one coming at the bottom";
                break;
            }
        }
    }
    // The ten-thousands drum holds at 5 beyond 59999 and at its flag below zero.
    const Window w = drum_window(gauge, ten_thousands_drum);
    EXPECT_FALSE(window_ink(gauge.draw({{altitude_token, 75000}}), w).green);
    EXPECT_TRUE(window_ink(gauge.draw({{altitude_token, -25000}}), w).green);
}

TEST(AltimeterRender, NeedlesShowTheAltitudeWithinItsThousandAtAnyAltitude) {
    // The long needle and the rim marker point the same way for every altitude with the same
    // feet within its thousand, as the drums' last three digits do: pictures that differ
    // only inside the drums' windows.
    RenderHarness gauge(MODULE_QX_Heli_Baroheight);
    const host::Picture base = gauge.draw({{altitude_token, 450}, {rim_marker_token, 450}});
    std::vector<Window> drums;
    for (std::size_t d = tens_drum; d <= ten_thousands_drum; ++d) {
        drums.push_back(drum_window(gauge, d));
    }
    const auto in_a_drum = [&](int x, int y) {
        return std::any_of(drums.begin(), drums.end(), [&](const Window& w) {
            return x >= w.x && x < w.x + w.width && y >= w.y && y < w.y + w.height;
        });
    };
    for (const double altitude : {1450.0, 5450.0, 12450.0, 99450.0, -550.0}) {
        const host::Picture picture =
            gauge.draw({{altitude_token, altitude}, {rim_marker_token, altitude}});
        int outside = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                if (picture.rgb(x, y) != base.rgb(x, y) && !in_a_drum(x, y)) {
                    ++outside;
                }
            }
        }
        EXPECT_EQ(outside, 0) << altitude << " ft: pixels outside the drums differ from 450 ft";
    }
}

TEST(AltimeterRender, ReadoutsLandInsideTheirPaintedWindows) {
    struct Case {
        double hp;
        double in;
    } cases[] = {{1013.25, 29.92}, {998, 30.01}, {5, 5}};
    RenderHarness gauge(MODULE_QX_Heli_Baroheight);
    const host::Bitmap& face = *gauge.resources().bitmap(face_bitmap);
    // Inside, the windows are painted in one near black.
    const std::uint32_t window_colour = face.at(100, 182);
    ASSERT_EQ(face.at(180, 182), window_colour);
    for (const Case& c : cases) {
        const host::Picture picture = gauge.draw({{altitude_token, 0},
                                                  {rim_marker_token, 0},
                                                  {hp_setting_token, c.hp},
                                                  {in_setting_token, c.in}});
        int left_ink = 0;
        int right_ink = 0;
        for (int y = 163; y < 201; ++y) {
            for (int x = 71; x < face.width; ++x) {
                if (picture.rgb(x, y) == face.at(x, y)) {
                    continue;
                }
                EXPECT_EQ(face.at(x, y), window_colour)
                    << c.hp << " / " << c.in << ": text outside the windows at (" << x << ", " << y
                    << ")";
                ++(x < 139 ? left_ink : right_ink);
            }
        }
        EXPECT_GT(left_ink, 50) << c.hp;
        EXPECT_GT(right_ink, 50) << c.in;
    }
}

} // namespace
