#include "loaded_module.h"
#include "native_module.h"

#if defined(PANELHOST_EMULATES)
#include "pe32_module.h"

#include <fstream>
#endif

namespace host {

std::unique_ptr<LoadedModule> load_module_file(const std::filesystem::path& path,
                                               HostServices& services) {
#if defined(PANELHOST_EMULATES)
    // A Windows module starts with "MZ"; the emulator takes it, the platform's loader the rest.
    char magic[2] = {};
    std::ifstream(path, std::ios::binary).read(magic, sizeof magic);
    if (magic[0] == 'M' && magic[1] == 'Z') {
        return std::make_unique<pe32::Pe32Module>(path, services);
    }
#else
    static_cast<void>(services);
#endif
    return std::make_unique<NativeModule>(path);
}

} // namespace host
