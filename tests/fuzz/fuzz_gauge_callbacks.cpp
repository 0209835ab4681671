// Fuzzes every gauge through the host: fuzzed host values, named-variable writes, service ids
// from the whole 32-bit range, element updates, whole panel updates, clicks anywhere and text
// buffers of every small size, in any order. After every call the validator's checks run (the
// lit flag, the stored draw flags, text within its buffer, mouse functions returning 0, the
// gauge's own rules); a fault stops the run as a crash, with the fault printed.
//
// The modules are loaded once and stay loaded, as instrumented code must for the fuzzer, so
// their module globals carry over from one input to the next.
#include "fuzz_modules.h"
#include "validation_harness.h"

#include <cstring>
#include <iostream>
#include <memory>

namespace {

using host::validation::CheckResult;
using host::validation::Harness;

constexpr std::size_t max_instances = 16;

struct FuzzedGauge {
    std::unique_ptr<Harness> harness;
    std::vector<std::uint32_t> tokens;
    std::vector<std::string> names;
};

struct Fuzzing {
    host::HostServices services;
    CheckResult result;
    std::vector<FuzzedGauge> gauges;
};

Fuzzing* fuzzing = nullptr;

// Reads the fuzzed bytes as the values each step needs; past the end every value is 0.
class Reader {
  public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool more() const { return at_ < size_; }
    template <class T> T take() {
        T value{};
        const std::size_t count = std::min(sizeof(T), size_ - at_);
        std::memcpy(&value, data_ + at_, count);
        at_ += count;
        return value;
    }
    std::size_t below(std::size_t bound) { return bound == 0 ? 0 : take<std::uint8_t>() % bound; }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

void step(FuzzedGauge& gauge, Reader& in) {
    Harness& harness = *gauge.harness;
    host::GaugeInstance& instance = harness.instance(0);
    switch (in.below(8)) {
    case 0:
        if (!gauge.tokens.empty()) {
            const std::uint32_t token = gauge.tokens[in.below(gauge.tokens.size())];
            fuzzing->services.set_variable(token, in.take<double>());
        }
        break;
    case 1:
        if (!gauge.names.empty()) {
            harness.write_named(gauge.names[in.below(gauge.names.size())], in.take<std::int32_t>());
        }
        break;
    case 2:
        harness.send(instance, in.take<std::int32_t>());
        break;
    case 3:
        harness.update(instance);
        break;
    case 4:
        harness.frame(instance);
        break;
    case 5: {
        const int x = in.take<std::int16_t>();
        const int y = in.take<std::int16_t>();
        harness.click(instance, x, y, static_cast<int>(in.below(4)));
        break;
    }
    case 6: {
        const auto capacity = static_cast<std::uint32_t>(in.below(80));
        host::GaugeInstance& small = harness.instance_count() < max_instances
                                         ? harness.add_instance(capacity)
                                         : harness.instance(1 + in.below(max_instances - 1));
        harness.update(small);
        break;
    }
    default: {
        static constexpr std::int32_t lifecycle[] = {
            PANEL_SERVICE_PRE_INSTALL, PANEL_SERVICE_PRE_INITIALIZE, PANEL_SERVICE_PRE_UPDATE,
            PANEL_SERVICE_PRE_DRAW, PANEL_SERVICE_PRE_KILL};
        harness.send(instance, lifecycle[in.below(std::size(lifecycle))]);
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing = new Fuzzing;
    for (const char* module : fuzz_modules) {
        FuzzedGauge& gauge = fuzzing->gauges.emplace_back();
        gauge.harness = std::make_unique<Harness>(module, fuzzing->services, fuzzing->result);
        host::GaugeInstance& instance = gauge.harness->add_instance();
        gauge.harness->send(instance, PANEL_SERVICE_PRE_INSTALL);
        gauge.harness->send(instance, PANEL_SERVICE_PRE_INITIALIZE);
        gauge.harness->frame(instance);
        const std::set<std::uint32_t> tokens = gauge.harness->tokens_read();
        gauge.tokens.assign(tokens.begin(), tokens.end());
        gauge.names = gauge.harness->registered();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader in(data, size);
    FuzzedGauge& gauge = fuzzing->gauges[in.below(fuzzing->gauges.size())];
    while (in.more()) {
        step(gauge, in);
    }
    if (!fuzzing->result.passed()) {
        for (const std::string& fault : fuzzing->result.faults) {
            std::cerr << gauge.harness->module().name() << ": " << fault << '\n';
        }
        std::abort();
    }
    return 0;
}
