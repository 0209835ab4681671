/*
 * Implements the kit's helpers: angle geometry, path builders, flat and shaded fills, and the
 * composite parts drawn from them. Angles are in degrees clockwise from straight up. bearing and
 * polar convert between that convention and points on a grid whose y grows downward. Path builders
 * only add to the current path, and callers fill or stroke it. Composite parts such as the dial
 * and the knob fill discs in a fixed order, so each later fill covers the earlier ones.
 */
#include "kit.h"

#include <cmath>

namespace qx::art {

// atan2 takes (dx, -dy) rather than (y, x), which measures from straight up and turns clockwise on
// a y-down grid. A pixel due right of the centre gives atan2(dx, 0) = 90; one directly above gives
// 0; one due left gives -90.
double bearing(Point centre, Pixel p) {
    const Point c = pixel_centre(p);
    return std::atan2(c.x - centre.x, centre.y - c.y) / degrees_to_radians;
}

// The inverse of bearing: sin drives x and minus cos drives y because y grows downward. For
// example, 90 degrees at radius 10 gives (centre.x + 10, centre.y).
Point polar(Point centre, double degrees, double radius) {
    const double a = degrees * degrees_to_radians;
    return {centre.x + radius * std::sin(a), centre.y - radius * std::cos(a)};
}

void circle(cairo_t* cr, Point centre, double radius) {
    // A new sub-path stops the arc from being joined by a line to whatever point the path already
    // ends at.
    cairo_new_sub_path(cr);
    cairo_arc(cr, centre.x, centre.y, radius, 0.0, 2.0 * std::numbers::pi);
}

void radial_line(cairo_t* cr, Point centre, double degrees, double from, double to) {
    const Point a = polar(centre, degrees, from);
    const Point b = polar(centre, degrees, to);
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
}

void rounded_rectangle(cairo_t* cr, double x, double y, double width, double height,
                       double corner) {
    constexpr double quarter = std::numbers::pi / 2.0;
    // Each cairo_arc joins the previous arc's end with a straight line, so the four corner arcs,
    // traced clockwise from the top right, also produce the four straight edges.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + width - corner, y + corner, corner, -quarter, 0.0);
    cairo_arc(cr, x + width - corner, y + height - corner, corner, 0.0, quarter);
    cairo_arc(cr, x + corner, y + height - corner, corner, quarter, 2.0 * quarter);
    cairo_arc(cr, x + corner, y + corner, corner, 2.0 * quarter, 3.0 * quarter);
    cairo_close_path(cr);
}

void add_stop(cairo_pattern_t* pattern, double offset, Rgb colour, double alpha) {
    // Rgb components run 0 to 255, while cairo expects 0 to 1.
    cairo_pattern_add_color_stop_rgba(pattern, offset, colour.r / 255.0, colour.g / 255.0,
                                      colour.b / 255.0, alpha);
}

Pattern metal_gradient(Point centre, double radius, Shading shading) {
    // The gradient runs along the diagonal, 0.7 of the radius each side of the centre. Parts of
    // the disc beyond those ends take the end colours under cairo's default pad extend.
    Pattern p(cairo_pattern_create_linear(centre.x - 0.7 * radius, centre.y - 0.7 * radius,
                                          centre.x + 0.7 * radius, centre.y + 0.7 * radius));
    add_stop(p.get(), 0.0, shading.upper_left);
    add_stop(p.get(), 1.0, shading.lower_right);
    return p;
}

void paint(Canvas& canvas, Rgb colour) {
    canvas.set_colour(colour);
    cairo_paint(canvas.cr());
}

void fill_disc(Canvas& canvas, Point centre, double radius, Rgb colour) {
    canvas.set_colour(colour);
    circle(canvas.cr(), centre, radius);
    cairo_fill(canvas.cr());
}

void fill_metal_disc(Canvas& canvas, Point centre, const MetalDisc& disc) {
    cairo_t* cr = canvas.cr();
    const Pattern metal = metal_gradient(centre, disc.radius, disc.shading);
    // The gradient is set straight as the source, not through Canvas::set_colour.
    cairo_set_source(cr, metal.get());
    circle(cr, centre, disc.radius);
    cairo_fill(cr);
}

void fill_dome(Canvas& canvas, Point centre, const Dome& dome) {
    cairo_t* cr = canvas.cr();
    // The light runs from the glint circle, up and left of the centre, out to the circle of radius
    // `spread` about the centre. Beyond `spread` the disc stays `dark`.
    Pattern light(cairo_pattern_create_radial(centre.x - dome.glint_offset,
                                              centre.y - dome.glint_offset, dome.glint_radius,
                                              centre.x, centre.y, dome.spread));
    add_stop(light.get(), 0.0, dome.light);
    add_stop(light.get(), 1.0, dome.dark);
    cairo_set_source(cr, light.get());
    circle(cr, centre, dome.radius);
    cairo_fill(cr);
}

void fill_rectangle(Canvas& canvas, Rgb colour, double x, double y, double width, double height) {
    canvas.set_colour(colour);
    cairo_rectangle(canvas.cr(), x, y, width, height);
    cairo_fill(canvas.cr());
}

void fill_rings(Canvas& canvas, Point centre, std::initializer_list<Ring> rings) {
    for (const Ring& ring : rings) {
        // Each disc covers the ones before it, so rings must be listed largest first for all of
        // them to show.
        fill_disc(canvas, centre, ring.radius, ring.colour);
    }
}

void fill_polygon(Canvas& canvas, Rgb colour, std::initializer_list<Point> corners) {
    cairo_t* cr = canvas.cr();
    // Clears any leftover path. With no current point, the first cairo_line_to acts as a move.
    cairo_new_path(cr);
    for (const Point& corner : corners) {
        cairo_line_to(cr, corner.x, corner.y);
    }
    cairo_close_path(cr);
    canvas.set_colour(colour);
    cairo_fill(cr);
}

void fill_crisp(Canvas& canvas, Rgb colour) {
    cairo_t* cr = canvas.cr();
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    canvas.set_colour(colour);
    cairo_fill(cr);
    // Restores smoothing so that later drawing on the same context is antialiased again.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
}

void draw_dial(Canvas& canvas, Point centre, const Dial& dial) {
    cairo_t* cr = canvas.cr();
    fill_metal_disc(canvas, centre, dial.bezel);
    if (dial.inner_slope) {
        fill_metal_disc(canvas, centre, *dial.inner_slope);
        if (dial.crest_light) {
            canvas.set_colour(*dial.crest_light);
            cairo_set_line_width(cr, 0.8);
            // These angles are cairo's, clockwise from the x axis, so 190 to 260 degrees lies
            // along the upper left of the crest.
            cairo_arc(cr, centre.x, centre.y, dial.inner_slope->radius, 190.0 * degrees_to_radians,
                      260.0 * degrees_to_radians);
            cairo_stroke(cr);
        }
    }

    const DialFace& face = dial.face;
    fill_disc(canvas, centre, face.radius, face.colour);
    // Transparent inside radius minus shadow_width, reaching shadow_alpha black at the rim. The
    // pad extend leaves the face's centre untouched.
    Pattern shadow(cairo_pattern_create_radial(centre.x, centre.y, face.radius - face.shadow_width,
                                               centre.x, centre.y, face.radius));
    add_stop(shadow.get(), 0.0, black, 0.0);
    add_stop(shadow.get(), 1.0, black, face.shadow_alpha);
    cairo_set_source(cr, shadow.get());
    circle(cr, centre, face.radius);
    cairo_fill(cr);
}

void draw_knob(Canvas& canvas, Point centre, const Knob& knob) {
    cairo_t* cr = canvas.cr();
    fill_metal_disc(canvas, centre, knob.bushing);

    const Knurl& knurl = knob.knurl;
    cairo_new_path(cr);
    // There are 2 * ridges corners 180 / ridges degrees apart, alternating between outer and root
    // radius, so the ring closes after a full turn. For example, 24 ridges give 48 corners 7.5
    // degrees apart.
    for (int i = 0; i < 2 * knurl.ridges; ++i) {
        const Point p =
            polar(centre, i * 180.0 / knurl.ridges, i % 2 == 0 ? knurl.outer : knurl.root);
        cairo_line_to(cr, p.x, p.y);
    }
    cairo_close_path(cr);
    const Pattern metal = metal_gradient(centre, knurl.outer, knurl.shading);
    cairo_set_source(cr, metal.get());
    cairo_fill(cr);

    // The rim disc is 1.5 pixels wider than the cap, so after the dome covers it, only a ring of
    // that width shows.
    fill_metal_disc(canvas, centre, {knob.cap.radius + 1.5, knob.rim});
    fill_dome(canvas, centre, knob.cap);
}

void stroke_tick(cairo_t* cr, Point centre, double degrees, TickStyle style, double outer) {
    // The cap and width stay set on `cr` for later strokes.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_width(cr, style.width);
    radial_line(cr, centre, degrees, style.inner, outer);
    cairo_stroke(cr);
}

void draw_compass_ticks(cairo_t* cr, Point centre, double outer, TickStyle legend, TickStyle ten,
                        TickStyle five) {
    for (int degrees = 0; degrees < 360; degrees += 5) {
        // Multiples of 30 take `legend`, other multiples of 10 take `ten`, and the rest take
        // `five`. That gives 12, 24 and 36 ticks respectively over 360 degrees.
        const TickStyle& style = degrees % 30 == 0 ? legend : degrees % 10 == 0 ? ten : five;
        stroke_tick(cr, centre, degrees, style, outer);
    }
}

void fill_text(cairo_t* cr, std::string_view text, Point centre) {
    centred_text_path(cr, text, centre.x, centre.y);
    cairo_fill(cr);
}

void draw_text(Canvas& canvas, const Font& font, double size, Rgb colour, std::string_view text,
               Point centre) {
    font.select(canvas.cr(), size);
    canvas.set_colour(colour);
    fill_text(canvas.cr(), text, centre);
}

void fill_numeral_inside(cairo_t* cr, std::string_view text, Point centre, double degrees,
                         double outer) {
    const TextSize size = ink_size(cr, text);
    // Half the ink box's extent along the ray: the half-width projected by sin plus the
    // half-height projected by cos. At 90 degrees this is width / 2, and at 0 it is height / 2.
    // Pulling the centre in by that much lets the ink just meet `outer`.
    const double reach = std::abs(std::sin(degrees * degrees_to_radians)) * size.width / 2.0 +
                         std::abs(std::cos(degrees * degrees_to_radians)) * size.height / 2.0;
    fill_text(cr, text, polar(centre, degrees, outer - reach));
}

void draw_numerals(Canvas& canvas, const std::vector<Numeral>& numerals, double size, Rgb colour,
                   Point centre, double radius, NumeralPlacement placement) {
    cairo_t* cr = canvas.cr();
    // The numerals' face is fixed here, whatever font the caller has selected.
    const Font font("Liberation Sans Narrow", "Bold");
    font.select(cr, size);
    canvas.set_colour(colour);
    for (const Numeral& numeral : numerals) {
        if (placement == NumeralPlacement::inside) {
            fill_numeral_inside(cr, numeral.text, centre, numeral.degrees, radius);
        } else {
            fill_text(cr, numeral.text, polar(centre, numeral.degrees, radius));
        }
    }
}

Canvas round_window_mask(int width, int height, Point centre, double radius) {
    Canvas canvas(width, height);
    // Black everywhere first; the crisp fill then makes the window mask_near_black with no blended
    // edge pixels.
    paint(canvas, black);
    circle(canvas.cr(), centre, radius);
    fill_crisp(canvas, mask_near_black);
    return canvas;
}

Canvas needle_canvas(int width, int height, Rgb ground) {
    Canvas canvas(width, height);
    paint(canvas, ground);
    return canvas;
}

void fill_pointed_bar(Canvas& canvas, const PointedBar& bar, Rgb colour) {
    // The first and last corners lie on the bitmap's left edge, so the bar starts flush with it.
    fill_polygon(canvas, colour,
                 {{0.0, bar.y - bar.base},
                  {bar.shoulder_x, bar.y - bar.shoulder},
                  {bar.tip, bar.y},
                  {bar.shoulder_x, bar.y + bar.shoulder},
                  {0.0, bar.y + bar.base}});
}

void draw_marker_triangle(Canvas& canvas, const MarkerTriangle& marker, Rgb edge,
                          const TriangleInset& inset, Rgb face) {
    const double y = marker.y;
    fill_polygon(canvas, edge,
                 {{marker.apex_x, y},
                  {marker.base_x, y - marker.half_base},
                  {marker.base_x, y + marker.half_base}});
    // The face is drawn over the edge triangle and shrunk by the inset, so the edge colour shows
    // as a border of those widths.
    fill_polygon(canvas, face,
                 {{marker.apex_x + inset.apex, y},
                  {marker.base_x - inset.base, y - marker.half_base + inset.side},
                  {marker.base_x - inset.base, y + marker.half_base - inset.side}});
}

} // namespace qx::art
