// The HSI's four windows: the heading setting and the course at the bottom, the two distances
// at the top. Each distance window has two text elements on the same spot: a white readout
// shown for a distance above 0, and a red slash pattern, drawn over it, shown for a distance
// below 0. At 0 (a negative zero too) and for NaN the window is empty.
//
// Every callback narrows its value to single precision first and tests and formats only the
// narrowed value; it writes its text on every update, whether its element is shown or not.
#include "courseplot.h"

namespace courseplot {

namespace {

constexpr int32_t NO_BITMAP = -1;

// Top left corners of the text boxes; every box reaches two pixels beyond the face's right
// edge.
constexpr PIXPOINT DME1_WINDOW = {27, 32};
constexpr PIXPOINT DME2_WINDOW = {244, 32};
constexpr PIXPOINT COURSE_WINDOW = {188, 253};
constexpr PIXPOINT HEADING_WINDOW = {82, 253};
constexpr int32_t TEXT_BOX_HEIGHT = 23;

// Colours are 0x00bbggrr.
constexpr uint32_t WHITE = 0x00FFFFFF;
constexpr uint32_t RED = 0x000000FF;
constexpr uint32_t BLACK = 0x00000000;

constexpr int32_t FONT_WEIGHT_NORMAL = 400;
constexpr uint32_t DEFAULT_CHARSET = 1;
constexpr uint32_t TEXT_FLAGS = 0x4240;

// A whole number of degrees, at least three characters; a distance with one decimal, at least
// four.
constexpr const char* ANGLE_FORMAT = "%03.0f";
constexpr const char* DISTANCE_FORMAT = "%04.1f";
constexpr const char* SLASH_PATTERN = "/ / / / /";

void show_when(ELEMENT_HEADER* element, bool shown) {
    if (shown) {
        frame_show(element);
    } else {
        frame_hide(element);
    }
}

double angle_text(ELEMENT_HEADER* element) {
    frame_format_source(element, ANGLE_FORMAT);
    return 0.0;
}

double distance_text(ELEMENT_HEADER* element) {
    const double distance = frame_format_source(element, DISTANCE_FORMAT);
    show_when(element, distance > 0.0);
    return 0.0;
}

double invalid_distance_pattern(ELEMENT_HEADER* element) {
    const double distance = frame_write_literal(element, SLASH_PATTERN);
    show_when(element, distance < 0.0);
    return 0.0;
}

// Update callbacks.

double HOST_CALL heading_text_update(ELEMENT_HEADER* element) {
    return angle_text(element);
}

double HOST_CALL course_text_update(ELEMENT_HEADER* element) {
    return angle_text(element);
}

double HOST_CALL dme1_text_update(ELEMENT_HEADER* element) {
    return distance_text(element);
}

double HOST_CALL dme2_text_update(ELEMENT_HEADER* element) {
    return distance_text(element);
}

double HOST_CALL dme1_slash_update(ELEMENT_HEADER* element) {
    return invalid_distance_pattern(element);
}

double HOST_CALL dme2_slash_update(ELEMENT_HEADER* element) {
    return invalid_distance_pattern(element);
}

// Children and failure lists of this file's elements; the course readout's child is the
// vertical deviation pointer, and the heading readout ends the chain.

ELEMENT_HEADER* dme1_readout_children[] = {&dme1_invalid_pattern.header, nullptr};
ELEMENT_HEADER* dme1_invalid_pattern_children[] = {&course_readout.header, nullptr};
ELEMENT_HEADER* course_readout_children[] = {&vertical_pointer.header, nullptr};
ELEMENT_HEADER* dme2_readout_children[] = {&dme2_invalid_pattern.header, nullptr};
ELEMENT_HEADER* dme2_invalid_pattern_children[] = {&heading_readout.header, nullptr};

FAILURE_RECORD dme1_readout_failures[] = {{}};
FAILURE_RECORD dme1_invalid_pattern_failures[] = {{}};
FAILURE_RECORD course_readout_failures[] = {{}};
FAILURE_RECORD dme2_readout_failures[] = {{}};
FAILURE_RECORD dme2_invalid_pattern_failures[] = {{}};
FAILURE_RECORD heading_readout_failures[] = {{}};

} // namespace

ELEMENT_STRING dme1_readout = {
    .header =
        {
            .element_type = ELEMENT_TYPE_STRING,
            .resource_id = NO_BITMAP,
            .position = DME1_WINDOW,
            .ofs = {0, 0},
            .gauge_header = &gauge_header,
            .next_element = dme1_readout_children,
            .failure_systems = dme1_readout_failures,
            .image_flags = TEXT_DRAW_FLAGS,
        },
    .SOURCE_VAR_1 = {.token = DME1_TOKEN},
    .SOURCE_VAR_2 = {.token = NO_VARIABLE},
    .SOURCE_VAR_3 = {.token = NO_VARIABLE},
    .SIZE_X = frame_text_box_width(FACE_WIDTH, DME1_WINDOW.x),
    .SIZE_Y = TEXT_BOX_HEIGHT,
    .FORECOLOR = WHITE,
    .BACKCOLOR = BLACK,
    .HILITECOLOR = BLACK,
    .FONT_NAME = "Times New Roman",
    .FONT_WEIGHT = FONT_WEIGHT_NORMAL,
    .FONT_CHARSET = DEFAULT_CHARSET,
    .DRAW_TEXT_FLAGS = TEXT_FLAGS,
    .CALLBACK = dme1_text_update,
};

ELEMENT_STRING dme1_invalid_pattern = {
    .header =
        {
            .element_type = ELEMENT_TYPE_STRING,
            .resource_id = NO_BITMAP,
            .position = DME1_WINDOW,
            .ofs = {0, 0},
            .gauge_header = &gauge_header,
            .next_element = dme1_invalid_pattern_children,
            .failure_systems = dme1_invalid_pattern_failures,
            .image_flags = TEXT_DRAW_FLAGS,
        },
    .SOURCE_VAR_1 = {.token = DME1_TOKEN},
    .SOURCE_VAR_2 = {.token = NO_VARIABLE},
    .SOURCE_VAR_3 = {.token = NO_VARIABLE},
    .SIZE_X = frame_text_box_width(FACE_WIDTH, DME1_WINDOW.x),
    .SIZE_Y = TEXT_BOX_HEIGHT,
    .FORECOLOR = RED,
    .BACKCOLOR = BLACK,
    .HILITECOLOR = BLACK,
    .FONT_NAME = "Arial",
    .FONT_WEIGHT = FONT_WEIGHT_NORMAL,
    .FONT_CHARSET = DEFAULT_CHARSET,
    .DRAW_TEXT_FLAGS = TEXT_FLAGS,
    .CALLBACK = dme1_slash_update,
};

ELEMENT_STRING course_readout = {
    .header =
        {
            .element_type = ELEMENT_TYPE_STRING,
            .resource_id = NO_BITMAP,
            .position = COURSE_WINDOW,
            .ofs = {0, 0},
            .gauge_header = &gauge_header,
            .next_element = course_readout_children,
            .failure_systems = course_readout_failures,
            .image_flags = TEXT_DRAW_FLAGS,
        },
    .SOURCE_VAR_1 = {.token = COURSE_TOKEN},
    .SOURCE_VAR_2 = {.token = NO_VARIABLE},
    .SOURCE_VAR_3 = {.token = NO_VARIABLE},
    .SIZE_X = frame_text_box_width(FACE_WIDTH, COURSE_WINDOW.x),
    .SIZE_Y = TEXT_BOX_HEIGHT,
    .FORECOLOR = WHITE,
    .BACKCOLOR = BLACK,
    .HILITECOLOR = BLACK,
    .FONT_NAME = "Times New Roman",
    .FONT_WEIGHT = FONT_WEIGHT_NORMAL,
    .FONT_CHARSET = DEFAULT_CHARSET,
    .DRAW_TEXT_FLAGS = TEXT_FLAGS,
    .CALLBACK = course_text_update,
};

ELEMENT_STRING dme2_readout = {
    .header =
        {
            .element_type = ELEMENT_TYPE_STRING,
            .resource_id = NO_BITMAP,
            .position = DME2_WINDOW,
            .ofs = {0, 0},
            .gauge_header = &gauge_header,
            .next_element = dme2_readout_children,
            .failure_systems = dme2_readout_failures,
            .image_flags = TEXT_DRAW_FLAGS,
        },
    .SOURCE_VAR_1 = {.token = DME2_TOKEN},
    .SOURCE_VAR_2 = {.token = NO_VARIABLE},
    .SOURCE_VAR_3 = {.token = NO_VARIABLE},
    .SIZE_X = frame_text_box_width(FACE_WIDTH, DME2_WINDOW.x),
    .SIZE_Y = TEXT_BOX_HEIGHT,
    .FORECOLOR = WHITE,
    .BACKCOLOR = BLACK,
    .HILITECOLOR = BLACK,
    .FONT_NAME = "Times New Roman",
    .FONT_WEIGHT = FONT_WEIGHT_NORMAL,
    .FONT_CHARSET = DEFAULT_CHARSET,
    .DRAW_TEXT_FLAGS = TEXT_FLAGS,
    .CALLBACK = dme2_text_update,
};

ELEMENT_STRING dme2_invalid_pattern = {
    .header =
        {
            .element_type = ELEMENT_TYPE_STRING,
            .resource_id = NO_BITMAP,
            .position = DME2_WINDOW,
            .ofs = {0, 0},
            .gauge_header = &gauge_header,
            .next_element = dme2_invalid_pattern_children,
            .failure_systems = dme2_invalid_pattern_failures,
            .image_flags = TEXT_DRAW_FLAGS,
        },
    .SOURCE_VAR_1 = {.token = DME2_TOKEN},
    .SOURCE_VAR_2 = {.token = NO_VARIABLE},
    .SOURCE_VAR_3 = {.token = NO_VARIABLE},
    .SIZE_X = frame_text_box_width(FACE_WIDTH, DME2_WINDOW.x),
    .SIZE_Y = TEXT_BOX_HEIGHT,
    .FORECOLOR = RED,
    .BACKCOLOR = BLACK,
    .HILITECOLOR = BLACK,
    .FONT_NAME = "Arial",
    .FONT_WEIGHT = FONT_WEIGHT_NORMAL,
    .FONT_CHARSET = DEFAULT_CHARSET,
    .DRAW_TEXT_FLAGS = TEXT_FLAGS,
    .CALLBACK = dme2_slash_update,
};

ELEMENT_STRING heading_readout = {
    .header =
        {
            .element_type = ELEMENT_TYPE_STRING,
            .resource_id = NO_BITMAP,
            .position = HEADING_WINDOW,
            .ofs = {0, 0},
            .gauge_header = &gauge_header,
            .next_element = nullptr,
            .failure_systems = heading_readout_failures,
            .image_flags = TEXT_DRAW_FLAGS,
        },
    .SOURCE_VAR_1 = {.token = HEADING_SET_TOKEN},
    .SOURCE_VAR_2 = {.token = NO_VARIABLE},
    .SOURCE_VAR_3 = {.token = NO_VARIABLE},
    .SIZE_X = frame_text_box_width(FACE_WIDTH, HEADING_WINDOW.x),
    .SIZE_Y = TEXT_BOX_HEIGHT,
    .FORECOLOR = WHITE,
    .BACKCOLOR = BLACK,
    .HILITECOLOR = BLACK,
    .FONT_NAME = "Times New Roman",
    .FONT_WEIGHT = FONT_WEIGHT_NORMAL,
    .FONT_CHARSET = DEFAULT_CHARSET,
    .DRAW_TEXT_FLAGS = TEXT_FLAGS,
    .CALLBACK = heading_text_update,
};
} // namespace courseplot
