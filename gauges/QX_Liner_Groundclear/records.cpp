// QX_Liner_Groundclear: a radio altimeter reading 0 to 2500 feet: a height pointer, a bug set
// with a two-sided knob, a test button that drives the pointer to 150 feet and shows a red flag,
// and a height alert that the gauge raises and never clears itself.
//
// The records: the element chain with its calibration tables, the mouse rectangles, the gauge
// header, and what the gauge inserts into the lifecycle skeleton.
#include "gauge.h"
#include "gauge_records.h"
#include "resources.h"

#include <iterator>

static_assert(RED_FLAG_BITMAP == FLAG_BITMAP + 1, "the red flag is the flag icon's picture 1");

namespace {

// Both needles turn about this point of the dial.
constexpr PIXPOINT NEEDLE_PIVOT = {153, 164};

// Calibration tables: the point on the dial at which each needle points for a height in feet.
// The first 500 feet take more of the dial than the 2000 after them.

NONLINEARITY height_pointer_table[] = {
    {.point = {153, 64}, .value = 0},    {.point = {206, 81}, .value = 100},
    {.point = {242, 124}, .value = 200}, {.point = {248, 180}, .value = 300},
    {.point = {223, 230}, .value = 400}, {.point = {174, 257}, .value = 500},
    {.point = {93, 242}, .value = 1000}, {.point = {58, 180}, .value = 1500},
    {.point = {66, 127}, .value = 2000}, {.point = {76, 101}, .value = 2500},
};

NONLINEARITY bug_table[] = {
    {.point = {153, 63}, .value = 0},    {.point = {206, 81}, .value = 100},
    {.point = {241, 124}, .value = 200}, {.point = {248, 179}, .value = 300},
    {.point = {223, 229}, .value = 400}, {.point = {175, 257}, .value = 500},
    {.point = {92, 242}, .value = 1000}, {.point = {56, 179}, .value = 1500},
    {.point = {65, 126}, .value = 2000}, {.point = {75, 100}, .value = 2500},
};

// Element chain, root first: dial, height pointer, bug, flag (on top). The needles read the
// global copies of their tokens, not their own source variables.

extern ELEMENT_NEEDLE height_pointer;
extern ELEMENT_NEEDLE bug;
extern ELEMENT_ICON flag;

ELEMENT_STATIC_IMAGE dial = frame_static_image(DIAL_BITMAP, {0, 0}, frame_child<height_pointer>);
ELEMENT_NEEDLE height_pointer =
    frame_needle(HEIGHT_POINTER_BITMAP, NEEDLE_PIVOT, {3, 9}, RADIO_HEIGHT_TOKEN,
                 height_pointer_table, height_needle_update, frame_child<bug>);
ELEMENT_NEEDLE bug = frame_needle(BUG_BITMAP, NEEDLE_PIVOT, {12, 9}, BUG_SETTING_TOKEN, bug_table,
                                  bug_needle_update, frame_child<flag>);
ELEMENT_ICON flag =
    frame_icon(FLAG_BITMAP, {160, 55}, NO_VARIABLE, flag_icon_update, frame_no_child);

ELEMENT_HEADER* root_element = &dial.header;

// The tooltip, then the bug knob's right half (up, repeating while held), its left half (down,
// repeating) and the test button in the plain lower-left corner (once per click).
constexpr uint32_t KNOB_MOUSE_FLAGS = MOUSE_LEFTSINGLE | MOUSE_DOWN_REPEAT;

MOUSERECT mouse_rects[] = {
    frame_list_rect(MOUSE_RECT_PARENT),
    frame_tooltip_rect("Radioaltimeter"),
    frame_child_rect({247, 244, 26, 45}, CURSOR_UPARROW, KNOB_MOUSE_FLAGS, bug_knob_up_click),
    frame_child_rect({218, 241, 23, 51}, CURSOR_DOWNARROW, KNOB_MOUSE_FLAGS, bug_knob_down_click),
    frame_child_rect({9, 235, 56, 56}, CURSOR_HAND, MOUSE_LEFTSINGLE, test_button_click),
    frame_list_rect(MOUSE_RECT_END_PARENT),
    frame_list_rect(MOUSE_RECT_EOL),
};

// Four named variables published in this order, two host variables refreshed in this order.
const NAMED_VAR named_vars[] = {
    {.name = "rabug", .value = &rabug},
    {.name = "ratest", .value = &ratest},
    {.name = "raflag", .value = &raflag},
    {.name = "raltalert", .value = &raltalert},
};

MODULE_VAR* const global_vars[] = {&radio_height, &bug_setting};

} // namespace

GAUGEHDR gauge_header = frame_gauge_header("QX_Liner_Groundclear", &root_element, mouse_rects);

// The named variables and global variables above, the sound module bound, and the named
// variables zeroed at the first draw.
const GAUGE_PLAN gauge_plan = {
    .named_vars = named_vars,
    .named_var_count = std::size(named_vars),
    .global_vars = global_vars,
    .global_var_count = std::size(global_vars),
    .first_draw = clear_named_vars,
    .binds_sound = true,
};
