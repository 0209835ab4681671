// How a gauge writes its records: the values every gauge stores, and small makers for the gauge
// header, each element kind and the mouse rectangles, so that a gauge's records.cpp holds one
// row per element and per rectangle, as the gauge's tables give them. Every maker is constexpr,
// so the records stay static data, filled in before the module runs any code; every field a
// maker does not set is zero.
#pragma once

#include "gauge_frame.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>

// ---------------------------------------------------------------------------------------------
// Values stored in every gauge's records

// Draw flags as stored: black left undrawn, drawn on every frame, colours kept under panel
// lighting; filtered elements are also sampled smoothly when turned or shifted.
constexpr uint32_t STORED_DRAW_FLAGS =
    DRAW_FLAG_LUMINOUS | DRAW_FLAG_REDRAW | DRAW_FLAG_TRANSPARENT;
constexpr uint32_t FILTERED_DRAW_FLAGS = STORED_DRAW_FLAGS | DRAW_FLAG_FILTERED;
static_assert(STORED_DRAW_FLAGS == 0x83 && FILTERED_DRAW_FLAGS == 0x4083);

// Token 0 names no host variable: nothing writes it, so it always reads 0.
constexpr uint32_t NO_VARIABLE = 0;

// The resource id of an element that has no bitmap (a text element).
constexpr int32_t NO_BITMAP = -1;

// Every icon: how the host turns its value into a picture, and its number of pictures (picture
// n is the bitmap `resource_id` + n).
constexpr int32_t ICON_SWITCH_TYPE = 3;
constexpr int32_t ICON_PICTURES = 2;

// Every text element: its text flags, the Windows default character set, and no background or
// highlight colour (colours are 0x00bbggrr).
constexpr uint32_t TEXT_DRAW_TEXT_FLAGS = 0x4240;
constexpr uint32_t TEXT_CHARSET = 1;
constexpr uint32_t TEXT_BACKCOLOR = 0x00000000;
constexpr uint32_t TEXT_HILITECOLOR = 0x00000000;

// Every sprite's texture is drawn at its own size.
constexpr float TEXTURE_SCALE = 1.0f;

// ---------------------------------------------------------------------------------------------
// The element chain

// Where an element hangs in the chain: its child list, which holds the element drawn after it
// (none for the last), and its failure list, one of its own holding only the closing entry, so
// that the element reacts to no simulated failure.
struct ELEMENT_LINKS {
    ELEMENT_HEADER** next_element = nullptr;
    FAILURE_RECORD* failure_systems = nullptr;
};

// In every gauge each element has exactly one child, the next in the chain, so an element's
// links are made from its child: `frame_child<next>` gives the element before `next` a child
// list holding `next` alone and a failure list of its own (each instance of these templates is
// a static array of its own); `frame_no_child` gives the last element no child list and its own
// failure list.
template <auto& child> inline ELEMENT_HEADER* frame_child_list[] = {&child.header, nullptr};
template <auto& child> inline FAILURE_RECORD frame_parent_failures[] = {{}};
inline FAILURE_RECORD frame_last_element_failures[] = {{}};

template <auto& child>
inline constexpr ELEMENT_LINKS frame_child = {frame_child_list<child>,
                                              frame_parent_failures<child>};
inline constexpr ELEMENT_LINKS frame_no_child = {nullptr, frame_last_element_failures};

// The header every element kind begins with, pointing back to the module's gauge header.
constexpr ELEMENT_HEADER frame_element_header(ELEMENT_TYPE_ENUM kind, int32_t bitmap,
                                              PIXPOINT position, PIXPOINT ofs, ELEMENT_LINKS links,
                                              uint32_t image_flags) {
    return {
        .element_type = kind,
        .resource_id = bitmap,
        .position = position,
        .ofs = ofs,
        .gauge_header = &gauge_header,
        .next_element = links.next_element,
        .failure_systems = links.failure_systems,
        .image_flags = image_flags,
    };
}

// ---------------------------------------------------------------------------------------------
// Element makers, one per kind. A source variable is given by its token; the host keeps the
// rest of the record.

// One axis of a slider or sprite: its source, the factor the host applies to its value, and the
// callback that gives the value.
struct SCALED_AXIS {
    uint32_t token = NO_VARIABLE;
    double scale = 0.0;
    UPDATE_CALLBACK callback = nullptr;
};

// One axis of a moving image: its source, the two bounds between which the strip travels (the
// first stored first) and the callback that gives the value.
struct MOVING_AXIS {
    uint32_t token = NO_VARIABLE;
    double first_bound = 0.0;
    double second_bound = 0.0;
    UPDATE_CALLBACK callback = nullptr;
};

// The font of a text element: a Windows face name and its weight.
struct TEXT_FONT {
    char name[32] = {};
    int32_t weight = 0;
};

// How a gauge's text boxes are laid out: each reaches from its position to two pixels beyond
// the right edge of the face, `face_width` pixels wide, and is `box_height` pixels tall.
struct TEXT_BOXES {
    int32_t face_width = 0;
    int32_t box_height = 0;
};

constexpr ELEMENT_STATIC_IMAGE frame_static_image(int32_t bitmap, PIXPOINT position,
                                                  ELEMENT_LINKS links,
                                                  uint32_t image_flags = STORED_DRAW_FLAGS) {
    return {.header = frame_element_header(ELEMENT_TYPE_STATIC_IMAGE, bitmap, position, {}, links,
                                           image_flags)};
}

constexpr ELEMENT_NEEDLE frame_needle(int32_t bitmap, PIXPOINT position, PIXPOINT ofs,
                                      uint32_t token, std::span<NONLINEARITY> table,
                                      UPDATE_CALLBACK callback, ELEMENT_LINKS links,
                                      uint32_t image_flags = STORED_DRAW_FLAGS) {
    return {
        .header =
            frame_element_header(ELEMENT_TYPE_NEEDLE, bitmap, position, ofs, links, image_flags),
        .SOURCE_VAR = {.token = token},
        .NONLINEARITY_TABLE = table.data(),
        .NONLINEARITY_COUNT = static_cast<uint32_t>(table.size()),
        .CALLBACK = callback,
    };
}

constexpr ELEMENT_STRING frame_text(TEXT_BOXES boxes, PIXPOINT position, uint32_t token,
                                    uint32_t colour, const TEXT_FONT& font,
                                    UPDATE_CALLBACK callback, ELEMENT_LINKS links) {
    ELEMENT_STRING text = {
        .header = frame_element_header(ELEMENT_TYPE_STRING, NO_BITMAP, position, {}, links,
                                       STORED_DRAW_FLAGS),
        .SOURCE_VAR_1 = {.token = token},
        .SOURCE_VAR_2 = {.token = NO_VARIABLE},
        .SOURCE_VAR_3 = {.token = NO_VARIABLE},
        .SIZE_X = frame_text_box_width(boxes.face_width, position.x),
        .SIZE_Y = boxes.box_height,
        .FORECOLOR = colour,
        .BACKCOLOR = TEXT_BACKCOLOR,
        .HILITECOLOR = TEXT_HILITECOLOR,
        .FONT_WEIGHT = font.weight,
        .FONT_CHARSET = TEXT_CHARSET,
        .DRAW_TEXT_FLAGS = TEXT_DRAW_TEXT_FLAGS,
        .CALLBACK = callback,
    };
    for (std::size_t i = 0; i < std::size(font.name); ++i) {
        text.FONT_NAME[i] = font.name[i];
    }
    return text;
}

constexpr ELEMENT_SLIDER frame_slider(int32_t bitmap, PIXPOINT position, SCALED_AXIS x,
                                      SCALED_AXIS y, ELEMENT_LINKS links,
                                      uint32_t image_flags = STORED_DRAW_FLAGS) {
    return {
        .header =
            frame_element_header(ELEMENT_TYPE_SLIDER, bitmap, position, {}, links, image_flags),
        .SOURCE_VAR_X = {.token = x.token},
        .SCALE_X = x.scale,
        .SOURCE_VAR_Y = {.token = y.token},
        .SCALE_Y = y.scale,
        .CALLBACK_X = x.callback,
        .CALLBACK_Y = y.callback,
    };
}

constexpr ELEMENT_ICON frame_icon(int32_t bitmap, PIXPOINT position, uint32_t token,
                                  UPDATE_CALLBACK callback, ELEMENT_LINKS links,
                                  uint32_t image_flags = STORED_DRAW_FLAGS) {
    return {
        .header = frame_element_header(ELEMENT_TYPE_ICON, bitmap, position, {}, links, image_flags),
        .SOURCE_VAR = {.token = token},
        .SWITCH_TYPE = ICON_SWITCH_TYPE,
        .NUM_ICONS = ICON_PICTURES,
        .CALLBACK = callback,
    };
}

// The bitmap is the strip; its window (mask) is the bitmap id + 1, with its top left corner at
// `position`.
constexpr ELEMENT_MOVING_IMAGE frame_moving_image(int32_t bitmap, PIXPOINT position, MOVING_AXIS x,
                                                  MOVING_AXIS y, ELEMENT_LINKS links,
                                                  uint32_t image_flags = STORED_DRAW_FLAGS) {
    return {
        .header = frame_element_header(ELEMENT_TYPE_MOVING_IMAGE, bitmap, position, {}, links,
                                       image_flags),
        .SOURCE_VAR_X = {.token = x.token},
        .MIN_X = x.first_bound,
        .MAX_X = x.second_bound,
        .SOURCE_VAR_Y = {.token = y.token},
        .MIN_Y = y.first_bound,
        .MAX_Y = y.second_bound,
        .CALLBACK_X = x.callback,
        .CALLBACK_Y = y.callback,
    };
}

// The bitmap is the texture, its mask the bitmap id + 1; the texture's centre sits at `ofs` in
// the mask's window and turns by the value of `turn`.
constexpr ELEMENT_SPRITE frame_sprite(int32_t bitmap, PIXPOINT position, PIXPOINT ofs,
                                      SCALED_AXIS x, SCALED_AXIS y, SCALED_AXIS turn,
                                      ELEMENT_LINKS links,
                                      uint32_t image_flags = STORED_DRAW_FLAGS) {
    return {
        .header =
            frame_element_header(ELEMENT_TYPE_SPRITE, bitmap, position, ofs, links, image_flags),
        .SOURCE_VAR_X = {.token = x.token},
        .SCALE_X = x.scale,
        .SOURCE_VAR_Y = {.token = y.token},
        .SCALE_Y = y.scale,
        .SOURCE_VAR_0 = {.token = turn.token},
        .SCALE_0 = turn.scale,
        .TEXTURE_SCALE_X = TEXTURE_SCALE,
        .TEXTURE_SCALE_Y = TEXTURE_SCALE,
        .CALLBACK_X = x.callback,
        .CALLBACK_Y = y.callback,
        .CALLBACK_0 = turn.callback,
    };
}

// ---------------------------------------------------------------------------------------------
// Mouse rectangles. A list is: the parent, the tooltip (if the gauge has one), one child per
// click area, the end of the parent, the end of the list.

// A tooltip text has no placeholders, so its argument list is empty.
inline const TOOLTIP_ARGS frame_no_tooltip_args = {.count = 0};

// A record that is not a child: the parent, the end of the parent or the end of the list.
constexpr MOUSERECT frame_list_rect(MOUSE_RECT_TYPE kind) {
    return {.rect_type = kind, .box = {0, 0, 0, 0}, .cursor = CURSOR_NONE};
}

constexpr MOUSERECT frame_tooltip_rect(const char* text) {
    return {
        .rect_type = MOUSE_RECT_USER,
        .box = {0, 0, 0, 0},
        .cursor = CURSOR_NONE,
        .target = {.tooltip_text = text},
        .tooltip_args = &frame_no_tooltip_args,
    };
}

// A click area: `function` runs on the mouse actions in `mouse_flags` within `box`.
constexpr MOUSERECT frame_child_rect(PIXBOX box, int32_t cursor, uint32_t mouse_flags,
                                     MOUSE_FUNCTION function) {
    return {
        .rect_type = MOUSE_RECT_CHILD,
        .box = box,
        .cursor = cursor,
        .mouse_flags = mouse_flags,
        .target = {.function = function},
    };
}

// ---------------------------------------------------------------------------------------------
// The gauge header: `name` is the gauge's name, the module's file name without its extension;
// `root` holds the address of the root element, the face.
constexpr GAUGEHDR frame_gauge_header(const char* name, ELEMENT_HEADER** root,
                                      MOUSERECT* mouse_rects) {
    return {
        .header_version = GAUGE_HEADER_VERSION,
        .gauge_name = name,
        .elements_list = root,
        .size_mm = GAUGE_SIZE_MM,
        .mouse_rect = mouse_rects,
        .gauge_callback = frame_gauge_callback,
    };
}
