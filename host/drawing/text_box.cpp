/*
 * Turns text bytes into UTF-8 that cairo's toy text calls can draw, and draws one text element
 * into its box. Text a module writes goes byte by byte through the code page 1252 mapping. Other
 * text keeps each well-formed UTF-8 sequence and sends only stray bytes through that mapping.
 * draw_text_box sizes the font from the box height through text_size_for_box and centres the line
 * vertically. It then restores the cairo state it changed.
 */
#include "text_box.h"

#include <cstdint>

namespace host {

namespace {

// The characters of Windows code page 1252 at 0x80 to 0x9F; 0 where it has none. The other
// bytes stand for the Unicode character of the same number.
constexpr char32_t windows_1252_high[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Only code points below 0x10000 reach this, from single bytes or the table, so three bytes are
// enough. For example, U+00E9 becomes C3 A9.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A Windows colour reference, 0x00bbggrr, as the source colour.
void set_colour_reference(cairo_t* cr, std::uint32_t colour) {
    // A colour reference keeps red in its lowest byte, the reverse of 0xRRGGBB: 0x000000FF is full
    // red.
    cairo_set_source_rgb(cr, (colour & 0xFF) / 255.0, (colour >> 8 & 0xFF) / 255.0,
                         (colour >> 16 & 0xFF) / 255.0);
}

void append_windows_character(std::string& out, unsigned char code) {
    // Bytes below 0x20 and 0x7F are dropped. Bytes 0x80 to 0x9F go through the table, where a 0
    // entry drops the byte. Every other byte, 0xA0 to 0xFF included, becomes the code point of the
    // same value.
    if (code < 0x20 || code == 0x7F) {
        return;
    }
    const char32_t c = code >= 0x80 && code < 0xA0 ? windows_1252_high[code - 0x80] : code;
    if (c != 0) {
        append_utf8(out, c);
    }
}

// The length of the well-formed UTF-8 sequence of two to four bytes at the start of `text`,
// 0 if there is none.
std::size_t utf8_sequence_length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t c = 0;
    // Lead bytes 0xC0, 0xC1 and those from 0xF5 up never begin a well-formed sequence, so they
    // fall to the final branch and give 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        c = c << 6 | (byte(i) & 0x3F);
    }
    // Rejects overlong forms, values past U+10FFFF and UTF-16 surrogate halves. For example, E0 80
    // 80 decodes to 0, which is below the 0x800 a three-byte form needs.
    const char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < shortest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return 0;
    }
    return length;
}

} // namespace

std::string windows_text_to_utf8(std::string_view text) {
    std::string out;
    for (const char byte : text) {
        append_windows_character(out, static_cast<unsigned char>(byte));
    }
    return out;
}

std::string displayable_utf8(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        // A zero length means the front byte cannot begin valid UTF-8 here. Only that one byte is
        // converted, and the scan resumes at the next byte.
        const std::size_t length = utf8_sequence_length(text);
        if (length == 0) {
            append_windows_character(out, static_cast<unsigned char>(text.front()));
            text.remove_prefix(1);
        } else {
            out.append(text.substr(0, length));
            text.remove_prefix(length);
        }
    }
    return out;
}

double text_size_for_box(const FontFace& face, int box_height) {
    // The Windows face's cell, in units of the drawn face's size, so a size of height / cell makes
    // the cell exactly the share of the box. For a 23-pixel box and a cell of 1.15: 19.55 / 1.15 =
    // 17 pixels. A cell of 0 uses the height itself.
    const double cell = (face.ascent + face.descent) * face.cell_height;
    const double height = text_cell_share * box_height;
    return cell > 0.0 ? height / cell : height;
}

void draw_text_box(cairo_t* cr, const ELEMENT_STRING& element, const FontFace& face,
                   const cairo_font_options_t* options, const std::string& text) {
    const PIXPOINT at = element.header.position;
    // The save/restore pair brackets the clip, source, font face, size and options, so none of
    // them reaches the caller's later drawing.
    cairo_save(cr);
    cairo_rectangle(cr, at.x, at.y, element.SIZE_X, element.SIZE_Y);
    cairo_clip(cr);
    if (element.BACKCOLOR != 0) {
        set_colour_reference(cr, element.BACKCOLOR);
        cairo_paint(cr);
    }
    if (!text.empty()) {
        const double size = text_size_for_box(face, element.SIZE_Y);
        cairo_set_font_face(cr, face.face);
        cairo_set_font_size(cr, size);
        cairo_set_font_options(cr, options);
        set_colour_reference(cr, element.FORECOLOR);
        const double line = (face.ascent + face.descent) * size;
        // The line of ascent plus descent is centred in the box, and the baseline sits one ascent
        // below the line's top. For a 20-pixel box at y 100, a 16-pixel line and an ascent of 12:
        // 100 + 2 + 12 = 114.
        const double baseline = at.y + (element.SIZE_Y - line) / 2.0 + face.ascent * size;
        cairo_move_to(cr, at.x, baseline);
        // cairo_show_text takes UTF-8 and stops at the first NUL, which is why callers convert the
        // text first.
        cairo_show_text(cr, text.c_str());
    }
    cairo_restore(cr);
}

} // namespace host
