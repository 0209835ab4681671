// The weather radar's state: the counters it publishes as named variables, and the rule that
// turns the beam at the ends of its sweep. The display elements read the counters and apply the
// turn-around rule; the gauge callback steps them.
#pragma once

#include <cstdint>

// Named variables, published under their own names. Counters are unsigned 32-bit numbers kept
// in the 32-bit integers that the host reaches by address.
extern int32_t movement; // scroll counter of the picture strip, 0 to MOVEMENT_LAST
extern int32_t beampos;  // beam position, 0 to 60
extern int32_t beamdir;  // beam direction: +1, 0, or -1 stored with all bits set

// The largest value of the scroll counter: one pass through the picture takes
// MOVEMENT_LAST + 1 steps.
constexpr uint32_t MOVEMENT_LAST = 5639;

// Turns the beam down once it is beyond its last step up, and up at 0; changes only `beamdir`.
void beam_turn_around();
