// The two barometric readouts: the setting of each readout's first source, narrowed to single
// precision and written whole, the left one without decimals and the right one with two.
#include "callbacks.h"

namespace {

constexpr char LEFT_READOUT_FORMAT[] = "%.0f";
constexpr char RIGHT_READOUT_FORMAT[] = "%05.2f";

double write_setting(ELEMENT_HEADER* element, const char* format) {
    frame_format_source(element, format);
    return 0.0;
}

} // namespace

double HOST_CALL left_readout_update(ELEMENT_HEADER* element) {
    return write_setting(element, LEFT_READOUT_FORMAT);
}

double HOST_CALL right_readout_update(ELEMENT_HEADER* element) {
    return write_setting(element, RIGHT_READOUT_FORMAT);
}
