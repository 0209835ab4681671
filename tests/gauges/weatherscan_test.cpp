// The weather radar as the stand-in host reads and drives it: its records and bitmaps, its
// seven named variables, the scroll counter with its gate and wrap, and the beam sweep.
#include "module_resources.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using test_support::LoadedGauge;
using Calls = std::vector<std::string>;

namespace {

// The seven names that install registers and kill withdraws, in this order. The install test
// builds both expected call logs from this list, so reordering it changes those expectations.
const std::vector<std::string> published_names = {"pwrbtn",  "rangpos", "movement", "beampos",
                                                  "beamdir", "timer1",  "timer2"};

// A direction of minus one as it reads back through the signed 32-bit named accessor. The beam
// holds it while it is sweeping down.
constexpr std::int32_t all_bits_set = -1;
// Token of the variable the gauge looks up once on every panel update, as each logged
// lookup_var:61 shows. The strip counter advances only while this variable is above 50.
constexpr std::uint32_t scroll_gate_token = 61;

// Where each element's results are: the strip's {x, y} and the beam's {value}.
constexpr std::size_t strip = 1;
// Indexes into results() and elements(). The tests read no values from element 0, the static
// background.
constexpr std::size_t beam = 2;

// A radar installed and initialised, with the gate open, run through its first panel update,
// which ends with the first draw: the counters start from 0.
struct Radar {
    // The first frame ends with the first draw, which resets movement, beampos and beamdir to 0.
    // Every test built on Radar therefore counts its updates from that point, with the gate
    // already at 100.
    Radar() {
        gauge.instance.install();
        gauge.instance.initialize();
        gauge.services.set_variable(scroll_gate_token, 100.0);
        gauge.instance.frame();
    }

    // One frame is a panel update followed by a draw, and draws after the first reset nothing.
    // With the gate open, frames(5) leaves movement at 5 and beampos at 4.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            gauge.instance.frame();
        }
    }
    std::int32_t named(const std::string& name) const { return gauge.named(name); }
    // Writes through the host's named-variable service, as another panel part would. A refused
    // write fails the test, but ASSERT_TRUE only returns from this helper, so the calling test
    // runs on.
    void write(const std::string& name, std::int32_t value) {
        ASSERT_TRUE(gauge.services.write_named(name, value)) << name;
    }
    // Reads the value that the last element update produced. For the strip, value 0 is x and value
    // 1 is y; for the beam, value 0 is its single value.
    double shown(std::size_t element, int value = 0) const {
        return gauge.instance.results()[element].values[value];
    }
    double beam_shown() const { return shown(beam); }
    double strip_y_shown() const { return shown(strip, 1); }

    // Built before the constructor body runs, so install, initialize and the first frame all act
    // on this loaded module.
    LoadedGauge gauge{MODULE_QX_Heli_Weatherscan};
};

TEST(Weatherscan, RecordsAreTheRadarsAsTabulated) {
    LoadedGauge gauge(MODULE_QX_Heli_Weatherscan);
    const MODULE_LINKAGE* linkage = gauge.module.linkage();
    EXPECT_EQ(linkage->module_id, 0x13u);
    EXPECT_EQ(linkage->module_version, 0x800u);
    const GAUGEHDR* header = gauge.module.gauge();
    EXPECT_STREQ(header->gauge_name, "QX_Heli_Weatherscan");
    EXPECT_EQ(header->header_version, 800u);
    EXPECT_EQ(header->size_mm, 100u);
    EXPECT_EQ(header->flags, 0u);

    // Expected records in link order: the background, the scrolling strip, then the beam needle.
    const struct {
        std::int32_t kind, bitmap;
        PIXPOINT position, ofs;
    } rows[] = {
        {ELEMENT_TYPE_STATIC_IMAGE, 0x1200, {0, 0}, {0, 0}},
        {ELEMENT_TYPE_MOVING_IMAGE, 0x100, {0, 48}, {0, 0}},
        {ELEMENT_TYPE_NEEDLE, 0x1800, {98, 184}, {0, 3}},
    };
    const auto& elements = gauge.module.elements();
    ASSERT_EQ(elements.size(), std::size(rows));
    for (std::size_t i = 0; i < elements.size(); ++i) {
        SCOPED_TRACE("element " + std::to_string(i + 1));
        const ELEMENT_HEADER* element = elements[i].element;
        // Element i has parent i - 1, so the first has parent -1 and each later element hangs
        // under the one before it.
        EXPECT_EQ(elements[i].parent, static_cast<int>(i) - 1); // a single chain
        EXPECT_EQ(element->element_type, rows[i].kind);
        EXPECT_EQ(element->resource_id, rows[i].bitmap);
        EXPECT_EQ(element->position.x, rows[i].position.x);
        EXPECT_EQ(element->position.y, rows[i].position.y);
        EXPECT_EQ(element->ofs.x, rows[i].ofs.x);
        EXPECT_EQ(element->ofs.y, rows[i].ofs.y);
        // Every element stores the same flag word.
        EXPECT_EQ(gauge.module.stored_flags()[i], 0x83u);
        EXPECT_EQ(element->failure_systems[0].system, 0);
        EXPECT_EQ(element->failure_systems[0].action, 0);
    }

    // The strip has no source variables, so its position comes only from its callback. Its Y range
    // runs from 5640 down to 0, and 5640 is also the value at which the movement counter wraps.
    const auto* picture = reinterpret_cast<const ELEMENT_MOVING_IMAGE*>(elements[strip].element);
    EXPECT_EQ(picture->SOURCE_VAR_X.token, 0u);
    EXPECT_EQ(picture->SOURCE_VAR_Y.token, 0u);
    EXPECT_EQ(picture->MIN_X, 0.0);
    EXPECT_EQ(picture->MAX_X, 0.0);
    EXPECT_EQ(picture->MIN_Y, 5640.0);
    EXPECT_EQ(picture->MAX_Y, 0.0);

    // The needle has no source variable either. Its table maps beam values 0 to 60 in steps of 15,
    // and 60 is where the sweep turns back.
    const auto* needle = reinterpret_cast<const ELEMENT_NEEDLE*>(elements[beam].element);
    EXPECT_EQ(needle->SOURCE_VAR.token, 0u);
    EXPECT_EQ(needle->TURNING_RATE_LIMIT, 0.0);
    const std::pair<double, PIXPOINT> table[] = {
        {0, {4, 88}}, {15, {43, 65}}, {30, {96, 54}}, {45, {146, 62}}, {60, {190, 87}}};
    ASSERT_EQ(needle->NONLINEARITY_COUNT, std::size(table));
    for (std::size_t r = 0; r < std::size(table); ++r) {
        EXPECT_EQ(needle->NONLINEARITY_TABLE[r].value, table[r].first);
        EXPECT_EQ(needle->NONLINEARITY_TABLE[r].point.x, table[r].second.x);
        EXPECT_EQ(needle->NONLINEARITY_TABLE[r].point.y, table[r].second.y);
        EXPECT_EQ(needle->NONLINEARITY_TABLE[r].degrees, 0.0);
    }

    // The tooltip and no click area.
    const auto& rects = gauge.module.mouse_rects();
    // A parent, one user rectangle carrying the tooltip, and the two end markers. Every box is
    // zero-sized, which matches the click test getting -1 across the whole face.
    ASSERT_EQ(rects.size(), 4u);
    const MOUSE_RECT_TYPE kinds[] = {MOUSE_RECT_PARENT, MOUSE_RECT_USER, MOUSE_RECT_END_PARENT,
                                     MOUSE_RECT_EOL};
    for (std::size_t i = 0; i < rects.size(); ++i) {
        SCOPED_TRACE("rectangle " + std::to_string(i + 1));
        EXPECT_EQ(rects[i]->rect_type, kinds[i]);
        EXPECT_EQ(rects[i]->box.x | rects[i]->box.y | rects[i]->box.width | rects[i]->box.height,
                  0);
        EXPECT_EQ(rects[i]->cursor, -1);
        EXPECT_EQ(rects[i]->help_id | rects[i]->mouse_flags | rects[i]->event_id, 0u);
    }
    EXPECT_EQ(gauge.module.tooltip(), "WX Radar");
    // Only the user rectangle, at index 1, is checked for tooltip arguments, and it carries none.
    ASSERT_NE(rects[1]->tooltip_args, nullptr);
    EXPECT_EQ(rects[1]->tooltip_args->count, 0u);
}

TEST(Weatherscan, CarriesExactlyItsFourBitmaps) {
    LoadedGauge gauge(MODULE_QX_Heli_Weatherscan);
    const host::ModuleResources resources(gauge.module);
    // The element records name three of these bitmaps. 0x101 is the fourth, which the next test
    // uses as the window laid over the strip.
    EXPECT_EQ(resources.bitmap_ids(), (std::vector<std::int32_t>{0x100, 0x101, 0x1200, 0x1800}));
    const std::pair<std::int32_t, std::pair<int, int>> sizes[] = {
        {0x1200, {192, 220}}, {0x100, {407, 1613}}, {0x101, {194, 141}}, {0x1800, {129, 3}}};
    for (const auto& [id, size] : sizes) {
        const host::Bitmap* bitmap = resources.bitmap(id);
        ASSERT_NE(bitmap, nullptr) << id;
        EXPECT_EQ(bitmap->width, size.first) << id;
        EXPECT_EQ(bitmap->height, size.second) << id;
    }
}

TEST(Weatherscan, ThePictureJoinsWhereTheCounterWraps) {
    LoadedGauge gauge(MODULE_QX_Heli_Weatherscan);
    const host::ModuleResources resources(gauge.module);
    const host::Bitmap& picture = *resources.bitmap(0x100);
    const host::Bitmap& window = *resources.bitmap(0x101);
    // At one beyond the counter's last value the window shows the strip's top rows; at 0 its
    // bottom rows. The two must be the same picture.
    const int travel = picture.height - window.height;
    // Worked example: travel = 1613 - 141 = 1472, so for each y from 0 to 140, row y of the strip
    // must match row y + 1472 pixel for pixel.
    for (int y = 0; y < window.height; ++y) {
        for (int x = 0; x < window.width; ++x) {
            ASSERT_EQ(picture.at(x, y), picture.at(x, y + travel)) << x << ", " << y;
        }
    }
    // The window shows the strip where it carries (1, 1, 1), around its apex at the beam's pivot.
    EXPECT_EQ(window.at(110, 100), host::rgb(1, 1, 1));
    EXPECT_EQ(window.at(0, window.height - 1), host::rgb(0, 0, 0));
}

TEST(Weatherscan, InstallPublishesTheSevenNamesAndKillWithdrawsThemAfterTheSoundModule) {
    // Sound counts are kept outside the gauge, so they are zeroed here before the loads, releases
    // and terminate calls below are counted.
    test_support::reset_sound_counts();
    LoadedGauge gauge(MODULE_QX_Heli_Weatherscan);
    std::vector<int> releases_at_withdrawal;
    // Records the release count at each unregister call. Expecting 1 for all seven means the sound
    // module is released before the first name is withdrawn.
    gauge.services.observe([&](const host::ServiceCall& call) {
        if (call.kind == host::ServiceCall::Kind::unregister_var_by_name) {
            releases_at_withdrawal.push_back(test_support::sound_counts().releases);
        }
    });

    gauge.instance.install();
    Calls registered;
    for (const std::string& name : published_names) {
        // Every name is registered with the same second argument.
        registered.push_back("register_var_by_name:" + name + ",19");
        // Right after install, before initialize, every published name reads 0.
        EXPECT_EQ(gauge.named(name), 0) << name;
    }
    EXPECT_EQ(gauge.take_calls(), registered);

    gauge.instance.initialize();
    for (int i = 0; i < 3; ++i) {
        gauge.instance.frame();
        // Every frame, starting with the very first, asks for the gate token exactly once and
        // makes no other logged call.
        EXPECT_EQ(gauge.take_calls(), Calls{"lookup_var:61"});
    }
    gauge.instance.kill();
    Calls withdrawn;
    for (const std::string& name : published_names) {
        withdrawn.push_back("unregister_var_by_name:" + name);
    }
    EXPECT_EQ(gauge.take_calls(), withdrawn);
    EXPECT_EQ(releases_at_withdrawal, std::vector<int>(published_names.size(), 1));
    EXPECT_EQ(test_support::sound_counts().loads, 1);
    EXPECT_EQ(test_support::sound_counts().terminate_calls, 1);
}

// Counted from the first draw, with one update of the beam per panel update.
TEST(Weatherscan, TheBeamSweepsOutAndBackWhileTheStripScrolls) {
    Radar radar;
    for (int n = 0; n < 241; ++n) { // two full swings and the first step of a third
        radar.frames(1);
        // The sweep repeats every 120 updates. For n = 0 to 60 the beam shows n; for n = 61 to 119
        // it shows 120 - n, so n = 70 shows 50.
        const int t = n % 120;
        const double expected = t <= 60 ? t : 120 - t;
        ASSERT_EQ(radar.beam_shown(), expected) << "update " << n + 1 << " after the first draw";
        ASSERT_EQ(radar.named("beampos"), expected) << "update " << n + 1;
        // The direction is 1 while t is below 60. It already reads -1 at the update that shows 60,
        // and turns back to 1 when t returns to 0, at n = 120 and n = 240.
        ASSERT_EQ(radar.named("beamdir"), t < 60 ? 1 : all_bits_set) << "update " << n + 1;
        // With the gate at 100, movement counts every update, and the strip's y follows it: 241
        // after the last pass.
        ASSERT_EQ(radar.named("movement"), n + 1) << "update " << n + 1;
        ASSERT_EQ(radar.strip_y_shown(), n + 1) << "update " << n + 1;
        ASSERT_EQ(radar.shown(strip, 0), 0.0) << "the strip has no horizontal travel";
    }
    const auto& results = radar.gauge.instance.results();
    // Both moving elements come out lit after the last update.
    EXPECT_NE(results[strip].flags & DRAW_FLAG_LIT, 0u);
    EXPECT_NE(results[beam].flags & DRAW_FLAG_LIT, 0u);
}

TEST(Weatherscan, TheStripAdvancesOnlyWhileTheGateIsAboveFifty) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        double gate;
        std::int32_t after_three_updates;
    } cases[] = {
        {"exactly 50.0", 50.0, 0},    {"50.5", 50.5, 3}, {"just below", 49.999, 0},
        {"just above", 50.000001, 3}, {"NaN", nan, 0},   {"negative", -100.0, 0},
        {"infinite", infinity, 3},    {"zero", 0.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Radar radar;
        // Set after the first draw, this overrides the constructor's 100 before any counting
        // update runs.
        radar.gauge.services.set_variable(scroll_gate_token, c.gate);
        radar.frames(3);
        EXPECT_EQ(radar.named("movement"), c.after_three_updates);
        EXPECT_EQ(radar.strip_y_shown(), c.after_three_updates);
    }
}

// Values that another panel part writes between the gauge's calls, used as they stand.
TEST(Weatherscan, CountersWrittenFromOutsideAreSteppedAsTheyStand) {
    const struct {
        const char* name;
        double gate;
        int updates_before; // after the first draw, before the write
        std::vector<std::pair<std::string, std::int32_t>> writes;
        std::vector<double> beam;     // shown at each update after the write
        std::vector<double> movement; // after each update
    } cases[] = {
        {"movement at 5639 wraps to 0 in the step that reaches 5640",
         50.5,
         0,
         {{"movement", 5639}},
         {0, 1},
         {0, 1}},
        {"movement written as 10000 is 0 after the next update, gate closed",
         0.0,
         0,
         {{"movement", 10000}},
         {0, 1},
         {0, 0}},
        {"movement written as 5640 is 0 after the next update, gate closed",
         0.0,
         0,
         {{"movement", 5640}},
         {0},
         {0}},
        {"negative movement is a large unsigned number and wraps",
         0.0,
         0,
         {{"movement", -3}},
         {0},
         {0}},
        {"movement at 5638 steps to 5639 and stays",
         100.0,
         0,
         {{"movement", 5638}},
         {0, 1},
         {5639, 0}},
        {"beampos written as 75 walks back down and turns at 0",
         100.0,
         5,
         {{"beampos", 75}},
         {76, 75, 74},
         {6, 7, 8}},
        {"beampos written as 75 with the beam standing",
         0.0,
         0,
         {{"beampos", 75}},
         {75, 74, 73},
         {0, 0, 0}},
        {"beamdir written as 0 mid sweep: the beam stands still",
         0.0,
         21,
         {{"beamdir", 0}},
         {20, 20, 20, 20},
         {0, 0, 0, 0}},
        {"beamdir written as -1 at 1 reaches 0 and turns",
         0.0,
         2,
         {{"beamdir", -1}},
         {0, 1, 2},
         {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Radar radar;
        radar.gauge.services.set_variable(scroll_gate_token, c.gate);
        radar.frames(c.updates_before);
        for (const auto& [name, value] : c.writes) {
            radar.write(name, value);
        }
        ASSERT_EQ(c.beam.size(), c.movement.size());
        for (std::size_t i = 0; i < c.beam.size(); ++i) {
            radar.frames(1);
            EXPECT_EQ(radar.beam_shown(), c.beam[i]) << "update " << i + 1;
            EXPECT_EQ(radar.named("movement"), c.movement[i]) << "update " << i + 1;
        }
    }
}

TEST(Weatherscan, Beampos75TurnsTheBeamDownAndItSweepsOnFromThere) {
    Radar radar;
    radar.gauge.services.set_variable(scroll_gate_token, 0.0);
    radar.write("beampos", 75);
    // With the beam standing, 75 shows first. It then falls one step per update, and the direction
    // reads -1 until the update that shows 0 sets it to 1.
    for (int expected = 75; expected >= 0; --expected) {
        radar.frames(1);
        ASSERT_EQ(radar.beam_shown(), expected);
        ASSERT_EQ(radar.named("beamdir"), expected == 0 ? 1 : all_bits_set) << expected;
    }
    radar.frames(1);
    // The update after the turn climbs to 1.
    EXPECT_EQ(radar.beam_shown(), 1.0);
}

// A beam step without a beam update in between takes the position below 0: it wraps to the
// largest unsigned number, which turns the beam down, and keeps falling.
TEST(Weatherscan, TheBeamBelowZeroWrapsAndKeepsFalling) {
    Radar radar;
    radar.write("beamdir", all_bits_set);
    // The pre-update alone steps the position without the element update that would turn the beam
    // at 0. Starting from 0 with direction -1, it lands on the largest unsigned 32-bit value.
    radar.gauge.instance.send(PANEL_SERVICE_PRE_UPDATE);
    EXPECT_EQ(static_cast<std::uint32_t>(radar.named("beampos")), 4294967295u);
    radar.gauge.instance.update_elements();
    EXPECT_EQ(radar.beam_shown(), 4294967295.0);
    EXPECT_EQ(radar.named("beamdir"), all_bits_set);
    // Two more frames take the position two steps further down, from 4294967295 to 4294967293.
    radar.frames(2);
    EXPECT_EQ(radar.beam_shown(), 4294967293.0);
    EXPECT_EQ(radar.named("beamdir"), all_bits_set);
}

// Between two updates the callbacks show what was written, as an unsigned number; only the
// next update applies the wrap.
TEST(Weatherscan, CallbacksShowWrittenCountersUnchangedAsUnsignedNumbers) {
    const struct {
        const char* name;
        const char* variable;
        std::int32_t value;
        std::size_t element;
        int index;
        double shown;
    } cases[] = {
        {"movement 0", "movement", 0, strip, 1, 0.0},
        {"movement 5639", "movement", 5639, strip, 1, 5639.0},
        {"movement 10000", "movement", 10000, strip, 1, 10000.0},
        {"movement all bits set", "movement", -1, strip, 1, 4294967295.0},
        {"beampos 30", "beampos", 30, beam, 0, 30.0},
        {"beampos all bits set", "beampos", -1, beam, 0, 4294967295.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Radar radar;
        radar.write(c.variable, c.value);
        // Runs the element callbacks without a pre-update, so no counter steps or wraps first.
        radar.gauge.instance.update_elements();
        EXPECT_EQ(radar.shown(c.element, c.index), c.shown);
        // The named value must still be the signed value written, even where the callback showed
        // it as unsigned.
        EXPECT_EQ(radar.named(c.variable), c.value) << "a callback changed the counter";
    }
}

TEST(Weatherscan, TheFourPublishedOnlyNamesChangeNothing) {
    Radar radar;
    const std::pair<const char*, std::int32_t> writes[] = {
        {"pwrbtn", 1}, {"rangpos", 7}, {"timer1", -1}, {"timer2", 123456}};
    for (const auto& [name, value] : writes) {
        radar.write(name, value);
    }
    for (int n = 0; n < 70; ++n) {
        radar.frames(1);
        // This follows the same sweep as the earlier test, so update 70 shows 120 - 69 = 51.
        const double expected = n <= 60 ? n : 120 - n;
        ASSERT_EQ(radar.beam_shown(), expected) << "update " << n + 1;
        ASSERT_EQ(radar.named("movement"), n + 1) << "update " << n + 1;
    }
    for (const auto& [name, value] : writes) {
        // Each of the four published-only names keeps its written value, and none of them changed
        // the beam or the strip.
        EXPECT_EQ(radar.named(name), value) << name;
    }
}

TEST(Weatherscan, OnlyTheFirstDrawResetsTheCounters) {
    LoadedGauge gauge(MODULE_QX_Heli_Weatherscan);
    gauge.instance.install();
    gauge.instance.initialize();
    gauge.services.set_variable(scroll_gate_token, 100.0);
    // Updates with no draw yet already move the counters. Four updates leave movement at 4 and
    // beampos at 3, one behind, as after the first draw.
    for (int i = 0; i < 4; ++i) { // updates before any draw already move the counters
        gauge.instance.send(PANEL_SERVICE_PRE_UPDATE);
        gauge.instance.update_elements();
    }
    EXPECT_EQ(gauge.named("movement"), 4);
    EXPECT_EQ(gauge.named("beampos"), 3);
    EXPECT_EQ(gauge.named("beamdir"), 1);

    // A draw alone, with no update around it, resets all three counters to 0.
    gauge.instance.send(PANEL_SERVICE_PRE_DRAW);
    EXPECT_EQ(gauge.named("movement"), 0);
    EXPECT_EQ(gauge.named("beampos"), 0);
    EXPECT_EQ(gauge.named("beamdir"), 0);

    for (int i = 0; i < 10; ++i) {
        gauge.instance.frame(); // each ends with a draw that resets nothing
    }
    // After ten frames, a further draw leaves the counts at 10 and 9, so only the first draw
    // resets.
    gauge.instance.send(PANEL_SERVICE_PRE_DRAW);
    EXPECT_EQ(gauge.named("movement"), 10);
    EXPECT_EQ(gauge.named("beampos"), 9);
    EXPECT_EQ(gauge.named("beamdir"), 1);
}

TEST(Weatherscan, OtherServiceIdsAndClicksChangeNothing) {
    Radar radar;
    radar.frames(5);
    // Clears the calls logged by earlier frames, so the empty check below sees only what these ids
    // and clicks cause.
    radar.gauge.take_calls();
    for (std::int32_t id : {0, 1, 3, 5, 7, 8, 9, 11, 13, 100, -1}) {
        radar.gauge.instance.send(id);
    }
    // The grid runs past the 192 by 220 background on every side, so no rectangle can be missed at
    // the edges.
    for (int x = -5; x < 200; x += 6) {
        for (int y = -5; y < 225; y += 6) {
            EXPECT_EQ(radar.gauge.instance.click(x, y).rect, -1);
        }
    }
    EXPECT_EQ(radar.gauge.take_calls(), Calls{});
    EXPECT_TRUE(radar.gauge.services.key_events().empty());
    // The counts are those of the five frames alone: movement 5, beampos one behind at 4, and the
    // direction still up.
    EXPECT_EQ(radar.named("movement"), 5);
    EXPECT_EQ(radar.named("beampos"), 4);
    EXPECT_EQ(radar.named("beamdir"), 1);
}

} // namespace
