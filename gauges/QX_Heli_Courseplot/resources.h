// Bitmap ids of the HSI, shared by the resource script and the records. A sprite's mask is its
// texture's id + 1.
#pragma once

#define COURSE_POINTER_BITMAP 0x1200
#define COURSE_POINTER_MASK_BITMAP 0x1201
#define HEADING_BUG_BITMAP 0x1400
#define DEVIATION_BAR_BITMAP 0x1600
#define DEVIATION_BAR_MASK_BITMAP 0x1601
#define VERTICAL_POINTER_BITMAP 0x1700
#define FACE_BITMAP 0x1800
#define BEARING_POINTER_BITMAP 0x1900
#define CARD_BITMAP 0x2100
#define CARD_MASK_BITMAP 0x2101
