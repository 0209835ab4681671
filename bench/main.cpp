// gauge_bench: benchmarks of the gauges as the stand-in host drives them, of its renderer and
// of the live page's drawing.
// Takes Google Benchmark's options (--help lists them); scripts/bench-report turns the JSON
// that --benchmark_out writes into the tables of docs/performance.md.
#include "bench_support.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 2;
    }
    try {
        const std::vector<bench::GaugeFiles> gauges = bench::built_gauges();
        bench::register_update_benchmarks(gauges);
        bench::register_text_benchmarks();
        bench::register_render_benchmarks(gauges);
        bench::register_lifecycle_benchmarks(gauges);
        bench::register_trace_benchmarks(gauges);
        bench::register_emulated_benchmarks(gauges, bench::built_dlls(gauges));
        bench::register_live_page_benchmarks(gauges);
    } catch (const std::exception& error) {
        std::cerr << "gauge_bench: " << error.what() << '\n';
        return 1;
    }
    if (const std::string model = bench::cpu_model_name(); !model.empty()) {
        benchmark::AddCustomContext("cpu_model", model);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
