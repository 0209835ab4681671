// The HSI's global variables, update callbacks and mouse functions.
//
// The card turns with its own copy of the heading. The heading bug, the course pointer and the
// deviation bar show angles relative to the card, computed from the global variables by the
// relative angle rule; the readouts format their own source values; every other callback
// passes its element's own source value through.
#include "gauge.h"

MODULE_VAR heading_set = {.token = HEADING_SET_TOKEN};
MODULE_VAR compass_heading = {.token = HEADING_TOKEN};
MODULE_VAR selected_course = {.token = COURSE_TOKEN};

// ---------------------------------------------------------------------------------------------
// Compass card, pointers and deviation indicators

namespace {

// Relative angle rule: angle + 360 - heading, brought back by one turn when above the
// threshold. One subtraction only, and a strict test: the threshold itself and NaN stay.
constexpr double FULL_TURN = 360.0;
constexpr double POINTER_THRESHOLD = 359.0;
constexpr double DEVIATION_BAR_THRESHOLD = 350.0;

double relative_angle(double angle, double threshold) {
    const double x = angle + FULL_TURN - compass_heading.value;
    return x > threshold ? x - FULL_TURN : x;
}

double lit_relative_angle(ELEMENT_HEADER* element, double angle, double threshold) {
    frame_light(element);
    return relative_angle(angle, threshold);
}

ELEMENT_SPRITE* sprite(ELEMENT_HEADER* element) {
    return frame_element<ELEMENT_SPRITE>(element);
}
ELEMENT_NEEDLE* needle(ELEMENT_HEADER* element) {
    return frame_element<ELEMENT_NEEDLE>(element);
}
ELEMENT_SLIDER* slider(ELEMENT_HEADER* element) {
    return frame_element<ELEMENT_SLIDER>(element);
}

} // namespace

double HOST_CALL card_x_update(ELEMENT_HEADER* element) {
    return frame_pass_through(element, sprite(element)->SOURCE_VAR_X);
}

double HOST_CALL card_y_update(ELEMENT_HEADER* element) {
    return frame_pass_through(element, sprite(element)->SOURCE_VAR_Y);
}

double HOST_CALL card_rotation_update(ELEMENT_HEADER* element) {
    return frame_pass_through(element, sprite(element)->SOURCE_VAR_0);
}

double HOST_CALL heading_bug_update(ELEMENT_HEADER* element) {
    return lit_relative_angle(element, heading_set.value, POINTER_THRESHOLD);
}

double HOST_CALL course_pointer_x_update(ELEMENT_HEADER* element) {
    return frame_pass_through(element, sprite(element)->SOURCE_VAR_X);
}

double HOST_CALL course_pointer_y_update(ELEMENT_HEADER* element) {
    return frame_pass_through(element, sprite(element)->SOURCE_VAR_Y);
}

double HOST_CALL course_pointer_rotation_update(ELEMENT_HEADER* element) {
    return lit_relative_angle(element, selected_course.value, POINTER_THRESHOLD);
}

double HOST_CALL bearing_pointer_update(ELEMENT_HEADER* element) {
    return frame_pass_through(element, needle(element)->SOURCE_VAR);
}

double HOST_CALL deviation_bar_x_update(ELEMENT_HEADER* element) {
    return frame_pass_through(element, sprite(element)->SOURCE_VAR_X);
}

double HOST_CALL deviation_bar_y_update(ELEMENT_HEADER* element) {
    return frame_pass_through(element, sprite(element)->SOURCE_VAR_Y);
}

double HOST_CALL deviation_bar_rotation_update(ELEMENT_HEADER* element) {
    return lit_relative_angle(element, selected_course.value, DEVIATION_BAR_THRESHOLD);
}

double HOST_CALL vertical_pointer_x_update(ELEMENT_HEADER* element) {
    return frame_pass_through(element, slider(element)->SOURCE_VAR_X);
}

double HOST_CALL vertical_pointer_y_update(ELEMENT_HEADER* element) {
    return frame_pass_through(element, slider(element)->SOURCE_VAR_Y);
}

// ---------------------------------------------------------------------------------------------
// Readouts: the heading setting and the course at the bottom, the two distances at the top.
// Each distance window has two text elements on the same spot: a white readout shown for a
// distance above 0, and a red slash pattern, drawn over it, shown for a distance below 0. At 0
// (a negative zero too) and for NaN the window is empty.
//
// Every callback narrows its value to single precision first and tests and formats only the
// narrowed value; it writes its text on every update, whether its element is shown or not.

namespace {

// A whole number of degrees, at least three characters; a distance with one decimal, at least
// four.
constexpr const char* ANGLE_FORMAT = "%03.0f";
constexpr const char* DISTANCE_FORMAT = "%04.1f";
constexpr const char* SLASH_PATTERN = "/ / / / /";

void show_when(ELEMENT_HEADER* element, bool shown) {
    if (shown) {
        frame_show(element);
    } else {
        frame_hide(element);
    }
}

double angle_text(ELEMENT_HEADER* element) {
    frame_format_source(element, ANGLE_FORMAT);
    return 0.0;
}

double distance_text(ELEMENT_HEADER* element) {
    const double distance = frame_format_source(element, DISTANCE_FORMAT);
    show_when(element, distance > 0.0);
    return 0.0;
}

double invalid_distance_pattern(ELEMENT_HEADER* element) {
    const double distance = frame_write_literal(element, SLASH_PATTERN);
    show_when(element, distance < 0.0);
    return 0.0;
}

} // namespace

double HOST_CALL heading_text_update(ELEMENT_HEADER* element) {
    return angle_text(element);
}

double HOST_CALL course_text_update(ELEMENT_HEADER* element) {
    return angle_text(element);
}

double HOST_CALL dme1_text_update(ELEMENT_HEADER* element) {
    return distance_text(element);
}

double HOST_CALL dme2_text_update(ELEMENT_HEADER* element) {
    return distance_text(element);
}

double HOST_CALL dme1_slash_update(ELEMENT_HEADER* element) {
    return invalid_distance_pattern(element);
}

double HOST_CALL dme2_slash_update(ELEMENT_HEADER* element) {
    return invalid_distance_pattern(element);
}

// ---------------------------------------------------------------------------------------------
// The two setting knobs. Each is two click areas, the left half stepping down and the right
// half stepping up; a click sends the step's key event to the host with the value 0, and
// holding the button repeats it. The host changes the setting, and the gauge sees the new value
// through its variables at the next update. Neither argument is read.

namespace {

constexpr uint32_t HEADING_SET_DOWN_EVENT = 0x10158;
constexpr uint32_t HEADING_SET_UP_EVENT = 0x10157;
constexpr uint32_t COURSE_UP_EVENT = 0x1007F;
constexpr uint32_t COURSE_DOWN_EVENT = 0x1007E;

} // namespace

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
