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
#include "kit.h"

namespace qx::art {
namespace {

constexpr int face_width = 294, face_height = 314;

// The compass on the face.
constexpr Point compass_centre = pixel_centre({150, 138});
constexpr double compass_window_radius = 107.0; // the dark disc; the masks' window
constexpr double lip_outer_radius = 109.5;      // the metal lip round the disc

// The card: a ring open in the middle.
constexpr int card_width = 214, card_height = 215;
constexpr double card_outer_radius = 105.0, card_inner_radius = 66.0;
// The circle on which the legends are centred.
constexpr double legend_radius = 85.0;

// The course pointer and deviation bar textures.
constexpr int pointer_side = 156;
constexpr double pointer_gap = 40.0; // head and tail segments stop this far from the centre
constexpr double pointer_reach = 72.0;
constexpr double deviation_dot_spacing = 15.8;

// The vertical deviation scale: its middle dot is level with the pointer's centre row at 0.
constexpr double vertical_scale_x = 265.0, vertical_scale_middle_y = 136.5;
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

// The case's paint, the compass disc and the windows' glass; labels and white markings.
constexpr Rgb case_light{62, 64, 68}, case_dark{30, 31, 34};
constexpr Rgb compass_disc{13, 14, 16}, window_glass{7, 7, 8};
constexpr Rgb label_grey{206, 207, 200}, marking_white{238, 238, 232};
// The card's ring and its inner edge.
constexpr Rgb card_ground{32, 33, 36}, card_edge{96, 98, 104};
// The course pointer and the deviation bar; the heading bug; the bearing pointer and its hub.
constexpr Rgb pointer_yellow{250, 208, 32}, bug_magenta{232, 70, 196}, bug_edge{120, 24, 98};
constexpr Rgb bearing_green{64, 212, 96}, hub_grey{150, 152, 158};

// ---------------------------------------------------------------------------------------------
// Face

// The instrument case: a rounded square of dark paint with a bevelled edge.
void draw_case(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    Pattern edge(cairo_pattern_create_linear(0.0, 0.0, face_width, face_height));
    add_stop(edge.get(), 0.0, {104, 106, 112});
    add_stop(edge.get(), 1.0, {18, 18, 20});
    cairo_set_source(cr, edge.get());
    rounded_rectangle(cr, 0.5, 0.5, face_width - 1.0, face_height - 1.0, 16.0);
    cairo_fill(cr);

    Pattern paint(cairo_pattern_create_linear(0.0, 0.0, 0.0, face_height));
    add_stop(paint.get(), 0.0, case_light);
    add_stop(paint.get(), 1.0, case_dark);
    cairo_set_source(cr, paint.get());
    rounded_rectangle(cr, 2.5, 2.5, face_width - 5.0, face_height - 5.0, 14.0);
    cairo_fill(cr);
}

// A label in small capitals, centred at `centre`.
void draw_label(Canvas& canvas, const Font& font, const char* text, Point centre,
                double size = 8.5) {
    draw_text(canvas, font, size, label_grey, text, centre);
}

// A recessed window of dark glass in a thin frame, labelled underneath.
void draw_window(Canvas& canvas, const Font& font, const Window& w) {
    cairo_t* cr = canvas.cr();
    Pattern frame(cairo_pattern_create_linear(0.0, w.y0 - 1.5, 0.0, w.y1 + 1.5));
    add_stop(frame.get(), 0.0, {14, 14, 16});
    add_stop(frame.get(), 1.0, {120, 122, 128});
    cairo_set_source(cr, frame.get());
    rounded_rectangle(cr, w.x0 - 1.5, w.y0 - 1.5, w.x1 - w.x0 + 3.0, w.y1 - w.y0 + 3.0, 4.0);
    cairo_fill(cr);
    canvas.set_colour(window_glass);
    rounded_rectangle(cr, w.x0, w.y0, w.x1 - w.x0, w.y1 - w.y0, 3.0);
    cairo_fill(cr);
    draw_label(canvas, font, w.label, {(w.x0 + w.x1) / 2.0, w.y1 + 8.0});
}

void draw_vertical_scale(Canvas& canvas) {
    for (int dot = -2; dot <= 2; ++dot) {
        fill_disc(canvas, {vertical_scale_x, vertical_scale_middle_y + dot * vertical_dot_spacing},
                  2.4, marking_white);
    }
}

// The two setting knobs, each with a small symbol of what it sets on its cap: the heading knob a
// heading bug, the course knob a course arrow.
constexpr Knob knob{
    .bushing = {23.0, {{12, 12, 14}, {84, 85, 90}}},
    .knurl = {20.0, 18.2, 30, {{120, 122, 128}, {22, 22, 25}}},
    .rim = {{28, 28, 31}, {110, 112, 118}},
    .cap = {13.5, 5.0, 1.0, 14.0, {88, 90, 96}, {34, 35, 38}},
};

void draw_heading_knob_symbol(Canvas& canvas, Point c) {
    fill_polygon(canvas, bug_magenta,
                 {{c.x - 6.0, c.y - 3.0},
                  {c.x - 2.0, c.y - 3.0},
                  {c.x, c.y + 0.5},
                  {c.x + 2.0, c.y - 3.0},
                  {c.x + 6.0, c.y - 3.0},
                  {c.x + 6.0, c.y + 3.5},
                  {c.x - 6.0, c.y + 3.5}});
}

void draw_course_knob_symbol(Canvas& canvas, Point c) {
    fill_polygon(canvas, pointer_yellow,
                 {{c.x, c.y - 8.0},
                  {c.x + 4.5, c.y - 2.5},
                  {c.x + 1.2, c.y - 2.5},
                  {c.x + 1.2, c.y + 8.0},
                  {c.x - 1.2, c.y + 8.0},
                  {c.x - 1.2, c.y - 2.5},
                  {c.x - 4.5, c.y - 2.5}});
}

Artwork draw_face() {
    Canvas canvas(face_width, face_height);
    const Font labels("DejaVu Sans", "Bold");

    draw_case(canvas);
    // The dark compass disc in its metal lip, with a shadow cast by the lip.
    draw_dial(canvas, compass_centre,
              {.bezel = {lip_outer_radius, {{182, 184, 190}, {40, 41, 45}}},
               .inner_slope = std::nullopt,
               .crest_light = std::nullopt,
               .face = {compass_window_radius, compass_disc, 6.0, 0.7}});
    for (const Window& window : {dme1_window, dme2_window, heading_window, course_window}) {
        draw_window(canvas, labels, window);
    }
    draw_vertical_scale(canvas);
    draw_knob(canvas, heading_knob, knob);
    draw_heading_knob_symbol(canvas, heading_knob);
    draw_label(canvas, labels, "HEADING SET", {heading_knob.x + 2.0, 241.0}, 7.5);
    draw_knob(canvas, course_knob, knob);
    draw_course_knob_symbol(canvas, course_knob);
    draw_label(canvas, labels, "COURSE SET", {course_knob.x - 2.0, 241.0}, 7.5);
    return {"face.bmp", std::move(canvas)};
}

// ---------------------------------------------------------------------------------------------
// Compass card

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
    draw_compass_ticks(cr, c, card_outer_radius - 0.5, {96.5, 2.2}, {96.5, 1.3}, {100.5, 1.3});

    // Each legend stands upright when its direction is at the top of the dial.
    for (std::size_t i = 0; i < compass_legends.size(); ++i) {
        const double degrees = 30.0 * static_cast<double>(i);
        const bool cardinal = i % 3 == 0;
        numbers.select(cr, cardinal ? 15.0 : 12.5);
        const Point at = polar(c, degrees, legend_radius);
        cairo_save(cr);
        cairo_translate(cr, at.x, at.y);
        cairo_rotate(cr, degrees * degrees_to_radians);
        centred_text_path(cr, compass_legends[i], 0.0, 0.0);
        cairo_restore(cr);
        cairo_fill(cr);
    }
    return {"card.bmp", std::move(canvas)};
}

// ---------------------------------------------------------------------------------------------
// Masks

// The compass window alone: the near-black disc over the compass, black elsewhere.
Canvas compass_window() {
    return round_window_mask(face_width, face_height, compass_centre, compass_window_radius);
}

// The fixed marks over the card: a triangular lubber mark at the top, bars at every further
// 45 degrees, reaching from the card's ticks over the lip.
void draw_lubber_marks(Canvas& canvas) {
    fill_polygon(canvas, marking_white,
                 {polar(compass_centre, 0.0, 99.0), polar(compass_centre, 3.6, lip_outer_radius),
                  polar(compass_centre, -3.6, lip_outer_radius)});
    for (int degrees = 45; degrees < 360; degrees += 45) {
        stroke_tick(canvas.cr(), compass_centre, degrees, {100.0, 2.5}, lip_outer_radius);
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

    fill_rectangle(canvas, pointer_yellow, c.x - half_width, c.y - arrow_base, 2.0 * half_width,
                   arrow_base - pointer_gap + 0.5);
    fill_polygon(canvas, pointer_yellow,
                 {{c.x, c.y - pointer_reach},
                  {c.x + arrow_half_width, c.y - arrow_base},
                  {c.x + half_width, c.y - arrow_base + 2.0},
                  {c.x - half_width, c.y - arrow_base + 2.0},
                  {c.x - arrow_half_width, c.y - arrow_base}});
    fill_rectangle(canvas, pointer_yellow, c.x - half_width, c.y + pointer_gap, 2.0 * half_width,
                   pointer_reach - pointer_gap);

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
    constexpr double centre = pointer_side / 2.0;
    constexpr double half_width = 2.0;
    constexpr double half_length = pointer_gap - 2.0;
    fill_rectangle(canvas, pointer_yellow, centre - half_width, centre - half_length,
                   2.0 * half_width, 2.0 * half_length);
    return {"deviation_bar.bmp", std::move(canvas)};
}

// The heading bug, pointing right from its pivot at (0, 12): two shoulders either side of a
// notch that opens towards the card's edge, riding on the card's rim.
Artwork draw_heading_bug() {
    Canvas canvas(116, 22);
    cairo_t* cr = canvas.cr();
    const double y = 12.5;
    constexpr double inner = 101.0, outer = 115.5, half_width = 7.5;
    constexpr double notch_depth = 6.0, notch_half_width = 3.5;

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
    Canvas canvas(width, 11);
    const Point pivot = pixel_centre({82, 7});
    const double y = pivot.y;
    constexpr double head_base = 160.0;
    constexpr double half_height = 3.4;

    fill_rectangle(canvas, bearing_green, 6.0, y - 1.1, head_base - 6.0, 2.2);
    fill_polygon(canvas, bearing_green,
                 {{width - 0.4, y},
                  {head_base, y - half_height},
                  {head_base + 3.0, y},
                  {head_base, y + half_height}});
    fill_polygon(canvas, bearing_green,
                 {{0.4, y - half_height},
                  {4.0, y - half_height},
                  {13.0, y},
                  {4.0, y + half_height},
                  {0.4, y + half_height},
                  {7.0, y}});
    fill_rings(canvas, pivot, {{half_height, hub_grey}, {1.2, {70, 72, 76}}});
    return {"bearing_pointer.bmp", std::move(canvas)};
}

// The vertical deviation pointer: a white triangle pointing left.
Artwork draw_vertical_pointer() {
    Canvas canvas(13, 11);
    fill_polygon(canvas, marking_white, {{0.3, 5.5}, {12.7, 0.3}, {12.7, 10.7}});
    return {"vertical_pointer.bmp", std::move(canvas)};
}

} // namespace

std::vector<Artwork> draw_heli_courseplot() {
    return artworks(draw_face(), draw_card(), draw_card_mask(),
                    Artwork{"compass_window.bmp", compass_window()}, draw_heading_bug(),
                    draw_course_pointer(), draw_bearing_pointer(), draw_deviation_bar(),
                    draw_vertical_pointer());
}

} // namespace qx::art
