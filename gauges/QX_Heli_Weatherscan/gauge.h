// What the weather radar's records and callbacks share: its state, the named variables it
// publishes and the host variable that gates its scrolling (callbacks.cpp), and the update
// callbacks and lifecycle work (callbacks.cpp) that the records (records.cpp) point to.
#pragma once

#include "gauge_frame.h"

#include <cstdint>

// Named variables, published under their own names. Counters are unsigned 32-bit numbers kept
// in the 32-bit integers that the host reaches by address.
extern int32_t movement; // scroll counter of the picture strip, 0 to MOVEMENT_LAST
extern int32_t beampos;  // beam position, 0 to 60
extern int32_t beamdir;  // beam direction: +1, 0, or -1 stored with all bits set
// Published for other panel parts; the radar never reads or writes them.
extern int32_t pwrbtn;
extern int32_t rangpos;
extern int32_t timer1;
extern int32_t timer2;

// The global variable whose value above 50 lets the picture scroll.
extern MODULE_VAR scroll_gate;

// The largest value of the scroll counter: one pass through the picture takes
// MOVEMENT_LAST + 1 steps.
constexpr uint32_t MOVEMENT_LAST = 5639;

// Update callbacks.
double HOST_CALL beam_needle_update(ELEMENT_HEADER* element);
double HOST_CALL strip_y_update(ELEMENT_HEADER* element);
double HOST_CALL strip_x_update(ELEMENT_HEADER* element);

// The radar's own work at every panel update (the scroll step, then the beam step) and its
// one-time initialisation at the first draw.
void radar_update();
void radar_first_draw();
