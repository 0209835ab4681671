// A gauge's whole life in the host: its module loaded and checked, its gauge installed,
// initialised, updated once and killed, and the module unloaded; with the sound module present.
#include "bench_support.h"

namespace bench {

namespace {

void lifecycle(benchmark::State& state, const GaugeFiles& gauge) {
    guarded(state, [&] {
        const SoundModulePresent sound_module;
        host::HostServices services;
        for (auto _ : state) {
            host::GaugeModule module(gauge.module, services);
            host::GaugeInstance instance(module, services);
            instance.install();
            instance.initialize();
            instance.frame();
            instance.kill();
            services.take_calls();
        }
    });
}

} // namespace

void register_lifecycle_benchmarks(const std::vector<GaugeFiles>& gauges,
                                   const std::string& prefix) {
    for (const GaugeFiles& gauge : gauges) {
        benchmark::RegisterBenchmark((prefix + "lifecycle/" + gauge.name).c_str(), lifecycle, gauge)
            ->Unit(benchmark::kMicrosecond);
    }
}

} // namespace bench
