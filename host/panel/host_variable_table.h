// The stand-in host's own table of the host variables that the six gauges read and of the key
// events that they send: the span each variable usually takes, and what each key event does to a
// variable. A real host acts on these events itself; the stand-in acts on them from this table,
// so that a knob click moves the setting it stands for.
#pragma once

#include "host_services.h"

#include <cstdint>
#include <span>
#include <vector>

namespace host {

// The span a host variable usually takes. A key event that steps it past an end wraps round to
// the other end where `wraps` is set, and is held at the end otherwise. Values written directly
// are not held: any number may be set. `start` is a value within the span at which the gauge
// reading it shows a sensible operating state: the live page starts the host there.
struct VariableSpan {
    std::uint32_t token = 0;
    double lowest = 0.0;
    double highest = 0.0;
    bool wraps = false;
    double start = 0.0;
};

// A key event stepping a host variable by `step`. An event may step several variables.
struct KeyEventAction {
    std::uint32_t event = 0;
    std::uint32_t token = 0;
    double step = 0.0;
};

// A change the host made to a variable.
struct VariableChange {
    std::uint32_t token = 0;
    double before = 0.0;
    double after = 0.0;
};

std::span<const VariableSpan> variable_spans();
std::span<const KeyEventAction> key_event_actions();

// The span of `token`, or null when the table has none.
const VariableSpan* variable_span(std::uint32_t token);

// `value` brought into `span`: wrapped round for a wrapping span, held at its ends otherwise.
double bring_within(const VariableSpan& span, double value);

// Acts on a key event as the stand-in host does: steps each variable the event acts on and
// brings it within its span. Returns the changes made, none for an event the table lacks.
std::vector<VariableChange> act_on_key_event(HostServices& services, std::uint32_t event);

} // namespace host
