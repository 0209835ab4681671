// Ids as a person reads them: bitmaps, key events, flags and colours are written in hex
// everywhere the host shows them, as the gauges' tables give them ("0x1015B", "0x2200").
#pragma once

#include <cstdint>
#include <string>

namespace host {

// "0x" and the value in upper-case hex digits, at least `digits` of them.
std::string hex(std::uint64_t value, int digits = 0);

} // namespace host
