// The drawing rules that are plain geometry: needle angles from calibration tables, the travel
// of moving images, sprite turns and shifts, icon pictures, and the text a module writes.
#include "image_geometry.h"
#include "needle_geometry.h"
#include "text_box.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

using host::NeedleCalibration;

// Non-finite inputs check that each geometry rule falls back to a fixed, finite result instead of
// passing NaN or infinity on to cairo.
constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

double degrees(double radians) {
    return radians * 180.0 / std::numbers::pi;
}

// A calibration row: with the gauge value at `value`, the needle points from its pivot towards the
// pixel `point`.
NONLINEARITY row(int x, int y, double value) {
    return {.point = {x, y}, .value = value};
}

struct AngleCase {
    const char* name;
    double value;
    double expected_degrees; // clockwise on the screen from pointing right
};

// The angle is compared unwrapped and in degrees, with no reduction modulo a turn, so each
// expected value must name the exact unwound angle, such as 270 rather than -90.
void expect_angles(const NeedleCalibration& calibration, const std::vector<AngleCase>& cases) {
    for (const AngleCase& c : cases) {
        EXPECT_NEAR(degrees(calibration.angle(c.value)), c.expected_degrees, 1e-9) << c.name;
    }
}

} // namespace

// About the pivot (100, 100), the row at (100, 0) lies at -90 screen degrees and the one at (200,
// 100) at 0. The value 400 wraps by one 360 turn to 40, four ninths of the way from -90 to 0,
// which gives -50. The value -30 wraps to 330, between rows at 180 and 270 degrees, which gives
// 240.
TEST(NeedleCalibration, CompassRowsUnwrapClockwiseInterpolateAndRepeatEveryTurn) {
    // Top, right, bottom, left and the top again about (100, 100).
    const std::vector<NONLINEARITY> rows = {row(100, 0, 0), row(200, 100, 90), row(100, 200, 180),
                                            row(0, 100, 270), row(100, 0, 360)};
    const NeedleCalibration compass({100, 100}, rows);
    EXPECT_NEAR(degrees(compass.row_angles().back()), 270.0, 1e-9)
        << "the last row lies a full turn on from the first, not back at it";
    // The rows span 360 in value and 360 degrees in angle, so one turn holds 360 units.
    EXPECT_EQ(compass.turn(), 360.0);
    expect_angles(compass, {
                               {"first row", 0, -90},
                               {"between the first rows", 45, -45},
                               {"a row", 180, 90},
                               {"between the last rows", 315, 225},
                               {"last row", 360, 270},
                               {"a turn on", 400, -50},
                               {"many turns on", 360.0 * 1000 + 90, 0},
                               {"before the first row", -30, 240},
                               {"NaN draws at the first row", not_a_number, -90},
                               {"infinity draws at the first row", inf, -90},
                               {"minus infinity draws at the first row", -inf, -90},
                           });
}

TEST(NeedleCalibration, TurnIsTheRowsProportionToTwoSignificantFigures) {
    struct Case {
        const char* name;
        double value_span;
        double angle_span_degrees;
        double expected;
    } cases[] = {
        {"altimeter rows 0 and 500, 175.8 degrees apart", 500, 175.8, 1000},
        {"compass rows 0 to 359", 359, 358.4, 360},
        {"hour rows 1 to 12", 11, 329.1, 12},
        {"minute rows 0 to 60", 60, 358.6, 60},
        {"radar beam rows 0 to 60", 60, 87.9, 250},
        {"a turn below one", 0.25, 180, 0.5},
        {"no value span", 0, 90, 0},
        {"falling values", -5, 90, 0},
        {"no angle", 10, 0, 0},
        {"NaN", not_a_number, 90, 0},
        {"a turn too large to hold", 1e308, 1e-3, 0},
    };
    for (const Case& c : cases) {
        // The tolerance scales with the expected value, so each case expecting 0 must return
        // exactly 0.
        EXPECT_NEAR(host::turn_value(c.value_span, c.angle_span_degrees * std::numbers::pi / 180),
                    c.expected, c.expected * 1e-12)
            << c.name;
    }
}

TEST(NeedleCalibration, HalfTurnTableCompletesItsTurnAndRepeats) {
    // An altimeter needle of 1000 feet a turn whose rows stop at 500, at the bottom, on a
    // vertical 4 pixels right of the pivot: 175.8 degrees apart, not 180.
    const std::vector<NONLINEARITY> rows = {row(136, 30, 0), row(136, 249, 500)};
    const NeedleCalibration altimeter({132, 136}, rows);
    ASSERT_EQ(altimeter.turn(), 1000.0);
    const double top = degrees(altimeter.row_angles().front());
    const double bottom = degrees(altimeter.row_angles().back());
    expect_angles(altimeter, {
                                 {"the 500 row", 500, bottom},
                                 {"half way from 500 to a turn on", 750, (bottom + top + 360) / 2},
                                 {"a turn on: the first row", 1000, top},
                                 {"a turn back: the first row", -1000, top},
                             });
    // Every altitude points where its value within the turn points, a few degrees at most
    // from 0.36 degrees a foot clockwise from the top.
    for (int step = 0; step * 37.25 <= 100999; ++step) {
        // Altitudes run in 37.25-foot steps from -1000 up to 99999.
        const double feet = -1000 + step * 37.25;
        // Floor-based wrapping keeps negative altitudes in [0, 1000): -962.75 becomes 37.25.
        const double within = feet - 1000 * std::floor(feet / 1000);
        EXPECT_NEAR(altimeter.angle(feet), altimeter.angle(within), 1e-9) << feet;
        // Adding 90 turns a screen angle, measured clockwise from pointing right, into one
        // measured clockwise from the top.
        const double from_top = degrees(altimeter.angle(feet)) + 90;
        // A turn of 1000 feet over 360 degrees is 0.36 degrees a foot. std::remainder folds the
        // difference into [-180, 180] before it is held to 2.5 degrees.
        EXPECT_NEAR(std::remainder(from_top - 0.36 * within, 360), 0, 2.5) << feet;
    }
}

// Both rows point straight right from (0, 0), so the second is unwound a whole turn on: 5 lies
// half way, at 180, and 10 lies at 360.
TEST(NeedleCalibration, RowsSharingADirectionAreAFullTurnApart) {
    const std::vector<NONLINEARITY> rows = {row(10, 0, 0), row(10, 0, 10)};
    const NeedleCalibration dial({0, 0}, rows);
    expect_angles(dial, {{"half way round", 5, 180}, {"the second row", 10, 360}});
}

TEST(NeedleCalibration, TablesThatRepeatNothingHoldAtTheirEnds) {
    const std::vector<NONLINEARITY> one = {row(0, 10, 7)};
    // A single row at (0, 10) below the pivot points down at 90 degrees for any value.
    expect_angles(NeedleCalibration({0, 0}, one), {{"any value, one row", 1e6, 90}});

    const std::vector<NONLINEARITY> equal_values = {row(10, 0, 5), row(0, 10, 5)};
    // With rows that cannot be interpolated, values below the rows take the first row's angle (0)
    // and values above take the last row's angle (90).
    expect_angles(NeedleCalibration({0, 0}, equal_values),
                  {{"below rows of one value", 4, 0}, {"above rows of one value", 6, 90}});

    const std::vector<NONLINEARITY> falling = {row(10, 0, 5), row(0, 10, 1)};
    expect_angles(NeedleCalibration({0, 0}, falling),
                  {{"falling values, below", 0, 0}, {"falling values, above", 9, 90}});

    const std::vector<NONLINEARITY> rows = {row(10, 0, 0), row(0, 10, 1)};
    // The extremes are ±1e308 and 5e-324, the smallest positive double.
    for (const double value : {1e308, -1e308, 5e-324}) {
        EXPECT_TRUE(std::isfinite(NeedleCalibration({0, 0}, rows).angle(value))) << value;
    }
    // The value span here, 2e308, overflows a double to infinity, yet the angle must stay finite.
    const std::vector<NONLINEARITY> far_apart = {row(10, 0, -1e308), row(0, 10, 1e308)};
    EXPECT_TRUE(std::isfinite(NeedleCalibration({0, 0}, far_apart).angle(0)));
    EXPECT_THROW(NeedleCalibration({0, 0}, {}), std::invalid_argument);
}

// The travel is the strip's 40 rows less the window's 10, so 30. The first bound shows the strip's
// top, and the second shifts it up by 30.
TEST(MovingImageGeometry, StripTravelsBetweenTheBoundsAndHoldsBeyondThem) {
    // A 40-row strip under a 10-row window, first bound 30 and second bound 0.
    struct Case {
        const char* name;
        double value;
        double first;
        double second;
        double expected;
    } cases[] = {
        {"first bound: top edges meet", 30, 30, 0, 0},
        {"second bound: bottom edges meet", 0, 30, 0, -30},
        {"half way", 15, 30, 0, -15},
        {"beyond the first bound", 40, 30, 0, 0},
        {"beyond the second bound", -5, 30, 0, -30},
        {"NaN holds at the first bound", not_a_number, 30, 0, 0},
        {"equal bounds: no travel", 5, 0, 0, 0},
        {"ascending bounds", 7.5, 0, 30, -7.5},
    };
    // With ascending bounds 0 and 30, the value 7.5 is a quarter of the way along the travel, so
    // the offset is a quarter of -30.
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(host::strip_offset(c.value, c.first, c.second, 10, 40), c.expected)
            << c.name;
    }
}

TEST(SpriteAndSliderGeometry, TurnsShiftsAndScales) {
    EXPECT_NEAR(host::sprite_turn(90, 1.0), -std::numbers::pi / 2, 1e-12)
        << "a positive product turns counter-clockwise, against cairo's positive angles";
    EXPECT_NEAR(host::sprite_turn(90, -1.0), std::numbers::pi / 2, 1e-12);
    // A product of 450 degrees is one whole turn past 90, so it turns the same as 90.
    EXPECT_NEAR(host::sprite_turn(450, 1.0), -std::numbers::pi / 2, 1e-12);
    EXPECT_EQ(host::sprite_turn(not_a_number, 1.0), 0.0);

    EXPECT_EQ(host::scaled_shift(3, 2), 6);
    EXPECT_EQ(host::scaled_shift(not_a_number, 2), 0);
    EXPECT_EQ(host::scaled_shift(1e300, 1e300), 0) << "an overflowing product is no shift";
    // A large negative shift is clamped at -max_shift rather than dropped.
    EXPECT_EQ(host::scaled_shift(-1e9, 1), -host::max_shift);

    // An unset (0) or NaN scale falls back to 1. A negative scale is kept, and a large one is
    // capped at 64.
    EXPECT_EQ(host::texture_scale(1.0f), 1.0);
    EXPECT_EQ(host::texture_scale(0.0f), 1.0) << "a scale left unset draws the texture as is";
    EXPECT_EQ(host::texture_scale(std::numeric_limits<float>::quiet_NaN()), 1.0);
    EXPECT_EQ(host::texture_scale(-2.0f), -2.0);
    EXPECT_EQ(host::texture_scale(1e6f), 64.0);
}

// Truncation goes towards zero, so -0.5 gives picture 0. The index is held to [0, pictures - 1],
// which leaves -1 when there are no pictures.
TEST(IconGeometry, PictureIsTheTruncatedValueHeldWithinThePictures) {
    struct Case {
        const char* name;
        double value;
        int pictures;
        int expected;
    } cases[] = {
        {"zero", 0, 3, 0},
        {"a fraction truncates", 1.7, 3, 1},
        {"the last picture", 2, 3, 2},
        {"beyond the last", 5, 3, 2},
        {"below zero", -3, 3, 0},
        {"just below zero", -0.5, 3, 0},
        {"NaN", not_a_number, 3, 0},
        {"huge", 1e300, 2, 1},
        {"no pictures", 0, 0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::icon_picture(c.value, c.pictures), c.expected) << c.name;
    }
}

// Each byte of module text is read as one character of the Windows Western character set and
// re-encoded as UTF-8. Bytes with no character in that set, and control bytes, are dropped.
TEST(TextEncoding, ModuleTextIsReadInTheWindowsCharacterSet) {
    EXPECT_EQ(host::windows_text_to_utf8("1013.25"), "1013.25");
    EXPECT_EQ(host::windows_text_to_utf8("12\xB0"), "12\xC2\xB0") << "degree sign";
    EXPECT_EQ(host::windows_text_to_utf8("\x80"), "\xE2\x82\xAC") << "euro sign";
    EXPECT_EQ(host::windows_text_to_utf8("a\nb\tc\x7F"), "abc") << "one line, no controls";
    EXPECT_EQ(host::windows_text_to_utf8("\x81"), "") << "a byte with no character";

    EXPECT_EQ(host::displayable_utf8("10:10:30 \xE2\x9C\x93"), "10:10:30 \xE2\x9C\x93");
    // The bytes 0xFF and 0xC3 do not form valid UTF-8, so each is read on its own as a Windows
    // character and becomes a two-byte UTF-8 sequence.
    EXPECT_EQ(host::displayable_utf8("\xFF\xC3"), "\xC3\xBF\xC3\x83")
        << "bytes outside UTF-8 are read as Windows characters";
    EXPECT_EQ(host::displayable_utf8("\xED\xA0\x80"), "\xC3\xAD\xC2\xA0\xE2\x82\xAC")
        << "an encoded surrogate is not UTF-8";
}
