// QX_Heli_Weatherscan: the face of the weather radar. A background, the weather picture strip
// scrolling under a window that carries the range arcs, and the beam sweeping across the window
// from the apex of the arcs. Both moving elements show the radar's counters; the only source
// value passed through is the strip's horizontal one. A tooltip, no clicks.
#include "gauge_frame.h"
#include "radar_state.h"
#include "resources.h"

#include <iterator>

static_assert(STRIP_MASK_BITMAP == STRIP_BITMAP + 1, "a moving image's window is its id + 1");

namespace {

constexpr uint32_t STORED_DRAW_FLAGS = 0x83;

// The strip's first vertical bound lies one beyond the last value of the scroll counter, so
// the counter's wrap to 0 takes the picture one step on, to where its pass began.
constexpr double STRIP_FIRST_BOUND_Y = MOVEMENT_LAST + 1;

// Update callbacks.

double HOST_CALL beam_needle_update(ELEMENT_HEADER* element) {
    frame_light(element);
    beam_turn_around();
    return static_cast<uint32_t>(beampos);
}

double HOST_CALL strip_y_update(ELEMENT_HEADER* element) {
    frame_light(element);
    return static_cast<uint32_t>(movement);
}

double HOST_CALL strip_x_update(ELEMENT_HEADER* element) {
    return frame_pass_through(element, frame_element<ELEMENT_MOVING_IMAGE>(element)->SOURCE_VAR_X);
}

// Beam calibration: the left edge of the window, up the centre line, the right edge.
NONLINEARITY beam_table[] = {
    {.point = {4, 88}, .value = 0},    {.point = {43, 65}, .value = 15},
    {.point = {96, 54}, .value = 30},  {.point = {146, 62}, .value = 45},
    {.point = {190, 87}, .value = 60},
};

// Element chain, root first: background, picture strip, beam (on top).

extern ELEMENT_STATIC_IMAGE background;
extern ELEMENT_MOVING_IMAGE picture_strip;
extern ELEMENT_NEEDLE beam;

ELEMENT_HEADER* background_children[] = {&picture_strip.header, nullptr};
ELEMENT_HEADER* picture_strip_children[] = {&beam.header, nullptr};

FAILURE_RECORD background_failures[] = {{}};
FAILURE_RECORD picture_strip_failures[] = {{}};
FAILURE_RECORD beam_failures[] = {{}};

ELEMENT_STATIC_IMAGE background = {
    .header =
        {
            .element_type = ELEMENT_TYPE_STATIC_IMAGE,
            .resource_id = BACKGROUND_BITMAP,
            .position = {0, 0},
            .ofs = {0, 0},
            .gauge_header = &gauge_header,
            .next_element = background_children,
            .failure_systems = background_failures,
            .image_flags = STORED_DRAW_FLAGS,
        },
};

ELEMENT_MOVING_IMAGE picture_strip = {
    .header =
        {
            .element_type = ELEMENT_TYPE_MOVING_IMAGE,
            .resource_id = STRIP_BITMAP,
            .position = {0, 48},
            .ofs = {0, 0},
            .gauge_header = &gauge_header,
            .next_element = picture_strip_children,
            .failure_systems = picture_strip_failures,
            .image_flags = STORED_DRAW_FLAGS,
        },
    .SOURCE_VAR_X = {.token = 0},
    .MIN_X = 0.0,
    .MAX_X = 0.0,
    .SOURCE_VAR_Y = {.token = 0},
    .MIN_Y = STRIP_FIRST_BOUND_Y,
    .MAX_Y = 0.0,
    .CALLBACK_X = strip_x_update,
    .CALLBACK_Y = strip_y_update,
};

ELEMENT_NEEDLE beam = {
    .header =
        {
            .element_type = ELEMENT_TYPE_NEEDLE,
            .resource_id = BEAM_BITMAP,
            .position = {98, 184},
            .ofs = {0, 3},
            .gauge_header = &gauge_header,
            .next_element = nullptr,
            .failure_systems = beam_failures,
            .image_flags = STORED_DRAW_FLAGS,
        },
    .SOURCE_VAR = {.token = 0},
    .NONLINEARITY_TABLE = beam_table,
    .NONLINEARITY_COUNT = std::size(beam_table),
    .TURNING_RATE_LIMIT = 0.0,
    .CALLBACK = beam_needle_update,
};

ELEMENT_HEADER* root_element = &background.header;

const TOOLTIP_ARGS no_tooltip_args = {.count = 0};

// The tooltip and no click area.
MOUSERECT mouse_rects[] = {
    {.rect_type = MOUSE_RECT_PARENT, .box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_USER,
     .box = {0, 0, 0, 0},
     .cursor = CURSOR_NONE,
     .target = {.tooltip_text = "WX Radar"},
     .tooltip_args = &no_tooltip_args},
    {.rect_type = MOUSE_RECT_END_PARENT, .box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
    {.rect_type = MOUSE_RECT_EOL, .box = {0, 0, 0, 0}, .cursor = CURSOR_NONE},
};

} // namespace

GAUGEHDR gauge_header = {
    .header_version = GAUGE_HEADER_VERSION,
    .gauge_name = "QX_Heli_Weatherscan",
    .elements_list = &root_element,
    .size_mm = GAUGE_SIZE_MM,
    .mouse_rect = mouse_rects,
    .gauge_callback = frame_gauge_callback,
};
