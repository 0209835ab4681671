// The host's needle rule over the twelve needles of the six gauges: each points at every one of
// its calibration rows, and over every value its gauge gives it, where its dial means that value.
#include "render_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double degrees_per_radian = 180.0 / std::numbers::pi;

// A dial that reads clockwise from its top at a fixed rate: where a needle should point.
struct Dial {
    const char* needle;
    double lowest; // the values its gauge gives it in normal running
    double highest;
    double degrees_per_unit;
};

struct GaugeNeedles {
    const char* module;
    std::vector<Dial> dials; // the gauge's needles in drawing order; an empty rate: rows only
};

const GaugeNeedles gauges[] = {
    {MODULE_QX_Classic_Timepiece,
     {{"second hand", 0, 60, 6}, {"minute hand", 0, 60, 6}, {"hour hand", 0, 12.99, 30}}},
    {MODULE_QX_Heli_Baroheight,
     {{"long needle", -1000, 99999, 0.36}, {"rim marker", -1000, 99999, 0.36}}},
    {MODULE_QX_Heli_Courseplot, {{"heading bug", -1, 360, 1}, {"bearing pointer", 0, 360, 1}}},
    {MODULE_QX_Heli_Weatherscan, {{"beam", 0, 60, 0}}},
    {MODULE_QX_Liner_Groundclear, {{"height pointer", 0, 2500, 0}, {"bug", 0, 2500, 0}}},
    {MODULE_QX_Liner_Bearingpair,
     {{"single-line pointer", 0, 360, 1}, {"double-line pointer", 0, 360, 1}}},
};

// Clockwise from the top of the screen, in degrees.
double from_top(double screen_angle) {
    return screen_angle * degrees_per_radian + 90.0;
}

} // namespace

TEST(NeedleDials, EveryNeedlePointsAtItsRowsAndWhereItsDialMeansEachValue) {
    int needles = 0;
    for (const GaugeNeedles& gauge : gauges) {
        host::HostServices services;
        const host::GaugeModule module(gauge.module, services);
        std::size_t dial = 0;
        for (const host::ElementNode& node : module.elements()) {
            if (node.element->element_type != ELEMENT_TYPE_NEEDLE) {
                continue;
            }
            ASSERT_LT(dial, gauge.dials.size()) << gauge.module;
            const Dial& d = gauge.dials[dial++];
            ++needles;
            const auto& needle = *reinterpret_cast<const ELEMENT_NEEDLE*>(node.element);
            const PIXPOINT pivot = needle.header.position;
            const std::span<const NONLINEARITY> rows(needle.NONLINEARITY_TABLE,
                                                     needle.NONLINEARITY_COUNT);
            const host::NeedleCalibration calibration(pivot, rows);
            for (const NONLINEARITY& row : rows) {
                const double towards = std::atan2(row.point.y - pivot.y, row.point.x - pivot.x);
                EXPECT_NEAR(
                    std::remainder(calibration.angle(row.value) - towards, 2.0 * std::numbers::pi),
                    0.0, 1e-9)
                    << d.needle << ": row " << row.value;
            }
            if (d.degrees_per_unit == 0.0) {
                continue;
            }
            // The rows are whole pixels about 100 pixels out, a degree or three off the
            // dial's marks; between and beyond them the needle stays as close.
            double worst = 0.0;
            double worst_value = 0.0;
            constexpr int steps = 20011;
            for (int i = 0; i <= steps; ++i) {
                const double value = d.lowest + (d.highest - d.lowest) * i / steps;
                const double off = std::abs(std::remainder(
                    from_top(calibration.angle(value)) - value * d.degrees_per_unit, 360.0));
                if (off > worst) {
                    worst = off;
                    worst_value = value;
                }
            }
            EXPECT_LT(worst, 3.5) << d.needle << " at " << worst_value;
        }
        EXPECT_EQ(dial, gauge.dials.size()) << gauge.module;
    }
    EXPECT_EQ(needles, 12);
}
