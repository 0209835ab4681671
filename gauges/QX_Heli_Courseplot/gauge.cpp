// QX_Heli_Courseplot: a helicopter horizontal situation indicator. The gauge header, the global
// variables and what the gauge adds to the lifecycle skeleton: the sound binding and the
// refresh of its three global variables at every panel update.
#include "courseplot.h"

#include <iterator>

namespace courseplot {

MODULE_VAR heading_set = {.token = HEADING_SET_TOKEN};
MODULE_VAR compass_heading = {.token = HEADING_TOKEN};
MODULE_VAR selected_course = {.token = COURSE_TOKEN};

namespace {

MODULE_VAR* const global_vars[] = {&heading_set, &compass_heading, &selected_course};

ELEMENT_HEADER* root_element = &face.header;

} // namespace

} // namespace courseplot

GAUGEHDR gauge_header = {
    .header_version = GAUGE_HEADER_VERSION,
    .gauge_name = "QX_Heli_Courseplot",
    .elements_list = &courseplot::root_element,
    .size_mm = GAUGE_SIZE_MM,
    .mouse_rect = courseplot::mouse_rects,
    .gauge_callback = frame_gauge_callback,
};

const GAUGE_PLAN gauge_plan = {
    .named_vars = nullptr,
    .named_var_count = 0,
    .global_vars = courseplot::global_vars,
    .global_var_count = std::size(courseplot::global_vars),
    .per_update = nullptr,
    .first_draw = nullptr,
    .binds_sound = true,
};
