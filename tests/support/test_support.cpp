/*
 * Helpers the gauge tests share. gauge_module chooses the module file, either the built one or one
 * in the directory named by QX_GAUGE_MODULES; LoadedGauge::take_calls turns the host's recorded
 * service calls into short strings. DamagedCopy keeps a module's bytes for a test to change and
 * writes them into a temporary directory of its own, and load_fault reports the LoadError with
 * which loading a file fails.
 */
#include "test_support.h"

#include "errors.h"
#include "module_resources.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace test_support {

// An unset or empty variable keeps the built path; otherwise a built path of "out/meter.dll" gives
// the gauge "meter" and the path <directory>/meter/meter.dll.
std::filesystem::path gauge_module(const char* built) {
    const char* directory = std::getenv("QX_GAUGE_MODULES");
    if (directory == nullptr || *directory == '\0') {
        return built;
    }
    const std::string gauge = std::filesystem::path(built).stem().string();
    return std::filesystem::path(directory) / gauge / (gauge + ".dll");
}

// Only the four kinds below become words; every other call is taken and dropped.
std::vector<std::string> LoadedGauge::take_calls() {
    std::vector<std::string> words;
    for (const host::ServiceCall& call : services.take_calls()) {
        std::string word = host::service_call_name(call.kind);
        switch (call.kind) {
        case host::ServiceCall::Kind::trigger_key_event:
            word += ":" + std::to_string(call.number) + "," + std::to_string(call.value);
            break;
        case host::ServiceCall::Kind::lookup_var:
            word += ":" + std::to_string(call.number);
            break;
        case host::ServiceCall::Kind::register_var_by_name:
            word += ":" + call.name + "," + std::to_string(call.value);
            break;
        case host::ServiceCall::Kind::unregister_var_by_name:
            word += ":" + call.name;
            break;
        default: // the library calls of modules on the emulator, which the tests do not compare
            continue;
        }
        words.push_back(word);
    }
    return words;
}

// The directory is named from a hash of `name`, so each copy needs a name of its own; an original
// that cannot be read leaves the bytes empty.
DamagedCopy::DamagedCopy(const std::filesystem::path& original, const std::string& name)
    : directory_(std::filesystem::temp_directory_path() /
                 ("qx-loader-" + std::to_string(std::hash<std::string>{}(name)))),
      path_(directory_ / original.filename()) {
    std::filesystem::create_directories(directory_);
    std::ifstream in(original, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

DamagedCopy::~DamagedCopy() {
    std::filesystem::remove_all(directory_);
}

// Writes the bytes as they stand, replacing any earlier write, so a test can change them and write
// again.
const std::filesystem::path& DamagedCopy::write() {
    std::ofstream(path_, std::ios::binary).write(bytes_.data(), std::streamsize(bytes_.size()));
    return path_;
}

// The module and its resources are destroyed inside the try, and only LoadError is caught; any
// other exception reaches the test.
std::string load_fault(const std::filesystem::path& path) {
    host::HostServices services;
    try {
        host::GaugeModule module(path, services);
        const host::ModuleResources resources(module);
    } catch (const host::LoadError& error) {
        return error.what();
    }
    return "loaded";
}

} // namespace test_support
