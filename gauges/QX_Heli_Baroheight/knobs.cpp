// The two setting knobs, each split into a decrease half (left) and an increase half (right).
// A click on a half sends that half's key event once; neither the click point nor the mouse
// flags are read.
#include "callbacks.h"

namespace {

constexpr uint32_t LEFT_KNOB_UP_EVENT = 0x1015B;
constexpr uint32_t LEFT_KNOB_DOWN_EVENT = 0x1015C;
constexpr uint32_t RIGHT_KNOB_UP_EVENT = 0x10164;
constexpr uint32_t RIGHT_KNOB_DOWN_EVENT = 0x10165;

int32_t send_event(uint32_t event_id) {
    frame_trigger_key_event(event_id);
    return 0;
}

} // namespace

int32_t HOST_CALL left_knob_up_click(PIXPOINT*, uint32_t) {
    return send_event(LEFT_KNOB_UP_EVENT);
}

int32_t HOST_CALL left_knob_down_click(PIXPOINT*, uint32_t) {
    return send_event(LEFT_KNOB_DOWN_EVENT);
}

int32_t HOST_CALL right_knob_up_click(PIXPOINT*, uint32_t) {
    return send_event(RIGHT_KNOB_UP_EVENT);
}

int32_t HOST_CALL right_knob_down_click(PIXPOINT*, uint32_t) {
    return send_event(RIGHT_KNOB_DOWN_EVENT);
}
