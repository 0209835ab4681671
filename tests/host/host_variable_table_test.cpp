// The stand-in host's key-event table: each event steps its variable, wrapping round or held at
// the ends of its span, and every key event the six gauges send moves something.
#include "host_variable_table.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>

using test_support::LoadedGauge;

namespace {

// One key event and its expected effect: `before` is set on fresh services first, and `after`
// lists every change the event must report, in order, with the value that ends up stored.
struct StepCase {
    const char* name;
    std::uint32_t event;
    std::vector<std::pair<std::uint32_t, double>> before;
    std::vector<std::pair<std::uint32_t, double>> after;
};

// Turns a value of token 75 into the matching value of token 76. The barometric cases expect both
// tokens to move together, e.g. 1014 gives about 29.94 in the second unit.
const double inch = 1.0 / 33.8639;

// Spans either wrap or are held. Heading 725 stepped up gives 726 wrapped into [0, 360), which is
// 6. A heading of 0.5 stepped down keeps its fraction, giving 359.5. The radio altimeter bug steps
// by 10, so 2495 up is held at 2500. A held step is still reported as a change: the lowest
// barometric setting lists both tokens, unchanged.
const StepCase step_cases[] = {
    {"heading setting up", 0x10157, {{107, 90}}, {{107, 91}}},
    {"heading setting up wraps at 360", 0x10157, {{107, 359}}, {{107, 0}}},
    {"heading setting down wraps below 0", 0x10158, {{107, 0}}, {{107, 359}}},
    {"heading setting off the degree grid", 0x10158, {{107, 0.5}}, {{107, 359.5}}},
    {"heading setting far out of its span", 0x10157, {{107, 725}}, {{107, 6}}},
    {"course up wraps at 360", 0x1007F, {{854, 359}}, {{854, 0}}},
    {"course down", 0x1007E, {{854, 10}}, {{854, 9}}},
    {"radio altimeter bug up", 0x10311, {{615, 200}}, {{615, 210}}},
    {"radio altimeter bug held at 2500", 0x10311, {{615, 2495}}, {{615, 2500}}},
    {"radio altimeter bug held at 0", 0x10312, {{615, 5}}, {{615, 0}}},
    {"barometric setting up, both units",
     0x1015B,
     {{75, 1013}, {76, 1013 * inch}},
     {{75, 1014}, {76, 1014 * inch}}},
    {"barometric setting held at its lowest",
     0x1015C,
     {{75, 940}, {76, 940 * inch}},
     {{75, 940}, {76, 940 * inch}}},
    {"marker up", 0x10164, {{109, 12000}}, {{109, 12010}}},
    {"marker held at 0", 0x10165, {{109, 0}}, {{109, 0}}},
};

// Each case gets fresh services, so a value set or stepped by an earlier case never leaks into the
// next.
TEST(KeyEventTable, StepsEachVariableWithinItsSpan) {
    for (const StepCase& test : step_cases) {
        host::HostServices services;
        for (const auto& [token, value] : test.before) {
            services.set_variable(token, value);
        }
        // The changes must match `after` in count and in order, token by token.
        const std::vector<host::VariableChange> changes =
            host::act_on_key_event(services, test.event);
        ASSERT_EQ(changes.size(), test.after.size()) << test.name;
        for (std::size_t i = 0; i < changes.size(); ++i) {
            const auto [token, value] = test.after[i];
            EXPECT_EQ(changes[i].token, token) << test.name;
            EXPECT_NEAR(changes[i].after, value, 1e-9) << test.name;
            // Checks the stored variable as well as the reported change, so a change that is
            // reported but not applied fails.
            EXPECT_NEAR(services.variable(token), value, 1e-9) << test.name;
        }
    }
}

// An event missing from the table must return no changes and leave the variables alone.
TEST(KeyEventTable, LeavesEventsItDoesNotKnowAlone) {
    host::HostServices services;
    services.set_variable(107, 42);
    EXPECT_TRUE(host::act_on_key_event(services, 0x10159).empty());
    EXPECT_EQ(services.variable(107), 42);
}

// Clicks the centre of every child rectangle of the three listed modules to collect the key events
// they send. Each event must then change at least one variable, and that variable must have a span
// in the table.
TEST(KeyEventTable, EveryKeyEventTheGaugesSendMovesAVariable) {
    for (const char* module :
         {MODULE_QX_Heli_Baroheight, MODULE_QX_Heli_Courseplot, MODULE_QX_Liner_Groundclear}) {
        LoadedGauge gauge(module);
        for (const MOUSERECT* rect : gauge.module.mouse_rects()) {
            // Only child rectangles carry mouse functions, so the other record kinds are skipped.
            if (rect->rect_type != MOUSE_RECT_CHILD) {
                continue;
            }
            // The centre lies inside the half-open box for any box at least one pixel wide and
            // high.
            gauge.instance.click(rect->box.x + rect->box.width / 2,
                                 rect->box.y + rect->box.height / 2);
        }
        for (const auto& [event, value] : gauge.services.key_events()) {
            // Start in the middle of each span, so that a step always changes the value.
            for (const host::VariableSpan& span : host::variable_spans()) {
                gauge.services.set_variable(span.token, (span.lowest + span.highest) / 2);
            }
            const std::vector<host::VariableChange> changes =
                host::act_on_key_event(gauge.services, event);
            EXPECT_FALSE(changes.empty()) << module << " event " << std::hex << event;
            for (const host::VariableChange& change : changes) {
                // `before` differing from `after` is what shows that the event moved the value,
                // rather than only reporting it.
                EXPECT_NE(change.before, change.after) << module << " event " << std::hex << event;
                EXPECT_NE(host::variable_span(change.token), nullptr) << change.token;
            }
        }
    }
}

// `start` may equal either end of its span, because both bounds are inclusive.
TEST(VariableTable, EveryStartingValueLiesWithinItsSpan) {
    for (const host::VariableSpan& span : host::variable_spans()) {
        EXPECT_GE(span.start, span.lowest) << span.token;
        EXPECT_LE(span.start, span.highest) << span.token;
    }
}

} // namespace
