// What the altimeter's records and callbacks share: the update callbacks and mouse functions
// (callbacks.cpp) that the records (records.cpp) point to.
#pragma once

#include "gauge_frame.h"

// Face and needles.
double HOST_CALL lit_face_update(ELEMENT_HEADER* element);
double HOST_CALL long_needle_update(ELEMENT_HEADER* element);
double HOST_CALL rim_marker_update(ELEMENT_HEADER* element);

// Digit drums.
double HOST_CALL tens_drum_x_update(ELEMENT_HEADER* element);
double HOST_CALL tens_drum_y_update(ELEMENT_HEADER* element);
double HOST_CALL hundreds_drum_x_update(ELEMENT_HEADER* element);
double HOST_CALL hundreds_drum_y_update(ELEMENT_HEADER* element);
double HOST_CALL thousands_drum_x_update(ELEMENT_HEADER* element);
double HOST_CALL thousands_drum_y_update(ELEMENT_HEADER* element);
double HOST_CALL ten_thousands_drum_x_update(ELEMENT_HEADER* element);
double HOST_CALL ten_thousands_drum_y_update(ELEMENT_HEADER* element);

// Barometric readouts.
double HOST_CALL left_readout_update(ELEMENT_HEADER* element);
double HOST_CALL right_readout_update(ELEMENT_HEADER* element);

// Setting knobs.
int32_t HOST_CALL left_knob_up_click(PIXPOINT* point, uint32_t mouse_flags);
int32_t HOST_CALL left_knob_down_click(PIXPOINT* point, uint32_t mouse_flags);
int32_t HOST_CALL right_knob_up_click(PIXPOINT* point, uint32_t mouse_flags);
int32_t HOST_CALL right_knob_down_click(PIXPOINT* point, uint32_t mouse_flags);
