// The live page's drawing thread: one frame drawn from an update's results and encoded as the
// PNG the page is sent, at each scale the page offers; and, for comparison, the same frame
// encoded by cairo's PNG writer.
#include "bench_support.h"
#include "gauge_drawing.h"
#include "picture.h"

namespace bench {

namespace {

enum class Encoder { live_page, cairo };

void drawn_and_encoded(benchmark::State& state, const GaugeFiles& gauge, int scale,
                       Encoder encoder) {
    guarded(state, [&] {
        DrawnGauge drawn(gauge);
        const host::GaugeRenderer& renderer = drawn.renderer();
        const std::vector<host::ElementResult> results = drawn.driven().instance().results();
        host::Picture picture(renderer.width() * scale, renderer.height() * scale);
        host::serve::PngRoom room;
        std::size_t bytes = 0;
        for (auto _ : state) {
            renderer.draw(results, picture, scale);
            const std::string png = encoder == Encoder::live_page
                                        ? host::serve::encode_png(picture, room)
                                        : picture.png();
            bytes = png.size();
        }
        state.counters["png_bytes"] = static_cast<double>(bytes);
        state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
    });
}

} // namespace

void register_live_page_benchmarks(const std::vector<GaugeFiles>& gauges) {
    for (const GaugeFiles& gauge : gauges) {
        for (const int scale : {1, 2, 3}) {
            benchmark::RegisterBenchmark(
                ("live_page/" + gauge.name + "/scale:" + std::to_string(scale)).c_str(),
                drawn_and_encoded, gauge, scale, Encoder::live_page)
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark(("live_page_cairo_png/" + gauge.name + "/scale:2").c_str(),
                                     drawn_and_encoded, gauge, 2, Encoder::cairo)
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace bench
