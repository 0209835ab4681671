// QX_Heli_Weatherscan: the weather radar. A background, the weather picture strip scrolling
// under a window that carries the range arcs, and the beam sweeping across the window from the
// apex of the arcs. Both moving elements show the radar's counters. A tooltip, no clicks.
//
// The records: the element chain with the beam's calibration table, the mouse rectangles, the
// gauge header, and what the gauge inserts into the lifecycle skeleton.
#include "gauge.h"
#include "gauge_records.h"
#include "resources.h"

#include <iterator>

static_assert(STRIP_MASK_BITMAP == STRIP_BITMAP + 1, "a moving image's window is its id + 1");

namespace {

// The strip's first vertical bound lies one beyond the last value of the scroll counter, so
// the counter's wrap to 0 takes the picture one step on, to where its pass began.
constexpr double STRIP_FIRST_BOUND_Y = MOVEMENT_LAST + 1;

// Beam calibration: the left edge of the window, up the centre line, the right edge.
NONLINEARITY beam_table[] = {
    {.point = {4, 88}, .value = 0},    {.point = {43, 65}, .value = 15},
    {.point = {96, 54}, .value = 30},  {.point = {146, 62}, .value = 45},
    {.point = {190, 87}, .value = 60},
};

// Element chain, root first: background, picture strip, beam (on top). Neither moving element
// reads a host variable: their sources are token 0.

extern ELEMENT_MOVING_IMAGE picture_strip;
extern ELEMENT_NEEDLE beam;

ELEMENT_STATIC_IMAGE background =
    frame_static_image(BACKGROUND_BITMAP, {0, 0}, frame_child<picture_strip>);
ELEMENT_MOVING_IMAGE picture_strip =
    frame_moving_image(STRIP_BITMAP, {0, 48}, {NO_VARIABLE, 0.0, 0.0, strip_x_update},
                       {NO_VARIABLE, STRIP_FIRST_BOUND_Y, 0.0, strip_y_update}, frame_child<beam>);
ELEMENT_NEEDLE beam = frame_needle(BEAM_BITMAP, {98, 184}, {0, 3}, NO_VARIABLE, beam_table,
                                   beam_needle_update, frame_no_child);

ELEMENT_HEADER* root_element = &background.header;

// The tooltip and no click area.
MOUSERECT mouse_rects[] = {
    frame_list_rect(MOUSE_RECT_PARENT),
    frame_tooltip_rect("WX Radar"),
    frame_list_rect(MOUSE_RECT_END_PARENT),
    frame_list_rect(MOUSE_RECT_EOL),
};

// The named variables in the order they are published (and withdrawn), and the global
// variable refreshed at every panel update.
const NAMED_VAR named_vars[] = {
    {.name = "pwrbtn", .value = &pwrbtn},     {.name = "rangpos", .value = &rangpos},
    {.name = "movement", .value = &movement}, {.name = "beampos", .value = &beampos},
    {.name = "beamdir", .value = &beamdir},   {.name = "timer1", .value = &timer1},
    {.name = "timer2", .value = &timer2},
};

MODULE_VAR* const global_vars[] = {&scroll_gate};

} // namespace

GAUGEHDR gauge_header = frame_gauge_header("QX_Heli_Weatherscan", &root_element, mouse_rects);

const GAUGE_PLAN gauge_plan = {
    .named_vars = named_vars,
    .named_var_count = std::size(named_vars),
    .global_vars = global_vars,
    .global_var_count = std::size(global_vars),
    .per_update = radar_update,
    .first_draw = radar_first_draw,
    .binds_sound = true,
};
