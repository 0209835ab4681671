// Bitmaps of the VOR/RMI: the face, the compass card and its mask, the top index, the VOR
// legend and the two bearing pointers.
//
// The dial's centre is the pointers' pivot, (137, 137) on the face; the card turns about
// (137, 136). The face is black but for a short grey line on its top row, so that the panel
// behind shows around the instrument; the card is seen through a round window in its mask,
// which also carries the fixed orange marks at every 45 degrees but the top. The index at the
// top stands over the card's graduations and leaves the numerals below it free, and the
// pointers reach with their heads into the graduations.

#include "artwork.h"
#include "font.h"
#include "kit.h"

#include <array>
#include <cmath>

namespace qx::art {
namespace {

constexpr int face_size = 302, card_size = 264;
constexpr int mask_width = 269, mask_height = 266;

// Where the card's centre lies in the mask's window, which is the gauge's own coordinates.
constexpr Point card_centre_on_gauge = pixel_centre({137, 136});
constexpr Point card_centre = {card_size / 2.0, card_size / 2.0};

// The card darkening towards its rim, its white markings, and the white pointers.
constexpr Rgb card_dark{30, 31, 35}, card_rim_dark{20, 21, 24};
constexpr Rgb marking_white{242, 242, 238}, pointer_white{246, 246, 244};

// Radii on the card, from its centre: the card, the window over it, the ring inside the
// legends, and the circle the legends reach.
constexpr double card_radius = 131.0, window_radius = 129.0, inner_ring = 66.0;
constexpr double numeral_outer = 94.0;

// Black throughout but for a dark grey line of 34 pixels on the top row, centred over the
// index.
Artwork draw_face() {
    Canvas canvas(face_size, face_size);
    paint(canvas, black);
    constexpr int line_length = 34;
    constexpr int line_left = 137 - line_length / 2;
    fill_rectangle(canvas, {70, 70, 72}, line_left, 0, line_length, 1);
    return {"face.bmp", std::move(canvas)};
}

void draw_card_disc(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    paint(canvas, black);
    Pattern disc(cairo_pattern_create_radial(card_centre.x, card_centre.y, inner_ring,
                                             card_centre.x, card_centre.y, card_radius));
    add_stop(disc.get(), 0.0, card_dark);
    add_stop(disc.get(), 1.0, card_rim_dark);
    cairo_set_source(cr, disc.get());
    circle(cr, card_centre, card_radius);
    cairo_fill(cr);
    fill_disc(canvas, card_centre, inner_ring, card_dark);
}

// Graduations every 5 degrees; longer every 10, longest at the legends.
void draw_card_ticks(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    canvas.set_colour(marking_white);
    draw_compass_ticks(cr, card_centre, 129.5, {108.0, 2.4}, {114.0, 1.9}, {121.0, 1.3});
    // A fine ring inside the legends, on which the pointers' shafts cross.
    cairo_set_line_width(cr, 0.8);
    circle(cr, card_centre, inner_ring);
    cairo_stroke(cr);
}

// The legends stand on their radius, their tops towards the rim, as on a compass card.
void draw_card_legends(Canvas& canvas, const Font& letters, const Font& numerals) {
    cairo_t* cr = canvas.cr();
    canvas.set_colour(marking_white);
    for (std::size_t i = 0; i < compass_legends.size(); ++i) {
        const bool cardinal = i % 3 == 0;
        const Font& font = cardinal ? letters : numerals;
        font.select(cr, cardinal ? 21.0 : 19.0);
        const TextSize size = ink_size(cr, compass_legends[i]);
        cairo_save(cr);
        cairo_translate(cr, card_centre.x, card_centre.y);
        cairo_rotate(cr, static_cast<double>(i) * 30.0 * degrees_to_radians);
        centred_text_path(cr, compass_legends[i], 0.0, -(numeral_outer - size.height / 2.0));
        cairo_restore(cr);
        cairo_fill(cr);
    }
}

Artwork draw_card() {
    Canvas canvas(card_size, card_size);
    const Font letters("Liberation Sans", "Bold");
    const Font numerals("Liberation Sans Narrow", "Bold");
    draw_card_disc(canvas);
    draw_card_ticks(canvas);
    draw_card_legends(canvas, letters, numerals);
    return {"card.bmp", std::move(canvas)};
}

// The window through which the card is seen, and the seven fixed orange marks at every 45
// degrees but the top: wedges pointing inwards from the window's edge.
Artwork draw_card_mask() {
    constexpr double mark_outer = 129.6, mark_inner = 116.0, mark_half_width = 4.8;
    Canvas canvas = round_window_mask(mask_width, mask_height, card_centre_on_gauge, window_radius);

    for (int degrees = 45; degrees < 360; degrees += 45) {
        const Point tip = polar(card_centre_on_gauge, degrees, mark_inner);
        const Point outer = polar(card_centre_on_gauge, degrees, mark_outer);
        const double across = (degrees + 90.0) * degrees_to_radians;
        const double dx = mark_half_width * std::sin(across);
        const double dy = -mark_half_width * std::cos(across);
        fill_polygon(canvas, {255, 132, 16},
                     {tip, {outer.x + dx, outer.y + dy}, {outer.x - dx, outer.y - dy}});
    }
    return {"card_mask.bmp", std::move(canvas)};
}

// A white lubber mark over the top of the card: a wedge at the top end narrowing into a slim
// bar that ends above the numerals.
Artwork draw_top_index() {
    constexpr int width = 15;
    constexpr int height = 43;
    Canvas canvas = needle_canvas(width, height, black);
    const double centre = width / 2.0;
    constexpr double bar_half = 1.5;
    fill_polygon(canvas, pointer_white,
                 {{0.5, 0.0},
                  {width - 0.5, 0.0},
                  {centre + bar_half, 15.0},
                  {centre + bar_half, height - 1.5},
                  {centre, height - 0.3},
                  {centre - bar_half, height - 1.5},
                  {centre - bar_half, 15.0}});
    return {"top_index.bmp", std::move(canvas)};
}

// The letters VOR in the lower part of the picture, clear of the pointers' hubs at its centre.
Artwork draw_vor_legend() {
    constexpr int width = 56;
    Canvas canvas = needle_canvas(width, 47, black);
    const Font font("Liberation Sans", "Bold");
    draw_text(canvas, font, 13.0, marking_white, "VOR", {width / 2.0, 38.5});
    return {"vor_legend.bmp", std::move(canvas)};
}

// The single-line pointer, drawn pointing right: a dashed line through the pivot from the tail
// at the left to a solid arrow head near the right end.
Artwork draw_single_pointer() {
    const Point pivot = pixel_centre({80, 10});
    Canvas canvas = needle_canvas(198, 23, black);
    cairo_t* cr = canvas.cr();
    canvas.set_colour(pointer_white);

    constexpr double tip_x = 196.0;
    constexpr double head_base_x = 171.0;
    constexpr double head_half_width = 7.5;
    constexpr double dash_on = 9.0;
    constexpr double dash_off = 5.0;
    // Dashes laid out from the head back to the tail, the first one meeting the head.
    const std::array<double, 2> dashes{dash_on, dash_off};
    cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), 0.0);
    cairo_set_line_width(cr, 2.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_move_to(cr, head_base_x + 3.0, pivot.y);
    cairo_line_to(cr, 2.0, pivot.y);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0.0);

    fill_polygon(canvas, pointer_white,
                 {{tip_x, pivot.y},
                  {head_base_x, pivot.y - head_half_width},
                  {head_base_x + 4.0, pivot.y},
                  {head_base_x, pivot.y + head_half_width}});
    return {"single_pointer.bmp", std::move(canvas)};
}

// The double-line pointer, drawn pointing right: a round hub on the pivot, two parallel shafts
// to an open arrow head at the right end, and a thin single tail to the left.
Artwork draw_double_pointer() {
    const Point pivot = pixel_centre({86, 14});
    Canvas canvas = needle_canvas(190, 27, black);
    cairo_t* cr = canvas.cr();

    constexpr double hub_radius = 7.5, shaft_gap = 3.2, line_width = 1.8;
    constexpr double tip_x = 188.0, head_base_x = 164.0, head_half_width = 10.5;

    canvas.set_colour(pointer_white);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_width(cr, line_width);
    for (const double side : {-1.0, 1.0}) {
        cairo_move_to(cr, pivot.x, pivot.y + side * shaft_gap);
        cairo_line_to(cr, head_base_x, pivot.y + side * shaft_gap);
        cairo_line_to(cr, head_base_x, pivot.y + side * head_half_width);
        cairo_line_to(cr, tip_x, pivot.y);
        cairo_stroke(cr);
    }
    cairo_set_line_width(cr, 1.4);
    cairo_move_to(cr, pivot.x, pivot.y);
    cairo_line_to(cr, 2.0, pivot.y);
    cairo_stroke(cr);

    fill_disc(canvas, pivot, hub_radius, pointer_white);
    fill_dome(canvas, pivot,
              {hub_radius - 1.6, 2.0, 0.5, hub_radius - 1.5, {214, 216, 222}, {92, 94, 100}});
    return {"double_pointer.bmp", std::move(canvas)};
}

} // namespace

std::vector<Artwork> draw_liner_bearingpair() {
    return artworks(draw_face(), draw_card(), draw_card_mask(), draw_top_index(), draw_vor_legend(),
                    draw_single_pointer(), draw_double_pointer());
}

} // namespace qx::art
