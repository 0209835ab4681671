// The weather radar's state and its stepping: seven named variables, the host quantity that
// gates scrolling, the scroll and beam steps of every panel update and the reset at the first
// draw. Counters are compared and stepped as unsigned 32-bit numbers, so a value that another
// panel part writes is used as it stands: a negative one is a large unsigned number.
#include "radar_state.h"
#include "gauge_frame.h"

#include <iterator>

namespace {

constexpr uint32_t SCROLL_GATE_TOKEN = 61;
// The strip advances while the gate's value is above this; equality and NaN leave it standing.
constexpr double SCROLL_GATE_THRESHOLD = 50.0;

// A position above this turns the beam down.
constexpr uint32_t BEAM_TURN_DOWN_ABOVE = 59;
constexpr int32_t BEAM_UP = 1;
constexpr int32_t BEAM_DOWN = -1;

// Published for other panel parts; the radar never reads or writes them.
int32_t pwrbtn = 0;
int32_t rangpos = 0;
int32_t timer1 = 0;
int32_t timer2 = 0;

MODULE_VAR scroll_gate = {.token = SCROLL_GATE_TOKEN};

const NAMED_VAR named_vars[] = {
    {.name = "pwrbtn", .value = &pwrbtn},     {.name = "rangpos", .value = &rangpos},
    {.name = "movement", .value = &movement}, {.name = "beampos", .value = &beampos},
    {.name = "beamdir", .value = &beamdir},   {.name = "timer1", .value = &timer1},
    {.name = "timer2", .value = &timer2},
};

MODULE_VAR* const global_vars[] = {&scroll_gate};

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

void per_update() {
    scroll_step();
    beam_step();
}

void first_draw() {
    movement = 0;
    beampos = 0;
    beamdir = 0;
}

} // namespace

int32_t movement = 0;
int32_t beampos = 0;
int32_t beamdir = 0;

void beam_turn_around() {
    if (as_unsigned(beampos) > BEAM_TURN_DOWN_ABOVE) {
        beamdir = BEAM_DOWN;
    }
    if (beampos == 0) {
        beamdir = BEAM_UP;
    }
}

const GAUGE_PLAN gauge_plan = {
    .named_vars = named_vars,
    .named_var_count = std::size(named_vars),
    .global_vars = global_vars,
    .global_var_count = std::size(global_vars),
    .per_update = per_update,
    .first_draw = first_draw,
    .binds_sound = true,
};
