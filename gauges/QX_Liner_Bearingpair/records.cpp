// QX_Liner_Bearingpair: a combined VOR and radio-magnetic indicator. A compass card turns with
// the heading under a fixed top index; a dashed single-line and a double-line bearing pointer
// turn about the centre over a fixed VOR legend. No clicks, no tooltip, no text; the sound
// module is bound but never plays.
//
// The records: the element chain with its calibration tables, the mouse rectangles, the gauge
// header, and what the gauge inserts into the lifecycle skeleton.
#include "gauge.h"
#include "gauge_records.h"
#include "resources.h"

#include <iterator>

namespace {

// The card turns by its value times this factor about its centre, (137, 136); it does not
// shift.
constexpr double CARD_TURN_SCALE = 1.0;
constexpr PIXPOINT CARD_CENTRE = {137, 136};

// Calibration tables: the point on the face at which a pointer points for each bearing,
// clockwise from the top of the dial.

NONLINEARITY single_pointer_table[] = {
    {.point = {137, 41}, .value = 0},    {.point = {227, 134}, .value = 90},
    {.point = {137, 228}, .value = 180}, {.point = {45, 136}, .value = 270},
    {.point = {133, 41}, .value = 359},
};

NONLINEARITY double_pointer_table[] = {
    {.point = {137, 40}, .value = 0},    {.point = {230, 135}, .value = 90},
    {.point = {137, 228}, .value = 180}, {.point = {44, 136}, .value = 270},
    {.point = {134, 42}, .value = 359},
};

// Element chain, root first: face, compass card, top index, VOR legend, single-line pointer,
// double-line pointer (on top).

extern ELEMENT_SPRITE compass_card;
extern ELEMENT_ICON top_index;
extern ELEMENT_ICON vor_legend;
extern ELEMENT_NEEDLE single_pointer;
extern ELEMENT_NEEDLE double_pointer;

ELEMENT_STATIC_IMAGE face = frame_static_image(FACE_BITMAP, {0, 0}, frame_child<compass_card>);
ELEMENT_SPRITE compass_card = frame_sprite(
    CARD_BITMAP, {0, 0}, CARD_CENTRE, {NO_VARIABLE, 0.0, rmi_card_x_update},
    {NO_VARIABLE, 0.0, rmi_card_y_update},
    {HEADING_TOKEN, CARD_TURN_SCALE, rmi_card_rotation_update}, frame_child<top_index>);
ELEMENT_ICON top_index =
    frame_icon(TOP_INDEX_BITMAP, {130, 0}, NO_VARIABLE, rmi_index_update, frame_child<vor_legend>);
ELEMENT_ICON vor_legend = frame_icon(VOR_LEGEND_BITMAP, {110, 115}, NO_VARIABLE, rmi_legend_update,
                                     frame_child<single_pointer>);
ELEMENT_NEEDLE single_pointer =
    frame_needle(SINGLE_POINTER_BITMAP, {137, 137}, {80, 10}, SINGLE_BEARING_TOKEN,
                 single_pointer_table, rmi_single_pointer_update, frame_child<double_pointer>);
ELEMENT_NEEDLE double_pointer =
    frame_needle(DOUBLE_POINTER_BITMAP, {138, 137}, {86, 14}, DOUBLE_BEARING_TOKEN,
                 double_pointer_table, rmi_double_pointer_update, frame_no_child);

ELEMENT_HEADER* root_element = &face.header;

// No tooltip and no click areas: the frame of a mouse list only.
MOUSERECT mouse_rects[] = {
    frame_list_rect(MOUSE_RECT_PARENT),
    frame_list_rect(MOUSE_RECT_END_PARENT),
    frame_list_rect(MOUSE_RECT_EOL),
};

// Refreshed in this order at every panel update.
MODULE_VAR* const global_vars[] = {&rmi_heading, &rmi_double_bearing, &rmi_single_bearing};

} // namespace

GAUGEHDR gauge_header = frame_gauge_header("QX_Liner_Bearingpair", &root_element, mouse_rects);

// The VOR/RMI binds the sound module and refreshes its three global variables; it has no
// named variables, no per-update work and an empty one-time initialisation.
const GAUGE_PLAN gauge_plan = {
    .global_vars = global_vars,
    .global_var_count = std::size(global_vars),
    .binds_sound = true,
};
