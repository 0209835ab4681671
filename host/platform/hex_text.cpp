/*
 * Formats a value as "0x" plus upper-case hex, zero-padded: hex(0x2200, 8) gives "0x00002200".
 */
#include "hex_text.h"

#include <cstdio>

namespace host {

std::string hex(std::uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

} // namespace host
