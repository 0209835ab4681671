// What the clock's records and callbacks share: the update callbacks (callbacks.cpp) that the
// records (records.cpp) point to.
#pragma once

#include "gauge_frame.h"

double HOST_CALL lit_face_update(ELEMENT_HEADER* element);
double HOST_CALL second_hand_update(ELEMENT_HEADER* element);
double HOST_CALL minute_hand_update(ELEMENT_HEADER* element);
double HOST_CALL hour_hand_update(ELEMENT_HEADER* element);
