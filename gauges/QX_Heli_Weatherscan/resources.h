// Bitmap ids of the weather radar, shared by the resource script and the records.
#pragma once

#define BACKGROUND_BITMAP 0x1200
#define STRIP_BITMAP 0x100
// The window of the picture strip: the strip's id + 1.
#define STRIP_MASK_BITMAP 0x101
#define BEAM_BITMAP 0x1800
