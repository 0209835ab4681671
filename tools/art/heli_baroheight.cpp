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

#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

namespace qx::art {
namespace {

constexpr int face_width = 272;
constexpr int face_height = 274;

struct Point {
    double x;
    double y;
};

struct Pixel {
    int x;
    int y;
};

// Pixel (x, y) has its centre at (x + 0.5, y + 0.5) in drawing coordinates.
constexpr Point pixel_centre(Pixel p) {
    return {p.x + 0.5, p.y + 0.5};
}

constexpr Point pivot = pixel_centre({132, 136});
constexpr Pixel zero_row_point{136, 30};
constexpr Pixel five_hundred_row_point{136, 249};

constexpr Rgb marking{238, 236, 226};
// Pure black is left undrawn, so every dark area of the dial is a near black.
constexpr Rgb dial_black{8, 8, 9};
constexpr Rgb readout_black{4, 4, 5};
constexpr Rgb frame_dark{22, 23, 26};
constexpr Rgb label_grey{196, 198, 202};
constexpr Rgb knob_marker{255, 84, 24};

constexpr double bezel_outer = 130.5;
constexpr double bezel_inner = 125.0;
constexpr double tick_outer = 108.0;
constexpr double minor_tick_inner = 101.5;
constexpr double half_tick_inner = 98.0;
constexpr double major_tick_inner = 93.0;
constexpr double numeral_radius = 81.0;

constexpr double degrees_to_radians = std::numbers::pi / 180.0;

// Clockwise angle from straight up, in degrees, of pixel `p` seen from `centre`.
double bearing(Point centre, Pixel p) {
    const Point c = pixel_centre(p);
    return std::atan2(c.x - centre.x, centre.y - c.y) / degrees_to_radians;
}

Point polar(Point centre, double degrees, double radius) {
    const double a = degrees * degrees_to_radians;
    return {centre.x + radius * std::sin(a), centre.y - radius * std::cos(a)};
}

// Where on the dial the long needle points for `feet` (0 to 1000).
double dial_angle(double feet) {
    const double zero = bearing(pivot, zero_row_point);
    const double half = bearing(pivot, five_hundred_row_point);
    if (feet <= 500.0) {
        return zero + (half - zero) * feet / 500.0;
    }
    return half + (zero + 360.0 - half) * (feet - 500.0) / 500.0;
}

void circle(cairo_t* cr, Point c, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, c.x, c.y, r, 0.0, 2.0 * std::numbers::pi);
}

void rounded_rectangle(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -std::numbers::pi / 2.0, 0.0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0.0, std::numbers::pi / 2.0);
    cairo_arc(cr, x + r, y + h - r, r, std::numbers::pi / 2.0, std::numbers::pi);
    cairo_arc(cr, x + r, y + r, r, std::numbers::pi, 1.5 * std::numbers::pi);
    cairo_close_path(cr);
}

void radial_line(cairo_t* cr, Point c, double degrees, double from, double to) {
    const Point a = polar(c, degrees, from);
    const Point b = polar(c, degrees, to);
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
}

struct PatternDeleter {
    void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
using Pattern = std::unique_ptr<cairo_pattern_t, PatternDeleter>;

void add_stop(cairo_pattern_t* p, double offset, Rgb c, double alpha = 1.0) {
    cairo_pattern_add_color_stop_rgba(p, offset, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}

// A light-from-the-upper-left metal gradient across a disc of radius r about c.
Pattern metal_gradient(Point c, double r, Rgb light, Rgb dark) {
    Pattern p(
        cairo_pattern_create_linear(c.x - 0.7 * r, c.y - 0.7 * r, c.x + 0.7 * r, c.y + 0.7 * r));
    add_stop(p.get(), 0.0, light);
    add_stop(p.get(), 1.0, dark);
    return p;
}

// ---------------------------------------------------------------------------------------------
// The face

void draw_bezel(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    canvas.set_colour(black);
    cairo_paint(cr);

    const Pattern outer = metal_gradient(pivot, bezel_outer, {148, 150, 156}, {30, 31, 35});
    cairo_set_source(cr, outer.get());
    circle(cr, pivot, bezel_outer);
    cairo_fill(cr);

    const double crest = bezel_outer - 3.0;
    const Pattern inner = metal_gradient(pivot, crest, {28, 29, 33}, {120, 122, 128});
    cairo_set_source(cr, inner.get());
    circle(cr, pivot, crest);
    cairo_fill(cr);

    canvas.set_colour(dial_black);
    circle(cr, pivot, bezel_inner);
    cairo_fill(cr);

    // The bezel's shadow along the rim of the dial.
    Pattern shadow(cairo_pattern_create_radial(pivot.x, pivot.y, bezel_inner - 6.0, pivot.x,
                                               pivot.y, bezel_inner));
    add_stop(shadow.get(), 0.0, black, 0.0);
    add_stop(shadow.get(), 1.0, black, 0.8);
    cairo_set_source(cr, shadow.get());
    circle(cr, pivot, bezel_inner);
    cairo_fill(cr);
}

// A mark every 20 feet, a longer one every 50 and the longest every 100; the circle along their
// outer ends bounds the track in which the rim marker travels.
void draw_graduations(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    canvas.set_colour(marking);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    for (int feet = 0; feet < 1000; feet += 10) {
        const bool major = feet % 100 == 0;
        const bool half = feet % 50 == 0;
        if (!major && !half && feet % 20 != 0) {
            continue;
        }
        cairo_set_line_width(cr, major ? 2.8 : half ? 1.6 : 1.1);
        radial_line(cr, pivot, dial_angle(feet),
                    major  ? major_tick_inner
                    : half ? half_tick_inner
                           : minor_tick_inner,
                    tick_outer);
        cairo_stroke(cr);
    }
    cairo_set_line_width(cr, 0.8);
    circle(cr, pivot, tick_outer + 0.4);
    cairo_stroke(cr);
}

// Hundreds of feet, upright, each centred on its mark's ray.
void draw_numerals(Canvas& canvas, const Font& font) {
    cairo_t* cr = canvas.cr();
    font.select(cr, 23.0);
    canvas.set_colour(marking);
    for (int hundreds = 0; hundreds < 10; ++hundreds) {
        const std::string text = std::to_string(hundreds);
        const Point at = polar(pivot, dial_angle(100.0 * hundreds), numeral_radius);
        centred_text_path(cr, text, at.x, at.y);
        cairo_fill(cr);
    }
}

void draw_legend(Canvas& canvas, const Font& font, const char* text, Point centre, double size,
                 Rgb colour) {
    font.select(canvas.cr(), size);
    canvas.set_colour(colour);
    centred_text_path(canvas.cr(), text, centre.x, centre.y);
    cairo_fill(canvas.cr());
}

// A recessed window: a raised frame with its lit edge at the top left, a dark opening and the
// opening's inner shadow.
struct Opening {
    double x;
    double y;
    double width;
    double height;
};

void draw_frame(Canvas& canvas, Opening outer, double corner) {
    cairo_t* cr = canvas.cr();
    const Pattern rim = metal_gradient({outer.x + outer.width / 2.0, outer.y + outer.height / 2.0},
                                       outer.width / 2.0, {150, 152, 158}, {34, 35, 40});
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
    cairo_t* cr = canvas.cr();
    draw_frame(canvas, {o.x - 2.0, o.y - 2.0, o.width + 4.0, o.height + 4.0}, 3.0);
    canvas.set_colour(readout_black);
    cairo_rectangle(cr, o.x, o.y, o.width, o.height);
    cairo_fill(cr);
}

// A knurled setting knob seen from the front, seated in a dark bushing.
void draw_knob(Canvas& canvas, Point c, double radius) {
    cairo_t* cr = canvas.cr();
    const double bushing = radius + 2.0;
    const double root = radius - 2.0;
    constexpr int ridges = 28;

    const Pattern seat = metal_gradient(c, bushing, {14, 14, 16}, {70, 71, 76});
    cairo_set_source(cr, seat.get());
    circle(cr, c, bushing);
    cairo_fill(cr);

    cairo_new_path(cr);
    for (int i = 0; i < 2 * ridges; ++i) {
        const Point p = polar(c, i * 180.0 / ridges, i % 2 == 0 ? radius : root);
        cairo_line_to(cr, p.x, p.y);
    }
    cairo_close_path(cr);
    const Pattern knurl = metal_gradient(c, radius, {170, 172, 178}, {40, 41, 46});
    cairo_set_source(cr, knurl.get());
    cairo_fill(cr);

    const double cap = radius - 5.0;
    const Pattern cap_rim = metal_gradient(c, cap + 1.5, {50, 51, 56}, {176, 178, 184});
    cairo_set_source(cr, cap_rim.get());
    circle(cr, c, cap + 1.5);
    cairo_fill(cr);
    Pattern face(cairo_pattern_create_radial(c.x - 5.0, c.y - 5.0, 1.0, c.x, c.y, cap));
    add_stop(face.get(), 0.0, {92, 94, 100});
    add_stop(face.get(), 1.0, {30, 31, 35});
    cairo_set_source(cr, face.get());
    circle(cr, c, cap);
    cairo_fill(cr);
}

constexpr Point baro_knob = {27.0, 248.0};
constexpr Point marker_knob = {239.5, 243.5};
constexpr double knob_radius = 22.0;

// The symbol of the marker knob: the rim marker's red triangle, its point towards the centre.
void draw_marker_symbol(Canvas& canvas, Point c) {
    cairo_t* cr = canvas.cr();
    cairo_move_to(cr, c.x, c.y + 3.5);
    cairo_line_to(cr, c.x - 7.0, c.y - 7.0);
    cairo_line_to(cr, c.x + 7.0, c.y - 7.0);
    cairo_close_path(cr);
    canvas.set_colour(knob_marker);
    cairo_fill(cr);
    canvas.set_colour(marking);
    cairo_set_line_width(cr, 1.2);
    cairo_move_to(cr, c.x - 9.0, c.y + 7.0);
    cairo_line_to(cr, c.x + 9.0, c.y + 7.0);
    cairo_stroke(cr);
}

Artwork draw_face() {
    Canvas canvas(face_width, face_height);
    const Font numerals("Liberation Sans Narrow", "Bold");
    const Font legend("DejaVu Sans", "Bold");

    draw_bezel(canvas);
    draw_graduations(canvas);
    draw_numerals(canvas, numerals);
    draw_drum_window(canvas);
    draw_legend(canvas, legend, "100 FEET", {pivot.x, 69.0}, 8.0, label_grey);

    draw_legend(canvas, legend, "ALT", {pivot.x, 153.0}, 9.0, marking);
    draw_readout_window(canvas, hp_window);
    draw_readout_window(canvas, in_window);
    draw_legend(canvas, legend, "HP", {hp_window.x + hp_window.width / 2.0, 164.0}, 7.0,
                label_grey);
    draw_legend(canvas, legend, "IN", {in_window.x + in_window.width / 2.0, 164.0}, 7.0,
                label_grey);

    draw_knob(canvas, baro_knob, knob_radius);
    draw_legend(canvas, legend, "BARO", baro_knob, 7.0, marking);
    draw_knob(canvas, marker_knob, knob_radius);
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

void draw_digits(Canvas& canvas, const Font& font, const std::string& text, double cx, double cy) {
    font.select(canvas.cr(), 19.0);
    canvas.set_colour(marking);
    centred_text_path(canvas.cr(), text, cx, cy);
    cairo_fill(canvas.cr());
}

// Tens: 00 at the bottom, then 10 to 90 going up, and 00 again at the top for 100.
Artwork draw_tens_strip(const Font& font) {
    constexpr int width = 25;
    constexpr int height = 245;
    constexpr int window = 21;
    Canvas canvas(width, height);
    for (int tens = 0; tens <= 10; ++tens) {
        const std::string text = std::to_string(tens % 10) + "0";
        draw_digits(canvas, font, text, width / 2.0, strip_row(10.0 * tens, 99.0, height, window));
    }
    return {"tens_strip.bmp", std::move(canvas)};
}

// Hundreds: 0 at the bottom, 1 to 9 going up, and 0 again at the top for 1000.
Artwork draw_hundreds_strip(const Font& font, const char* file_name) {
    constexpr int width = 14;
    constexpr int height = 245;
    constexpr int window = 22;
    Canvas canvas(width, height);
    for (int hundreds = 0; hundreds <= 10; ++hundreds) {
        draw_digits(canvas, font, std::to_string(hundreds % 10), width / 2.0,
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
        draw_digits(canvas, font, std::to_string(digit), width / 2.0,
                    strip_row(digit, 5.0, height, window));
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
    canvas.set_colour(mask_near_black);
    cairo_paint(canvas.cr());
    return {file_name, std::move(canvas)};
}

// ---------------------------------------------------------------------------------------------
// Needles, both drawn pointing right with the pivot at `ofs`

// The long needle turns about pixel (8, 7): a dark hub round the pivot, a dark shaft with a
// lighter edge, and a white tip that reaches the ends of the dial's marks.
Artwork draw_long_needle() {
    constexpr int width = 115;
    constexpr int height = 14;
    Canvas canvas(width, height);
    cairo_t* cr = canvas.cr();
    const Point hub = pixel_centre({8, 7});
    constexpr double tip_from = 76.0;
    const double tip = width - 0.3;

    cairo_move_to(cr, hub.x, hub.y - 2.4);
    cairo_line_to(cr, tip_from, hub.y - 1.9);
    cairo_line_to(cr, tip_from, hub.y + 1.9);
    cairo_line_to(cr, hub.x, hub.y + 2.4);
    cairo_close_path(cr);
    canvas.set_colour({112, 116, 124});
    cairo_fill(cr);
    cairo_move_to(cr, hub.x, hub.y - 1.5);
    cairo_line_to(cr, tip_from, hub.y - 1.0);
    cairo_line_to(cr, tip_from, hub.y + 1.0);
    cairo_line_to(cr, hub.x, hub.y + 1.5);
    cairo_close_path(cr);
    canvas.set_colour({58, 62, 70});
    cairo_fill(cr);

    cairo_move_to(cr, tip_from - 1.0, hub.y - 2.0);
    cairo_line_to(cr, tip - 9.0, hub.y - 2.0);
    cairo_line_to(cr, tip, hub.y);
    cairo_line_to(cr, tip - 9.0, hub.y + 2.0);
    cairo_line_to(cr, tip_from - 1.0, hub.y + 2.0);
    cairo_close_path(cr);
    canvas.set_colour({250, 250, 246});
    cairo_fill(cr);

    const Pattern ring = metal_gradient(hub, 6.5, {128, 130, 138}, {30, 31, 36});
    cairo_set_source(cr, ring.get());
    circle(cr, hub, 6.5);
    cairo_fill(cr);
    canvas.set_colour({40, 42, 48});
    circle(cr, hub, 4.6);
    cairo_fill(cr);
    canvas.set_colour({92, 94, 102});
    circle(cr, hub, 1.6);
    cairo_fill(cr);
    return {"long_needle.bmp", std::move(canvas)};
}

// The rim marker turns about pixel (11, 11) and is black but for a red triangle at its right
// end, in the track outside the dial's marks, whose point faces the pivot.
Artwork draw_rim_marker() {
    constexpr int width = 136;
    constexpr int height = 19;
    Canvas canvas(width, height);
    cairo_t* cr = canvas.cr();
    const Point pivot_pixel = pixel_centre({11, 11});
    const double point_x = pivot_pixel.x + tick_outer + 1.0;
    const double base_x = width - 0.5;
    constexpr double half_base = 6.5;

    cairo_move_to(cr, point_x, pivot_pixel.y);
    cairo_line_to(cr, base_x, pivot_pixel.y - half_base);
    cairo_line_to(cr, base_x, pivot_pixel.y + half_base);
    cairo_close_path(cr);
    canvas.set_colour({150, 16, 12});
    cairo_fill(cr);
    cairo_move_to(cr, point_x + 2.0, pivot_pixel.y);
    cairo_line_to(cr, base_x - 1.0, pivot_pixel.y - half_base + 1.6);
    cairo_line_to(cr, base_x - 1.0, pivot_pixel.y + half_base - 1.6);
    cairo_close_path(cr);
    canvas.set_colour({232, 36, 24});
    cairo_fill(cr);
    return {"rim_marker.bmp", std::move(canvas)};
}

} // namespace

std::vector<Artwork> draw_heli_baroheight() {
    const Font drum_digits("Liberation Sans Narrow", "Bold");
    std::vector<Artwork> art;
    art.push_back(draw_face());
    art.push_back(draw_tens_strip(drum_digits));
    art.push_back(draw_window("tens_window.bmp", 25, 21));
    art.push_back(draw_hundreds_strip(drum_digits, "hundreds_strip.bmp"));
    art.push_back(draw_window("hundreds_window.bmp", 14, 22));
    art.push_back(draw_hundreds_strip(drum_digits, "thousands_strip.bmp"));
    art.push_back(draw_window("thousands_window.bmp", 14, 22));
    art.push_back(draw_ten_thousands_strip(drum_digits));
    art.push_back(draw_window("ten_thousands_window.bmp", 14, 21));
    art.push_back(draw_long_needle());
    art.push_back(draw_rim_marker());
    return art;
}

} // namespace qx::art
