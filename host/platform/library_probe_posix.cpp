/*
 * Uses dlopen to check whether the sound library is present and to load library files with local
 * symbol binding.
 */
#include "library_probe.h"

#include <dlfcn.h>

namespace host {

bool sound_library_loaded() {
    // RTLD_NOLOAD returns a handle only when the library is already loaded. That adds a reference,
    // which dlclose drops again.
    void* library = dlopen("GaugeSound.so", RTLD_NOW | RTLD_NOLOAD);
    if (library != nullptr) {
        dlclose(library);
    }
    return library != nullptr;
}

void* load_library_file(const std::filesystem::path& path) {
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void release_library(void* library) {
    dlclose(library);
}

} // namespace host
