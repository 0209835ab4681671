// What the tests share: the paths of the modules they load, and the test double's counters.
#pragma once

#include "gauge_instance.h"
#include "gauge_module.h"
#include "host_services.h"
#include "library_probe.h"

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

// The module a gauge's tests load: the one built beside them (`built`), or, where the variable
// QX_GAUGE_MODULES names a directory, the 32-bit DLL of the same gauge in it
// (<directory>/<gauge>/<gauge>.dll), which the host runs on its emulator.
std::filesystem::path gauge_module(const char* built);

// The counters since the last reset.
inline SOUND_DOUBLE_COUNTS& sound_counts() {
    return sound_double_counts;
}
inline void reset_sound_counts() {
    sound_double_counts = {};
}

// Whether a library called "GaugeSound" is loaded in the process.
inline bool sound_module_loaded() {
    return host::sound_library_loaded();
}

// Loads the test double from its file as another panel part would, and releases it.
using host::load_library_file;
using host::release_library;

// A module loaded into a fresh host, with one instance of its gauge.
struct LoadedGauge {
    explicit LoadedGauge(const std::filesystem::path& path, std::uint32_t text_capacity = 64)
        : module(path, services), instance(module, services, text_capacity) {}

    host::HostServices services;
    host::GaugeModule module;
    host::GaugeInstance instance;

    // The calls made since the last take, as "name:detail" words for compact comparisons.
    std::vector<std::string> take_calls();
    std::int32_t named(const std::string& name) const { return services.read_named(name).value(); }
};

// A damaged copy of a module file, in a directory of its own that goes away with it.
class DamagedCopy {
  public:
    DamagedCopy(const std::filesystem::path& original, const std::string& name);
    ~DamagedCopy();
    DamagedCopy(const DamagedCopy&) = delete;
    DamagedCopy& operator=(const DamagedCopy&) = delete;

    std::vector<char>& bytes() { return bytes_; }
    const std::filesystem::path& write();

  private:
    std::filesystem::path directory_;
    std::filesystem::path path_;
    std::vector<char> bytes_;
};

// The message with which the host refuses a module file, loading it and reading its bitmaps;
// "loaded" when it does not.
std::string load_fault(const std::filesystem::path& path);

} // namespace test_support
