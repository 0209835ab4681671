// A module file loaded by one of the host's backends, its records reachable through pointers
// with the layout of the host contract:
// - the platform's own loader: ELF modules through the dynamic linker on Linux, DLLs through
//   LoadLibrary on Windows (native_module.h);
// - 32-bit Windows DLLs on an emulated x86 processor, on Linux (pe32_module.h), whose records
//   the host reads through a native mirror that stays in step with the module's memory.
#pragma once

#include "host_services.h"
#include "module_records.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace host {

// The bytes behind the stated capacity of every text buffer the host supplies to a text
// element, filled with a guard pattern so that a write past the capacity is seen. A backend that
// copies a buffer in and out of a module's memory copies them with it.
inline constexpr std::size_t text_buffer_guard_size = 32;

class LoadedModule {
  public:
    virtual ~LoadedModule() = default;

    // The module's records, checked.
    virtual const ModuleRecords& records() const = 0;
    // The module's bitmap resources by id, each as stored. Throws LoadError when they cannot
    // be read.
    virtual std::map<std::int32_t, std::vector<std::uint8_t>> bitmap_resources() const = 0;
    // Withdraws from `services` every named variable whose value lives in the module's memory,
    // which goes away with it; returns the names withdrawn.
    virtual std::vector<std::string> withdraw_names(HostServices& services) = 0;
    // Where the module's functions broke the calling convention since the last take, in words
    // naming the function (only where the host sees it: modules on the emulator).
    virtual std::vector<std::string> take_call_faults() { return {}; }
    // Whether the module runs on the emulator, where the host sets the precision of its x87
    // arithmetic (HostServices::x87_control_word).
    virtual bool emulated() const { return false; }
};

// Refuses a path that is not a regular file, before anything opens it: a FIFO would wait for a
// writer, a directory reads as nothing. Throws LoadError naming the file and what it is.
void check_regular_file(const std::filesystem::path& path);

// Makes the checks of the file that loading it begins with, without loading it: that it is a
// regular file, and the checks its backend makes of the file itself (an ELF module's headers
// and machine, a DLL's headers). Throws LoadError naming the file and the fault.
void check_module_file(const std::filesystem::path& path);

// Loads a module file with the backend that takes it: a 32-bit Windows DLL on the emulator
// where the host emulates, any other file with the platform's loader. Throws LoadError naming
// the file and the fault.
std::unique_ptr<LoadedModule> load_module_file(const std::filesystem::path& path,
                                               HostServices& services);

} // namespace host
