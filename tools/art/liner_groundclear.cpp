// Bitmaps of the radio altimeter: the dial, the white height pointer, the orange bug, and the
// two pictures of the test flag (all black, and the red flag).
//
// Both needles turn about (153, 164) on the dial, below the middle of the square face, so the
// round dial is centred there rather than on the face. The scale marks and numerals lie on the
// rays from that pivot through the height pointer's calibration points; between two points the
// needle turns evenly, and the minor marks are placed the same way. The flag shows through a
// window in the dial that lies inside the flag icon's picture, clear of the numerals.

#include "artwork.h"
#include "font.h"
#include "kit.h"

#include <array>
#include <string>

namespace qx::art {
namespace {

constexpr int dial_size = 307;

constexpr Point pivot = pixel_centre({153, 164});

// Where the height pointer points, and at how many feet.
struct ScalePoint {
    Pixel at;
    double feet;
};
constexpr std::array<ScalePoint, 10> scale_points{{{{153, 64}, 0},
                                                   {{206, 81}, 100},
                                                   {{242, 124}, 200},
                                                   {{248, 180}, 300},
                                                   {{223, 230}, 400},
                                                   {{174, 257}, 500},
                                                   {{93, 242}, 1000},
                                                   {{58, 180}, 1500},
                                                   {{66, 127}, 2000},
                                                   {{76, 101}, 2500}}};

// The flag icon's picture lies at (160, 55) on the dial; the window it shows through.
constexpr Pixel flag_origin{160, 55};
constexpr int flag_width = 53, flag_height = 61;
constexpr Pixel window_corner{162, 91};
constexpr int window_width = 28, window_height = 24;

// The markings and legends; the bug's orange with its darker edge, on the bug and on the knob.
constexpr Rgb marking{238, 238, 232}, legend_grey{190, 192, 196};
constexpr Rgb bug_orange{255, 136, 0}, bug_edge{176, 76, 0};

// The black dial in its bezel.
constexpr Dial dial{
    .bezel = {134.0, {{164, 166, 172}, {30, 31, 35}}},
    .inner_slope = MetalDisc{130.0, {{28, 29, 33}, {136, 138, 144}}},
    .crest_light = Rgb{206, 208, 214},
    .face = {.radius = 123.0, .colour = {16, 17, 19}, .shadow_width = 6.0, .shadow_alpha = 0.7},
};

// Clockwise angle from straight up, in degrees, of pixel `p` seen from the pivot, in [0, 360).
double dial_bearing(Pixel p) {
    const double degrees = bearing(pivot, p);
    return degrees < 0.0 ? degrees + 360.0 : degrees;
}

// The pointer's angle at `feet` (0 to 2500): between calibration points it turns evenly.
double scale_angle(double feet) {
    std::size_t step = 0;
    while (step + 2 < scale_points.size() && feet > scale_points[step + 1].feet) {
        ++step;
    }
    const ScalePoint& from = scale_points[step];
    const ScalePoint& to = scale_points[step + 1];
    const double share = (feet - from.feet) / (to.feet - from.feet);
    return dial_bearing(from.at) + (dial_bearing(to.at) - dial_bearing(from.at)) * share;
}

// The shadow an instrument part casts on what lies behind it: from `alpha` at `from` to none at
// `to`, about a centre two pixels right of and three below the part's.
void cast_shadow(Canvas& canvas, Point part, double from, double to, double alpha) {
    cairo_t* cr = canvas.cr();
    const Point c{part.x + 2.0, part.y + 3.0};
    Pattern shadow(cairo_pattern_create_radial(c.x, c.y, from, c.x, c.y, to));
    add_stop(shadow.get(), 0.0, black, alpha);
    add_stop(shadow.get(), 1.0, black, 0.0);
    cairo_set_source(cr, shadow.get());
    circle(cr, c, to);
    cairo_fill(cr);
}

// The instrument case: a square plate with rounded corners on pure black, lit from the upper
// left. The lower-left corner, where the test button is, carries nothing.
constexpr double case_corner = 16.0;

void draw_case(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    paint(canvas, black);
    canvas.set_colour({44, 46, 50});
    rounded_rectangle(cr, 0.0, 0.0, dial_size, dial_size, case_corner);
    cairo_fill(cr);

    Pattern sheen(cairo_pattern_create_linear(0.0, 0.0, dial_size, dial_size));
    add_stop(sheen.get(), 0.0, {255, 255, 255}, 0.10);
    add_stop(sheen.get(), 1.0, black, 0.25);
    cairo_set_source(cr, sheen.get());
    rounded_rectangle(cr, 0.5, 0.5, dial_size - 1.0, dial_size - 1.0, case_corner - 0.5);
    cairo_fill(cr);

    canvas.set_colour({84, 86, 92});
    cairo_set_line_width(cr, 1.0);
    rounded_rectangle(cr, 1.5, 1.5, dial_size - 3.0, dial_size - 3.0, case_corner - 1.5);
    cairo_stroke(cr);
}

// A slotted mounting screw.
void draw_screw(Canvas& canvas, Point c, double slot_degrees) {
    cairo_t* cr = canvas.cr();
    constexpr double radius = 7.0;
    fill_metal_disc(canvas, c, {radius + 1.0, {{16, 16, 18}, {96, 98, 104}}});
    fill_metal_disc(canvas, c, {radius, {{170, 172, 178}, {62, 63, 68}}});
    canvas.set_colour({24, 24, 27});
    cairo_set_line_width(cr, 1.6);
    const Point a = polar(c, slot_degrees, radius - 1.0);
    const Point b = polar(c, slot_degrees + 180.0, radius - 1.0);
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    cairo_stroke(cr);
}

// Marks every 50 feet up to 500, every 100 up to 1000 and every 250 up to 2500; the labelled
// heights get long marks.
void draw_scale_marks(Canvas& canvas) {
    constexpr double outer = 107.0;
    constexpr TickStyle labelled{97.0, 2.8}, between{101.5, 1.4};
    canvas.set_colour(marking);
    for (int feet = 0; feet <= 2500;) {
        const bool major = feet <= 500 ? feet % 100 == 0 : feet % 500 == 0;
        stroke_tick(canvas.cr(), pivot, scale_angle(feet), major ? labelled : between, outer);
        feet += feet < 500 ? 50 : feet < 1000 ? 100 : 250;
    }
}

// Heights in hundreds of feet stand upright, each pushed out along its mark's ray until its
// ink touches a circle inside the marks.
void draw_heights(Canvas& canvas) {
    std::vector<Numeral> heights;
    for (const ScalePoint& point : scale_points) {
        heights.push_back(
            {std::to_string(static_cast<int>(point.feet) / 100), dial_bearing(point.at)});
    }
    draw_numerals(canvas, heights, 20.0, marking, pivot, 91.0, NumeralPlacement::inside);
}

void draw_legend(Canvas& canvas, const Font& font) {
    draw_text(canvas, font, 10.0, legend_grey, "RAD ALT", {pivot.x - 34.0, pivot.y - 22.0});
    font.select(canvas.cr(), 9.0);
    fill_text(canvas.cr(), "FEET", {pivot.x, pivot.y + 36.0});
    fill_text(canvas.cr(), "\u00d7100", {pivot.x, pivot.y + 48.0});
}

// The dark window in which the red flag appears, with a thin metal frame.
void draw_flag_window(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    const double x = window_corner.x;
    const double y = window_corner.y;
    fill_rectangle(canvas, {78, 80, 86}, x - 1.0, y - 1.0, window_width + 2.0, window_height + 2.0);
    fill_rectangle(canvas, {9, 9, 10}, x, y, window_width, window_height);
    canvas.set_colour({30, 30, 33});
    cairo_set_line_width(cr, 1.0);
    cairo_move_to(cr, x, y + 0.5);
    cairo_line_to(cr, x + window_width, y + 0.5);
    cairo_stroke(cr);
}

// The bug knob, its two halves the click areas either side of x = 244, with its shadow, and an
// orange index on its cap in the bug's colour.
constexpr Point knob_centre{244.5, 266.5};
constexpr Knob knob{
    .bushing = {27.0, {{18, 18, 20}, {76, 77, 82}}},
    .knurl = {24.5, 22.5, 36, {{180, 182, 188}, {40, 41, 46}}},
    .rim = {{56, 57, 62}, {196, 198, 204}},
    .cap = {16.5, 6.0, 1.0, 17.0, {204, 206, 212}, {70, 71, 77}},
};

void draw_bug_knob(Canvas& canvas) {
    const Point c = knob_centre;
    cast_shadow(canvas, c, knob.bushing.radius - 2.0, knob.bushing.radius + 3.0, 0.6);
    draw_knob(canvas, c, knob);
    fill_polygon(canvas, bug_orange,
                 {{c.x, c.y - 8.0}, {c.x - 4.0, c.y - 14.5}, {c.x + 4.0, c.y - 14.5}});
}

Artwork draw_dial() {
    Canvas canvas(dial_size, dial_size);
    const Font small("DejaVu Sans", "Bold");

    draw_case(canvas);
    draw_screw(canvas, {22.0, 22.0}, 35.0);
    draw_screw(canvas, {dial_size - 22.0, 22.0}, 120.0);
    cast_shadow(canvas, pivot, dial.bezel.radius - 2.0, dial.bezel.radius + 4.0, 0.55);
    draw_dial(canvas, pivot, dial);
    draw_scale_marks(canvas);
    draw_heights(canvas);
    draw_legend(canvas, small);
    draw_flag_window(canvas);
    // The raised boss under the pointer's root; the bug's cap covers its middle.
    fill_metal_disc(canvas, pivot, {11.0, {{92, 94, 100}, {20, 20, 23}}});
    draw_bug_knob(canvas);
    return {"dial.bmp", std::move(canvas)};
}

// The height pointer: white with a grey edge.
constexpr Rgb pointer_white{246, 246, 242}, pointer_edge{150, 152, 156};

// The white height pointer, drawn to the right from its pivot at (3, 9): a straight bar that
// closes to a point at the bitmap's right edge.
Artwork draw_height_pointer() {
    constexpr int width = 100;
    constexpr Point root = pixel_centre({3, 9});
    constexpr double half_width = 2.8;
    constexpr double taper_from = 80.0;
    Canvas canvas = needle_canvas(width, 17, black);

    const double tip = width - 0.3;
    fill_pointed_bar(canvas, {root.y, half_width, taper_from, half_width, tip}, pointer_edge);
    constexpr double inset = 0.8;
    fill_polygon(canvas, pointer_white,
                 {{0.0, root.y - half_width + inset},
                  {taper_from, root.y - half_width + inset},
                  {tip - 3.0 * inset, root.y},
                  {taper_from, root.y + half_width - inset},
                  {0.0, root.y + half_width - inset}});
    return {"height_pointer.bmp", std::move(canvas)};
}

// The bug, drawn to the right from its pivot at (12, 9): an orange triangle at the outer end,
// just beyond the scale marks, pointing in at the scale; and the round cap over the pivot that
// covers the roots of both needles. The cap is shaded in rings only, so it looks the same at
// every angle.
Artwork draw_bug() {
    constexpr int width = 130;
    constexpr Point root = pixel_centre({12, 9});
    Canvas canvas = needle_canvas(width, 22, black);
    draw_marker_triangle(canvas, {root.y, 120.0, width - 0.4, 6.5}, bug_edge, {1.8, 0.9, 1.3},
                         bug_orange);
    fill_rings(
        canvas, root,
        {{8.0, {120, 122, 128}}, {6.6, {38, 39, 43}}, {4.2, {74, 75, 80}}, {1.6, {150, 152, 158}}});
    return {"bug.bmp", std::move(canvas)};
}

// Flag picture 0: nothing to show, entirely black.
Artwork draw_flag_off() {
    return {"flag_off.bmp", needle_canvas(flag_width, flag_height, black)};
}

// Flag picture 1: a red plate that fills the dial's window, lit along its top and left edges.
constexpr Rgb flag_red{214, 34, 26}, flag_light{240, 88, 74}, flag_shade{150, 18, 14};

Artwork draw_flag_on() {
    Canvas canvas = needle_canvas(flag_width, flag_height, black);
    const double x = window_corner.x - flag_origin.x;
    const double y = window_corner.y - flag_origin.y;
    fill_rectangle(canvas, flag_shade, x, y, window_width, window_height);
    fill_rectangle(canvas, flag_light, x, y, window_width - 1.0, window_height - 1.0);
    fill_rectangle(canvas, flag_red, x + 1.0, y + 1.0, window_width - 2.0, window_height - 2.0);
    return {"flag_on.bmp", std::move(canvas)};
}

} // namespace

std::vector<Artwork> draw_liner_groundclear() {
    return artworks(draw_dial(), draw_height_pointer(), draw_bug(), draw_flag_off(),
                    draw_flag_on());
}

} // namespace qx::art
