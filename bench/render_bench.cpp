// The renderer: one frame of each gauge at scales 1 and 2, the share of a frame's time that
// each element kind takes, and the contact sheet of every gauge.
#include "bench_support.h"
#include "contact_sheet.h"
#include "picture.h"

#include <cctype>
#include <chrono>
#include <map>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

void frames_per_second(benchmark::State& state) {
    // kIsRate divides the iteration count by the elapsed time, so the counter reads as frames per
    // second.
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void frame(benchmark::State& state, const GaugeFiles& gauge, int scale) {
    guarded(state, [&] {
        // The gauge is loaded and its scenario played before the timed loop, and one picture is
        // reused, so only the drawing is timed.
        DrawnGauge drawn(gauge);
        const host::GaugeRenderer& renderer = drawn.renderer();
        host::Picture picture(renderer.width() * scale, renderer.height() * scale);
        for (auto _ : state) {
            renderer.draw(drawn.driven().instance(), picture, scale);
        }
        frames_per_second(state);
    });
}

// "ELEMENT_MOVING_IMAGE" as "moving_image".
std::string kind_label(std::int32_t element_type) {
    std::string label = host::element_kind_name(element_type);
    // For "ELEMENT_MOVING_IMAGE" find gives 7 and erase removes 8 characters, leaving
    // "MOVING_IMAGE"; with no underscore npos + 1 wraps to 0 and nothing is erased.
    label.erase(0, label.find('_') + 1);
    for (char& c : label) {
        // The cast to unsigned char keeps std::tolower defined for characters with the high bit
        // set.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return label;
}

// A frame at scale 1 drawn element by element, each timed: the share of the frame that each
// kind of element takes, and that of clearing the picture before drawing.
void element_kinds(benchmark::State& state, const GaugeFiles& gauge) {
    guarded(state, [&] {
        DrawnGauge drawn(gauge);
        const host::GaugeRenderer& renderer = drawn.renderer();
        const host::GaugeInstance& instance = drawn.driven().instance();
        const std::vector<host::ElementNode>& elements = instance.module().elements();
        host::Picture picture(renderer.width(), renderer.height());
        std::map<std::string, Clock::duration> spent;
        for (auto _ : state) {
            Clock::time_point start = Clock::now();
            picture.clear();
            // The drawing context is created before the end mark, so its cost is counted in
            // "clear".
            const host::ContextHandle cr(cairo_create(picture.surface()));
            Clock::time_point end = Clock::now();
            spent["clear"] += end - start;
            for (std::size_t i = 0; i < elements.size(); ++i) {
                // Each interval starts where the last one ended, so one clock read per element
                // covers the whole frame; the label and map work after each end mark thus falls
                // into the next element's interval.
                start = end;
                renderer.draw_element(cr.get(), instance, i);
                end = Clock::now();
                spent[kind_label(elements[i].element->element_type)] += end - start;
            }
        }
        Clock::duration total{};
        // The shares are each kind's time over the sum of all kinds and "clear", so they add up to
        // one.
        for (const auto& [kind, time] : spent) {
            total += time;
        }
        for (const auto& [kind, time] : spent) {
            state.counters["share_" + kind] =
                static_cast<double>(time.count()) / static_cast<double>(total.count());
        }
        frames_per_second(state);
    });
}

// The contact sheet of every gauge under its default scenario, from frames drawn beforehand.
void contact_sheet(benchmark::State& state, const std::vector<GaugeFiles>& gauges, int scale) {
    guarded(state, [&] {
        std::vector<host::SheetCell> cells;
        for (const GaugeFiles& gauge : gauges) {
            // Each DrawnGauge goes away at the end of its loop pass, before the next one is built,
            // so only one host is active at a time.
            DrawnGauge drawn(gauge);
            const host::Scenario& scenario = drawn.driven().scenario();
            cells.push_back({drawn.renderer().draw(drawn.driven().instance(), scale),
                             drawn.driven().module().name(),
                             {scenario.name, scenario.summary()}});
        }
        for (auto _ : state) {
            const host::Picture sheet = host::contact_sheet(cells, scale, 0, fonts());
            // DoNotOptimize on the surface keeps the sheet's construction from being dropped as
            // unused.
            benchmark::DoNotOptimize(sheet.surface());
        }
    });
}

} // namespace

void register_render_benchmarks(const std::vector<GaugeFiles>& gauges) {
    for (const GaugeFiles& gauge : gauges) {
        for (const int scale : {1, 2}) {
            benchmark::RegisterBenchmark(
                ("render/" + gauge.name + "/scale:" + std::to_string(scale)).c_str(), frame, gauge,
                scale)
                ->Unit(benchmark::kMicrosecond);
        }
        benchmark::RegisterBenchmark(("render_kinds/" + gauge.name).c_str(), element_kinds, gauge)
            ->Unit(benchmark::kMicrosecond);
    }
    // The contact sheet is registered once per scale, over all the gauges together, in
    // milliseconds.
    for (const int scale : {1, 2}) {
        benchmark::RegisterBenchmark(
            ("render/contact_sheet/scale:" + std::to_string(scale)).c_str(), contact_sheet, gauges,
            scale)
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace bench
