// The x87 control words of the three precisions of x87 arithmetic a host's thread may set, all
// exceptions masked and rounding to nearest. A 32-bit module that computes its doubles with the
// x87 unit gets results that may depend on it; one built for SSE2 arithmetic does not.
#pragma once

#include <cstdint>

namespace host {

inline constexpr std::uint16_t x87_control_word_24 = 0x007F;
inline constexpr std::uint16_t x87_control_word_53 = 0x027F; // the Windows default
inline constexpr std::uint16_t x87_control_word_64 = 0x037F;

// The precision in bits that a control word sets.
constexpr int x87_precision_bits(std::uint16_t control_word) {
    switch ((control_word >> 8) & 3) {
    case 0:
        return 24;
    case 2:
        return 53;
    default:
        return 64;
    }
}

} // namespace host
