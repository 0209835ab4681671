// One whole panel update of each gauge as the stand-in host drives it, with the sound module
// present and absent, and the floor: the same number of calls into a module whose callbacks
// only return their source value.
#include "bench_support.h"

#include <optional>

namespace bench {

void panel_update(benchmark::State& state, const GaugeFiles& gauge, Sound sound) {
    guarded(state, [&] {
        std::optional<SoundModulePresent> sound_module;
        if (sound == Sound::present) {
            sound_module.emplace();
        } else if (sound_module_found()) {
            state.SkipWithError("GaugeSound.so is loaded or on the library search path "
                                "(LD_LIBRARY_PATH), so a run without it cannot be measured");
            return;
        }
        DrivenGauge driven(gauge);
        for (auto _ : state) {
            driven.panel_update();
        }
        state.counters["calls"] = update_callback_count(driven.module()) + 2;
    });
}

namespace {

// The floor of a gauge whose panel update calls `update_calls` update callbacks: the gauge
// callback with PANEL_SERVICE_PRE_UPDATE, that many update callbacks, and the gauge callback
// with PANEL_SERVICE_PRE_DRAW, each function read from the fixture's records and called as
// the host calls a gauge's.
void update_floor(benchmark::State& state, int update_calls) {
    guarded(state, [&] {
        host::HostServices services;
        host::GaugeModule fixture(floor_fixture_module(), services);
        std::vector<ELEMENT_HEADER*> needles;
        for (const host::ElementNode& node : fixture.elements()) {
            if (node.element->element_type == ELEMENT_TYPE_NEEDLE) {
                needles.push_back(node.element);
            }
        }
        if (needles.size() < static_cast<std::size_t>(update_calls)) {
            state.SkipWithError("the floor fixture has fewer update callbacks than the gauge");
            return;
        }
        needles.resize(static_cast<std::size_t>(update_calls));
        GAUGEHDR* gauge = fixture.gauge();
        for (auto _ : state) {
            gauge->gauge_callback(gauge, PANEL_SERVICE_PRE_UPDATE, 0);
            double sum = 0.0;
            for (ELEMENT_HEADER* element : needles) {
                sum += reinterpret_cast<ELEMENT_NEEDLE*>(element)->CALLBACK(element);
            }
            gauge->gauge_callback(gauge, PANEL_SERVICE_PRE_DRAW, 0);
            benchmark::DoNotOptimize(sum);
        }
        state.counters["calls"] = update_calls + 2;
    });
}

int gauge_update_calls(const GaugeFiles& gauge) {
    host::HostServices services;
    const host::GaugeModule module(gauge.module, services);
    return update_callback_count(module);
}

} // namespace

void register_update_benchmarks(const std::vector<GaugeFiles>& gauges) {
    for (const GaugeFiles& gauge : gauges) {
        const std::string prefix = "update/" + gauge.name;
        benchmark::RegisterBenchmark((prefix + "/floor").c_str(), update_floor,
                                     gauge_update_calls(gauge));
        benchmark::RegisterBenchmark((prefix + "/sound_present").c_str(), panel_update, gauge,
                                     Sound::present);
        benchmark::RegisterBenchmark((prefix + "/sound_absent").c_str(), panel_update, gauge,
                                     Sound::absent);
    }
}

} // namespace bench
