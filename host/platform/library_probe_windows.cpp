/*
 * Uses the Windows module API to check for the sound library and to load and free library files.
 */
#include "library_probe.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace host {

bool sound_library_loaded() {
    // GetModuleHandleA adds no reference, so nothing needs freeing.
    return GetModuleHandleA("GaugeSound") != nullptr;
}

void* load_library_file(const std::filesystem::path& path) {
    // The absolute path makes LoadLibraryW load this very file.
    return LoadLibraryW(std::filesystem::absolute(path).c_str());
}

void release_library(void* library) {
    FreeLibrary(static_cast<HMODULE>(library));
}

} // namespace host
