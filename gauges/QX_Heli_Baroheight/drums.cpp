// The four digit drums. Each moves only vertically, driven by the altitude of its vertical
// source: the tens and hundreds drums roll with the remainder of the altitude, the thousands
// and ten-thousands drums step by whole digits. Remainders are taken in double precision and
// keep the sign of the altitude, so a negative altitude gives negative drum values, which the
// drums' bounds hold at their zero end.
#include "callbacks.h"

#include <cmath>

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
