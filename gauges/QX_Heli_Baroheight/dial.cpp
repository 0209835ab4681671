// The lit face and the two needles pass their own source values through unchanged: the long
// needle gets the altitude unreduced (1500 stays 1500), so the needle's calibration decides
// where it points beyond one turn of the dial.
#include "callbacks.h"

double HOST_CALL lit_face_update(ELEMENT_HEADER* element) {
    return frame_pass_through(element, frame_element<ELEMENT_ICON>(element)->SOURCE_VAR);
}

double HOST_CALL long_needle_update(ELEMENT_HEADER* element) {
    return frame_pass_through(element, frame_element<ELEMENT_NEEDLE>(element)->SOURCE_VAR);
}

double HOST_CALL rim_marker_update(ELEMENT_HEADER* element) {
    return frame_pass_through(element, frame_element<ELEMENT_NEEDLE>(element)->SOURCE_VAR);
}
