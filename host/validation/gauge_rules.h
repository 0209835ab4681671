// The gauges' own rules that hold whatever their input, as the validator checks them: what each
// gauge may do to its named variables, the bounds its counters keep, the elements of which at
// most one is shown, and whether it binds the sound module.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace host {

// Which changes the gauge itself may make to one of its named variables; any other change by a
// call into the gauge is a fault.
struct NamedVariableRule {
    const char* name;
    bool zeroed_at_first_draw = false; // its one-time initialisation may set it to 0
    bool toggled_by_clicks = false; // a click may set it to 1 from 0, and to 0 from anything else
    bool raised_by_updates = false; // an element update may set it to 1, never to 0
};

// A named variable that, read as an unsigned number, stays at or below `highest` after every
// PANEL_SERVICE_PRE_UPDATE.
struct NamedVariableBound {
    const char* name;
    std::uint32_t highest;
};

struct GaugeRules {
    const char* gauge;
    std::vector<NamedVariableRule> named{};
    std::vector<NamedVariableBound> bounds{};
    // Pairs of elements (their places in the chain, 1 for the root) of which at most one is
    // shown after an update.
    std::vector<std::pair<int, int>> exclusive_elements{};
    // Whether the gauge binds the sound module; none of them ever plays or stops a sound.
    bool binds_sound = true;
};

// The rules of the gauge of that name, or null for a module that is not one of the six.
const GaugeRules* gauge_rules(const std::string& gauge_name);

} // namespace host
