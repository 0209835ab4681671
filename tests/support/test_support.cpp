#include "test_support.h"

#include <cstdlib>

namespace test_support {

std::filesystem::path gauge_module(const char* built) {
    const char* directory = std::getenv("QX_GAUGE_MODULES");
    if (directory == nullptr || *directory == '\0') {
        return built;
    }
    const std::string gauge = std::filesystem::path(built).stem().string();
    return std::filesystem::path(directory) / gauge / (gauge + ".dll");
}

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

} // namespace test_support
