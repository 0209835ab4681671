/*
 * Finds the gauge modules and win32 DLLs the build produced, pairs each with its default scenario
 * path under the gauge source tree, and builds the fixtures the benchmark files time. A
 * DrivenGauge builds its members in declaration order: the services, then the module loaded with
 * them, the instance, the runner and the scenario. Its constructor then starts the runner and
 * plays the scenario, and its destructor finishes the runner. A DrawnGauge adds resources and a
 * renderer built from the driven gauge's module, with the one font library that fonts() builds on
 * first use.
 */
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

// A missing scenario file gives a default Scenario rather than an error, so a gauge without one is
// still driven.
host::Scenario default_scenario(const std::filesystem::path& file) {
    return std::filesystem::exists(file) ? host::read_scenario_file(file) : host::Scenario{};
}

} // namespace

std::vector<GaugeFiles> built_gauges() {
    std::vector<GaugeFiles> gauges;
    for (const char* module : gauge_modules) {
        const std::filesystem::path path(module);
        // The stem drops only the last extension: a module "dir/Compass.so" becomes "Compass",
        // with its scenario at GAUGE_SOURCE_DIR/Compass/scenarios/default.scn.
        const std::string name = path.stem().string();
        gauges.push_back(
            {name, path, std::filesystem::path(GAUGE_SOURCE_DIR) / name / "scenarios/default.scn"});
    }
    // Sorting by the name projection sets the order whatever order the included list has;
    // built_dlls keeps it by walking its input in turn.
    std::ranges::sort(gauges, {}, &GaugeFiles::name);
    return gauges;
}

std::vector<GaugeFiles> built_dlls(const std::vector<GaugeFiles>& gauges) {
    std::vector<GaugeFiles> dlls;
    for (const GaugeFiles& gauge : gauges) {
        const std::filesystem::path dll =
            std::filesystem::path(WIN32_GAUGES_DIR) / gauge.name / (gauge.name + ".dll");
        // A gauge without its DLL is skipped, so the result is empty where the win32 preset has
        // not run; each DLL keeps its gauge's scenario path.
        if (std::filesystem::exists(dll)) {
            dlls.push_back({gauge.name, dll, gauge.scenario});
        }
    }
    return dlls;
}

std::filesystem::path floor_fixture_module() {
    return FLOOR_FIXTURE;
}

int update_callback_count(const host::GaugeModule& module) {
    int count = 0;
    for (const host::ElementNode& node : module.elements()) {
        count += static_cast<int>(
            std::ranges::count_if(host::element_callbacks(node.element),
                                  [](UPDATE_CALLBACK callback) { return callback != nullptr; }));
    }
    return count;
}

SoundModulePresent::SoundModulePresent() : library_(SOUND_DOUBLE) {
    if (!library_.held()) {
        throw std::runtime_error(std::string("cannot load the GaugeSound test double ") +
                                 SOUND_DOUBLE);
    }
}

bool sound_module_found() {
    // The bare name makes the loader match an already loaded library by soname or search its
    // paths; closing the handle at once leaves the library's load count as it was.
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
    // The pre-increment empties the log first at the 1024th update, then at 2048 and so on; since
    // 2^32 is a multiple of 1024, the cycle holds across the unsigned counter's wrap.
    if (++updates_ % updates_per_log == 0) {
        services_.take_calls();
    }
}

DrawnGauge::DrawnGauge(const GaugeFiles& files)
    : driven_(files), resources_(driven_.module()),
      renderer_(driven_.module(), resources_, fonts()) {}

host::FontLibrary& fonts() {
    // A function-local static is built once, on the first call, and shared by every later caller.
    static host::FontLibrary library(host::find_font_config());
    return library;
}

std::string cpu_model_name() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    const std::string key = "model name";
    for (std::string line; std::getline(cpuinfo, line);) {
        const std::size_t colon = line.find(':');
        if (line.starts_with(key) && colon != std::string::npos) {
            // Only spaces are skipped: "model name\t: X" yields "X", and a line that ends at its
            // colon yields an empty name.
            const std::size_t start = line.find_first_not_of(' ', colon + 1);
            return start == std::string::npos ? std::string() : line.substr(start);
        }
    }
    return {};
}

} // namespace bench
