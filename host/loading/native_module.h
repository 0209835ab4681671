// A module loaded by the platform's own loader: an ELF module through the dynamic linker on
// Linux, a DLL through LoadLibrary on Windows. Its records are read in place.
#pragma once

#include "dynamic_library.h"
#include "loaded_module.h"

namespace host {

class NativeModule : public LoadedModule {
  public:
    // Loads the file and checks its records. Throws LoadError naming the file and the fault.
    explicit NativeModule(const std::filesystem::path& path);

    const ModuleRecords& records() const override { return records_; }
    std::map<std::int32_t, std::vector<std::uint8_t>> bitmap_resources() const override;
    std::vector<std::string> withdraw_names(HostServices& services) override;

  private:
    DynamicLibrary library_;
    ModuleRecords records_;
};

// The bitmap resources of a module loaded by the platform's loader, by id, as the platform
// stores them: through the resource API on Windows, from the module file's .qx_resources
// section on Linux.
std::map<std::int32_t, std::vector<std::uint8_t>>
native_bitmap_resources(const DynamicLibrary& library);

} // namespace host
