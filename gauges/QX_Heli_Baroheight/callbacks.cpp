// The altimeter's update callbacks and mouse functions. The gauge keeps no state of its own:
// every value comes afresh from its elements' source variables on each update.
#include "gauge.h"

#include <cmath>

// ---------------------------------------------------------------------------------------------
// Face and needles. The lit face and the two needles pass their own source values through
// unchanged: the long needle gets the altitude unreduced (1500 stays 1500), so the needle's
// calibration decides where it points beyond one turn of the dial.

double HOST_CALL lit_face_update(ELEMENT_HEADER* element) {
    return frame_pass_through(element, frame_element<ELEMENT_ICON>(element)->SOURCE_VAR);
}

double HOST_CALL long_needle_update(ELEMENT_HEADER* element) {
    return frame_pass_through(element, frame_element<ELEMENT_NEEDLE>(element)->SOURCE_VAR);
}

double HOST_CALL rim_marker_update(ELEMENT_HEADER* element) {
    return frame_pass_through(element, frame_element<ELEMENT_NEEDLE>(element)->SOURCE_VAR);
}

// ---------------------------------------------------------------------------------------------
// The four digit drums. Each moves only vertically, driven by the altitude of its vertical
// source: the tens and hundreds drums roll with the remainder of the altitude, the thousands
// and ten-thousands drums step by whole digits. Remainders are taken in double precision and
// keep the sign of the altitude, so a negative altitude gives negative drum values, which the
// drums' bounds hold at their zero end.

namespace {

constexpr double TENS_TURN = 100.0;
constexpr double HUNDREDS_TURN = 1000.0;
constexpr double THOUSANDS_PLACE = 1000.0;
constexpr double TEN_THOUSANDS_PLACE = 10000.0;
constexpr double DIGITS_PER_DRUM = 10.0;

// The whole digit of `altitude` at `place` (1000 or 10000): the altitude with its remainder
// below that place taken away, counted in places, modulo 10.
double place_digit(double altitude, double place) {
    const double below = std::fmod(altitude, place);
    return std::fmod((altitude - below) / place, DIGITS_PER_DRUM);
}

ELEMENT_MOVING_IMAGE* drum(ELEMENT_HEADER* element) {
    return frame_element<ELEMENT_MOVING_IMAGE>(element);
}

// Lights the drum and returns its altitude, the value of its vertical source.
double drum_altitude(ELEMENT_HEADER* element) {
    return frame_pass_through(element, drum(element)->SOURCE_VAR_Y);
}

// Lights the drum and returns the value of its horizontal source (token 0), so that no drum
// moves sideways.
double drum_across(ELEMENT_HEADER* element) {
    return frame_pass_through(element, drum(element)->SOURCE_VAR_X);
}

} // namespace

double HOST_CALL tens_drum_x_update(ELEMENT_HEADER* element) {
    return drum_across(element);
}

double HOST_CALL tens_drum_y_update(ELEMENT_HEADER* element) {
    return std::fmod(drum_altitude(element), TENS_TURN);
}

double HOST_CALL hundreds_drum_x_update(ELEMENT_HEADER* element) {
    return drum_across(element);
}

double HOST_CALL hundreds_drum_y_update(ELEMENT_HEADER* element) {
    return std::fmod(drum_altitude(element), HUNDREDS_TURN);
}

double HOST_CALL thousands_drum_x_update(ELEMENT_HEADER* element) {
    return drum_across(element);
}

double HOST_CALL thousands_drum_y_update(ELEMENT_HEADER* element) {
    return place_digit(drum_altitude(element), THOUSANDS_PLACE);
}

double HOST_CALL ten_thousands_drum_x_update(ELEMENT_HEADER* element) {
    return drum_across(element);
}

double HOST_CALL ten_thousands_drum_y_update(ELEMENT_HEADER* element) {
    return place_digit(drum_altitude(element), TEN_THOUSANDS_PLACE);
}

// ---------------------------------------------------------------------------------------------
// The two barometric readouts: the setting of each readout's first source, narrowed to single
// precision and written whole, the left one without decimals and the right one with two.

namespace {

constexpr char LEFT_READOUT_FORMAT[] = "%.0f";
constexpr char RIGHT_READOUT_FORMAT[] = "%05.2f";

double write_setting(ELEMENT_HEADER* element, const char* format) {
    frame_format_source(element, format);
    return 0.0;
}

} // namespace

double HOST_CALL left_readout_update(ELEMENT_HEADER* element) {
    return write_setting(element, LEFT_READOUT_FORMAT);
}

double HOST_CALL right_readout_update(ELEMENT_HEADER* element) {
    return write_setting(element, RIGHT_READOUT_FORMAT);
}

// ---------------------------------------------------------------------------------------------
// The two setting knobs, each split into a decrease half (left) and an increase half (right).
// A click on a half sends that half's key event once; neither the click point nor the mouse
// flags are read.

namespace {

constexpr uint32_t LEFT_KNOB_UP_EVENT = 0x1015B;
constexpr uint32_t LEFT_KNOB_DOWN_EVENT = 0x1015C;
constexpr uint32_t RIGHT_KNOB_UP_EVENT = 0x10164;
constexpr uint32_t RIGHT_KNOB_DOWN_EVENT = 0x10165;

int32_t send_event(uint32_t event_id) {
    frame_trigger_key_event(event_id);
    return 0;
}

} // namespace

int32_t HOST_CALL left_knob_up_click(PIXPOINT*, uint32_t) {
    return send_event(LEFT_KNOB_UP_EVENT);
}

int32_t HOST_CALL left_knob_down_click(PIXPOINT*, uint32_t) {
    return send_event(LEFT_KNOB_DOWN_EVENT);
}

int32_t HOST_CALL right_knob_up_click(PIXPOINT*, uint32_t) {
    return send_event(RIGHT_KNOB_UP_EVENT);
}

int32_t HOST_CALL right_knob_down_click(PIXPOINT*, uint32_t) {
    return send_event(RIGHT_KNOB_DOWN_EVENT);
}
