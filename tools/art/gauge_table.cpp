/*
 * Keeps a fixed table pairing each gauge name with the function that draws that gauge's bitmaps.
 * The drawing functions are only declared here. Callers can walk the whole table or look up one
 * gauge by its exact name.
 */
#include "gauge_table.h"

#include <algorithm>
#include <array>

namespace qx::art {

std::vector<Artwork> draw_classic_timepiece();
std::vector<Artwork> draw_heli_baroheight();
std::vector<Artwork> draw_heli_courseplot();
std::vector<Artwork> draw_heli_weatherscan();
std::vector<Artwork> draw_liner_bearingpair();
std::vector<Artwork> draw_liner_groundclear();

namespace {

constexpr std::array gauges{
    GaugeArt{"QX_Classic_Timepiece", draw_classic_timepiece},
    GaugeArt{"QX_Heli_Baroheight", draw_heli_baroheight},
    GaugeArt{"QX_Heli_Courseplot", draw_heli_courseplot},
    GaugeArt{"QX_Heli_Weatherscan", draw_heli_weatherscan},
    GaugeArt{"QX_Liner_Bearingpair", draw_liner_bearingpair},
    GaugeArt{"QX_Liner_Groundclear", draw_liner_groundclear},
};

} // namespace

std::span<const GaugeArt> gauge_table() {
    return gauges;
}

const GaugeArt* find_gauge(std::string_view name) {
    // A linear scan over the six entries; the name must match exactly.
    const auto it = std::find_if(gauges.begin(), gauges.end(),
                                 [name](const GaugeArt& g) { return g.name == name; });
    // The pointer refers into the static table, so it stays valid for the whole program; it is
    // nullptr when no name matches.
    return it == gauges.end() ? nullptr : &*it;
}

} // namespace qx::art
