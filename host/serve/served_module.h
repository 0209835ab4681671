// A module file loaded for the live page, ready to be run: a private copy of the file, loaded and
// checked, its bitmaps read and its renderer prepared. The page runs the copy, so that a build
// may replace the file while its gauge runs, and the server can load the new file beside the old
// one to check it before letting the old one go. The copy is removed as soon as it is loaded:
// the module stays mapped (or, for a DLL on the emulator, read) without its file, and a server
// that is killed leaves no copies behind.
#pragma once

#include "font_library.h"
#include "gauge_module.h"
#include "gauge_renderer.h"
#include "host_services.h"
#include "module_resources.h"

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

namespace host::serve {

// What tells one version of a file from the next: a rebuild writes a new file or rewrites the
// old one, and changes at least one of these.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::chrono::nanoseconds modified{};

    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file now; nullopt when there is none (between a build's removing the
// file and writing it anew, say).
std::optional<FileIdentity> identify(const std::filesystem::path& file);

// A copy of a file in a directory of its own under the temporary directory, under the file's
// own name; removed with the object.
class PrivateCopy {
  public:
    // Throws LoadError naming `file` when it cannot be copied.
    explicit PrivateCopy(const std::filesystem::path& file);
    ~PrivateCopy();
    PrivateCopy(const PrivateCopy&) = delete;
    PrivateCopy& operator=(const PrivateCopy&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path directory_;
    std::filesystem::path path_;
};

struct ServedModule {
    // Loads the module from `copy`, a private copy of the file served.
    ServedModule(const std::filesystem::path& copy, HostServices& services, FontLibrary& fonts);

    GaugeModule module;
    ModuleResources resources;
    GaugeRenderer renderer;
};

// Loads `file` through a private copy. Throws LoadError naming `file` (not the copy) and the
// fault for a module that cannot be used.
std::unique_ptr<ServedModule> load_module(const std::filesystem::path& file, HostServices& services,
                                          FontLibrary& fonts);

} // namespace host::serve
