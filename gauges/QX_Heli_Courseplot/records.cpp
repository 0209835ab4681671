// QX_Heli_Courseplot: a helicopter horizontal situation indicator. A compass card turns with the
// heading; over it a heading bug, a course pointer with its lateral deviation bar and a bearing
// pointer; beside it a vertical deviation pointer on a five-dot scale; four windows show two
// distances and the heading and course settings; two knobs step the settings.
//
// The records: the element chain with its calibration tables, the mouse rectangles, the gauge
// header, and what the gauge inserts into the lifecycle skeleton.
#include "gauge.h"
#include "gauge_records.h"
#include "resources.h"

#include <iterator>

namespace {

// The centre of the compass on the face: the sprites turn about it and the bearing pointer
// pivots on it. The heading bug pivots two pixels left of and below it.
constexpr PIXPOINT COMPASS_CENTRE = {150, 138};
constexpr PIXPOINT HEADING_BUG_PIVOT = {148, 140};

// The card turns with the heading, the course pointer and the deviation bar against the
// relative course. The deviation bar moves across the pointer by the lateral deviation: 127
// units move it 39.5 pixels against the sprite's x axis. The vertical deviation pointer moves
// 0.3 pixels a unit.
constexpr double CARD_TURN_SCALE = 1.0;
constexpr double POINTER_TURN_SCALE = -1.0;
constexpr double LATERAL_DEVIATION_SCALE = -0.311023622047244;
constexpr double VERTICAL_DEVIATION_SCALE = 0.3;

// Text windows: the top left corners of their boxes, 23 pixels tall, each reaching two pixels
// beyond the 294-pixel face. A readout is white, a distance's invalid pattern red; colours are
// 0x00bbggrr.
constexpr PIXPOINT DME1_WINDOW = {27, 32};
constexpr PIXPOINT DME2_WINDOW = {244, 32};
constexpr PIXPOINT COURSE_WINDOW = {188, 253};
constexpr PIXPOINT HEADING_WINDOW = {82, 253};
constexpr TEXT_BOXES WINDOW_TEXT = {.face_width = 294, .box_height = 23};
constexpr TEXT_FONT READOUT_FONT = {.name = "Times New Roman", .weight = 400};
constexpr TEXT_FONT PATTERN_FONT = {.name = "Arial", .weight = 400};
constexpr uint32_t WHITE = 0x00FFFFFF;
constexpr uint32_t RED = 0x000000FF;

// Calibration tables: the point on the face at which a needle points for each value,
// clockwise from the top of the dial.

NONLINEARITY heading_bug_table[] = {
    {.point = {149, 33}, .value = 0},    {.point = {254, 137}, .value = 90},
    {.point = {149, 237}, .value = 180}, {.point = {48, 137}, .value = 270},
    {.point = {146, 31}, .value = 359},
};

NONLINEARITY bearing_pointer_table[] = {
    {.point = {149, 37}, .value = 0},    {.point = {258, 135}, .value = 90},
    {.point = {149, 238}, .value = 180}, {.point = {51, 138}, .value = 270},
    {.point = {147, 35}, .value = 359},
};

// Element chain, root first: the compass elements, then the readouts with the vertical
// deviation pointer between them. Every picture element is stored filtered, every text element
// without.

extern ELEMENT_SPRITE compass_card;
extern ELEMENT_NEEDLE heading_bug;
extern ELEMENT_SPRITE course_pointer;
extern ELEMENT_NEEDLE bearing_pointer;
extern ELEMENT_SPRITE deviation_bar;
extern ELEMENT_STRING dme1_readout;
extern ELEMENT_STRING dme1_invalid_pattern;
extern ELEMENT_STRING course_readout;
extern ELEMENT_SLIDER vertical_pointer;
extern ELEMENT_STRING dme2_readout;
extern ELEMENT_STRING dme2_invalid_pattern;
extern ELEMENT_STRING heading_readout;

ELEMENT_STATIC_IMAGE face =
    frame_static_image(FACE_BITMAP, {0, 0}, frame_child<compass_card>, FILTERED_DRAW_FLAGS);
ELEMENT_SPRITE compass_card = frame_sprite(
    CARD_BITMAP, {0, 0}, COMPASS_CENTRE, {NO_VARIABLE, 0.0, card_x_update},
    {NO_VARIABLE, 0.0, card_y_update}, {HEADING_TOKEN, CARD_TURN_SCALE, card_rotation_update},
    frame_child<heading_bug>, FILTERED_DRAW_FLAGS);
ELEMENT_NEEDLE heading_bug = frame_needle(HEADING_BUG_BITMAP, HEADING_BUG_PIVOT, {0, 12},
                                          HEADING_SET_TOKEN, heading_bug_table, heading_bug_update,
                                          frame_child<course_pointer>, FILTERED_DRAW_FLAGS);
ELEMENT_SPRITE course_pointer = frame_sprite(
    COURSE_POINTER_BITMAP, {0, 0}, COMPASS_CENTRE, {NO_VARIABLE, 0.0, course_pointer_x_update},
    {NO_VARIABLE, 0.0, course_pointer_y_update},
    {COURSE_TOKEN, POINTER_TURN_SCALE, course_pointer_rotation_update},
    frame_child<bearing_pointer>, FILTERED_DRAW_FLAGS);
ELEMENT_NEEDLE bearing_pointer = frame_needle(
    BEARING_POINTER_BITMAP, COMPASS_CENTRE, {82, 7}, BEARING_TOKEN, bearing_pointer_table,
    bearing_pointer_update, frame_child<deviation_bar>, FILTERED_DRAW_FLAGS);
ELEMENT_SPRITE deviation_bar =
    frame_sprite(DEVIATION_BAR_BITMAP, {0, 0}, COMPASS_CENTRE,
                 {LATERAL_DEVIATION_TOKEN, LATERAL_DEVIATION_SCALE, deviation_bar_x_update},
                 {NO_VARIABLE, 0.0, deviation_bar_y_update},
                 {NO_VARIABLE, POINTER_TURN_SCALE, deviation_bar_rotation_update},
                 frame_child<dme1_readout>, FILTERED_DRAW_FLAGS);
ELEMENT_STRING dme1_readout = frame_text(WINDOW_TEXT, DME1_WINDOW, DME1_TOKEN, WHITE, READOUT_FONT,
                                         dme1_text_update, frame_child<dme1_invalid_pattern>);
ELEMENT_STRING dme1_invalid_pattern =
    frame_text(WINDOW_TEXT, DME1_WINDOW, DME1_TOKEN, RED, PATTERN_FONT, dme1_slash_update,
               frame_child<course_readout>);
ELEMENT_STRING course_readout =
    frame_text(WINDOW_TEXT, COURSE_WINDOW, COURSE_TOKEN, WHITE, READOUT_FONT, course_text_update,
               frame_child<vertical_pointer>);
ELEMENT_SLIDER vertical_pointer =
    frame_slider(VERTICAL_POINTER_BITMAP, {270, 131}, {NO_VARIABLE, 0.0, vertical_pointer_x_update},
                 {VERTICAL_DEVIATION_TOKEN, VERTICAL_DEVIATION_SCALE, vertical_pointer_y_update},
                 frame_child<dme2_readout>, FILTERED_DRAW_FLAGS);
ELEMENT_STRING dme2_readout = frame_text(WINDOW_TEXT, DME2_WINDOW, DME2_TOKEN, WHITE, READOUT_FONT,
                                         dme2_text_update, frame_child<dme2_invalid_pattern>);
ELEMENT_STRING dme2_invalid_pattern =
    frame_text(WINDOW_TEXT, DME2_WINDOW, DME2_TOKEN, RED, PATTERN_FONT, dme2_slash_update,
               frame_child<heading_readout>);
ELEMENT_STRING heading_readout = frame_text(WINDOW_TEXT, HEADING_WINDOW, HEADING_SET_TOKEN, WHITE,
                                            READOUT_FONT, heading_text_update, frame_no_child);

ELEMENT_HEADER* root_element = &face.header;

// The tooltip and the two knobs, each a left half stepping down and a right half stepping up,
// repeating while the button is held. The course knob's right half comes before its left half.
constexpr uint32_t KNOB_MOUSE_FLAGS = MOUSE_LEFTSINGLE | MOUSE_DOWN_REPEAT;

MOUSERECT mouse_rects[] = {
    frame_list_rect(MOUSE_RECT_PARENT),
    frame_tooltip_rect("HSI"),
    frame_child_rect({8, 243, 24, 61}, CURSOR_DOWNARROW, KNOB_MOUSE_FLAGS, heading_knob_down_click),
    frame_child_rect({33, 246, 27, 56}, CURSOR_UPARROW, KNOB_MOUSE_FLAGS, heading_knob_up_click),
    frame_child_rect({267, 238, 24, 71}, CURSOR_UPARROW, KNOB_MOUSE_FLAGS, course_knob_up_click),
    frame_child_rect({237, 241, 26, 65}, CURSOR_DOWNARROW, KNOB_MOUSE_FLAGS,
                     course_knob_down_click),
    frame_list_rect(MOUSE_RECT_END_PARENT),
    frame_list_rect(MOUSE_RECT_EOL),
};

// The global variables, refreshed in this order at every panel update.
MODULE_VAR* const global_vars[] = {&heading_set, &compass_heading, &selected_course};

} // namespace

GAUGEHDR gauge_header = frame_gauge_header("QX_Heli_Courseplot", &root_element, mouse_rects);

// The sound binding and the refresh of the three global variables at every panel update; no
// named variables, no work of its own per update, an empty one-time initialisation.
const GAUGE_PLAN gauge_plan = {
    .global_vars = global_vars,
    .global_var_count = std::size(global_vars),
    .binds_sound = true,
};
