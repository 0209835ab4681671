// The weather radar's state and its stepping: seven named variables, the host quantity that
// gates scrolling, the scroll and beam steps of every panel update, the reset at the first draw,
// and the update callbacks that show the counters. Counters are compared and stepped as
// unsigned 32-bit numbers, so a value that another panel part writes is used as it stands: a
// negative one is a large unsigned number.
#include "gauge.h"

int32_t movement = 0;
int32_t beampos = 0;
int32_t beamdir = 0;
int32_t pwrbtn = 0;
int32_t rangpos = 0;
int32_t timer1 = 0;
int32_t timer2 = 0;

namespace {

constexpr uint32_t SCROLL_GATE_TOKEN = 61;
// The strip advances while the gate's value is above this; equality and NaN leave it standing.
constexpr double SCROLL_GATE_THRESHOLD = 50.0;

// A position above this turns the beam down.
constexpr uint32_t BEAM_TURN_DOWN_ABOVE = 59;
constexpr int32_t BEAM_UP = 1;
constexpr int32_t BEAM_DOWN = -1;

uint32_t as_unsigned(int32_t value) {
    return static_cast<uint32_t>(value);
}

// Adds modulo 2^32.
int32_t wrapping_add(int32_t value, int32_t step) {
    return static_cast<int32_t>(as_unsigned(value) + as_unsigned(step));
}

// One step of the picture strip while the gate is open, then the wrap of any value beyond the
// last step back to the start of the picture.
void scroll_step() {
    if (scroll_gate.value > SCROLL_GATE_THRESHOLD) {
        movement = wrapping_add(movement, 1);
    }
    if (as_unsigned(movement) > MOVEMENT_LAST) {
        movement = 0;
    }
}

// The beam moves one step in its direction; the turn-around rule alone keeps it in range.
void beam_step() {
    beampos = wrapping_add(beampos, beamdir);
}

// Turns the beam down once it is beyond its last step up, and up at 0; changes only `beamdir`.
void beam_turn_around() {
    if (as_unsigned(beampos) > BEAM_TURN_DOWN_ABOVE) {
        beamdir = BEAM_DOWN;
    }
    if (beampos == 0) {
        beamdir = BEAM_UP;
    }
}

} // namespace

MODULE_VAR scroll_gate = {.token = SCROLL_GATE_TOKEN};

void radar_update() {
    scroll_step();
    beam_step();
}

void radar_first_draw() {
    movement = 0;
    beampos = 0;
    beamdir = 0;
}

// The beam needle applies the turn-around rule before it shows the position.
double HOST_CALL beam_needle_update(ELEMENT_HEADER* element) {
    frame_light(element);
    beam_turn_around();
    return static_cast<uint32_t>(beampos);
}

double HOST_CALL strip_y_update(ELEMENT_HEADER* element) {
    frame_light(element);
    return static_cast<uint32_t>(movement);
}

// The only source value passed through: the strip's horizontal one (token 0).
double HOST_CALL strip_x_update(ELEMENT_HEADER* element) {
    return frame_pass_through(element, frame_element<ELEMENT_MOVING_IMAGE>(element)->SOURCE_VAR_X);
}
