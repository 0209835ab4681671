#include "gauge_rules.h"

namespace host {

namespace {

const GaugeRules rules[] = {
    {.gauge = "QX_Heli_Baroheight"},
    {.gauge = "QX_Heli_Courseplot",
     // The two elements of each distance window: the white readout and the red slash pattern.
     .exclusive_elements = {{7, 8}, {11, 12}}},
    {.gauge = "QX_Heli_Weatherscan",
     // Published for other panel parts; the radar never writes them.
     .named = {{.name = "pwrbtn"}, {.name = "rangpos"}, {.name = "timer1"}, {.name = "timer2"}},
     .bounds = {{.name = "movement", .highest = 5639}}},
    {.gauge = "QX_Liner_Groundclear",
     .named = {{.name = "rabug", .zeroed_at_first_draw = true},
               {.name = "ratest", .zeroed_at_first_draw = true, .toggled_by_clicks = true},
               {.name = "raflag", .zeroed_at_first_draw = true},
               {.name = "raltalert", .zeroed_at_first_draw = true, .raised_by_updates = true}}},
    {.gauge = "QX_Liner_Bearingpair"},
    {.gauge = "QX_Classic_Timepiece", .binds_sound = false},
};

} // namespace

const GaugeRules* gauge_rules(const std::string& gauge_name) {
    for (const GaugeRules& gauge : rules) {
        if (gauge_name == gauge.gauge) {
            return &gauge;
        }
    }
    return nullptr;
}

} // namespace host
