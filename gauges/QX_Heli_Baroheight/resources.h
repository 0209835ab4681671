// Bitmap ids of the altimeter, shared by the resource script and the records. A drum's window
// (mask) is its strip's id + 1.
#pragma once

#define FACE_BITMAP 0x2200
#define LONG_NEEDLE_BITMAP 0x2000
#define RIM_MARKER_BITMAP 0x1800
#define TENS_STRIP_BITMAP 0x1400
#define TENS_WINDOW_BITMAP 0x1401
#define HUNDREDS_STRIP_BITMAP 0x1200
#define HUNDREDS_WINDOW_BITMAP 0x1201
#define THOUSANDS_STRIP_BITMAP 0x1600
#define THOUSANDS_WINDOW_BITMAP 0x1601
#define TEN_THOUSANDS_STRIP_BITMAP 0x2400
#define TEN_THOUSANDS_WINDOW_BITMAP 0x2401
