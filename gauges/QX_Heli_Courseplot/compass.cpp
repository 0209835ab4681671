// The HSI's compass, pointers and deviation indicators: the face, the compass card, the heading
// bug, the course pointer, the bearing pointer, the deviation bar and the vertical deviation
// pointer, with their update callbacks.
//
// The card turns with its own copy of the heading. The heading bug, the course pointer and the
// deviation bar show angles relative to the card, computed from the global variables by the
// relative angle rule; every other callback passes its element's own source value through.
#include "courseplot.h"
#include "resources.h"

#include <iterator>

namespace courseplot {

namespace {

// The centre of the compass on the face: the sprites turn about it and the bearing pointer
// pivots on it. The heading bug pivots two pixels left of and below it.
constexpr PIXPOINT COMPASS_CENTRE = {150, 138};
constexpr PIXPOINT HEADING_BUG_PIVOT = {148, 140};

constexpr double CARD_TURN_SCALE = 1.0;
constexpr double POINTER_TURN_SCALE = -1.0;
constexpr double NO_SCALE = 0.0;
constexpr float TEXTURE_SCALE = 1.0f;
// Pixels of sideways travel of the deviation bar per unit of lateral deviation: 127 units move
// it 39.5 pixels against the sprite's x axis.
constexpr double LATERAL_DEVIATION_SCALE = -0.311023622047244;
// Pixels of travel of the vertical deviation pointer per unit of vertical deviation.
constexpr double VERTICAL_DEVIATION_SCALE = 0.3;

// Relative angle rule: angle + 360 - heading, brought back by one turn when above the
// threshold. One subtraction only, and a strict test: the threshold itself and NaN stay.
constexpr double FULL_TURN = 360.0;
constexpr double POINTER_THRESHOLD = 359.0;
constexpr double DEVIATION_BAR_THRESHOLD = 350.0;

double relative_angle(double angle, double threshold) {
    const double x = angle + FULL_TURN - compass_heading.value;
    return x > threshold ? x - FULL_TURN : x;
}

double lit_relative_angle(ELEMENT_HEADER* element, double angle, double threshold) {
    frame_light(element);
    return relative_angle(angle, threshold);
}

ELEMENT_SPRITE* sprite(ELEMENT_HEADER* element) {
    return frame_element<ELEMENT_SPRITE>(element);
}
ELEMENT_NEEDLE* needle(ELEMENT_HEADER* element) {
    return frame_element<ELEMENT_NEEDLE>(element);
}
ELEMENT_SLIDER* slider(ELEMENT_HEADER* element) {
    return frame_element<ELEMENT_SLIDER>(element);
}

// Update callbacks.

double HOST_CALL card_x_update(ELEMENT_HEADER* element) {
    return frame_pass_through(element, sprite(element)->SOURCE_VAR_X);
}

double HOST_CALL card_y_update(ELEMENT_HEADER* element) {
    return frame_pass_through(element, sprite(element)->SOURCE_VAR_Y);
}

double HOST_CALL card_rotation_update(ELEMENT_HEADER* element) {
    return frame_pass_through(element, sprite(element)->SOURCE_VAR_0);
}

double HOST_CALL heading_bug_update(ELEMENT_HEADER* element) {
    return lit_relative_angle(element, heading_set.value, POINTER_THRESHOLD);
}

double HOST_CALL course_pointer_x_update(ELEMENT_HEADER* element) {
    return frame_pass_through(element, sprite(element)->SOURCE_VAR_X);
}

double HOST_CALL course_pointer_y_update(ELEMENT_HEADER* element) {
    return frame_pass_through(element, sprite(element)->SOURCE_VAR_Y);
}

double HOST_CALL course_pointer_rotation_update(ELEMENT_HEADER* element) {
    return lit_relative_angle(element, selected_course.value, POINTER_THRESHOLD);
}

double HOST_CALL bearing_pointer_update(ELEMENT_HEADER* element) {
    return frame_pass_through(element, needle(element)->SOURCE_VAR);
}

double HOST_CALL deviation_bar_x_update(ELEMENT_HEADER* element) {
    return frame_pass_through(element, sprite(element)->SOURCE_VAR_X);
}

double HOST_CALL deviation_bar_y_update(ELEMENT_HEADER* element) {
    return frame_pass_through(element, sprite(element)->SOURCE_VAR_Y);
}

double HOST_CALL deviation_bar_rotation_update(ELEMENT_HEADER* element) {
    return lit_relative_angle(element, selected_course.value, DEVIATION_BAR_THRESHOLD);
}

double HOST_CALL vertical_pointer_x_update(ELEMENT_HEADER* element) {
    return frame_pass_through(element, slider(element)->SOURCE_VAR_X);
}

double HOST_CALL vertical_pointer_y_update(ELEMENT_HEADER* element) {
    return frame_pass_through(element, slider(element)->SOURCE_VAR_Y);
}

// Calibration tables: the point on the face at which a needle points for each value,
// clockwise from the top of the dial.

NONLINEARITY heading_bug_table[] = {
    {.point = {149, 33}, .value = 0},    {.point = {254, 137}, .value = 90},
    {.point = {149, 237}, .value = 180}, {.point = {48, 137}, .value = 270},
    {.point = {146, 31}, .value = 359},
};

NONLINEARITY bearing_pointer_table[] = {
    {.point = {149, 37}, .value = 0},    {.point = {258, 135}, .value = 90},
    {.point = {149, 238}, .value = 180}, {.point = {51, 138}, .value = 270},
    {.point = {147, 35}, .value = 359},
};

// Children and failure lists of this file's elements.

ELEMENT_HEADER* face_children[] = {&compass_card.header, nullptr};
ELEMENT_HEADER* compass_card_children[] = {&heading_bug.header, nullptr};
ELEMENT_HEADER* heading_bug_children[] = {&course_pointer.header, nullptr};
ELEMENT_HEADER* course_pointer_children[] = {&bearing_pointer.header, nullptr};
ELEMENT_HEADER* bearing_pointer_children[] = {&deviation_bar.header, nullptr};
ELEMENT_HEADER* deviation_bar_children[] = {&dme1_readout.header, nullptr};
ELEMENT_HEADER* vertical_pointer_children[] = {&dme2_readout.header, nullptr};

FAILURE_RECORD face_failures[] = {{}};
FAILURE_RECORD compass_card_failures[] = {{}};
FAILURE_RECORD heading_bug_failures[] = {{}};
FAILURE_RECORD course_pointer_failures[] = {{}};
FAILURE_RECORD bearing_pointer_failures[] = {{}};
FAILURE_RECORD deviation_bar_failures[] = {{}};
FAILURE_RECORD vertical_pointer_failures[] = {{}};

} // namespace

ELEMENT_STATIC_IMAGE face = {
    .header =
        {
            .element_type = ELEMENT_TYPE_STATIC_IMAGE,
            .resource_id = FACE_BITMAP,
            .position = {0, 0},
            .ofs = {0, 0},
            .gauge_header = &gauge_header,
            .next_element = face_children,
            .failure_systems = face_failures,
            .image_flags = PICTURE_DRAW_FLAGS,
        },
};

ELEMENT_SPRITE compass_card = {
    .header =
        {
            .element_type = ELEMENT_TYPE_SPRITE,
            .resource_id = CARD_BITMAP,
            .position = {0, 0},
            .ofs = COMPASS_CENTRE,
            .gauge_header = &gauge_header,
            .next_element = compass_card_children,
            .failure_systems = compass_card_failures,
            .image_flags = PICTURE_DRAW_FLAGS,
        },
    .SOURCE_VAR_X = {.token = NO_VARIABLE},
    .SCALE_X = NO_SCALE,
    .SOURCE_VAR_Y = {.token = NO_VARIABLE},
    .SCALE_Y = NO_SCALE,
    .SOURCE_VAR_0 = {.token = HEADING_TOKEN},
    .SCALE_0 = CARD_TURN_SCALE,
    .TEXTURE_SCALE_X = TEXTURE_SCALE,
    .TEXTURE_SCALE_Y = TEXTURE_SCALE,
    .CALLBACK_X = card_x_update,
    .CALLBACK_Y = card_y_update,
    .CALLBACK_0 = card_rotation_update,
};

ELEMENT_NEEDLE heading_bug = {
    .header =
        {
            .element_type = ELEMENT_TYPE_NEEDLE,
            .resource_id = HEADING_BUG_BITMAP,
            .position = HEADING_BUG_PIVOT,
            .ofs = {0, 12},
            .gauge_header = &gauge_header,
            .next_element = heading_bug_children,
            .failure_systems = heading_bug_failures,
            .image_flags = PICTURE_DRAW_FLAGS,
        },
    .SOURCE_VAR = {.token = HEADING_SET_TOKEN},
    .NONLINEARITY_TABLE = heading_bug_table,
    .NONLINEARITY_COUNT = std::size(heading_bug_table),
    .CALLBACK = heading_bug_update,
};

ELEMENT_SPRITE course_pointer = {
    .header =
        {
            .element_type = ELEMENT_TYPE_SPRITE,
            .resource_id = COURSE_POINTER_BITMAP,
            .position = {0, 0},
            .ofs = COMPASS_CENTRE,
            .gauge_header = &gauge_header,
            .next_element = course_pointer_children,
            .failure_systems = course_pointer_failures,
            .image_flags = PICTURE_DRAW_FLAGS,
        },
    .SOURCE_VAR_X = {.token = NO_VARIABLE},
    .SCALE_X = NO_SCALE,
    .SOURCE_VAR_Y = {.token = NO_VARIABLE},
    .SCALE_Y = NO_SCALE,
    .SOURCE_VAR_0 = {.token = COURSE_TOKEN},
    .SCALE_0 = POINTER_TURN_SCALE,
    .TEXTURE_SCALE_X = TEXTURE_SCALE,
    .TEXTURE_SCALE_Y = TEXTURE_SCALE,
    .CALLBACK_X = course_pointer_x_update,
    .CALLBACK_Y = course_pointer_y_update,
    .CALLBACK_0 = course_pointer_rotation_update,
};

ELEMENT_NEEDLE bearing_pointer = {
    .header =
        {
            .element_type = ELEMENT_TYPE_NEEDLE,
            .resource_id = BEARING_POINTER_BITMAP,
            .position = COMPASS_CENTRE,
            .ofs = {82, 7},
            .gauge_header = &gauge_header,
            .next_element = bearing_pointer_children,
            .failure_systems = bearing_pointer_failures,
            .image_flags = PICTURE_DRAW_FLAGS,
        },
    .SOURCE_VAR = {.token = BEARING_TOKEN},
    .NONLINEARITY_TABLE = bearing_pointer_table,
    .NONLINEARITY_COUNT = std::size(bearing_pointer_table),
    .CALLBACK = bearing_pointer_update,
};

ELEMENT_SPRITE deviation_bar = {
    .header =
        {
            .element_type = ELEMENT_TYPE_SPRITE,
            .resource_id = DEVIATION_BAR_BITMAP,
            .position = {0, 0},
            .ofs = COMPASS_CENTRE,
            .gauge_header = &gauge_header,
            .next_element = deviation_bar_children,
            .failure_systems = deviation_bar_failures,
            .image_flags = PICTURE_DRAW_FLAGS,
        },
    .SOURCE_VAR_X = {.token = LATERAL_DEVIATION_TOKEN},
    .SCALE_X = LATERAL_DEVIATION_SCALE,
    .SOURCE_VAR_Y = {.token = NO_VARIABLE},
    .SCALE_Y = NO_SCALE,
    .SOURCE_VAR_0 = {.token = NO_VARIABLE},
    .SCALE_0 = POINTER_TURN_SCALE,
    .TEXTURE_SCALE_X = TEXTURE_SCALE,
    .TEXTURE_SCALE_Y = TEXTURE_SCALE,
    .CALLBACK_X = deviation_bar_x_update,
    .CALLBACK_Y = deviation_bar_y_update,
    .CALLBACK_0 = deviation_bar_rotation_update,
};

ELEMENT_SLIDER vertical_pointer = {
    .header =
        {
            .element_type = ELEMENT_TYPE_SLIDER,
            .resource_id = VERTICAL_POINTER_BITMAP,
            .position = {270, 131},
            .ofs = {0, 0},
            .gauge_header = &gauge_header,
            .next_element = vertical_pointer_children,
            .failure_systems = vertical_pointer_failures,
            .image_flags = PICTURE_DRAW_FLAGS,
        },
    .SOURCE_VAR_X = {.token = NO_VARIABLE},
    .SCALE_X = NO_SCALE,
    .SOURCE_VAR_Y = {.token = VERTICAL_DEVIATION_TOKEN},
    .SCALE_Y = VERTICAL_DEVIATION_SCALE,
    .CALLBACK_X = vertical_pointer_x_update,
    .CALLBACK_Y = vertical_pointer_y_update,
};

} // namespace courseplot
