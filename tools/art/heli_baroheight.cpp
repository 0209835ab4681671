// Bitmaps of the helicopter altimeter: the face, the four drum strips with their windows, the
// long needle and the rim marker.
//
// The dial is centred on the needles' pivot (132, 136). Its marks lie on the rays along which
// the long needle points: the calibration rows put 0 and 500 on the rays through (136, 30) and
// (136, 249), the needle turns evenly between them, and the other half of the dial is divided
// evenly from 500 back round to 0.
//
// A drum strip moves under its window so that at the drum's first bound (its largest value) the
// strip's top edge meets the window's top edge and at its second bound (0) the strip's bottom
// edge meets the window's bottom edge, linearly between. Each number is painted where the
// window's centre line falls for that number's value, so its pitch is the strip's travel
// divided by the bound's span: 22.63 pixels per 10 feet on the tens strip, 22.32 per 100 feet
// on the hundreds strip, 23.8 per digit on the ten-thousands strip. The thousands strip is the
// hundreds picture; its bound of 9.9 puts each digit within 1.8 pixels of the window's centre.

#include "artwork.h"
#include "font.h"
#include "kit.h"

#include <array>
#include <string>

namespace qx::art {
namespace {

constexpr int face_width = 272, face_height = 274;

constexpr Point pivot = pixel_centre({132, 136});
constexpr Pixel zero_row_point{136, 30};
constexpr Pixel five_hundred_row_point{136, 249};

// The markings and legends, and the grey of the smaller labels. Pure black is left undrawn, so
// every dark area of the face is a near black.
constexpr Rgb marking{238, 236, 226}, label_grey{196, 198, 202};

// The black dial in its bezel.
constexpr Dial dial{
    .bezel = {130.5, {{148, 150, 156}, {30, 31, 35}}},
    .inner_slope = MetalDisc{127.5, {{28, 29, 33}, {120, 122, 128}}},
    .crest_light = std::nullopt,
    .face = {.radius = 125.0, .colour = {8, 8, 9}, .shadow_width = 6.0, .shadow_alpha = 0.8},
};

// The outer ends of the dial's marks, from the pivot: the rim marker travels outside them.
constexpr double tick_outer = 108.0;

// Where on the dial the long needle points for `feet` (0 to 1000).
double dial_angle(double feet) {
    const double zero = bearing(pivot, zero_row_point);
    const double half = bearing(pivot, five_hundred_row_point);
    if (feet <= 500.0) {
        return zero + (half - zero) * feet / 500.0;
    }
    return half + (zero + 360.0 - half) * (feet - 500.0) / 500.0;
}

// ---------------------------------------------------------------------------------------------
// The face

// A mark every 20 feet, a longer one every 50 and the longest every 100; the circle along their
// outer ends bounds the track in which the rim marker travels.
void draw_graduations(Canvas& canvas) {
    constexpr TickStyle hundreds{93.0, 2.8}, fifties{98.0, 1.6}, twenties{101.5, 1.1};
    cairo_t* cr = canvas.cr();
    canvas.set_colour(marking);
    for (int feet = 0; feet < 1000; feet += 10) {
        if (feet % 100 == 0) {
            stroke_tick(cr, pivot, dial_angle(feet), hundreds, tick_outer);
        } else if (feet % 50 == 0) {
            stroke_tick(cr, pivot, dial_angle(feet), fifties, tick_outer);
        } else if (feet % 20 == 0) {
            stroke_tick(cr, pivot, dial_angle(feet), twenties, tick_outer);
        }
    }
    cairo_set_line_width(cr, 0.8);
    circle(cr, pivot, tick_outer + 0.4);
    cairo_stroke(cr);
}

// Hundreds of feet, upright, each centred on its mark's ray.
void draw_hundreds(Canvas& canvas) {
    std::vector<Numeral> hundreds;
    for (int hundred = 0; hundred < 10; ++hundred) {
        hundreds.push_back({std::to_string(hundred), dial_angle(100.0 * hundred)});
    }
    draw_numerals(canvas, hundreds, 23.0, marking, pivot, 81.0, NumeralPlacement::centred_on);
}

// A recessed window: a raised frame with its lit edge at the top left, a dark opening and the
// opening's inner shadow.
constexpr Rgb frame_dark{22, 23, 26}, readout_black{4, 4, 5};

struct Opening {
    double x;
    double y;
    double width;
    double height;
};

void draw_frame(Canvas& canvas, Opening outer, double corner) {
    cairo_t* cr = canvas.cr();
    const Pattern rim = metal_gradient({outer.x + outer.width / 2.0, outer.y + outer.height / 2.0},
                                       outer.width / 2.0, {{150, 152, 158}, {34, 35, 40}});
    cairo_set_source(cr, rim.get());
    rounded_rectangle(cr, outer.x, outer.y, outer.width, outer.height, corner);
    cairo_fill(cr);
    canvas.set_colour(frame_dark);
    rounded_rectangle(cr, outer.x + 1.5, outer.y + 1.5, outer.width - 3.0, outer.height - 3.0,
                      corner - 1.0);
    cairo_fill(cr);
}

// The opening of a drum: the drum's surface, dark at its upper and lower edges where it turns
// away, shows through wherever a strip leaves its black undrawn.
void draw_drum_opening(Canvas& canvas, Opening o) {
    cairo_t* cr = canvas.cr();
    Pattern drum(cairo_pattern_create_linear(0.0, o.y, 0.0, o.y + o.height));
    add_stop(drum.get(), 0.0, {10, 10, 11});
    add_stop(drum.get(), 0.3, {26, 26, 28});
    add_stop(drum.get(), 0.5, {34, 34, 36});
    add_stop(drum.get(), 0.7, {26, 26, 28});
    add_stop(drum.get(), 1.0, {10, 10, 11});
    cairo_set_source(cr, drum.get());
    cairo_rectangle(cr, o.x, o.y, o.width, o.height);
    cairo_fill(cr);
}

// The three openings of the long drum window: the ten-thousands drum, the thousands and
// hundreds drums side by side, and the tens drum. The drums' own windows lie within them:
// (90, 90, 14, 21), (118, 92, 14, 22), (134, 86, 14, 22) and (155, 88, 25, 21).
constexpr std::array<Opening, 3> drum_openings{{
    {87.0, 83.0, 20.0, 34.0},
    {115.0, 83.0, 36.0, 34.0},
    {153.0, 83.0, 30.0, 34.0},
}};

void draw_drum_window(Canvas& canvas) {
    draw_frame(canvas, {82.0, 79.0, 106.0, 42.0}, 5.0);
    for (const Opening& o : drum_openings) {
        draw_drum_opening(canvas, o);
    }
}

// The readout windows: the seven-segment text of each readout starts at its box's left edge
// (x 71 and x 141) and is centred on y 182.
constexpr Opening hp_window{67.0, 171.0, 71.0, 24.0};
constexpr Opening in_window{139.0, 171.0, 71.0, 24.0};

void draw_readout_window(Canvas& canvas, Opening o) {
    draw_frame(canvas, {o.x - 2.0, o.y - 2.0, o.width + 4.0, o.height + 4.0}, 3.0);
    fill_rectangle(canvas, readout_black, o.x, o.y, o.width, o.height);
}

// The two knobs, 22 pixels across the ridges, at the lower left and right.
constexpr Knob knob{
    .bushing = {24.0, {{14, 14, 16}, {70, 71, 76}}},
    .knurl = {22.0, 20.0, 28, {{170, 172, 178}, {40, 41, 46}}},
    .rim = {{50, 51, 56}, {176, 178, 184}},
    .cap = {17.0, 5.0, 1.0, 17.0, {92, 94, 100}, {30, 31, 35}},
};
constexpr Point baro_knob = {27.0, 248.0};
constexpr Point marker_knob = {239.5, 243.5};

// The symbol of the marker knob: the rim marker's red triangle, its point towards the centre,
// over a white line.
void draw_marker_symbol(Canvas& canvas, Point c) {
    cairo_t* cr = canvas.cr();
    fill_polygon(canvas, {255, 84, 24},
                 {{c.x, c.y + 3.5}, {c.x - 7.0, c.y - 7.0}, {c.x + 7.0, c.y - 7.0}});
    canvas.set_colour(marking);
    cairo_set_line_width(cr, 1.2);
    cairo_move_to(cr, c.x - 9.0, c.y + 7.0);
    cairo_line_to(cr, c.x + 9.0, c.y + 7.0);
    cairo_stroke(cr);
}

Artwork draw_face() {
    Canvas canvas(face_width, face_height);
    const Font legend("DejaVu Sans", "Bold");

    paint(canvas, black);
    draw_dial(canvas, pivot, dial);
    draw_graduations(canvas);
    draw_hundreds(canvas);
    draw_drum_window(canvas);
    draw_text(canvas, legend, 8.0, label_grey, "100 FEET", {pivot.x, 69.0});

    draw_text(canvas, legend, 9.0, marking, "ALT", {pivot.x, 153.0});
    draw_readout_window(canvas, hp_window);
    draw_readout_window(canvas, in_window);
    draw_text(canvas, legend, 7.0, label_grey, "HP", {hp_window.x + hp_window.width / 2.0, 164.0});
    draw_text(canvas, legend, 7.0, label_grey, "IN", {in_window.x + in_window.width / 2.0, 164.0});

    draw_knob(canvas, baro_knob, knob);
    draw_text(canvas, legend, 7.0, marking, "BARO", baro_knob);
    draw_knob(canvas, marker_knob, knob);
    draw_marker_symbol(canvas, marker_knob);
    return {"face.bmp", std::move(canvas)};
}

// ---------------------------------------------------------------------------------------------
// Drum strips and windows

// A strip `height` rows tall seen through a window `window` rows tall: the strip row that lies
// on the window's centre line when the drum's value is `value` out of a span from 0 to `first`.
double strip_row(double value, double first, int height, int window) {
    return window / 2.0 + (first - value) / first * (height - window);
}

// The digits of a strip, centred across it.
void draw_digits(Canvas& canvas, const Font& font, const std::string& text, double row) {
    draw_text(canvas, font, 19.0, marking, text, {canvas.width() / 2.0, row});
}

// Tens: 00 at the bottom, then 10 to 90 going up, and 00 again at the top for 100.
Artwork draw_tens_strip(const Font& font) {
    constexpr int height = 245;
    constexpr int window = 21;
    Canvas canvas(25, height);
    for (int tens = 0; tens <= 10; ++tens) {
        draw_digits(canvas, font, std::to_string(tens % 10) + "0",
                    strip_row(10.0 * tens, 99.0, height, window));
    }
    return {"tens_strip.bmp", std::move(canvas)};
}

// Hundreds: 0 at the bottom, 1 to 9 going up, and 0 again at the top for 1000.
Artwork draw_hundreds_strip(const Font& font, const char* file_name) {
    constexpr int height = 245;
    constexpr int window = 22;
    Canvas canvas(14, height);
    for (int hundreds = 0; hundreds <= 10; ++hundreds) {
        draw_digits(canvas, font, std::to_string(hundreds % 10),
                    strip_row(100.0 * hundreds, 999.0, height, window));
    }
    return {file_name, std::move(canvas)};
}

// Ten-thousands: 5 at the top down to 1, and below them, where 0 would be, a flag of green and
// black stripes that fills the window below 10000 feet.
Artwork draw_ten_thousands_strip(const Font& font) {
    constexpr int width = 14;
    constexpr int height = 140;
    constexpr int window = 21;
    Canvas canvas(width, height);
    cairo_t* cr = canvas.cr();
    for (int digit = 1; digit <= 5; ++digit) {
        draw_digits(canvas, font, std::to_string(digit), strip_row(digit, 5.0, height, window));
    }
    const double flag_top = strip_row(0.0, 5.0, height, window) - window / 2.0 - 1.0;
    cairo_save(cr);
    cairo_rectangle(cr, 0.0, flag_top, width, height - flag_top);
    cairo_clip(cr);
    canvas.set_colour({46, 178, 72});
    constexpr double stripe = 3.5;
    for (double x = -height; x < width + height; x += 2.0 * stripe) {
        cairo_move_to(cr, x, height);
        cairo_line_to(cr, x + stripe, height);
        cairo_line_to(cr, x + stripe + (height - flag_top), flag_top);
        cairo_line_to(cr, x + (height - flag_top), flag_top);
        cairo_close_path(cr);
    }
    cairo_fill(cr);
    cairo_restore(cr);
    return {"ten_thousands_strip.bmp", std::move(canvas)};
}

// A window through which its whole strip shows.
Artwork draw_window(const char* file_name, int width, int height) {
    Canvas canvas(width, height);
    paint(canvas, mask_near_black);
    return {file_name, std::move(canvas)};
}

// ---------------------------------------------------------------------------------------------
// Needles, both drawn pointing right with the pivot at `ofs`

// The long needle turns about pixel (8, 7): a dark hub round the pivot, a dark shaft with a
// lighter edge, and a white tip that reaches the ends of the dial's marks.
Artwork draw_long_needle() {
    constexpr int width = 115;
    Canvas canvas(width, 14);
    const Point hub = pixel_centre({8, 7});
    constexpr double tip_from = 76.0;
    const double tip = width - 0.3;

    fill_polygon(canvas, {112, 116, 124},
                 {{hub.x, hub.y - 2.4},
                  {tip_from, hub.y - 1.9},
                  {tip_from, hub.y + 1.9},
                  {hub.x, hub.y + 2.4}});
    fill_polygon(canvas, {58, 62, 70},
                 {{hub.x, hub.y - 1.5},
                  {tip_from, hub.y - 1.0},
                  {tip_from, hub.y + 1.0},
                  {hub.x, hub.y + 1.5}});
    fill_polygon(canvas, {250, 250, 246},
                 {{tip_from - 1.0, hub.y - 2.0},
                  {tip - 9.0, hub.y - 2.0},
                  {tip, hub.y},
                  {tip - 9.0, hub.y + 2.0},
                  {tip_from - 1.0, hub.y + 2.0}});

    fill_metal_disc(canvas, hub, {6.5, {{128, 130, 138}, {30, 31, 36}}});
    fill_rings(canvas, hub, {{4.6, {40, 42, 48}}, {1.6, {92, 94, 102}}});
    return {"long_needle.bmp", std::move(canvas)};
}

// The rim marker turns about pixel (11, 11) and is black but for a red triangle at its right
// end, in the track outside the dial's marks, whose point faces the pivot.
Artwork draw_rim_marker() {
    constexpr int width = 136;
    Canvas canvas(width, 19);
    const Point pivot_pixel = pixel_centre({11, 11});
    draw_marker_triangle(canvas,
                         {pivot_pixel.y, pivot_pixel.x + tick_outer + 1.0, width - 0.5, 6.5},
                         {150, 16, 12}, {2.0, 1.0, 1.6}, {232, 36, 24});
    return {"rim_marker.bmp", std::move(canvas)};
}

} // namespace

std::vector<Artwork> draw_heli_baroheight() {
    const Font drum_digits("Liberation Sans Narrow", "Bold");
    return artworks(
        draw_face(), draw_tens_strip(drum_digits), draw_window("tens_window.bmp", 25, 21),
        draw_hundreds_strip(drum_digits, "hundreds_strip.bmp"),
        draw_window("hundreds_window.bmp", 14, 22),
        draw_hundreds_strip(drum_digits, "thousands_strip.bmp"),
        draw_window("thousands_window.bmp", 14, 22), draw_ten_thousands_strip(drum_digits),
        draw_window("ten_thousands_window.bmp", 14, 21), draw_long_needle(), draw_rim_marker());
}

} // namespace qx::art
