// QX_Heli_Baroheight: the barometric altimeter of a helicopter panel. One altitude drives a long
// needle of 1000 feet per turn and four digit drums; two readouts show the barometric setting
// in two units; a red rim marker follows a second host value; two knobs send key events.
//
// The records: the element chain with its calibration tables, the mouse rectangles, the gauge
// header, and what the gauge inserts into the lifecycle skeleton.
#include "gauge.h"
#include "gauge_records.h"
#include "resources.h"

namespace {

constexpr uint32_t ALTITUDE_TOKEN = 74;
constexpr uint32_t SETTING_NO_DECIMALS_TOKEN = 75;
constexpr uint32_t SETTING_TWO_DECIMALS_TOKEN = 76;
constexpr uint32_t RIM_MARKER_TOKEN = 109;

// Readouts: white digits in the seven-segment face, in boxes 38 pixels tall that reach two
// pixels beyond the 272-pixel face; the left box therefore also covers the right readout's.
constexpr TEXT_BOXES READOUT_BOXES = {.face_width = 272, .box_height = 38};
constexpr TEXT_FONT SEVEN_SEGMENT = {.name = "Quartz", .weight = 100};
constexpr uint32_t WHITE = 0x00ffffff;

// A drum moves only vertically: its horizontal source is token 0 with both bounds 0; its
// vertical source is the altitude, from `first_bound` (the strip's top edge at the window's
// top) down to 0.
constexpr ELEMENT_MOVING_IMAGE drum(int32_t strip, PIXPOINT window, double first_bound,
                                    UPDATE_CALLBACK x_update, UPDATE_CALLBACK y_update,
                                    ELEMENT_LINKS links) {
    return frame_moving_image(strip, window, {NO_VARIABLE, 0.0, 0.0, x_update},
                              {ALTITUDE_TOKEN, first_bound, 0.0, y_update}, links);
}

// Calibration tables: 0 at the top of the dial, 500 at the bottom.

NONLINEARITY long_needle_table[] = {
    {.point = {136, 30}, .value = 0},
    {.point = {136, 249}, .value = 500},
};

NONLINEARITY rim_marker_table[] = {
    {.point = {133, 24}, .value = 0},
    {.point = {134, 252}, .value = 500},
};

// Element chain, root first: face, lit face, the drums from tens to ten-thousands, the long
// needle, the two readouts, and the rim marker on top of everything. The thousands drum's first
// bound is 9.9, not 10: its digit never reaches 10. The ten-thousands drum covers the digits 0
// (a striped flag) to 5; higher digits hold at 5.

extern ELEMENT_ICON lit_face;
extern ELEMENT_MOVING_IMAGE tens_drum;
extern ELEMENT_MOVING_IMAGE hundreds_drum;
extern ELEMENT_MOVING_IMAGE thousands_drum;
extern ELEMENT_MOVING_IMAGE ten_thousands_drum;
extern ELEMENT_NEEDLE long_needle;
extern ELEMENT_STRING left_readout;
extern ELEMENT_STRING right_readout;
extern ELEMENT_NEEDLE rim_marker;

ELEMENT_STATIC_IMAGE face = frame_static_image(FACE_BITMAP, {0, 0}, frame_child<lit_face>);
ELEMENT_ICON lit_face =
    frame_icon(FACE_BITMAP, {0, 0}, NO_VARIABLE, lit_face_update, frame_child<tens_drum>);
ELEMENT_MOVING_IMAGE tens_drum = drum(TENS_STRIP_BITMAP, {155, 88}, 99.0, tens_drum_x_update,
                                      tens_drum_y_update, frame_child<hundreds_drum>);
ELEMENT_MOVING_IMAGE hundreds_drum =
    drum(HUNDREDS_STRIP_BITMAP, {134, 86}, 999.0, hundreds_drum_x_update, hundreds_drum_y_update,
         frame_child<thousands_drum>);
ELEMENT_MOVING_IMAGE thousands_drum =
    drum(THOUSANDS_STRIP_BITMAP, {118, 92}, 9.9, thousands_drum_x_update, thousands_drum_y_update,
         frame_child<ten_thousands_drum>);
ELEMENT_MOVING_IMAGE ten_thousands_drum =
    drum(TEN_THOUSANDS_STRIP_BITMAP, {90, 90}, 5.0, ten_thousands_drum_x_update,
         ten_thousands_drum_y_update, frame_child<long_needle>);
ELEMENT_NEEDLE long_needle =
    frame_needle(LONG_NEEDLE_BITMAP, {132, 136}, {8, 7}, ALTITUDE_TOKEN, long_needle_table,
                 long_needle_update, frame_child<left_readout>);
ELEMENT_STRING left_readout =
    frame_text(READOUT_BOXES, {71, 163}, SETTING_NO_DECIMALS_TOKEN, WHITE, SEVEN_SEGMENT,
               left_readout_update, frame_child<right_readout>);
ELEMENT_STRING right_readout =
    frame_text(READOUT_BOXES, {141, 163}, SETTING_TWO_DECIMALS_TOKEN, WHITE, SEVEN_SEGMENT,
               right_readout_update, frame_child<rim_marker>);
ELEMENT_NEEDLE rim_marker = frame_needle(RIM_MARKER_BITMAP, {132, 136}, {11, 11}, RIM_MARKER_TOKEN,
                                         rim_marker_table, rim_marker_update, frame_no_child);

ELEMENT_HEADER* root_element = &face.header;

// The tooltip, then the two halves of each knob: on both knobs the left half decreases and the
// right half increases. The halves leave gaps between them (x 25 to 28 on the left knob, 238
// and 239 on the right) in which a click does nothing.
MOUSERECT mouse_rects[] = {
    frame_list_rect(MOUSE_RECT_PARENT),
    frame_tooltip_rect("Altimeter"),
    frame_child_rect({29, 227, 32, 44}, CURSOR_UPARROW, MOUSE_LEFTSINGLE, left_knob_up_click),
    frame_child_rect({0, 225, 25, 45}, CURSOR_DOWNARROW, MOUSE_LEFTSINGLE, left_knob_down_click),
    frame_child_rect({240, 220, 29, 49}, CURSOR_UPARROW, MOUSE_LEFTSINGLE, right_knob_up_click),
    frame_child_rect({216, 217, 22, 52}, CURSOR_DOWNARROW, MOUSE_LEFTSINGLE, right_knob_down_click),
    frame_list_rect(MOUSE_RECT_END_PARENT),
    frame_list_rect(MOUSE_RECT_EOL),
};

} // namespace

GAUGEHDR gauge_header = frame_gauge_header("QX_Heli_Baroheight", &root_element, mouse_rects);

// The skeleton alone with the sound module bound: no named or global variables, no work of its
// own per update, an empty one-time initialisation.
const GAUGE_PLAN gauge_plan = {.binds_sound = true};
