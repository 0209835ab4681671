// Drawing the text of a text element into its box.
#pragma once

#include "font_library.h"
#include "host_contract.h"

#include <cairo.h>

#include <string>
#include <string_view>

namespace host {

// The text a module wrote, in the Windows character set, as UTF-8 for drawing. Control
// characters are left out: a text element shows a single line.
std::string windows_text_to_utf8(std::string_view text);

// Any other text, such as a label, as UTF-8 for drawing: valid UTF-8 is kept, every byte that
// is not part of it is read in the Windows character set, and control characters are left out.
std::string displayable_utf8(std::string_view text);

// The share of a text box's height that the cell of its Windows face takes; the rest is left
// free, half above and half below.
//
// A text box is as tall as the window painted for it, or taller, and reaches two pixels
// beyond the gauge's right edge: only the text's own size keeps it inside its window. At 0.85
// the longest text a gauge writes in normal running, the HSI's nine-character red slash
// pattern, ends at x 288 in the DME 2 window, which runs from x 240 to x 291: 4 pixels free on
// either side. A cell filling the box's 23 pixels ran it to x 295, past the gauge's edge. Every
// other text has more room.
inline constexpr double text_cell_share = 0.85;

// The font size in pixels for a box `box_height` pixels tall: the cell of the Windows face,
// `cell_height` lines of the stand-in face, is text_cell_share of the box's height.
double text_size_for_box(const FontFace& face, int box_height);

// Draws `text` (UTF-8) for the text element `element` in user space gauge pixels: in
// FORECOLOR, left-aligned at the box's left edge, its line vertically centred in the box of
// SIZE_X x SIZE_Y at `position`, and clipped to that box. A BACKCOLOR other than 0 (black)
// fills the box first; 0 paints no background.
void draw_text_box(cairo_t* cr, const ELEMENT_STRING& element, const FontFace& face,
                   const cairo_font_options_t* options, const std::string& text);

} // namespace host
