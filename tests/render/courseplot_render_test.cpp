// The HSI drawn: the card turns counter-clockwise by the heading, so that the heading stands at
// the top; the heading bug and the course pointer lie on their settings on the card; the
// deviation bar moves across the pointer's dots; the readouts stay inside their windows.
#include "render_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

using render_test::RenderHarness;
using render_test::Variables;

constexpr std::uint32_t heading_token = 81;
constexpr std::uint32_t heading_set_token = 107;
constexpr std::uint32_t course_token = 854;
constexpr std::uint32_t bearing_token = 39;
constexpr std::uint32_t lateral_token = 40;
constexpr std::uint32_t dme1_token = 31;
constexpr std::uint32_t dme2_token = 35;
constexpr std::int32_t card_bitmap = 0x2100;

// The compass centre on the face, in drawing coordinates (pixel centres at +0.5).
constexpr double centre_x = 150.5;
constexpr double centre_y = 138.5;
// The ring of the card's legends, clear of the pointers' heads and of the lubber marks.
constexpr double legend_ring_inner = 76.0;
constexpr double legend_ring_outer = 94.0;
// One dot of the course pointer's deviation scale, in lateral deviation units.
constexpr double lateral_per_dot = 15.8 / 0.311023622047244;

constexpr double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

struct Point {
    double x;
    double y;
};

// The point `radius` pixels from the compass centre at `bearing` degrees clockwise from the
// top of the screen, moved `across` pixels to the right of that direction.
Point on_dial(double bearing, double radius, double across = 0.0) {
    const double a = radians(bearing);
    return {centre_x + radius * std::sin(a) + across * std::cos(a),
            centre_y - radius * std::cos(a) + across * std::sin(a)};
}

std::uint32_t at(const host::Picture& picture, Point p) {
    return picture.rgb(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
}

bool bright(std::uint32_t rgb) {
    return render_test::red_of(rgb) > 150 && render_test::green_of(rgb) > 150 &&
           render_test::blue_of(rgb) > 150;
}

bool yellow(std::uint32_t rgb) {
    return render_test::red_of(rgb) > 180 && render_test::green_of(rgb) > 140 &&
           render_test::blue_of(rgb) < 110;
}

bool magenta(std::uint32_t rgb) {
    return render_test::red_of(rgb) > 170 && render_test::green_of(rgb) < 120 &&
           render_test::blue_of(rgb) > 140;
}

// Whether a pixel within one pixel of `p` passes `test`.
template <class Test> bool near(const host::Picture& picture, Point p, Test test) {
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (test(at(picture, {p.x + dx, p.y + dy}))) {
                return true;
            }
        }
    }
    return false;
}

// Of the legend ring's pixels, the share whose brightness in the picture is that of the card
// texture turned by `turn` degrees, clockwise positive: the screen point at bearing b shows
// the card at bearing b - turn.
double card_agreement(const host::Picture& picture, const host::Bitmap& card, double turn) {
    const double texture_x = card.width / 2.0;
    const double texture_y = card.height / 2.0;
    const double c = std::cos(radians(-turn));
    const double s = std::sin(radians(-turn));
    int agreeing = 0;
    int total = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const double dx = x + 0.5 - centre_x;
            const double dy = y + 0.5 - centre_y;
            const double r = std::hypot(dx, dy);
            if (r < legend_ring_inner || r > legend_ring_outer) {
                continue;
            }
            const int tx = static_cast<int>(std::floor(texture_x + c * dx - s * dy));
            const int ty = static_cast<int>(std::floor(texture_y + s * dx + c * dy));
            ++total;
            agreeing += bright(picture.rgb(x, y)) == bright(card.at(tx, ty)) ? 1 : 0;
        }
    }
    return static_cast<double>(agreeing) / total;
}

} // namespace

TEST(CourseplotRender, CardTurnsCounterClockwiseByTheHeading) {
    RenderHarness hsi(MODULE_QX_Heli_Courseplot);
    const host::Bitmap& card = *hsi.resources().bitmap(card_bitmap);
    for (const double heading : {0.0, 30.0, 90.0, 137.0, 200.0, 359.0}) {
        // The bearing pointer lies across the ring; keep it along the top.
        const host::Picture picture = hsi.draw({{heading_token, heading}, {bearing_token, 0}});
        const double counter_clockwise = card_agreement(picture, card, -heading);
        EXPECT_GT(counter_clockwise, 0.95) << "heading " << heading;
        if (heading != 0.0) {
            EXPECT_LT(card_agreement(picture, card, heading), counter_clockwise - 0.05)
                << "heading " << heading << ": the card turned clockwise";
        }
    }
}

struct CourseCase {
    double heading;
    double course;
};

TEST(CourseplotRender, CoursePointerLiesOnTheSelectedCourseOnTheCard) {
    const CourseCase cases[] = {{30, 90}, {0, 0}, {5, 0}, {1, 0}, {355, 10}, {200, 45}};
    RenderHarness hsi(MODULE_QX_Heli_Courseplot);
    for (const CourseCase& test : cases) {
        const std::string what =
            "heading " + std::to_string(test.heading) + ", course " + std::to_string(test.course);
        // The bearing pointer lies across the dial at right angles to the course.
        const host::Picture picture = hsi.draw({{heading_token, test.heading},
                                                {course_token, test.course},
                                                {heading_set_token, test.heading + 180},
                                                {bearing_token, test.course - test.heading + 90},
                                                {lateral_token, 0}});
        // The card's course stands at course - heading on the screen.
        const double bearing = test.course - test.heading;
        for (const double radius : {45.0, 55.0, 65.0}) {
            EXPECT_TRUE(near(picture, on_dial(bearing, radius), yellow))
                << what << ": head at radius " << radius;
            EXPECT_TRUE(near(picture, on_dial(bearing + 180, radius), yellow))
                << what << ": tail at radius " << radius;
            EXPECT_FALSE(near(picture, on_dial(bearing + 90, radius), yellow)) << what;
        }
        // The centred deviation bar fills the gap on the same line.
        for (const double radius : {-30.0, -10.0, 10.0, 30.0}) {
            EXPECT_TRUE(near(picture, on_dial(bearing, radius), yellow))
                << what << ": bar at " << radius;
        }
    }
}

TEST(CourseplotRender, DeviationBarMovesAcrossThePointersDots) {
    RenderHarness hsi(MODULE_QX_Heli_Courseplot);
    const double bearing = 60; // course 090 flown on heading 030
    for (const double dots : {-2.0, -1.0, 1.0, 2.0}) {
        const host::Picture picture = hsi.draw({{heading_token, 30},
                                                {course_token, 90},
                                                {bearing_token, 150},
                                                {heading_set_token, 210},
                                                {lateral_token, dots * lateral_per_dot}});
        // A positive deviation moves the bar to the left of the pointer.
        const double across = -dots * 15.8;
        for (const double radius : {-25.0, 25.0}) {
            EXPECT_TRUE(near(picture, on_dial(bearing, radius, across), yellow))
                << dots << " dots, at " << radius;
            EXPECT_FALSE(near(picture, on_dial(bearing, radius), yellow))
                << dots << " dots: the bar left the pointer's line at " << radius;
        }
    }
}

TEST(CourseplotRender, HeadingBugMarksTheHeadingSettingOnTheCard) {
    const CourseCase cases[] = {{30, 60}, {0, 0}, {90, 0}, {200, 245}};
    RenderHarness hsi(MODULE_QX_Heli_Courseplot);
    for (const CourseCase& test : cases) {
        const double setting = test.course;
        const host::Picture picture =
            hsi.draw({{heading_token, test.heading}, {heading_set_token, setting}});
        const double bearing = setting - test.heading;
        EXPECT_TRUE(near(picture, on_dial(bearing, 108), magenta))
            << "heading " << test.heading << ", setting " << setting;
        EXPECT_FALSE(near(picture, on_dial(bearing + 90, 108), magenta))
            << "heading " << test.heading << ", setting " << setting;
    }
}

struct WindowCase {
    const char* name;
    std::uint32_t token;
    double value;
    double other;       // a value with another text, or none
    int x0, y0, x1, y1; // the painted window, inclusive
};

// Beyond this distance from the compass centre nothing but the readouts changes with these
// values: the heading bug and the course pointer stay inside it.
constexpr double compass_reach = 120.0;

TEST(CourseplotRender, ReadoutsStayInsideTheirWindows) {
    const WindowCase cases[] = {
        {"DME 1 distance", dme1_token, 123.4, 0, 23, 31, 79, 56},
        {"DME 1 slashes", dme1_token, -1, 0, 23, 31, 79, 56},
        {"DME 2 distance", dme2_token, 99.9, 0, 240, 31, 292, 56},
        {"heading setting", heading_set_token, 359, 111, 79, 252, 117, 277},
        {"course", course_token, 359, 111, 185, 252, 223, 277},
    };
    RenderHarness hsi(MODULE_QX_Heli_Courseplot);
    for (const WindowCase& test : cases) {
        const host::Picture one = hsi.draw({{test.token, test.value}});
        const host::Picture other = hsi.draw({{test.token, test.other}});
        int text_pixels = 0;
        for (int y = 0; y < one.height(); ++y) {
            for (int x = 0; x < one.width(); ++x) {
                if (one.rgb(x, y) == other.rgb(x, y)) {
                    continue;
                }
                if (x >= test.x0 && x <= test.x1 && y >= test.y0 && y <= test.y1) {
                    ++text_pixels;
                } else if (std::hypot(x + 0.5 - centre_x, y + 0.5 - centre_y) > compass_reach) {
                    ADD_FAILURE() << test.name << ": text outside its window at (" << x << ", " << y
                                  << ")";
                }
            }
        }
        EXPECT_GT(text_pixels, 40) << test.name;
    }
}
