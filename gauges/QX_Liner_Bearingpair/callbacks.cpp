// The VOR/RMI's global variables and update callbacks. The card and both pointers show the
// gauge's own copies of their host variables, refreshed at every panel update, rather than
// their elements' source variables; every value is passed on unchanged.
#include "gauge.h"

MODULE_VAR rmi_heading = {.token = HEADING_TOKEN};
MODULE_VAR rmi_double_bearing = {.token = DOUBLE_BEARING_TOKEN};
MODULE_VAR rmi_single_bearing = {.token = SINGLE_BEARING_TOKEN};

double HOST_CALL rmi_card_x_update(ELEMENT_HEADER* element) {
    return frame_pass_through(element, frame_element<ELEMENT_SPRITE>(element)->SOURCE_VAR_X);
}

double HOST_CALL rmi_card_y_update(ELEMENT_HEADER* element) {
    return frame_pass_through(element, frame_element<ELEMENT_SPRITE>(element)->SOURCE_VAR_Y);
}

double HOST_CALL rmi_card_rotation_update(ELEMENT_HEADER* element) {
    return frame_pass_through(element, rmi_heading);
}

double HOST_CALL rmi_index_update(ELEMENT_HEADER* element) {
    return frame_pass_through(element, frame_element<ELEMENT_ICON>(element)->SOURCE_VAR);
}

double HOST_CALL rmi_legend_update(ELEMENT_HEADER* element) {
    return frame_pass_through(element, frame_element<ELEMENT_ICON>(element)->SOURCE_VAR);
}

double HOST_CALL rmi_single_pointer_update(ELEMENT_HEADER* element) {
    return frame_pass_through(element, rmi_single_bearing);
}

double HOST_CALL rmi_double_pointer_update(ELEMENT_HEADER* element) {
    return frame_pass_through(element, rmi_double_bearing);
}
