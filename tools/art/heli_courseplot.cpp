// Bitmaps of the HSI: the face, the compass card and its mask, the heading bug, the course
// pointer, the deviation bar and their shared mask, the bearing pointer and the vertical
// deviation pointer.
//
// The compass turns about pixel (150, 138) of the face. The sprite textures (card, course
// pointer, deviation bar) have their centre there, so each is drawn about its own centre; the
// needles (heading bug, bearing pointer) are drawn pointing right from their pivots. The text
// windows are painted where the records put the text boxes, the knobs under their click
// areas, and the five-dot scale where the vertical deviation pointer stands at 0 and at each
// 17-pixel step.

#include "artwork.h"
#include "font.h"

#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

namespace qx::art {
namespace {

constexpr int face_width = 294;
constexpr int face_height = 314;

struct Point {
    double x;
    double y;
};

// Pixel (x, y) has its centre at (x + 0.5, y + 0.5) in drawing coordinates.
constexpr Point pixel_centre(int x, int y) {
    return {x + 0.5, y + 0.5};
}

constexpr double degrees_to_radians = std::numbers::pi / 180.0;

// The compass on the face.
constexpr Point compass_centre = pixel_centre(150, 138);
constexpr double compass_window_radius = 107.0; // the dark disc; the masks' window
constexpr double lip_outer_radius = 109.5;      // the metal lip round the disc

// The card: a ring open in the middle.
constexpr int card_width = 214;
constexpr int card_height = 215;
constexpr double card_outer_radius = 105.0;
constexpr double card_inner_radius = 66.0;
constexpr double long_tick_inner = 96.5;
constexpr double short_tick_inner = 100.5;
constexpr double legend_radius = 85.0;

// The course pointer and deviation bar textures.
constexpr int pointer_side = 156;
constexpr double pointer_gap = 40.0; // head and tail segments stop this far from the centre
constexpr double pointer_reach = 72.0;
constexpr double deviation_dot_spacing = 15.8;

// The vertical deviation scale: its middle dot is level with the pointer's centre row at 0.
constexpr double vertical_scale_x = 265.0;
constexpr double vertical_scale_middle_y = 136.5;
constexpr double vertical_dot_spacing = 17.0;

// Text windows: each holds its text box's text, which is drawn from the box's left edge.
struct Window {
    double x0;
    double y0;
    double x1;
    double y1;
    const char* label;
};
constexpr Window dme1_window{23.0, 31.0, 79.0, 56.0, "DME 1"};
constexpr Window dme2_window{240.0, 31.0, 291.5, 56.0, "DME 2"};
constexpr Window heading_window{79.0, 252.0, 117.0, 277.0, "HDG"};
constexpr Window course_window{185.0, 252.0, 223.0, 277.0, "COURSE"};

// The knobs, centred under their two click areas.
constexpr Point heading_knob = {33.0, 274.0};
constexpr Point course_knob = {264.5, 273.5};

constexpr Rgb case_light{62, 64, 68};
constexpr Rgb case_dark{30, 31, 34};
constexpr Rgb compass_disc{13, 14, 16};
constexpr Rgb window_glass{7, 7, 8};
constexpr Rgb label_grey{206, 207, 200};
constexpr Rgb marking_white{238, 238, 232};
constexpr Rgb card_ground{32, 33, 36};
constexpr Rgb card_edge{96, 98, 104};
constexpr Rgb pointer_yellow{250, 208, 32};
constexpr Rgb bug_magenta{232, 70, 196};
constexpr Rgb bug_edge{120, 24, 98};
constexpr Rgb bearing_green{64, 212, 96};
constexpr Rgb hub_grey{150, 152, 158};

Point polar(Point centre, double degrees, double radius) {
    const double a = degrees * degrees_to_radians;
    return {centre.x + radius * std::sin(a), centre.y - radius * std::cos(a)};
}

void circle(cairo_t* cr, Point c, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, c.x, c.y, r, 0.0, 2.0 * std::numbers::pi);
}

void rounded_rectangle(cairo_t* cr, double x0, double y0, double x1, double y1, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x1 - r, y0 + r, r, -std::numbers::pi / 2.0, 0.0);
    cairo_arc(cr, x1 - r, y1 - r, r, 0.0, std::numbers::pi / 2.0);
    cairo_arc(cr, x0 + r, y1 - r, r, std::numbers::pi / 2.0, std::numbers::pi);
    cairo_arc(cr, x0 + r, y0 + r, r, std::numbers::pi, 1.5 * std::numbers::pi);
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
// Face

// The instrument case: a rounded square of dark paint with a bevelled edge.
void draw_case(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    Pattern edge(cairo_pattern_create_linear(0.0, 0.0, face_width, face_height));
    add_stop(edge.get(), 0.0, {104, 106, 112});
    add_stop(edge.get(), 1.0, {18, 18, 20});
    cairo_set_source(cr, edge.get());
    rounded_rectangle(cr, 0.5, 0.5, face_width - 0.5, face_height - 0.5, 16.0);
    cairo_fill(cr);

    Pattern paint(cairo_pattern_create_linear(0.0, 0.0, 0.0, face_height));
    add_stop(paint.get(), 0.0, case_light);
    add_stop(paint.get(), 1.0, case_dark);
    cairo_set_source(cr, paint.get());
    rounded_rectangle(cr, 2.5, 2.5, face_width - 2.5, face_height - 2.5, 14.0);
    cairo_fill(cr);
}

// The dark compass disc in its metal lip, with a shadow cast by the lip.
void draw_compass_disc(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    const Pattern lip =
        metal_gradient(compass_centre, lip_outer_radius, {182, 184, 190}, {40, 41, 45});
    cairo_set_source(cr, lip.get());
    circle(cr, compass_centre, lip_outer_radius);
    cairo_fill(cr);

    canvas.set_colour(compass_disc);
    circle(cr, compass_centre, compass_window_radius);
    cairo_fill(cr);

    Pattern shadow(cairo_pattern_create_radial(compass_centre.x, compass_centre.y,
                                               compass_window_radius - 6.0, compass_centre.x,
                                               compass_centre.y, compass_window_radius));
    add_stop(shadow.get(), 0.0, black, 0.0);
    add_stop(shadow.get(), 1.0, black, 0.7);
    cairo_set_source(cr, shadow.get());
    circle(cr, compass_centre, compass_window_radius);
    cairo_fill(cr);
}

// A label in small capitals, centred at (cx, cy).
void draw_label(Canvas& canvas, const Font& font, const char* text, double cx, double cy,
                double size = 8.5) {
    cairo_t* cr = canvas.cr();
    font.select(cr, size);
    canvas.set_colour(label_grey);
    centred_text_path(cr, text, cx, cy);
    cairo_fill(cr);
}

// A recessed window of dark glass in a thin frame, labelled underneath.
void draw_window(Canvas& canvas, const Font& font, const Window& w) {
    cairo_t* cr = canvas.cr();
    Pattern frame(cairo_pattern_create_linear(0.0, w.y0 - 1.5, 0.0, w.y1 + 1.5));
    add_stop(frame.get(), 0.0, {14, 14, 16});
    add_stop(frame.get(), 1.0, {120, 122, 128});
    cairo_set_source(cr, frame.get());
    rounded_rectangle(cr, w.x0 - 1.5, w.y0 - 1.5, w.x1 + 1.5, w.y1 + 1.5, 4.0);
    cairo_fill(cr);
    canvas.set_colour(window_glass);
    rounded_rectangle(cr, w.x0, w.y0, w.x1, w.y1, 3.0);
    cairo_fill(cr);
    draw_label(canvas, font, w.label, (w.x0 + w.x1) / 2.0, w.y1 + 8.0);
}

void draw_vertical_scale(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    canvas.set_colour(marking_white);
    for (int dot = -2; dot <= 2; ++dot) {
        circle(cr, {vertical_scale_x, vertical_scale_middle_y + dot * vertical_dot_spacing}, 2.4);
        cairo_fill(cr);
    }
}

// A knurled setting knob seen from the front, seated in a dark bushing, with a small symbol of
// what it sets on its cap.
void draw_knob(Canvas& canvas, Point c) {
    cairo_t* cr = canvas.cr();
    constexpr double bushing = 23.0;
    constexpr double outer = 20.0;
    constexpr double root = 18.2;
    constexpr int ridges = 30;

    const Pattern seat = metal_gradient(c, bushing, {12, 12, 14}, {84, 85, 90});
    cairo_set_source(cr, seat.get());
    circle(cr, c, bushing);
    cairo_fill(cr);

    cairo_new_path(cr);
    for (int i = 0; i < 2 * ridges; ++i) {
        const Point p = polar(c, i * 180.0 / ridges, i % 2 == 0 ? outer : root);
        cairo_line_to(cr, p.x, p.y);
    }
    cairo_close_path(cr);
    const Pattern knurl = metal_gradient(c, outer, {120, 122, 128}, {22, 22, 25});
    cairo_set_source(cr, knurl.get());
    cairo_fill(cr);

    const Pattern cap_rim = metal_gradient(c, 15.0, {28, 28, 31}, {110, 112, 118});
    cairo_set_source(cr, cap_rim.get());
    circle(cr, c, 15.0);
    cairo_fill(cr);
    Pattern cap(cairo_pattern_create_radial(c.x - 5.0, c.y - 5.0, 1.0, c.x, c.y, 14.0));
    add_stop(cap.get(), 0.0, {88, 90, 96});
    add_stop(cap.get(), 1.0, {34, 35, 38});
    cairo_set_source(cr, cap.get());
    circle(cr, c, 13.5);
    cairo_fill(cr);
}

// The heading knob's cap carries a small heading bug, the course knob's a small course arrow.
void draw_heading_knob_symbol(Canvas& canvas, Point c) {
    cairo_t* cr = canvas.cr();
    canvas.set_colour(bug_magenta);
    cairo_move_to(cr, c.x - 6.0, c.y - 3.0);
    cairo_line_to(cr, c.x - 2.0, c.y - 3.0);
    cairo_line_to(cr, c.x, c.y + 0.5);
    cairo_line_to(cr, c.x + 2.0, c.y - 3.0);
    cairo_line_to(cr, c.x + 6.0, c.y - 3.0);
    cairo_line_to(cr, c.x + 6.0, c.y + 3.5);
    cairo_line_to(cr, c.x - 6.0, c.y + 3.5);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void draw_course_knob_symbol(Canvas& canvas, Point c) {
    cairo_t* cr = canvas.cr();
    canvas.set_colour(pointer_yellow);
    cairo_move_to(cr, c.x, c.y - 8.0);
    cairo_line_to(cr, c.x + 4.5, c.y - 2.5);
    cairo_line_to(cr, c.x + 1.2, c.y - 2.5);
    cairo_line_to(cr, c.x + 1.2, c.y + 8.0);
    cairo_line_to(cr, c.x - 1.2, c.y + 8.0);
    cairo_line_to(cr, c.x - 1.2, c.y - 2.5);
    cairo_line_to(cr, c.x - 4.5, c.y - 2.5);
    cairo_close_path(cr);
    cairo_fill(cr);
}

Artwork draw_face() {
    Canvas canvas(face_width, face_height);
    const Font labels("DejaVu Sans", "Bold");

    draw_case(canvas);
    draw_compass_disc(canvas);
    for (const Window& window : {dme1_window, dme2_window, heading_window, course_window}) {
        draw_window(canvas, labels, window);
    }
    draw_vertical_scale(canvas);
    draw_knob(canvas, heading_knob);
    draw_heading_knob_symbol(canvas, heading_knob);
    draw_label(canvas, labels, "HEADING SET", heading_knob.x + 2.0, 241.0, 7.5);
    draw_knob(canvas, course_knob);
    draw_course_knob_symbol(canvas, course_knob);
    draw_label(canvas, labels, "COURSE SET", course_knob.x - 2.0, 241.0, 7.5);
    return {"face.bmp", std::move(canvas)};
}

// ---------------------------------------------------------------------------------------------
// Compass card

constexpr std::array<const char*, 12> card_legends{"N", "3",  "6",  "E", "12", "15",
                                                   "S", "21", "24", "W", "30", "33"};

Artwork draw_card() {
    Canvas canvas(card_width, card_height);
    cairo_t* cr = canvas.cr();
    const Point c{card_width / 2.0, card_height / 2.0};
    const Font numbers("DejaVu Sans", "Bold");

    canvas.set_colour(card_ground);
    circle(cr, c, card_outer_radius);
    circle(cr, c, card_inner_radius);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);

    canvas.set_colour(card_edge);
    cairo_set_line_width(cr, 1.0);
    circle(cr, c, card_inner_radius + 0.5);
    cairo_stroke(cr);

    canvas.set_colour(marking_white);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    for (int degrees = 0; degrees < 360; degrees += 5) {
        const bool long_tick = degrees % 10 == 0;
        cairo_set_line_width(cr, degrees % 30 == 0 ? 2.2 : 1.3);
        radial_line(cr, c, degrees, long_tick ? long_tick_inner : short_tick_inner,
                    card_outer_radius - 0.5);
        cairo_stroke(cr);
    }

    // Each legend stands upright when its direction is at the top of the dial.
    for (std::size_t i = 0; i < card_legends.size(); ++i) {
        const double degrees = 30.0 * static_cast<double>(i);
        const bool cardinal = i % 3 == 0;
        numbers.select(cr, cardinal ? 15.0 : 12.5);
        const Point at = polar(c, degrees, legend_radius);
        cairo_save(cr);
        cairo_translate(cr, at.x, at.y);
        cairo_rotate(cr, degrees * degrees_to_radians);
        centred_text_path(cr, card_legends[i], 0.0, 0.0);
        cairo_restore(cr);
        cairo_fill(cr);
    }
    return {"card.bmp", std::move(canvas)};
}

// ---------------------------------------------------------------------------------------------
// Masks

// The compass window alone: the near-black disc over the compass, black elsewhere. Drawn
// without smoothing so that every pixel is either window or outside.
Canvas compass_window() {
    Canvas canvas(face_width, face_height);
    cairo_t* cr = canvas.cr();
    canvas.set_colour(black);
    cairo_paint(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    canvas.set_colour(mask_near_black);
    circle(cr, compass_centre, compass_window_radius);
    cairo_fill(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    return canvas;
}

// The fixed marks over the card: a triangular lubber mark at the top, bars at every further
// 45 degrees, reaching from the card's ticks over the lip.
void draw_lubber_marks(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    canvas.set_colour(marking_white);
    const Point tip = polar(compass_centre, 0.0, 99.0);
    const Point left = polar(compass_centre, -3.6, lip_outer_radius);
    const Point right = polar(compass_centre, 3.6, lip_outer_radius);
    cairo_move_to(cr, tip.x, tip.y);
    cairo_line_to(cr, right.x, right.y);
    cairo_line_to(cr, left.x, left.y);
    cairo_close_path(cr);
    cairo_fill(cr);

    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_width(cr, 2.5);
    for (int degrees = 45; degrees < 360; degrees += 45) {
        radial_line(cr, compass_centre, degrees, 100.0, lip_outer_radius);
        cairo_stroke(cr);
    }
}

// The small aircraft at the centre, nose up: fuselage, wings and tailplane.
void draw_aircraft(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    const Point c = compass_centre;
    canvas.set_colour(marking_white);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 3.0);
    cairo_move_to(cr, c.x, c.y - 11.0);
    cairo_line_to(cr, c.x, c.y + 11.0);
    cairo_stroke(cr);
    cairo_move_to(cr, c.x - 13.0, c.y - 1.5);
    cairo_line_to(cr, c.x + 13.0, c.y - 1.5);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 2.5);
    cairo_move_to(cr, c.x - 5.5, c.y + 10.0);
    cairo_line_to(cr, c.x + 5.5, c.y + 10.0);
    cairo_stroke(cr);
}

Artwork draw_card_mask() {
    Canvas canvas = compass_window();
    draw_lubber_marks(canvas);
    draw_aircraft(canvas);
    return {"card_mask.bmp", std::move(canvas)};
}

// ---------------------------------------------------------------------------------------------
// Pointers

// The course pointer, pointing up: a head segment ending in an arrow, a tail segment, the gap
// between them for the deviation bar, and the five deviation dots across the middle.
Artwork draw_course_pointer() {
    Canvas canvas(pointer_side, pointer_side);
    cairo_t* cr = canvas.cr();
    const Point c{pointer_side / 2.0, pointer_side / 2.0};
    constexpr double half_width = 2.0;
    constexpr double arrow_base = pointer_reach - 17.0;
    constexpr double arrow_half_width = 9.0;

    canvas.set_colour(pointer_yellow);
    cairo_rectangle(cr, c.x - half_width, c.y - arrow_base, 2.0 * half_width,
                    arrow_base - pointer_gap + 0.5);
    cairo_fill(cr);
    cairo_move_to(cr, c.x, c.y - pointer_reach);
    cairo_line_to(cr, c.x + arrow_half_width, c.y - arrow_base);
    cairo_line_to(cr, c.x + half_width, c.y - arrow_base + 2.0);
    cairo_line_to(cr, c.x - half_width, c.y - arrow_base + 2.0);
    cairo_line_to(cr, c.x - arrow_half_width, c.y - arrow_base);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_rectangle(cr, c.x - half_width, c.y + pointer_gap, 2.0 * half_width,
                    pointer_reach - pointer_gap);
    cairo_fill(cr);

    canvas.set_colour(marking_white);
    cairo_set_line_width(cr, 1.5);
    for (int dot = -2; dot <= 2; ++dot) {
        circle(cr, {c.x + dot * deviation_dot_spacing, c.y}, 3.0);
        cairo_stroke(cr);
    }
    return {"course_pointer.bmp", std::move(canvas)};
}

// The deviation bar: the missing middle of the course pointer's line.
Artwork draw_deviation_bar() {
    Canvas canvas(pointer_side, pointer_side);
    cairo_t* cr = canvas.cr();
    const Point c{pointer_side / 2.0, pointer_side / 2.0};
    constexpr double half_width = 2.0;
    constexpr double half_length = pointer_gap - 2.0;
    canvas.set_colour(pointer_yellow);
    cairo_rectangle(cr, c.x - half_width, c.y - half_length, 2.0 * half_width, 2.0 * half_length);
    cairo_fill(cr);
    return {"deviation_bar.bmp", std::move(canvas)};
}

// The heading bug, pointing right from its pivot at (0, 12): two shoulders either side of a
// notch that opens towards the card's edge, riding on the card's rim.
Artwork draw_heading_bug() {
    constexpr int width = 116;
    constexpr int height = 22;
    Canvas canvas(width, height);
    cairo_t* cr = canvas.cr();
    const double y = 12.5;
    constexpr double inner = 101.0;
    constexpr double outer = 115.5;
    constexpr double half_width = 7.5;
    constexpr double notch_depth = 6.0;
    constexpr double notch_half_width = 3.5;

    cairo_move_to(cr, inner, y - half_width);
    cairo_line_to(cr, outer, y - half_width);
    cairo_line_to(cr, outer, y + half_width);
    cairo_line_to(cr, inner, y + half_width);
    cairo_line_to(cr, inner, y + notch_half_width);
    cairo_line_to(cr, inner + notch_depth, y);
    cairo_line_to(cr, inner, y - notch_half_width);
    cairo_close_path(cr);
    canvas.set_colour(bug_magenta);
    cairo_fill_preserve(cr);
    canvas.set_colour(bug_edge);
    cairo_set_line_width(cr, 0.8);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_stroke(cr);
    return {"heading_bug.bmp", std::move(canvas)};
}

// The bearing pointer, pointing right from its pivot at (82, 7): an arrow head at the right
// end, a forked tail at the left, a grey hub on the pivot.
Artwork draw_bearing_pointer() {
    constexpr int width = 177;
    constexpr int height = 11;
    Canvas canvas(width, height);
    cairo_t* cr = canvas.cr();
    const Point pivot = pixel_centre(82, 7);
    const double y = pivot.y;
    constexpr double head_base = 160.0;
    constexpr double half_height = 3.4;

    canvas.set_colour(bearing_green);
    cairo_rectangle(cr, 6.0, y - 1.1, head_base - 6.0, 2.2);
    cairo_fill(cr);
    cairo_move_to(cr, width - 0.4, y);
    cairo_line_to(cr, head_base, y - half_height);
    cairo_line_to(cr, head_base + 3.0, y);
    cairo_line_to(cr, head_base, y + half_height);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_move_to(cr, 0.4, y - half_height);
    cairo_line_to(cr, 4.0, y - half_height);
    cairo_line_to(cr, 13.0, y);
    cairo_line_to(cr, 4.0, y + half_height);
    cairo_line_to(cr, 0.4, y + half_height);
    cairo_line_to(cr, 7.0, y);
    cairo_close_path(cr);
    cairo_fill(cr);

    canvas.set_colour(hub_grey);
    circle(cr, pivot, half_height);
    cairo_fill(cr);
    canvas.set_colour({70, 72, 76});
    circle(cr, pivot, 1.2);
    cairo_fill(cr);
    return {"bearing_pointer.bmp", std::move(canvas)};
}

// The vertical deviation pointer: a white triangle pointing left.
Artwork draw_vertical_pointer() {
    Canvas canvas(13, 11);
    cairo_t* cr = canvas.cr();
    canvas.set_colour(marking_white);
    cairo_move_to(cr, 0.3, 5.5);
    cairo_line_to(cr, 12.7, 0.3);
    cairo_line_to(cr, 12.7, 10.7);
    cairo_close_path(cr);
    cairo_fill(cr);
    return {"vertical_pointer.bmp", std::move(canvas)};
}

} // namespace

std::vector<Artwork> draw_heli_courseplot() {
    std::vector<Artwork> art;
    art.push_back(draw_face());
    art.push_back(draw_card());
    art.push_back(draw_card_mask());
    art.push_back({"compass_window.bmp", compass_window()});
    art.push_back(draw_heading_bug());
    art.push_back(draw_course_pointer());
    art.push_back(draw_bearing_pointer());
    art.push_back(draw_deviation_bar());
    art.push_back(draw_vertical_pointer());
    return art;
}

} // namespace qx::art
