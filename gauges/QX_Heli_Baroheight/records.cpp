// QX_Heli_Baroheight: the barometric altimeter of a helicopter panel. One altitude drives a long
// needle of 1000 feet per turn and four digit drums; two readouts show the barometric setting
// in two units; a red rim marker follows a second host value; two knobs send key events. The
// gauge keeps no state of its own: every value comes afresh from the host on each update.
#include "callbacks.h"
#include "resources.h"

#include <iterator>

namespace {

constexpr uint32_t NO_VARIABLE = 0;
constexpr uint32_t ALTITUDE_TOKEN = 74;
constexpr uint32_t SETTING_NO_DECIMALS_TOKEN = 75;
constexpr uint32_t SETTING_TWO_DECIMALS_TOKEN = 76;
constexpr uint32_t RIM_MARKER_TOKEN = 109;

constexpr int32_t FACE_WIDTH = 272;
constexpr uint32_t STORED_DRAW_FLAGS = 0x83;
constexpr int32_t ICON_SWITCH_TYPE = 3;
constexpr int32_t ICON_PICTURES = 2;

// Readout text: white on black in the seven-segment face, in boxes that reach from their
// position to two pixels beyond the face's right edge.
constexpr PIXPOINT LEFT_READOUT_POSITION = {71, 163};
constexpr PIXPOINT RIGHT_READOUT_POSITION = {141, 163};
constexpr int32_t READOUT_HEIGHT = 38;
constexpr uint32_t READOUT_FORECOLOR = 0x00ffffff;
constexpr uint32_t READOUT_BACKCOLOR = 0x00000000;
constexpr uint32_t READOUT_HILITECOLOR = 0x00000000;
constexpr int32_t READOUT_FONT_WEIGHT = 100;
constexpr uint32_t READOUT_FONT_CHARSET = 1;
constexpr uint32_t READOUT_DRAW_TEXT_FLAGS = 0x4240;

// Calibration tables: 0 at the top of the dial, 500 at the bottom.

NONLINEARITY long_needle_table[] = {
    {.point = {136, 30}, .value = 0},
    {.point = {136, 249}, .value = 500},
};

NONLINEARITY rim_marker_table[] = {
    {.point = {133, 24}, .value = 0},
    {.point = {134, 252}, .value = 500},
};

// Element chain, root first: face, lit face, the drums from tens to ten-thousands, the long
// needle, the two readouts, and the rim marker on top of everything.

extern ELEMENT_STATIC_IMAGE face;
extern ELEMENT_ICON lit_face;
extern ELEMENT_MOVING_IMAGE tens_drum;
extern ELEMENT_MOVING_IMAGE hundreds_drum;
extern ELEMENT_MOVING_IMAGE thousands_drum;
extern ELEMENT_MOVING_IMAGE ten_thousands_drum;
extern ELEMENT_NEEDLE long_needle;
extern ELEMENT_STRING left_readout;
extern ELEMENT_STRING right_readout;
extern ELEMENT_NEEDLE rim_marker;

ELEMENT_HEADER* face_children[] = {&lit_face.header, nullptr};
ELEMENT_HEADER* lit_face_children[] = {&tens_drum.header, nullptr};
ELEMENT_HEADER* tens_drum_children[] = {&hundreds_drum.header, nullptr};
ELEMENT_HEADER* hundreds_drum_children[] = {&thousands_drum.header, nullptr};
ELEMENT_HEADER* thousands_drum_children[] = {&ten_thousands_drum.header, nullptr};
ELEMENT_HEADER* ten_thousands_drum_children[] = {&long_needle.header, nullptr};
ELEMENT_HEADER* long_needle_children[] = {&left_readout.header, nullptr};
ELEMENT_HEADER* left_readout_children[] = {&right_readout.header, nullptr};
ELEMENT_HEADER* right_readout_children[] = {&rim_marker.header, nullptr};

FAILURE_RECORD face_failures[] = {{}};
FAILURE_RECORD lit_face_failures[] = {{}};
FAILURE_RECORD tens_drum_failures[] = {{}};
FAILURE_RECORD hundreds_drum_failures[] = {{}};
FAILURE_RECORD thousands_drum_failures[] = {{}};
FAILURE_RECORD ten_thousands_drum_failures[] = {{}};
FAILURE_RECORD long_needle_failures[] = {{}};
FAILURE_RECORD left_readout_failures[] = {{}};
FAILURE_RECORD right_readout_failures[] = {{}};
FAILURE_RECORD rim_marker_failures[] = {{}};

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
            .image_flags = STORED_DRAW_FLAGS,
        },
};

ELEMENT_ICON lit_face = {
    .header =
        {
            .element_type = ELEMENT_TYPE_ICON,
            .resource_id = FACE_BITMAP,
            .position = {0, 0},
            .ofs = {0, 0},
            .gauge_header = &gauge_header,
            .next_element = lit_face_children,
            .failure_systems = lit_face_failures,
            .image_flags = STORED_DRAW_FLAGS,
        },
    .SOURCE_VAR = {.token = NO_VARIABLE},
    .SWITCH_TYPE = ICON_SWITCH_TYPE,
    .NUM_ICONS = ICON_PICTURES,
    .CALLBACK = lit_face_update,
};

ELEMENT_MOVING_IMAGE tens_drum = {
    .header =
        {
            .element_type = ELEMENT_TYPE_MOVING_IMAGE,
            .resource_id = TENS_STRIP_BITMAP,
            .position = {155, 88},
            .ofs = {0, 0},
            .gauge_header = &gauge_header,
            .next_element = tens_drum_children,
            .failure_systems = tens_drum_failures,
            .image_flags = STORED_DRAW_FLAGS,
        },
    .SOURCE_VAR_X = {.token = NO_VARIABLE},
    .MIN_X = 0.0,
    .MAX_X = 0.0,
    .SOURCE_VAR_Y = {.token = ALTITUDE_TOKEN},
    .MIN_Y = 99.0,
    .MAX_Y = 0.0,
    .CALLBACK_X = tens_drum_x_update,
    .CALLBACK_Y = tens_drum_y_update,
};

ELEMENT_MOVING_IMAGE hundreds_drum = {
    .header =
        {
            .element_type = ELEMENT_TYPE_MOVING_IMAGE,
            .resource_id = HUNDREDS_STRIP_BITMAP,
            .position = {134, 86},
            .ofs = {0, 0},
            .gauge_header = &gauge_header,
            .next_element = hundreds_drum_children,
            .failure_systems = hundreds_drum_failures,
            .image_flags = STORED_DRAW_FLAGS,
        },
    .SOURCE_VAR_X = {.token = NO_VARIABLE},
    .MIN_X = 0.0,
    .MAX_X = 0.0,
    .SOURCE_VAR_Y = {.token = ALTITUDE_TOKEN},
    .MIN_Y = 999.0,
    .MAX_Y = 0.0,
    .CALLBACK_X = hundreds_drum_x_update,
    .CALLBACK_Y = hundreds_drum_y_update,
};

// The thousands drum's first bound is 9.9, not 10: its digit never reaches 10.
ELEMENT_MOVING_IMAGE thousands_drum = {
    .header =
        {
            .element_type = ELEMENT_TYPE_MOVING_IMAGE,
            .resource_id = THOUSANDS_STRIP_BITMAP,
            .position = {118, 92},
            .ofs = {0, 0},
            .gauge_header = &gauge_header,
            .next_element = thousands_drum_children,
            .failure_systems = thousands_drum_failures,
            .image_flags = STORED_DRAW_FLAGS,
        },
    .SOURCE_VAR_X = {.token = NO_VARIABLE},
    .MIN_X = 0.0,
    .MAX_X = 0.0,
    .SOURCE_VAR_Y = {.token = ALTITUDE_TOKEN},
    .MIN_Y = 9.9,
    .MAX_Y = 0.0,
    .CALLBACK_X = thousands_drum_x_update,
    .CALLBACK_Y = thousands_drum_y_update,
};

// The ten-thousands drum covers the digits 0 (a striped flag) to 5; higher digits hold at 5.
ELEMENT_MOVING_IMAGE ten_thousands_drum = {
    .header =
        {
            .element_type = ELEMENT_TYPE_MOVING_IMAGE,
            .resource_id = TEN_THOUSANDS_STRIP_BITMAP,
            .position = {90, 90},
            .ofs = {0, 0},
            .gauge_header = &gauge_header,
            .next_element = ten_thousands_drum_children,
            .failure_systems = ten_thousands_drum_failures,
            .image_flags = STORED_DRAW_FLAGS,
        },
    .SOURCE_VAR_X = {.token = NO_VARIABLE},
    .MIN_X = 0.0,
    .MAX_X = 0.0,
    .SOURCE_VAR_Y = {.token = ALTITUDE_TOKEN},
    .MIN_Y = 5.0,
    .MAX_Y = 0.0,
    .CALLBACK_X = ten_thousands_drum_x_update,
    .CALLBACK_Y = ten_thousands_drum_y_update,
};

ELEMENT_NEEDLE long_needle = {
    .header =
        {
            .element_type = ELEMENT_TYPE_NEEDLE,
            .resource_id = LONG_NEEDLE_BITMAP,
            .position = {132, 136},
            .ofs = {8, 7},
            .gauge_header = &gauge_header,
            .next_element = long_needle_children,
            .failure_systems = long_needle_failures,
            .image_flags = STORED_DRAW_FLAGS,
        },
    .SOURCE_VAR = {.token = ALTITUDE_TOKEN},
    .NONLINEARITY_TABLE = long_needle_table,
    .NONLINEARITY_COUNT = std::size(long_needle_table),
    .CALLBACK = long_needle_update,
};

// The left box also covers the right readout's area: both reach two pixels beyond the face.
ELEMENT_STRING left_readout = {
    .header =
        {
            .element_type = ELEMENT_TYPE_STRING,
            .resource_id = -1,
            .position = LEFT_READOUT_POSITION,
            .ofs = {0, 0},
            .gauge_header = &gauge_header,
            .next_element = left_readout_children,
            .failure_systems = left_readout_failures,
            .image_flags = STORED_DRAW_FLAGS,
        },
    .SOURCE_VAR_1 = {.token = SETTING_NO_DECIMALS_TOKEN},
    .SOURCE_VAR_2 = {.token = NO_VARIABLE},
    .SOURCE_VAR_3 = {.token = NO_VARIABLE},
    .SIZE_X = frame_text_box_width(FACE_WIDTH, LEFT_READOUT_POSITION.x),
    .SIZE_Y = READOUT_HEIGHT,
    .FORECOLOR = READOUT_FORECOLOR,
    .BACKCOLOR = READOUT_BACKCOLOR,
    .HILITECOLOR = READOUT_HILITECOLOR,
    .FONT_NAME = "Quartz",
    .FONT_WEIGHT = READOUT_FONT_WEIGHT,
    .FONT_CHARSET = READOUT_FONT_CHARSET,
    .DRAW_TEXT_FLAGS = READOUT_DRAW_TEXT_FLAGS,
    .CALLBACK = left_readout_update,
};

ELEMENT_STRING right_readout = {
    .header =
        {
            .element_type = ELEMENT_TYPE_STRING,
            .resource_id = -1,
            .position = RIGHT_READOUT_POSITION,
            .ofs = {0, 0},
            .gauge_header = &gauge_header,
            .next_element = right_readout_children,
            .failure_systems = right_readout_failures,
            .image_flags = STORED_DRAW_FLAGS,
        },
    .SOURCE_VAR_1 = {.token = SETTING_TWO_DECIMALS_TOKEN},
    .SOURCE_VAR_2 = {.token = NO_VARIABLE},
    .SOURCE_VAR_3 = {.token = NO_VARIABLE},
    .SIZE_X = frame_text_box_width(FACE_WIDTH, RIGHT_READOUT_POSITION.x),
    .SIZE_Y = READOUT_HEIGHT,
    .FORECOLOR = READOUT_FORECOLOR,
    .BACKCOLOR = READOUT_BACKCOLOR,
    .HILITECOLOR = READOUT_HILITECOLOR,
    .FONT_NAME = "Quartz",
    .FONT_WEIGHT = READOUT_FONT_WEIGHT,
    .FONT_CHARSET = READOUT_FONT_CHARSET,
    .DRAW_TEXT_FLAGS = READOUT_DRAW_TEXT_FLAGS,
    .CALLBACK = right_readout_update,
};

ELEMENT_NEEDLE rim_marker = {
    .header =
        {
            .element_type = ELEMENT_TYPE_NEEDLE,
            .resource_id = RIM_MARKER_BITMAP,
            .position = {132, 136},
            .ofs = {11, 11},
            .gauge_header = &gauge_header,
            .next_element = nullptr,
            .failure_systems = rim_marker_failures,
            .image_flags = STORED_DRAW_FLAGS,
        },
    .SOURCE_VAR = {.token = RIM_MARKER_TOKEN},
    .NONLINEARITY_TABLE = rim_marker_table,
    .NONLINEARITY_COUNT = std::size(rim_marker_table),
    .CALLBACK = rim_marker_update,
};

ELEMENT_HEADER* root_element = &face.header;

const TOOLTIP_ARGS no_tooltip_args = {.count = 0};

// The tooltip, then the two halves of each knob: on both knobs the left half decreases and the
// right half increases. The halves leave gaps between them (x 25 to 28 on the left knob, 238
// and 239 on the right) in which a click does nothing.
MOUSERECT mouse_rects[] = {
    {.rect_type = MOUSE_RECT_PARENT, .box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_USER,
     .box = {0, 0, 0, 0},
     .cursor = CURSOR_NONE,
     .target = {.tooltip_text = "Altimeter"},
     .tooltip_args = &no_tooltip_args},
    {.rect_type = MOUSE_RECT_CHILD,
     .box = {29, 227, 32, 44},
     .cursor = CURSOR_UPARROW,
     .mouse_flags = MOUSE_LEFTSINGLE,
     .target = {.function = left_knob_up_click}},
    {.rect_type = MOUSE_RECT_CHILD,
     .box = {0, 225, 25, 45},
     .cursor = CURSOR_DOWNARROW,
     .mouse_flags = MOUSE_LEFTSINGLE,
     .target = {.function = left_knob_down_click}},
    {.rect_type = MOUSE_RECT_CHILD,
     .box = {240, 220, 29, 49},
     .cursor = CURSOR_UPARROW,
     .mouse_flags = MOUSE_LEFTSINGLE,
     .target = {.function = right_knob_up_click}},
    {.rect_type = MOUSE_RECT_CHILD,
     .box = {216, 217, 22, 52},
     .cursor = CURSOR_DOWNARROW,
     .mouse_flags = MOUSE_LEFTSINGLE,
     .target = {.function = right_knob_down_click}},
    {.rect_type = MOUSE_RECT_END_PARENT, .box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_EOL, .box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
};

} // namespace

GAUGEHDR gauge_header = {
    .header_version = GAUGE_HEADER_VERSION,
    .gauge_name = "QX_Heli_Baroheight",
    .elements_list = &root_element,
    .size_mm = GAUGE_SIZE_MM,
    .mouse_rect = mouse_rects,
    .gauge_callback = frame_gauge_callback,
};

// The skeleton alone with the sound module bound: no named or global variables, no work of its
// own per update, an empty one-time initialisation.
const GAUGE_PLAN gauge_plan = {
    .named_vars = nullptr,
    .named_var_count = 0,
    .global_vars = nullptr,
    .global_var_count = 0,
    .per_update = nullptr,
    .first_draw = nullptr,
    .binds_sound = true,
};
