// The clock's update callbacks: each lights its element and returns its own source value
// unchanged, so the hands' calibration tables alone decide where they point.
#include "gauge.h"

double HOST_CALL lit_face_update(ELEMENT_HEADER* element) {
    return frame_pass_through(element, frame_element<ELEMENT_ICON>(element)->SOURCE_VAR);
}

double HOST_CALL second_hand_update(ELEMENT_HEADER* element) {
    return frame_pass_through(element, frame_element<ELEMENT_NEEDLE>(element)->SOURCE_VAR);
}

double HOST_CALL minute_hand_update(ELEMENT_HEADER* element) {
    return frame_pass_through(element, frame_element<ELEMENT_NEEDLE>(element)->SOURCE_VAR);
}

double HOST_CALL hour_hand_update(ELEMENT_HEADER* element) {
    return frame_pass_through(element, frame_element<ELEMENT_NEEDLE>(element)->SOURCE_VAR);
}
