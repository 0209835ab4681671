#include "gauge_frame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

ELEMENT_STRING* lit_text(ELEMENT_HEADER* element) {
    frame_light(element);
    return frame_element<ELEMENT_STRING>(element);
}

bool has_buffer(const ELEMENT_STRING* text) {
    return text->string != nullptr && text->string_capacity > 0;
}

#if defined(_WIN32) && !defined(_WIN64)
// The 32-bit C runtime formats doubles with the x87 unit, whose precision and rounding are the
// host thread's setting: at 24-bit precision it writes wrong digits (4294967301 for 4294967296).
// The text is formatted under the Windows default control word (53 bits, rounding to nearest,
// exceptions masked), and the host's own is put back after.
constexpr uint16_t formatting_control_word = 0x027F;

uint16_t enter_formatting_precision() {
    uint16_t host_control_word = 0;
    asm volatile("fnstcw %0" : "=m"(host_control_word));
    asm volatile("fldcw %0" : : "m"(formatting_control_word));
    return host_control_word;
}

void leave_formatting_precision(uint16_t host_control_word) {
    asm volatile("fldcw %0" : : "m"(host_control_word));
}
#else
// Elsewhere doubles are formatted with SSE2 arithmetic, which no host setting changes.
uint16_t enter_formatting_precision() {
    return 0;
}
void leave_formatting_precision(uint16_t) {}
#endif

} // namespace

double frame_format_source(ELEMENT_HEADER* element, const char* format) {
    ELEMENT_STRING* text = lit_text(element);
    const double value = frame_narrow(text->SOURCE_VAR_1.value);
    if (has_buffer(text)) {
        const uint16_t host_control_word = enter_formatting_precision();
        std::snprintf(text->string, text->string_capacity, format, value);
        leave_formatting_precision(host_control_word);
    }
    return value;
}

double frame_write_literal(ELEMENT_HEADER* element, const char* text_to_write) {
    ELEMENT_STRING* text = lit_text(element);
    if (has_buffer(text)) {
        // Copied as it stands, cut to the capacity: a literal needs no formatting.
        const std::size_t length =
            std::min<std::size_t>(std::strlen(text_to_write), text->string_capacity - 1);
        std::memcpy(text->string, text_to_write, length);
        text->string[length] = '\0';
    }
    return frame_narrow(text->SOURCE_VAR_1.value);
}
