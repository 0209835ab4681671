// Bitmaps of the clock: the face and the hour, minute and second hands.
//
// The hands turn about (139, 136) on the face (the hour hand about (139, 135)) and point at the
// calibration points of their needles, so the numerals and minute ticks lie on the rays from
// the pivot through those points: a reading against the painted dial is the reading the host
// gives.

#include "artwork.h"
#include "font.h"
#include "kit.h"

#include <algorithm>
#include <array>
#include <string>

namespace qx::art {
namespace {

constexpr int face_width = 272, face_height = 271;

constexpr Point dial_centre = pixel_centre({139, 136});
constexpr Point hour_pivot = pixel_centre({139, 135});

// Where the hour hand points at 1 to 12 o'clock and the minute hand at every fifth minute.
constexpr std::array<Pixel, 12> hour_points{{{192, 35},
                                             {229, 78},
                                             {245, 133},
                                             {231, 186},
                                             {192, 226},
                                             {136, 245},
                                             {76, 232},
                                             {37, 190},
                                             {31, 133},
                                             {40, 77},
                                             {85, 45},
                                             {133, 19}}};
constexpr std::array<Pixel, 13> minute_points{{{136, 21},
                                               {192, 35},
                                               {228, 81},
                                               {242, 133},
                                               {227, 185},
                                               {191, 225},
                                               {136, 236},
                                               {84, 223},
                                               {46, 185},
                                               {33, 133},
                                               {45, 79},
                                               {84, 43},
                                               {133, 18}}};

// The colour of the dial's markings.
constexpr Rgb marking{236, 234, 222};

// The angle of the minute hand at `minute` (0 to 60): between calibration points it turns
// evenly.
double minute_angle(double minute) {
    const int step = std::min(static_cast<int>(minute / 5.0), 11);
    const double from = bearing(dial_centre, minute_points[step]);
    double to = bearing(dial_centre, minute_points[step + 1]);
    while (to < from) {
        to += 360.0;
    }
    return from + (to - from) * (minute - 5.0 * step) / 5.0;
}

// The twelve o'clock tick sits between the minute hand's angles at 0 and at 60.
double tick_angle(int minute) {
    if (minute == 0) {
        const double at_zero = minute_angle(0.0);
        double at_sixty = minute_angle(60.0);
        while (at_sixty > at_zero + 180.0) {
            at_sixty -= 360.0;
        }
        while (at_sixty < at_zero - 180.0) {
            at_sixty += 360.0;
        }
        return (at_zero + at_sixty) / 2.0;
    }
    return minute_angle(minute);
}

// The minute track: its outer edge from the dial's centre and its two kinds of tick.
constexpr double track_outer = 121.0;
constexpr TickStyle major_tick{112.5, 2.6}, minor_tick{116.5, 1.1};

void draw_minute_track(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    canvas.set_colour(marking);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_width(cr, 0.9);
    circle(cr, dial_centre, track_outer + 0.45);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 0.6);
    circle(cr, dial_centre, minor_tick.inner + 0.3);
    cairo_stroke(cr);

    for (int minute = 0; minute < 60; ++minute) {
        stroke_tick(cr, dial_centre, tick_angle(minute), minute % 5 == 0 ? major_tick : minor_tick,
                    track_outer);
    }
}

// The hours stand upright, each pushed out along its ray until its ink touches a circle inside
// the minute track.
void draw_hours(Canvas& canvas) {
    std::vector<Numeral> hours;
    for (int hour = 1; hour <= 12; ++hour) {
        hours.push_back({std::to_string(hour), bearing(hour_pivot, hour_points[hour - 1])});
    }
    draw_numerals(canvas, hours, 21.0, marking, hour_pivot, 108.5, NumeralPlacement::inside);
}

struct SubDial {
    Point centre;
    // At three, six and nine o'clock; the register's hand rests at the top.
    std::array<const char*, 3> labels;
};

constexpr double sub_dial_radius = 24.0;

void draw_sub_dial(Canvas& canvas, const SubDial& sub_dial) {
    cairo_t* cr = canvas.cr();
    const Point c = sub_dial.centre;
    constexpr TickStyle major{sub_dial_radius - 5.0, 1.6}, minor{sub_dial_radius - 3.0, 0.8};

    fill_metal_disc(canvas, c, {sub_dial_radius + 1.5, {{8, 10, 16}, {120, 124, 134}}});
    fill_disc(canvas, c, sub_dial_radius, {0, 9, 27});

    canvas.set_colour(marking);
    for (int tick = 0; tick < 24; ++tick) {
        stroke_tick(cr, c, tick * 15.0, tick % 6 == 0 ? major : minor, sub_dial_radius - 0.5);
    }

    const Font font("DejaVu Sans", "Bold");
    font.select(cr, 8.0);
    for (int i = 0; i < 3; ++i) {
        fill_numeral_inside(cr, sub_dial.labels[i], c, (i + 1) * 90.0, sub_dial_radius - 7.5);
    }

    // The register's own hand.
    canvas.set_colour({214, 216, 220});
    cairo_set_line_width(cr, 1.2);
    cairo_move_to(cr, c.x, c.y + 4.0);
    cairo_line_to(cr, c.x, c.y - sub_dial_radius + 3.0);
    cairo_stroke(cr);
    fill_disc(canvas, c, 2.2, {150, 152, 158});
}

void draw_hub(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    const Point c = dial_centre;
    fill_disc(canvas, c, 10.0, {12, 12, 16});
    Pattern cap(cairo_pattern_create_radial(c.x - 3.0, c.y - 3.0, 0.5, c.x, c.y, 9.0));
    add_stop(cap.get(), 0.0, {222, 223, 227});
    add_stop(cap.get(), 0.55, {150, 151, 157});
    add_stop(cap.get(), 1.0, {82, 83, 89});
    cairo_set_source(cr, cap.get());
    circle(cr, c, 8.8);
    cairo_fill(cr);
    fill_disc(canvas, c, 2.0, {60, 61, 66});
}

// The dark blue dial in its bezel.
constexpr Dial dial{
    .bezel = {132.0, {{150, 152, 158}, {34, 35, 39}}},
    .inner_slope = MetalDisc{128.5, {{30, 31, 35}, {128, 130, 136}}},
    .crest_light = Rgb{196, 198, 204},
    .face = {.radius = 124.0, .colour = {0, 15, 40}, .shadow_width = 5.0, .shadow_alpha = 0.65},
};

// The two setting knobs in the lower corners.
constexpr Knob knob{
    .bushing = {19.0, {{16, 16, 18}, {70, 71, 76}}},
    .knurl = {17.0, 15.0, 24, {{176, 178, 184}, {46, 47, 52}}},
    .rim = {{60, 61, 66}, {190, 192, 198}},
    .cap = {11.0, 4.0, 1.0, 11.5, {200, 202, 208}, {78, 79, 85}},
};

Artwork draw_face() {
    Canvas canvas(face_width, face_height);
    paint(canvas, black);
    draw_dial(canvas, dial_centre, dial);
    draw_minute_track(canvas);
    draw_hours(canvas);
    draw_sub_dial(canvas, {{dial_centre.x, dial_centre.y - 48.0}, {"15", "30", "45"}});
    draw_sub_dial(canvas, {{dial_centre.x, dial_centre.y + 48.0}, {"3", "6", "9"}});
    draw_hub(canvas);
    draw_knob(canvas, {26.0, 245.0}, knob);
    draw_knob(canvas, {253.0, 245.0}, knob);
    return {"face.bmp", std::move(canvas)};
}

// The hands' colours: the ground of their bitmaps, their edge, the lit upper facet and the
// shaded lower one.
constexpr Rgb hand_ground{24, 24, 24}, hand_edge{96, 97, 102};
constexpr Rgb hand_light{222, 223, 226}, hand_shade{168, 170, 176};

// A pointed hand drawn to the right: a bar from the bitmap's left edge to a point at its right
// edge, centred on `centre_row`. The upper facet is lit, the lower one in shade.
struct HandShape {
    const char* file_name;
    int width;
    int height;
    int centre_row;
    double base;
    double shoulder_x;
    double shoulder;
};

Artwork draw_pointed_hand(const HandShape& hand) {
    Canvas canvas = needle_canvas(hand.width, hand.height, hand_ground);
    const double y = hand.centre_row + 0.5;
    const double tip = hand.width - 0.4;
    fill_pointed_bar(canvas, {y, hand.base, hand.shoulder_x, hand.shoulder, tip}, hand_edge);

    const double inset = 0.7;
    fill_polygon(canvas, hand_light,
                 {{0.0, y - hand.base + inset},
                  {hand.shoulder_x, y - hand.shoulder + inset},
                  {tip - 2.0 * inset, y},
                  {0.0, y}});
    fill_polygon(canvas, hand_shade,
                 {{0.0, y},
                  {tip - 2.0 * inset, y},
                  {hand.shoulder_x, y + hand.shoulder - inset},
                  {0.0, y + hand.base - inset}});
    return {hand.file_name, std::move(canvas)};
}

// A one-pixel line along the bitmap's bottom row that narrows to a point at the right end.
Artwork draw_second_hand() {
    constexpr int width = 102;
    constexpr int height = 4;
    constexpr int row = 3;
    Canvas canvas = needle_canvas(width, height, hand_ground);
    const double taper_from = width - 8.0;
    fill_polygon(canvas, hand_light,
                 {{0.0, row},
                  {taper_from, row},
                  {width - 0.3, row + 0.5},
                  {taper_from, row + 1.0},
                  {0.0, row + 1.0}});
    return {"second_hand.bmp", std::move(canvas)};
}

} // namespace

std::vector<Artwork> draw_classic_timepiece() {
    return artworks(draw_face(), draw_pointed_hand({"hour_hand.bmp", 74, 13, 7, 3.0, 50.0, 5.2}),
                    draw_pointed_hand({"minute_hand.bmp", 104, 9, 5, 1.8, 70.0, 3.1}),
                    draw_second_hand());
}

} // namespace qx::art
