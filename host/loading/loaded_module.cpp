/*
 * Chooses the backend that loads a module file. Where PANELHOST_EMULATES is defined, a file that
 * starts with "MZ" goes to the 32-bit PE emulator and every other file goes to NativeModule.
 * check_module_file makes the same choice but only checks the file's headers. Both functions first
 * refuse any path that is not a regular file.
 */
#include "loaded_module.h"
#include "dynamic_library.h"
#include "errors.h"
#include "input_file.h"
#include "native_module.h"

#if defined(PANELHOST_EMULATES)
#include "module_file_elf.h"
#include "pe32_module.h"
#include "pe_image.h"

#include <fstream>
#endif

namespace host {

void check_regular_file(const std::filesystem::path& path) {
    if (const auto fault = input_file_fault(path)) {
        throw LoadError(path.string() + ": cannot load the module: " + *fault);
    }
}

namespace {

#if defined(PANELHOST_EMULATES)
// Whether the file starts as a Windows module does, with "MZ": the emulator takes it, the
// platform's loader the rest.
bool windows_module(const std::filesystem::path& path) {
    char magic[2] = {};
    // If the file is shorter than two bytes or cannot be read, magic stays zeroed, and the file is
    // treated as not a Windows module.
    std::ifstream(path, std::ios::binary).read(magic, sizeof magic);
    return magic[0] == 'M' && magic[1] == 'Z';
}
#endif

} // namespace

void check_module_file(const std::filesystem::path& path) {
    check_regular_file(path);
#if defined(PANELHOST_EMULATES)
    if (windows_module(path)) {
        pe::read_headers(read_module_file(path), path.string());
        return;
    }
#endif
    DynamicLibrary::check_file(path);
}

std::unique_ptr<LoadedModule> load_module_file(const std::filesystem::path& path,
                                               HostServices& services) {
    check_regular_file(path);
#if defined(PANELHOST_EMULATES)
    if (windows_module(path)) {
        return std::make_unique<pe32::Pe32Module>(path, services);
    }
#else
    // Marks the parameter as used in builds where the platform loader needs no services.
    static_cast<void>(services);
#endif
    return std::make_unique<NativeModule>(path);
}

} // namespace host
