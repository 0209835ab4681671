#pragma once

// The art kit: what every gauge's bitmaps are drawn with. Geometry on the pixel grid of a gauge
// face, filled shapes in flat colours or metal shading, and the parts several gauges share: a
// bezel, a dial with its rim's shadow, a knurled knob, tick marks, numerals and labels, and the
// shapes of needles. Each gauge's art file chooses sizes and colours and calls these.
//
// Flat colours go through Canvas::set_colour, so that palettising keeps them exactly; the kit
// sets them in the order a caller lists them.

#include "canvas.h"
#include "colour.h"
#include "font.h"

#include <cairo.h>

#include <array>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx::art {

// ---------------------------------------------------------------------------------------------
// Geometry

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

inline constexpr double degrees_to_radians = std::numbers::pi / 180.0;

// Clockwise angle from straight up, in degrees (-180 to 180), of pixel `p` seen from `centre`.
double bearing(Point centre, Pixel p);

// The point `radius` from `centre` in the direction `degrees` clockwise from straight up.
Point polar(Point centre, double degrees, double radius);

// ---------------------------------------------------------------------------------------------
// Paths, added to the current path of `cr`

void circle(cairo_t* cr, Point centre, double radius);
void radial_line(cairo_t* cr, Point centre, double degrees, double from, double to);
void rounded_rectangle(cairo_t* cr, double x, double y, double width, double height, double corner);

// ---------------------------------------------------------------------------------------------
// Gradients

struct PatternDeleter {
    void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
using Pattern = std::unique_ptr<cairo_pattern_t, PatternDeleter>;

void add_stop(cairo_pattern_t* pattern, double offset, Rgb colour, double alpha = 1.0);

// Metal lit from the upper left: the colour at the upper left and at the lower right.
struct Shading {
    Rgb upper_left;
    Rgb lower_right;
};

// A metal shading across a disc of `radius` about `centre`.
Pattern metal_gradient(Point centre, double radius, Shading shading);

// A disc of metal: its radius and its shading.
struct MetalDisc {
    double radius;
    Shading shading;
};

// A domed disc of `radius` lit from the upper left: its highlight lies `glint_offset` up and
// left of the centre, `glint_radius` across, and the light fades to `dark` at `spread` from the
// centre.
struct Dome {
    double radius;
    double glint_offset;
    double glint_radius;
    double spread;
    Rgb light;
    Rgb dark;
};

// ---------------------------------------------------------------------------------------------
// Filled shapes

void paint(Canvas& canvas, Rgb colour);
void fill_disc(Canvas& canvas, Point centre, double radius, Rgb colour);
void fill_metal_disc(Canvas& canvas, Point centre, const MetalDisc& disc);
void fill_dome(Canvas& canvas, Point centre, const Dome& dome);
void fill_rectangle(Canvas& canvas, Rgb colour, double x, double y, double width, double height);

// Concentric discs, each drawn over the one before.
struct Ring {
    double radius;
    Rgb colour;
};
void fill_rings(Canvas& canvas, Point centre, std::initializer_list<Ring> rings);

void fill_polygon(Canvas& canvas, Rgb colour, std::initializer_list<Point> corners);

// Fills the current path without smoothing, so that every pixel is wholly inside or outside:
// the window of a mask, which a blend of its colour and the outside would not mean.
void fill_crisp(Canvas& canvas, Rgb colour);

// A mask black outside a round window of `radius` about `centre`.
Canvas round_window_mask(int width, int height, Point centre, double radius);

// ---------------------------------------------------------------------------------------------
// Instrument parts

// The face of a dial: its radius and colour, and the shadow its bezel casts on it, darkening
// its outer `shadow_width` pixels to `shadow_alpha` at the rim.
struct DialFace {
    double radius;
    Rgb colour;
    double shadow_width;
    double shadow_alpha;
};

// A dial in a raised metal ring, its bezel. The bezel's outer slope catches the light at the
// upper left; its inner slope, where it has one, runs in from the crest and catches the light
// at the lower right, and a crest light, where given, is a thin lit line along the crest at the
// upper left.
struct Dial {
    MetalDisc bezel;
    std::optional<MetalDisc> inner_slope;
    std::optional<Rgb> crest_light;
    DialFace face;
};
void draw_dial(Canvas& canvas, Point centre, const Dial& dial);

// A knurled setting knob seen from the front: a dark bushing, a ring of ridges, and a domed cap
// in a metal rim 1.5 pixels wide.
struct Knurl {
    double outer;
    double root;
    int ridges;
    Shading shading;
};
struct Knob {
    MetalDisc bushing;
    Knurl knurl;
    Shading rim;
    Dome cap;
};
void draw_knob(Canvas& canvas, Point centre, const Knob& knob);

// A kind of tick mark on a scale: the radius it starts from and its width.
struct TickStyle {
    double inner;
    double width;
};

// A tick mark of `style` along the ray from `centre` at `degrees`, out to the scale's `outer`
// radius, cut square at both ends, in the current colour.
void stroke_tick(cairo_t* cr, Point centre, double degrees, TickStyle style, double outer);

// A compass card's graduations about `centre`, every 5 degrees clockwise from north, out to
// `outer`: `legend` ticks every 30 degrees, `ten` ticks at the other tens, `five` ticks between.
void draw_compass_ticks(cairo_t* cr, Point centre, double outer, TickStyle legend, TickStyle ten,
                        TickStyle five);

// The twelve legends of a compass card, every 30 degrees clockwise from north.
inline constexpr std::array<const char*, 12> compass_legends{"N", "3",  "6",  "E", "12", "15",
                                                             "S", "21", "24", "W", "30", "33"};

// ---------------------------------------------------------------------------------------------
// Text

// Fills `text`, in the current font and colour, with the centre of its ink at `centre`.
void fill_text(cairo_t* cr, std::string_view text, Point centre);

// Fills `text` in `font` at `size` pixels, in `colour`, with the centre of its ink at `centre`.
void draw_text(Canvas& canvas, const Font& font, double size, Rgb colour, std::string_view text,
               Point centre);

// Fills a numeral upright on the ray from `centre` at `degrees`, as far out along the ray as
// lets its ink touch the circle of radius `outer` from inside.
void fill_numeral_inside(cairo_t* cr, std::string_view text, Point centre, double degrees,
                         double outer);

// A numeral of a dial: its text and the direction of the ray it stands on, clockwise from
// straight up.
struct Numeral {
    std::string text;
    double degrees;
};

// Where numerals stand on their rays: centred on the circle, or as far out as lets their ink
// touch it from inside.
enum class NumeralPlacement { centred_on, inside };

// A dial's numerals, upright, in the numerals' face (Liberation Sans Narrow Bold) at `size`
// pixels, in `colour`, each on its ray from `centre` placed against the circle of `radius`.
void draw_numerals(Canvas& canvas, const std::vector<Numeral>& numerals, double size, Rgb colour,
                   Point centre, double radius, NumeralPlacement placement);

// ---------------------------------------------------------------------------------------------
// Needles, drawn pointing right along a row of their bitmap

// A canvas of a needle's size painted in `ground`, the colour around the needle's shape.
Canvas needle_canvas(int width, int height, Rgb ground);

// A bar along row `y` that leaves the bitmap's left edge `base` pixels either side of the row,
// is `shoulder` either side at `shoulder_x`, and closes to a point at `tip`.
struct PointedBar {
    double y;
    double base;
    double shoulder_x;
    double shoulder;
    double tip;
};
void fill_pointed_bar(Canvas& canvas, const PointedBar& bar, Rgb colour);

// A marker on row `y` whose point, at `apex_x`, faces the needle's pivot and whose base,
// `half_base` either side of the row, stands at `base_x`.
struct MarkerTriangle {
    double y;
    double apex_x;
    double base_x;
    double half_base;
};
// The marker's face inside its edge: its point `apex` further out, its base `base` further in,
// `side` narrower on each side.
struct TriangleInset {
    double apex;
    double base;
    double side;
};
void draw_marker_triangle(Canvas& canvas, const MarkerTriangle& marker, Rgb edge,
                          const TriangleInset& inset, Rgb face);

} // namespace qx::art
