// What the HSI's records and callbacks share: the host variables it reads, its global variables
// (callbacks.cpp), and the update callbacks and mouse functions (callbacks.cpp) that the
// records (records.cpp) point to.
#pragma once

#include "gauge_frame.h"

// The host variables the elements show.
constexpr uint32_t HEADING_TOKEN = 81;
constexpr uint32_t HEADING_SET_TOKEN = 107;
constexpr uint32_t COURSE_TOKEN = 854;
constexpr uint32_t BEARING_TOKEN = 39;
constexpr uint32_t LATERAL_DEVIATION_TOKEN = 40;
constexpr uint32_t VERTICAL_DEVIATION_TOKEN = 41;
constexpr uint32_t DME1_TOKEN = 31;
constexpr uint32_t DME2_TOKEN = 35;

// Global copies of host variables, refreshed at every panel update in this order.
extern MODULE_VAR heading_set;
extern MODULE_VAR compass_heading;
extern MODULE_VAR selected_course;

// Compass card, pointers and deviation indicators.
double HOST_CALL card_x_update(ELEMENT_HEADER* element);
double HOST_CALL card_y_update(ELEMENT_HEADER* element);
double HOST_CALL card_rotation_update(ELEMENT_HEADER* element);
double HOST_CALL heading_bug_update(ELEMENT_HEADER* element);
double HOST_CALL course_pointer_x_update(ELEMENT_HEADER* element);
double HOST_CALL course_pointer_y_update(ELEMENT_HEADER* element);
double HOST_CALL course_pointer_rotation_update(ELEMENT_HEADER* element);
double HOST_CALL bearing_pointer_update(ELEMENT_HEADER* element);
double HOST_CALL deviation_bar_x_update(ELEMENT_HEADER* element);
double HOST_CALL deviation_bar_y_update(ELEMENT_HEADER* element);
double HOST_CALL deviation_bar_rotation_update(ELEMENT_HEADER* element);
double HOST_CALL vertical_pointer_x_update(ELEMENT_HEADER* element);
double HOST_CALL vertical_pointer_y_update(ELEMENT_HEADER* element);

// Readouts.
double HOST_CALL heading_text_update(ELEMENT_HEADER* element);
double HOST_CALL course_text_update(ELEMENT_HEADER* element);
double HOST_CALL dme1_text_update(ELEMENT_HEADER* element);
double HOST_CALL dme2_text_update(ELEMENT_HEADER* element);
double HOST_CALL dme1_slash_update(ELEMENT_HEADER* element);
double HOST_CALL dme2_slash_update(ELEMENT_HEADER* element);

// Setting knobs.
int32_t HOST_CALL heading_knob_down_click(PIXPOINT* point, uint32_t mouse_flags);
int32_t HOST_CALL heading_knob_up_click(PIXPOINT* point, uint32_t mouse_flags);
int32_t HOST_CALL course_knob_up_click(PIXPOINT* point, uint32_t mouse_flags);
int32_t HOST_CALL course_knob_down_click(PIXPOINT* point, uint32_t mouse_flags);
