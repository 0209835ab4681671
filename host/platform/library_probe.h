// What the host can find out about libraries in its own process, and load itself, to see how
// modules bind the sound module "GaugeSound": whether it is loaded, and a reference to it taken
// the way another panel part would take one.
#pragma once

#include "sound_double_probe.h"

#include <filesystem>

// The counters of the "GaugeSound" test double, kept in this program.
extern "C" SOUND_DOUBLE_COUNTS sound_double_counts;

namespace host {

// Whether a library called "GaugeSound" is loaded in the process.
bool sound_library_loaded();

// Loads a library from its file, adding a reference; null if it cannot be loaded.
void* load_library_file(const std::filesystem::path& path);
// Drops a reference taken by load_library_file.
void release_library(void* library);

// A reference to a library loaded from its file, dropped when the object goes away.
class LibraryReference {
  public:
    explicit LibraryReference(const std::filesystem::path& path)
        : library_(load_library_file(path)) {}
    ~LibraryReference() { release(); }
    LibraryReference(const LibraryReference&) = delete;
    LibraryReference& operator=(const LibraryReference&) = delete;

    bool held() const { return library_ != nullptr; }
    void release() {
        if (library_ != nullptr) {
            release_library(library_);
            library_ = nullptr;
        }
    }

  private:
    void* library_;
};

} // namespace host
