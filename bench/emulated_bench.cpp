// The 32-bit DLLs the win32 preset built, run by the host on its emulator, against the native
// modules: one panel update of each gauge, one panel update with its frame drawn (what the
// live page does on every tick), and the module's whole life from its load to its unload.
#include "bench_support.h"
#include "picture.h"

namespace bench {

namespace {

void update_and_frame(benchmark::State& state, const GaugeFiles& gauge) {
    guarded(state, [&] {
        const SoundModulePresent sound_module;
        DrawnGauge drawn(gauge);
        const host::GaugeRenderer& renderer = drawn.renderer();
        host::Picture picture(renderer.width(), renderer.height());
        for (auto _ : state) {
            drawn.driven().panel_update();
            renderer.draw(drawn.driven().instance(), picture, 1);
        }
    });
}

} // namespace

void register_emulated_benchmarks(const std::vector<GaugeFiles>& gauges,
                                  const std::vector<GaugeFiles>& dlls) {
    for (const GaugeFiles& dll : dlls) {
        const std::string prefix = "emulated/";
        benchmark::RegisterBenchmark((prefix + "update/" + dll.name).c_str(), panel_update, dll,
                                     Sound::present);
        for (const GaugeFiles& gauge : gauges) {
            if (gauge.name == dll.name) {
                benchmark::RegisterBenchmark((prefix + "frame/" + dll.name + "/native").c_str(),
                                             update_and_frame, gauge)
                    ->Unit(benchmark::kMicrosecond);
            }
        }
        benchmark::RegisterBenchmark((prefix + "frame/" + dll.name + "/dll").c_str(),
                                     update_and_frame, dll)
            ->Unit(benchmark::kMicrosecond);
    }
    register_lifecycle_benchmarks(dlls, "emulated/");
}

} // namespace bench
