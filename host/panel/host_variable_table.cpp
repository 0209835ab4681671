#include "host_variable_table.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {

// One hectopascal in inches of mercury: the barometric knob steps the setting by 1 hPa, and
// both of the altimeter's readouts follow it, one in each unit.
constexpr double inches_per_hectopascal = 1.0 / 33.8639;
constexpr double lowest_setting_hpa = 940.0;
constexpr double highest_setting_hpa = 1060.0;
// The standard atmosphere's pressure at sea level: 1013 on the altimeter's HP window, 29.92 on
// its IN window.
constexpr double standard_setting_hpa = 1013.25;

// Each gauge starts in flight: the clock at ten past ten, the HSI flying heading 030 on course
// 090 with the bug on 060, both distances valid; the radar scrolling; the altimeter at 1500 ft
// on the standard setting with the marker at 2000 ft; the radio altimeter 100 m above ground
// with its bug at 200 ft, below the height, so no alert; the VOR/RMI's pointers on 060 and 300.
constexpr VariableSpan spans[] = {
    // the clock
    {.token = 3, .lowest = 0.0, .highest = 12.0, .start = 10.175},
    {.token = 4, .lowest = 0.0, .highest = 60.0, .start = 10.5},
    {.token = 5, .lowest = 0.0, .highest = 60.0, .start = 30.0},
    // distances; a negative one is no valid distance
    {.token = 31, .lowest = -1.0, .highest = 200.0, .start = 12.3},
    {.token = 35, .lowest = -1.0, .highest = 200.0, .start = 24.8},
    // bearings, headings and courses in degrees
    {.token = 39, .lowest = 0.0, .highest = 360.0, .wraps = true, .start = 45.0},
    {.token = 59, .lowest = 0.0, .highest = 360.0, .wraps = true, .start = 300.0},
    {.token = 81, .lowest = 0.0, .highest = 360.0, .wraps = true, .start = 30.0},
    {.token = 107, .lowest = 0.0, .highest = 360.0, .wraps = true, .start = 60.0},
    {.token = 550, .lowest = 0.0, .highest = 360.0, .wraps = true, .start = 60.0},
    {.token = 854, .lowest = 0.0, .highest = 360.0, .wraps = true, .start = 90.0},
    // deviations: on course and on the glide path
    {.token = 40, .lowest = -127.0, .highest = 127.0, .start = 0.0},
    {.token = 41, .lowest = -127.0, .highest = 127.0, .start = 0.0},
    // the radar's scroll gate, open
    {.token = 61, .lowest = 0.0, .highest = 100.0, .start = 100.0},
    // altitudes in feet
    {.token = 74, .lowest = 0.0, .highest = 20000.0, .start = 1500.0},
    {.token = 109, .lowest = 0.0, .highest = 20000.0, .start = 2000.0},
    // the barometric setting in hectopascals and in inches of mercury
    {.token = 75,
     .lowest = lowest_setting_hpa,
     .highest = highest_setting_hpa,
     .start = standard_setting_hpa},
    {.token = 76,
     .lowest = lowest_setting_hpa * inches_per_hectopascal,
     .highest = highest_setting_hpa * inches_per_hectopascal,
     .start = standard_setting_hpa * inches_per_hectopascal},
    // height above ground in metres, and the radio altimeter's bug in feet
    {.token = 614, .lowest = 0.0, .highest = 800.0, .start = 100.0},
    {.token = 615, .lowest = 0.0, .highest = 2500.0, .start = 200.0},
};

constexpr KeyEventAction actions[] = {
    // the altimeter's barometric knob: 1 hPa a click, in both units
    {.event = 0x1015B, .token = 75, .step = 1.0},
    {.event = 0x1015B, .token = 76, .step = inches_per_hectopascal},
    {.event = 0x1015C, .token = 75, .step = -1.0},
    {.event = 0x1015C, .token = 76, .step = -inches_per_hectopascal},
    // the altimeter's marker knob: 10 ft a click
    {.event = 0x10164, .token = 109, .step = 10.0},
    {.event = 0x10165, .token = 109, .step = -10.0},
    // the HSI's HEADING SET and COURSE SET knobs: 1 degree a click
    {.event = 0x10157, .token = 107, .step = 1.0},
    {.event = 0x10158, .token = 107, .step = -1.0},
    {.event = 0x1007F, .token = 854, .step = 1.0},
    {.event = 0x1007E, .token = 854, .step = -1.0},
    // the radio altimeter's bug knob: 10 ft a click
    {.event = 0x10311, .token = 615, .step = 10.0},
    {.event = 0x10312, .token = 615, .step = -10.0},
};

} // namespace

std::span<const VariableSpan> variable_spans() {
    return spans;
}

std::span<const KeyEventAction> key_event_actions() {
    return actions;
}

const VariableSpan* variable_span(std::uint32_t token) {
    const auto found =
        std::ranges::find_if(spans, [&](const VariableSpan& span) { return span.token == token; });
    return found == std::end(spans) ? nullptr : found;
}

double bring_within(const VariableSpan& span, double value) {
    if (!span.wraps) {
        return std::clamp(value, span.lowest, span.highest);
    }
    const double width = span.highest - span.lowest;
    const double wrapped = std::fmod(value - span.lowest, width);
    return span.lowest + (wrapped < 0.0 ? wrapped + width : wrapped);
}

std::vector<VariableChange> act_on_key_event(HostServices& services, std::uint32_t event) {
    std::vector<VariableChange> changes;
    for (const KeyEventAction& action : actions) {
        if (action.event != event) {
            continue;
        }
        const double before = services.variable(action.token);
        double after = before + action.step;
        if (const VariableSpan* span = variable_span(action.token)) {
            after = bring_within(*span, after);
        }
        services.set_variable(action.token, after);
        changes.push_back({.token = action.token, .before = before, .after = after});
    }
    return changes;
}

} // namespace host
