// The frame's text helper alone, once for each format a gauge writes its readouts with and
// once for the literal slash pattern, each with a value such as the gauge shows.
#include "bench_support.h"
#include "gauge_frame.h"

#include <array>

namespace bench {

namespace {

struct TextCase {
    const char* name;
    const char* format; // null: the slash pattern written as it stands
    double value;
};

constexpr TextCase text_cases[] = {
    {"%.0f", "%.0f", 1013.25},  {"%05.2f", "%05.2f", 29.92},      {"%03.0f", "%03.0f", 60.0},
    {"%04.1f", "%04.1f", 12.3}, {"slash_pattern", nullptr, -1.0},
};

constexpr const char* slash_pattern = "/ / / / /";

void text_helper(benchmark::State& state, const TextCase& text_case) {
    std::array<char, 64> buffer{};
    ELEMENT_STRING text = {
        .header = {.element_type = ELEMENT_TYPE_STRING},
        .SOURCE_VAR_1 = {.value = text_case.value},
        .string = buffer.data(),
        .string_capacity = static_cast<uint32_t>(buffer.size()),
    };
    for (auto _ : state) {
        if (text_case.format != nullptr) {
            benchmark::DoNotOptimize(frame_format_source(&text.header, text_case.format));
        } else {
            benchmark::DoNotOptimize(frame_write_literal(&text.header, slash_pattern));
        }
        benchmark::ClobberMemory();
    }
    state.SetLabel(buffer.data());
}

} // namespace

void register_text_benchmarks() {
    for (const TextCase& text_case : text_cases) {
        benchmark::RegisterBenchmark((std::string("text/") + text_case.name).c_str(), text_helper,
                                     text_case);
    }
}

} // namespace bench
