// What the HSI's source files share: the records that link one file's part of the element
// chain to another's, the global variables, and the values stored across the records.
#pragma once

#include "gauge_frame.h"

namespace courseplot {

// The face is 294 x 314 pixels; text boxes reach two pixels beyond its right edge.
constexpr int32_t FACE_WIDTH = 294;

// Every picture element is stored filtered, luminous, redrawn and with black left undrawn;
// every text element the same without filtering.
constexpr uint32_t PICTURE_DRAW_FLAGS =
    DRAW_FLAG_FILTERED | DRAW_FLAG_LUMINOUS | DRAW_FLAG_REDRAW | DRAW_FLAG_TRANSPARENT;
constexpr uint32_t TEXT_DRAW_FLAGS = DRAW_FLAG_LUMINOUS | DRAW_FLAG_REDRAW | DRAW_FLAG_TRANSPARENT;
static_assert(PICTURE_DRAW_FLAGS == 0x4083 && TEXT_DRAW_FLAGS == 0x83);

// Token 0 names no host variable; it always reads 0.
constexpr uint32_t NO_VARIABLE = 0;

// The host variables the elements show.
constexpr uint32_t HEADING_TOKEN = 81;
constexpr uint32_t HEADING_SET_TOKEN = 107;
constexpr uint32_t COURSE_TOKEN = 854;
constexpr uint32_t BEARING_TOKEN = 39;
constexpr uint32_t LATERAL_DEVIATION_TOKEN = 40;
constexpr uint32_t VERTICAL_DEVIATION_TOKEN = 41;
constexpr uint32_t DME1_TOKEN = 31;
constexpr uint32_t DME2_TOKEN = 35;

// Global copies of host variables, refreshed at every panel update in this order.
extern MODULE_VAR heading_set;
extern MODULE_VAR compass_heading;
extern MODULE_VAR selected_course;

// The element chain, root first: the compass elements, then the readouts, the vertical
// deviation pointer between them.
extern ELEMENT_STATIC_IMAGE face;
extern ELEMENT_SPRITE compass_card;
extern ELEMENT_NEEDLE heading_bug;
extern ELEMENT_SPRITE course_pointer;
extern ELEMENT_NEEDLE bearing_pointer;
extern ELEMENT_SPRITE deviation_bar;
extern ELEMENT_STRING dme1_readout;
extern ELEMENT_STRING dme1_invalid_pattern;
extern ELEMENT_STRING course_readout;
extern ELEMENT_SLIDER vertical_pointer;
extern ELEMENT_STRING dme2_readout;
extern ELEMENT_STRING dme2_invalid_pattern;
extern ELEMENT_STRING heading_readout;

// The mouse rectangle list: the tooltip and the two knobs.
extern MOUSERECT mouse_rects[];

} // namespace courseplot
