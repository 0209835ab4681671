// QX_Classic_Timepiece: a twelve-hour clock whose hour, minute and second hands show the host's
// clock values, passed through unchanged to calibrated needles. No clicks, no tooltip, no text,
// no sound.
//
// The records: the element chain with its calibration tables, the mouse rectangles, the gauge
// header, and what the gauge inserts into the lifecycle skeleton.
#include "gauge.h"
#include "gauge_records.h"
#include "resources.h"

namespace {

constexpr uint32_t HOUR_TOKEN = 3;
constexpr uint32_t MINUTE_TOKEN = 4;
constexpr uint32_t SECOND_TOKEN = 5;

// Calibration tables: the point on the face at which a hand points for each value.

NONLINEARITY hours_table[] = {
    {.point = {192, 35}, .value = 1},  {.point = {229, 78}, .value = 2},
    {.point = {245, 133}, .value = 3}, {.point = {231, 186}, .value = 4},
    {.point = {192, 226}, .value = 5}, {.point = {136, 245}, .value = 6},
    {.point = {76, 232}, .value = 7},  {.point = {37, 190}, .value = 8},
    {.point = {31, 133}, .value = 9},  {.point = {40, 77}, .value = 10},
    {.point = {85, 45}, .value = 11},  {.point = {133, 19}, .value = 12},
};

NONLINEARITY minutes_table[] = {
    {.point = {136, 21}, .value = 0},   {.point = {192, 35}, .value = 5},
    {.point = {228, 81}, .value = 10},  {.point = {242, 133}, .value = 15},
    {.point = {227, 185}, .value = 20}, {.point = {191, 225}, .value = 25},
    {.point = {136, 236}, .value = 30}, {.point = {84, 223}, .value = 35},
    {.point = {46, 185}, .value = 40},  {.point = {33, 133}, .value = 45},
    {.point = {45, 79}, .value = 50},   {.point = {84, 43}, .value = 55},
    {.point = {133, 18}, .value = 60},
};

NONLINEARITY seconds_table[] = {
    {.point = {135, 20}, .value = 0},   {.point = {230, 79}, .value = 10},
    {.point = {231, 186}, .value = 20}, {.point = {136, 237}, .value = 30},
    {.point = {46, 185}, .value = 40},  {.point = {48, 81}, .value = 50},
    {.point = {133, 19}, .value = 60},
};

// Element chain, root first: face, lit face, second hand, minute hand, hour hand (on top).

extern ELEMENT_ICON lit_face;
extern ELEMENT_NEEDLE second_hand;
extern ELEMENT_NEEDLE minute_hand;
extern ELEMENT_NEEDLE hour_hand;

ELEMENT_STATIC_IMAGE face = frame_static_image(FACE_BITMAP, {0, 0}, frame_child<lit_face>);
ELEMENT_ICON lit_face =
    frame_icon(FACE_BITMAP, {0, 0}, NO_VARIABLE, lit_face_update, frame_child<second_hand>);
ELEMENT_NEEDLE second_hand =
    frame_needle(SECOND_HAND_BITMAP, {139, 136}, {-9, 3}, SECOND_TOKEN, seconds_table,
                 second_hand_update, frame_child<minute_hand>);
ELEMENT_NEEDLE minute_hand =
    frame_needle(MINUTE_HAND_BITMAP, {139, 136}, {-8, 5}, MINUTE_TOKEN, minutes_table,
                 minute_hand_update, frame_child<hour_hand>);
ELEMENT_NEEDLE hour_hand = frame_needle(HOUR_HAND_BITMAP, {139, 135}, {-9, 7}, HOUR_TOKEN,
                                        hours_table, hour_hand_update, frame_no_child);

ELEMENT_HEADER* root_element = &face.header;

// No tooltip and no click areas: the frame of a mouse list only.
MOUSERECT mouse_rects[] = {
    frame_list_rect(MOUSE_RECT_PARENT),
    frame_list_rect(MOUSE_RECT_END_PARENT),
    frame_list_rect(MOUSE_RECT_EOL),
};

} // namespace

GAUGEHDR gauge_header = frame_gauge_header("QX_Classic_Timepiece", &root_element, mouse_rects);

// The clock keeps only the first-draw flag: no named or global variables, no sound.
const GAUGE_PLAN gauge_plan = {};
