// What the benchmarks share: the gauges the build made, a gauge brought to its default
// scenario in a fresh stand-in host, and the sound module made present or found absent.
#pragma once

#include "font_library.h"
#include "gauge_instance.h"
#include "gauge_module.h"
#include "gauge_renderer.h"
#include "host_services.h"
#include "library_probe.h"
#include "module_resources.h"
#include "scenario_runner.h"

#include <benchmark/benchmark.h>

#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

struct GaugeFiles {
    std::string name; // the gauge name: the module file's name without its extension
    std::filesystem::path module;
    std::filesystem::path scenario; // the gauge's default scenario; it may not exist
};

// Every gauge module of the build, in name order.
std::vector<GaugeFiles> built_gauges();
// The 32-bit DLLs of the same gauges that the win32 preset built, in name order; none where it
// has not been built.
std::vector<GaugeFiles> built_dlls(const std::vector<GaugeFiles>& gauges);

// The module whose update callbacks only return their source value (floor_fixture.cpp).
std::filesystem::path floor_fixture_module();

// How many update callbacks one panel update of the module's gauge calls: every callback slot
// of every element that holds a function.
int update_callback_count(const host::GaugeModule& module);

// The "GaugeSound" test double, loaded from its file for as long as the object lives. A module
// that loads "GaugeSound.so" then finds it by its soname, as if it were installed.
class SoundModulePresent {
  public:
    // Throws std::runtime_error when the double cannot be loaded.
    SoundModulePresent();

  private:
    host::LibraryReference library_;
};

// Whether a module's load of "GaugeSound.so" would succeed: the library is loaded in the
// process or the dynamic linker's search finds one.
bool sound_module_found();

// A gauge loaded into a fresh host, installed, initialised and run through its default
// scenario; killed when the object goes away. Only one can exist at a time, as only one host
// can be active.
class DrivenGauge {
  public:
    explicit DrivenGauge(const GaugeFiles& files);
    ~DrivenGauge();
    DrivenGauge(const DrivenGauge&) = delete;
    DrivenGauge& operator=(const DrivenGauge&) = delete;

    // One panel update as the host runs it. The host's log of service calls is emptied every
    // so many updates, so that a long run does not fill the memory with it.
    void panel_update();

    host::GaugeModule& module() { return module_; }
    host::GaugeInstance& instance() { return instance_; }
    const host::Scenario& scenario() const { return scenario_; }

  private:
    host::HostServices services_;
    host::GaugeModule module_;
    host::GaugeInstance instance_;
    host::ScenarioRunner runner_;
    host::Scenario scenario_;
    unsigned updates_ = 0;
};

// A driven gauge with its renderer.
class DrawnGauge {
  public:
    explicit DrawnGauge(const GaugeFiles& files);

    DrivenGauge& driven() { return driven_; }
    const host::GaugeRenderer& renderer() const { return renderer_; }

  private:
    DrivenGauge driven_;
    host::ModuleResources resources_;
    host::GaugeRenderer renderer_;
};

// The program's one font library: loading the font configuration is slow.
host::FontLibrary& fonts();

// The CPU's model name as the system reports it, empty if it does not.
std::string cpu_model_name();

// Runs `body`, the setup and timed loop of a benchmark; an exception thrown from it ends the
// benchmark with the exception's message as its error.
template <class Body> void guarded(benchmark::State& state, Body body) {
    try {
        body();
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

// One whole panel update of `gauge` after its default scenario, with the sound module present
// or absent (update_bench.cpp).
enum class Sound { present, absent };
void panel_update(benchmark::State& state, const GaugeFiles& gauge, Sound sound);

// The benchmarks of each file, registered for the given gauges.
void register_update_benchmarks(const std::vector<GaugeFiles>& gauges);
void register_text_benchmarks();
void register_render_benchmarks(const std::vector<GaugeFiles>& gauges);
// `prefix` names the group, "emulated/" for the DLLs on the emulator.
void register_lifecycle_benchmarks(const std::vector<GaugeFiles>& gauges,
                                   const std::string& prefix = "");
void register_trace_benchmarks(const std::vector<GaugeFiles>& gauges);
void register_emulated_benchmarks(const std::vector<GaugeFiles>& gauges,
                                  const std::vector<GaugeFiles>& dlls);
void register_live_page_benchmarks(const std::vector<GaugeFiles>& gauges);

} // namespace bench
