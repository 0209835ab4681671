#include "bench_support.h"
#include "scenario.h"

#include <dlfcn.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace bench {

namespace {

// The host's log grows with every call a module makes into it; this many updates fill it
// with a few thousand records at most.
constexpr unsigned updates_per_log = 1024;

constexpr const char* gauge_modules[] = {
#include "gauge_modules.inc"
};

host::Scenario default_scenario(const std::filesystem::path& file) {
    return std::filesystem::exists(file) ? host::read_scenario_file(file) : host::Scenario{};
}

int callbacks_of(ELEMENT_HEADER* element) {
    const auto present = [](UPDATE_CALLBACK callback) { return callback != nullptr ? 1 : 0; };
    switch (element->element_type) {
    case ELEMENT_TYPE_NEEDLE:
        return present(reinterpret_cast<ELEMENT_NEEDLE*>(element)->CALLBACK);
    case ELEMENT_TYPE_STRING:
        return present(reinterpret_cast<ELEMENT_STRING*>(element)->CALLBACK);
    case ELEMENT_TYPE_SLIDER: {
        const auto* slider = reinterpret_cast<ELEMENT_SLIDER*>(element);
        return present(slider->CALLBACK_X) + present(slider->CALLBACK_Y);
    }
    case ELEMENT_TYPE_ICON:
        return present(reinterpret_cast<ELEMENT_ICON*>(element)->CALLBACK);
    case ELEMENT_TYPE_MOVING_IMAGE: {
        const auto* moving = reinterpret_cast<ELEMENT_MOVING_IMAGE*>(element);
        return present(moving->CALLBACK_X) + present(moving->CALLBACK_Y);
    }
    case ELEMENT_TYPE_SPRITE: {
        const auto* sprite = reinterpret_cast<ELEMENT_SPRITE*>(element);
        return present(sprite->CALLBACK_X) + present(sprite->CALLBACK_Y) +
               present(sprite->CALLBACK_0);
    }
    default:
        return 0;
    }
}

} // namespace

std::vector<GaugeFiles> built_gauges() {
    std::vector<GaugeFiles> gauges;
    for (const char* module : gauge_modules) {
        const std::filesystem::path path(module);
        const std::string name = path.stem().string();
        gauges.push_back(
            {name, path, std::filesystem::path(GAUGE_SOURCE_DIR) / name / "scenarios/default.scn"});
    }
    std::ranges::sort(gauges, {}, &GaugeFiles::name);
    return gauges;
}

std::filesystem::path floor_fixture_module() {
    return FLOOR_FIXTURE;
}

int update_callback_count(const host::GaugeModule& module) {
    int count = 0;
    for (const host::ElementNode& node : module.elements()) {
        count += callbacks_of(node.element);
    }
    return count;
}

SoundModulePresent::SoundModulePresent() : library_(dlopen(SOUND_DOUBLE, RTLD_NOW | RTLD_LOCAL)) {
    if (library_ == nullptr) {
        throw std::runtime_error(std::string("cannot load the GaugeSound test double: ") +
                                 dlerror());
    }
}

SoundModulePresent::~SoundModulePresent() {
    dlclose(library_);
}

bool sound_module_found() {
    void* library = dlopen("GaugeSound.so", RTLD_NOW | RTLD_LOCAL);
    if (library != nullptr) {
        dlclose(library);
    }
    return library != nullptr;
}

DrivenGauge::DrivenGauge(const GaugeFiles& files)
    : module_(files.module, services_), instance_(module_, services_),
      runner_(instance_, services_, nullptr), scenario_(default_scenario(files.scenario)) {
    runner_.start();
    runner_.play(scenario_);
}

DrivenGauge::~DrivenGauge() {
    runner_.finish();
}

void DrivenGauge::panel_update() {
    instance_.frame();
    if (++updates_ % updates_per_log == 0) {
        services_.take_calls();
    }
}

DrawnGauge::DrawnGauge(const GaugeFiles& files)
    : driven_(files), resources_(driven_.module()),
      renderer_(driven_.module(), resources_, fonts()) {}

host::FontLibrary& fonts() {
    static host::FontLibrary library(host::find_font_config());
    return library;
}

std::string cpu_model_name() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    const std::string key = "model name";
    for (std::string line; std::getline(cpuinfo, line);) {
        const std::size_t colon = line.find(':');
        if (line.starts_with(key) && colon != std::string::npos) {
            const std::size_t start = line.find_first_not_of(' ', colon + 1);
            return start == std::string::npos ? std::string() : line.substr(start);
        }
    }
    return {};
}

} // namespace bench
