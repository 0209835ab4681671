// The HSI's mouse rectangles: the tooltip and the two setting knobs. Each knob is two click
// areas, the left half stepping down and the right half stepping up; a click sends the step's
// key event to the host, and holding the button repeats it. The host changes the setting, and
// the gauge sees the new value through its variables at the next update.
#include "courseplot.h"

namespace courseplot {

namespace {

constexpr uint32_t HEADING_SET_DOWN_EVENT = 0x10158;
constexpr uint32_t HEADING_SET_UP_EVENT = 0x10157;
constexpr uint32_t COURSE_UP_EVENT = 0x1007F;
constexpr uint32_t COURSE_DOWN_EVENT = 0x1007E;

constexpr uint32_t KNOB_MOUSE_FLAGS = MOUSE_LEFTSINGLE | MOUSE_DOWN_REPEAT;

// Mouse functions: each sends its key event with the value 0 and reads neither argument.

int32_t HOST_CALL heading_knob_down_click(PIXPOINT*, uint32_t) {
    frame_trigger_key_event(HEADING_SET_DOWN_EVENT);
    return 0;
}

int32_t HOST_CALL heading_knob_up_click(PIXPOINT*, uint32_t) {
    frame_trigger_key_event(HEADING_SET_UP_EVENT);
    return 0;
}

int32_t HOST_CALL course_knob_up_click(PIXPOINT*, uint32_t) {
    frame_trigger_key_event(COURSE_UP_EVENT);
    return 0;
}

int32_t HOST_CALL course_knob_down_click(PIXPOINT*, uint32_t) {
    frame_trigger_key_event(COURSE_DOWN_EVENT);
    return 0;
}

const TOOLTIP_ARGS no_tooltip_args = {.count = 0};

} // namespace

// The course knob's right half comes before its left half.
MOUSERECT mouse_rects[] = {
    {.rect_type = MOUSE_RECT_PARENT, .box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_USER,
     .box = {0, 0, 0, 0},
     .cursor = CURSOR_NONE,
     .target = {.tooltip_text = "HSI"},
     .tooltip_args = &no_tooltip_args},
    {.rect_type = MOUSE_RECT_CHILD,
     .box = {8, 243, 24, 61},
     .cursor = CURSOR_DOWNARROW,
     .mouse_flags = KNOB_MOUSE_FLAGS,
     .target = {.function = heading_knob_down_click}},
    {.rect_type = MOUSE_RECT_CHILD,
     .box = {33, 246, 27, 56},
     .cursor = CURSOR_UPARROW,
     .mouse_flags = KNOB_MOUSE_FLAGS,
     .target = {.function = heading_knob_up_click}},
    {.rect_type = MOUSE_RECT_CHILD,
     .box = {267, 238, 24, 71},
     .cursor = CURSOR_UPARROW,
     .mouse_flags = KNOB_MOUSE_FLAGS,
     .target = {.function = course_knob_up_click}},
    {.rect_type = MOUSE_RECT_CHILD,
     .box = {237, 241, 26, 65},
     .cursor = CURSOR_DOWNARROW,
     .mouse_flags = KNOB_MOUSE_FLAGS,
     .target = {.function = course_knob_down_click}},
    {.rect_type = MOUSE_RECT_END_PARENT, .box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_EOL, .box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
};

} // namespace courseplot
