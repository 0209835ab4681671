// What the VOR/RMI's records and callbacks share: the host variables it reads, its global
// variables (callbacks.cpp), and the update callbacks (callbacks.cpp) that the records
// (records.cpp) point to.
#pragma once

#include "gauge_frame.h"

// The heading, to which the compass card turns.
constexpr uint32_t HEADING_TOKEN = 81;
// The bearings of the single-line and the double-line pointer, in degrees clockwise from the
// top of the gauge.
constexpr uint32_t SINGLE_BEARING_TOKEN = 550;
constexpr uint32_t DOUBLE_BEARING_TOKEN = 59;

// Global copies of the three host variables, refreshed at every panel update in this order.
extern MODULE_VAR rmi_heading;
extern MODULE_VAR rmi_double_bearing;
extern MODULE_VAR rmi_single_bearing;

double HOST_CALL rmi_card_x_update(ELEMENT_HEADER* element);
double HOST_CALL rmi_card_y_update(ELEMENT_HEADER* element);
double HOST_CALL rmi_card_rotation_update(ELEMENT_HEADER* element);
double HOST_CALL rmi_index_update(ELEMENT_HEADER* element);
double HOST_CALL rmi_legend_update(ELEMENT_HEADER* element);
double HOST_CALL rmi_single_pointer_update(ELEMENT_HEADER* element);
double HOST_CALL rmi_double_pointer_update(ELEMENT_HEADER* element);
