// Bitmaps of the weather radar: the background, the weather picture strip, the window through
// which the strip is seen, and the beam.
//
// The window's top left corner sits at (0, 48) on the face and the beam turns about (98, 184),
// the apex of the range arcs. The display is the sector between the beam's directions at its
// two ends, so the beam sweeps exactly across it and points up the centre line half way.
//
// The strip scrolls under the window from its bottom (counter 0) to its top (one beyond the
// counter's last value). The picture repeats with the period of that travel, the strip's height
// less the window's, so the window shows the same rows where the counter wraps to 0.

#include "artwork.h"
#include "font.h"
#include "kit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace qx::art {
namespace {

constexpr int face_width = 192, face_height = 220;
constexpr int window_width = 194, window_height = 141;
constexpr int strip_width = 407, strip_height = 1613;
constexpr int beam_width = 129, beam_height = 3;

// Rows after which the strip's picture repeats: its travel under the window.
constexpr int strip_period = strip_height - window_height;

constexpr Pixel window_origin{0, 48};
constexpr Pixel beam_pivot{98, 184};

// Where the beam points at the left end of its sweep, half way (up the centre line) and at the
// right end.
constexpr Pixel sweep_left_point{4, 88};
constexpr Pixel sweep_centre_point{96, 54};
constexpr Pixel sweep_right_point{190, 87};

// Radii of the range arcs 20, 40, 60, 80 and 100, and of the display sector.
constexpr double range_step = 26.0;
constexpr std::array<int, 5> range_labels{20, 40, 60, 80, 100};
constexpr double display_radius = 131.0;

// The panel band with its lit and shaded edges, on near black; the screen and its rim; the
// legends and the own-ship symbol.
constexpr Rgb band_black{6, 6, 7}, panel{30, 33, 38};
constexpr Rgb panel_light{58, 62, 69}, panel_shade{15, 16, 19};
constexpr Rgb screen{3, 5, 7}, screen_rim{74, 80, 88};
constexpr Rgb legend_text{150, 156, 164}, own_ship{226, 228, 232};

// The range arcs and their labels; the weather-mode badge.
constexpr Rgb range_blue{54, 120, 255}, label_blue{110, 168, 255};
constexpr Rgb badge_fill{8, 22, 52}, badge_edge{54, 120, 255}, badge_text{120, 200, 255};

// Echoes of light, moderate and heavy rain.
constexpr Rgb echo_green{24, 188, 54}, echo_yellow{238, 214, 28}, echo_red{228, 40, 30};

// The beam: its bright core row next to the pivot, its body and its dark outer edge.
constexpr Rgb beam_core{120, 180, 255}, beam_body{40, 104, 240}, beam_edge{14, 44, 140};

// The weather-mode badge, in face pixels: its left, top, width and height.
struct Box {
    double x;
    double y;
    double width;
    double height;
};
constexpr Box badge{5.0, 170.0, 30.0, 14.0};

// cairo measures angles clockwise from the x axis; a bearing is clockwise from straight up.
double cairo_angle(double bearing_degrees) {
    return (bearing_degrees - 90.0) * degrees_to_radians;
}

// The pivot and the sweep's directions in the coordinates of a bitmap whose top left corner
// lies at `origin` on the face.
struct Sweep {
    Point apex;
    double left;
    double centre;
    double right;
};

Sweep sweep_seen_from(Pixel origin) {
    const Point on_face = pixel_centre(beam_pivot);
    const Point apex{on_face.x - origin.x, on_face.y - origin.y};
    return {apex, bearing(on_face, sweep_left_point), bearing(on_face, sweep_centre_point),
            bearing(on_face, sweep_right_point)};
}

void sector_path(cairo_t* cr, const Sweep& sweep, double radius) {
    cairo_new_path(cr);
    cairo_move_to(cr, sweep.apex.x, sweep.apex.y);
    cairo_arc(cr, sweep.apex.x, sweep.apex.y, radius, cairo_angle(sweep.left),
              cairo_angle(sweep.right));
    cairo_close_path(cr);
}

// The weather-mode badge: "WX" in a framed tag. Drawn on the background and, at the same place,
// as detail of the window, so the two coincide.
void draw_badge(Canvas& canvas, const Font& font, Pixel origin) {
    const Box box{badge.x - origin.x, badge.y - origin.y, badge.width, badge.height};
    fill_rectangle(canvas, badge_edge, box.x, box.y, box.width, box.height);
    fill_rectangle(canvas, badge_fill, box.x + 1.0, box.y + 1.0, box.width - 2.0, box.height - 2.0);
    draw_text(canvas, font, 10.0, badge_text, "WX",
              {box.x + box.width / 2.0, box.y + box.height / 2.0});
}

// ---------------------------------------------------------------------------------------------
// Background

void draw_panel(Canvas& canvas) {
    constexpr double panel_top = 40.0;
    constexpr double panel_bottom = 198.0;
    paint(canvas, band_black);
    fill_rectangle(canvas, panel, 0.0, panel_top, face_width, panel_bottom - panel_top);
    fill_rectangle(canvas, panel_light, 0.0, panel_top, face_width, 1.0);
    fill_rectangle(canvas, panel_shade, 0.0, panel_bottom - 1.0, face_width, 1.0);
}

// The dark screen behind the display sector, so the strip's black reads as a dark screen, with
// a rim just outside the window.
void draw_screen(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    const Sweep sweep = sweep_seen_from({0, 0});
    canvas.set_colour(screen_rim);
    sector_path(cr, {sweep.apex, sweep.left - 1.2, sweep.centre, sweep.right + 1.2},
                display_radius + 2.0);
    cairo_fill(cr);
    canvas.set_colour(screen);
    sector_path(cr, {sweep.apex, sweep.left - 0.4, sweep.centre, sweep.right + 0.4},
                display_radius + 0.8);
    cairo_fill(cr);
}

// The aircraft's own position: a small upward chevron just below the apex.
void draw_own_ship(Canvas& canvas) {
    const Point apex = pixel_centre(beam_pivot);
    fill_polygon(canvas, own_ship,
                 {{apex.x, apex.y + 1.5},
                  {apex.x + 5.0, apex.y + 10.0},
                  {apex.x, apex.y + 7.5},
                  {apex.x - 5.0, apex.y + 10.0}});
}

// The title at the upper left and the echo colours' legend at the upper right.
void draw_legends(Canvas& canvas, const Font& font) {
    cairo_t* cr = canvas.cr();
    font.select(cr, 10.0);
    canvas.set_colour(legend_text);
    cairo_move_to(cr, 8.0, 24.0);
    cairo_show_text(cr, "WX RADAR");

    constexpr std::array<Rgb, 3> levels{echo_green, echo_yellow, echo_red};
    constexpr double swatch = 9.0;
    constexpr double gap = 3.0;
    const double right = face_width - 8.0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const double x = right - (levels.size() - i) * (swatch + gap) + gap;
        fill_rectangle(canvas, levels[i], x, 15.0, swatch, swatch);
    }
}

Artwork draw_background() {
    Canvas canvas(face_width, face_height);
    const Font bold("DejaVu Sans", "Bold");
    draw_panel(canvas);
    draw_screen(canvas);
    draw_own_ship(canvas);
    draw_legends(canvas, bold);
    draw_badge(canvas, bold, {0, 0});
    return {"background.bmp", std::move(canvas)};
}

// ---------------------------------------------------------------------------------------------
// Window of the picture strip

void draw_window_area(Canvas& canvas, const Sweep& sweep) {
    paint(canvas, black);
    sector_path(canvas.cr(), sweep, display_radius);
    fill_crisp(canvas, mask_near_black);
}

void draw_range_marks(Canvas& canvas, const Font& font, const Sweep& sweep) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    sector_path(cr, sweep, display_radius);
    cairo_clip(cr);

    canvas.set_colour(range_blue);
    cairo_set_line_width(cr, 1.0);
    for (std::size_t i = 0; i < range_labels.size(); ++i) {
        const double radius = range_step * static_cast<double>(i + 1);
        cairo_new_path(cr);
        cairo_arc(cr, sweep.apex.x, sweep.apex.y, radius, cairo_angle(sweep.left),
                  cairo_angle(sweep.right));
        cairo_stroke(cr);
    }

    const Point top = polar(sweep.apex, sweep.centre, range_step * range_labels.size());
    cairo_move_to(cr, sweep.apex.x, sweep.apex.y);
    cairo_line_to(cr, top.x, top.y);
    cairo_stroke(cr);

    // Each range sits just inside its arc, beside the left edge of the display.
    font.select(cr, 8.0);
    canvas.set_colour(label_blue);
    for (std::size_t i = 0; i < range_labels.size(); ++i) {
        const double radius = range_step * static_cast<double>(i + 1);
        const std::string text = std::to_string(range_labels[i]);
        const TextSize size = ink_size(cr, text);
        const double along = sweep.left + (8.0 + size.width) / radius / degrees_to_radians;
        const Point at = polar(sweep.apex, along, radius - 2.5 - size.height / 2.0);
        fill_text(cr, text, at);
    }
    cairo_restore(cr);
}

Artwork draw_window() {
    Canvas canvas(window_width, window_height);
    const Font bold("DejaVu Sans", "Bold");
    const Sweep sweep = sweep_seen_from(window_origin);
    draw_window_area(canvas, sweep);
    draw_range_marks(canvas, bold, sweep);
    draw_badge(canvas, bold, window_origin);
    return {"weather_window.bmp", std::move(canvas)};
}

// ---------------------------------------------------------------------------------------------
// Weather picture strip

// A small deterministic generator, so the picture is the same on every machine.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform in [from, to).
    double uniform(double from, double to) {
        return from + (to - from) * static_cast<double>(next() >> 11) * 0x1.0p-53;
    }

  private:
    std::uint64_t state_;
};

// A field of `width` columns and `period` rows that repeats vertically.
class Field {
  public:
    Field(int width, int period)
        : width_(width), period_(period), values_(static_cast<std::size_t>(width) * period) {}

    int width() const { return width_; }
    int period() const { return period_; }
    double& at(int x, int y) { return values_[index(x, y)]; }
    double at(int x, int y) const { return values_[index(x, y)]; }

  private:
    std::size_t index(int x, int y) const {
        const int row = ((y % period_) + period_) % period_;
        return static_cast<std::size_t>(row) * width_ + x;
    }

    int width_;
    int period_;
    std::vector<double> values_;
};

// An elliptical bump of rain: strongest at its centre, fading with distance.
struct Cell {
    Point centre;
    double major;
    double minor;
    double angle; // of the major axis, in radians
    double peak;
};

void add_cell(Field& field, const Cell& cell) {
    const double reach = 3.0 * cell.major;
    const double c = std::cos(cell.angle);
    const double s = std::sin(cell.angle);
    const int x0 = std::max(0, static_cast<int>(cell.centre.x - reach));
    const int x1 = std::min(field.width() - 1, static_cast<int>(cell.centre.x + reach));
    const int y0 = static_cast<int>(std::floor(cell.centre.y - reach));
    const int y1 = static_cast<int>(std::ceil(cell.centre.y + reach));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const double dx = x + 0.5 - cell.centre.x;
            const double dy = y + 0.5 - cell.centre.y;
            const double u = (dx * c + dy * s) / cell.major;
            const double v = (-dx * s + dy * c) / cell.minor;
            field.at(x, y) += cell.peak * std::exp(-0.5 * (u * u + v * v));
        }
    }
}

// A storm system: a line of convective cells in a wide shield of lighter rain.
struct Storm {
    Point centre;
    double heading; // of the line, in radians
    double length;
    double strength;
};

void add_storm(Field& field, Random& random, const Storm& storm) {
    const double c = std::cos(storm.heading);
    const double s = std::sin(storm.heading);
    add_cell(field, {storm.centre, storm.length * 0.55 + 25.0, random.uniform(22.0, 40.0),
                     storm.heading, 0.30 * storm.strength});
    const int cells = 3 + static_cast<int>(random.uniform(0.0, 6.0));
    for (int i = 0; i < cells; ++i) {
        const double along = random.uniform(-0.5, 0.5) * storm.length;
        const double aside = random.uniform(-9.0, 9.0);
        const Point at{storm.centre.x + along * c - aside * s,
                       storm.centre.y + along * s + aside * c};
        add_cell(field, {at, random.uniform(7.0, 17.0), random.uniform(5.0, 10.0),
                         storm.heading + random.uniform(-0.5, 0.5),
                         random.uniform(0.45, 0.95) * storm.strength});
    }
}

Storm random_storm(const Field& field, Random& random) {
    return {{random.uniform(-20.0, field.width() + 20.0), random.uniform(0.0, field.period())},
            random.uniform(0.0, std::numbers::pi),
            random.uniform(40.0, 170.0),
            random.uniform(0.55, 1.25)};
}

// Smooth noise on a lattice whose rows divide the field's period, so it repeats with it.
double lattice_value(int column, int row, int rows, std::uint64_t seed) {
    const int wrapped = ((row % rows) + rows) % rows;
    Random random(seed ^ (static_cast<std::uint64_t>(column) << 32) ^
                  static_cast<std::uint64_t>(wrapped) * 0x2545F4914F6CDD1Dull);
    return random.uniform(-1.0, 1.0);
}

double smooth(double t) {
    return t * t * (3.0 - 2.0 * t);
}

double noise_at(double x, double y, int spacing, int period, std::uint64_t seed) {
    const int rows = period / spacing;
    const double gx = x / spacing;
    const double gy = y / spacing;
    const int cx = static_cast<int>(std::floor(gx));
    const int cy = static_cast<int>(std::floor(gy));
    const double tx = smooth(gx - cx);
    const double ty = smooth(gy - cy);
    const double top =
        std::lerp(lattice_value(cx, cy, rows, seed), lattice_value(cx + 1, cy, rows, seed), tx);
    const double bottom = std::lerp(lattice_value(cx, cy + 1, rows, seed),
                                    lattice_value(cx + 1, cy + 1, rows, seed), tx);
    return std::lerp(top, bottom, ty);
}

// Ragged edges: the rain field scaled by noise of three sizes.
void roughen(Field& field) {
    constexpr std::array<std::pair<int, double>, 3> octaves{{{32, 0.22}, {16, 0.14}, {8, 0.08}}};
    for (int y = 0; y < field.period(); ++y) {
        for (int x = 0; x < field.width(); ++x) {
            double n = 0.0;
            for (std::size_t o = 0; o < octaves.size(); ++o) {
                n += octaves[o].second * noise_at(x, y, octaves[o].first, field.period(), 17 + o);
            }
            field.at(x, y) *= 1.0 + 2.0 * n;
        }
    }
}

Rgb echo_colour(double rain) {
    if (rain > 1.32) {
        return echo_red;
    }
    if (rain > 0.72) {
        return echo_yellow;
    }
    if (rain > 0.4) {
        return echo_green;
    }
    return black;
}

Field weather_field() {
    static_assert(strip_period % 32 == 0, "the noise lattices must divide the strip's period");
    Field field(strip_width, strip_period);
    Random random(0x5745415448455221ull);
    // A squall line ahead, right of the centre line, where the scrolling starts.
    add_storm(field, random, {{120.0, 44.0}, 0.45, 110.0, 1.1});
    constexpr int storms = 60;
    for (int i = 0; i < storms; ++i) {
        add_storm(field, random, random_storm(field, random));
    }
    roughen(field);
    return field;
}

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};

Artwork draw_strip() {
    const Field field = weather_field();
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, strip_width);
    std::vector<unsigned char> data(static_cast<std::size_t>(stride) * strip_height);
    for (int y = 0; y < strip_height; ++y) {
        auto* row =
            reinterpret_cast<std::uint32_t*>(data.data() + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < strip_width; ++x) {
            const Rgb c = echo_colour(field.at(x, y));
            row[x] = std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
        }
    }
    const std::unique_ptr<cairo_surface_t, SurfaceDeleter> picture(
        cairo_image_surface_create_for_data(data.data(), CAIRO_FORMAT_RGB24, strip_width,
                                            strip_height, stride));

    Canvas canvas(strip_width, strip_height);
    for (const Rgb c : {black, echo_green, echo_yellow, echo_red}) {
        canvas.set_colour(c);
    }
    cairo_set_source_surface(canvas.cr(), picture.get(), 0.0, 0.0);
    cairo_paint(canvas.cr());
    return {"weather_strip.bmp", std::move(canvas)};
}

// ---------------------------------------------------------------------------------------------
// Beam

// A line drawn pointing right along the bitmap's rows, brightest in the bottom row, which lies
// next to the pivot just below the bitmap. It leaves the apex clear.
Artwork draw_beam() {
    Canvas canvas = needle_canvas(beam_width, beam_height, black);
    constexpr double start = 5.0;
    constexpr std::array<Rgb, beam_height> rows{beam_edge, beam_body, beam_core};
    for (int y = 0; y < beam_height; ++y) {
        fill_rectangle(canvas, rows[y], start, y, beam_width - start, 1.0);
    }
    return {"beam.bmp", std::move(canvas)};
}

} // namespace

std::vector<Artwork> draw_heli_weatherscan() {
    return artworks(draw_background(), draw_strip(), draw_window(), draw_beam());
}

} // namespace qx::art
