// The weather radar drawn: the picture strip scrolls behind the range-arc window by the scroll
// counter and joins where the counter wraps, and the beam sweeps across the window, pointing
// at each of its calibration points in turn.
#include "render_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace {

using render_test::RenderHarness;

constexpr std::int32_t background_bitmap = 0x1200;
constexpr std::int32_t strip_bitmap = 0x100;
constexpr std::int32_t window_bitmap = 0x101;
constexpr std::size_t beam_element = 2;
constexpr PIXPOINT window_position{0, 48};
constexpr std::uint32_t window_colour = host::rgb(1, 1, 1);
// A beam value far beyond the right end of the sweep, where the beam is carried on along the
// last calibration segment until it points down, out of the window.
constexpr std::int32_t beam_pointing_down = 150;

// The radar drawn with its counters as another panel part wrote them, shown by the update
// callbacks without a panel update in between, so no step or wrap applies.
host::Picture draw_with(RenderHarness& radar, std::int32_t movement, std::int32_t beampos) {
    radar.instance().frame(); // past the first draw, which zeroes the counters
    host::HostServices& services = radar.services();
    services.write_named("movement", movement);
    services.write_named("beampos", beampos);
    radar.instance().update_elements();
    return radar.renderer().draw(radar.instance(), 1);
}

bool is_beam_colour(std::uint32_t rgb) {
    return render_test::blue_of(rgb) >= 200 && render_test::red_of(rgb) >= 90;
}

struct Point {
    double x;
    double y;
};

// The point at `fraction` of the beam's length from its pivot towards `towards`.
Point on_ray(const RenderHarness& radar, PIXPOINT towards, double fraction) {
    const auto& beam =
        *reinterpret_cast<const ELEMENT_NEEDLE*>(radar.module().elements()[beam_element].element);
    const double length = radar.resources().bitmap(beam.header.resource_id)->width;
    const double dx = towards.x - beam.header.position.x;
    const double dy = towards.y - beam.header.position.y;
    const double to = std::hypot(dx, dy);
    return {beam.header.position.x + 0.5 + dx / to * fraction * length,
            beam.header.position.y + 0.5 + dy / to * fraction * length};
}

// Whether a pixel within two pixels of `p` shows the beam where `elsewhere` does not.
bool beam_near(const host::Picture& picture, const host::Picture& elsewhere, Point p) {
    const int cx = static_cast<int>(std::floor(p.x));
    const int cy = static_cast<int>(std::floor(p.y));
    for (int y = cy - 2; y <= cy + 2; ++y) {
        for (int x = cx - 2; x <= cx + 2; ++x) {
            if (is_beam_colour(picture.rgb(x, y)) && picture.rgb(x, y) != elsewhere.rgb(x, y)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

TEST(WeatherscanRender, TheBeamPointsAtEachCalibrationPointInTurn) {
    RenderHarness radar(MODULE_QX_Heli_Weatherscan);
    const auto& beam =
        *reinterpret_cast<const ELEMENT_NEEDLE*>(radar.module().elements()[beam_element].element);
    for (std::uint32_t r = 0; r < beam.NONLINEARITY_COUNT; ++r) {
        const NONLINEARITY& row = beam.NONLINEARITY_TABLE[r];
        const auto value = static_cast<std::int32_t>(row.value);
        const std::int32_t across = value < 30 ? 60 : 0; // the other side of the window
        SCOPED_TRACE("beam at " + std::to_string(value));
        const host::Picture here = draw_with(radar, 0, value);
        const host::Picture there = draw_with(radar, 0, across);
        for (const double fraction : {0.3, 0.6, 0.9}) {
            EXPECT_TRUE(beam_near(here, there, on_ray(radar, row.point, fraction))) << fraction;
            EXPECT_FALSE(beam_near(there, here, on_ray(radar, row.point, fraction))) << fraction;
        }
    }
}

// At movement m the strip's top row under the window's top edge is the one the moving-image
// rule gives between the bounds 5640 (top edges meet) and 0 (bottom edges meet); where the
// strip is black the background shows through.
TEST(WeatherscanRender, TheWindowShowsTheStripRowsOfTheScrollCounter) {
    RenderHarness radar(MODULE_QX_Heli_Weatherscan);
    const host::Bitmap& background = *radar.resources().bitmap(background_bitmap);
    const host::Bitmap& strip = *radar.resources().bitmap(strip_bitmap);
    const host::Bitmap& window = *radar.resources().bitmap(window_bitmap);
    const int travel = strip.height - window.height;
    const struct {
        std::int32_t movement;
        int top_row;
    } cases[] = {{0, travel}, {1410, travel * 3 / 4}, {2820, travel / 2}, {5640, 0}, {5639, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("movement " + std::to_string(c.movement));
        const host::Picture picture = draw_with(radar, c.movement, beam_pointing_down);
        int compared = 0;
        int echoes = 0;
        for (int y = 0; y < window.height; ++y) {
            for (int x = 0; x < background.width; ++x) {
                if (window.at(x, y) != window_colour) {
                    continue;
                }
                const std::uint32_t on_strip = strip.at(x, c.top_row + y);
                const int gx = window_position.x + x;
                const int gy = window_position.y + y;
                const std::uint32_t expected = on_strip != 0 ? on_strip : background.at(gx, gy);
                ASSERT_EQ(picture.rgb(gx, gy), expected) << "at (" << gx << ", " << gy << ")";
                ++compared;
                echoes += on_strip != 0;
            }
        }
        EXPECT_GT(compared, 5000);
        EXPECT_GT(echoes, 200) << "weather in view";
    }
}

TEST(WeatherscanRender, TheWeatherJoinsWhereTheCounterWraps) {
    RenderHarness radar(MODULE_QX_Heli_Weatherscan);
    const host::Picture before_wrap = draw_with(radar, 5639, 30);
    const host::Picture after_wrap = draw_with(radar, 0, 30);
    for (int y = 0; y < before_wrap.height(); ++y) {
        for (int x = 0; x < before_wrap.width(); ++x) {
            ASSERT_EQ(before_wrap.rgb(x, y), after_wrap.rgb(x, y))
                << "at (" << x << ", " << y << ")";
        }
    }
}
