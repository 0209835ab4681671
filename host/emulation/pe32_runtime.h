// What a 32-bit Windows module running on the emulator finds of its process: the functions of
// KERNEL32.dll and msvcrt.dll it imports, implemented by the host with those libraries'
// behaviour, the heap they allocate from, and the libraries it loads by name.
//
// Only the functions the host implements can be imported; a module that imports any other is
// refused at load, naming it as DLL!name. The sound module "GaugeSound" that gauges load by
// name is the host's own library (GaugeSound.so, found by the dynamic linker's search), reached
// through LoadLibraryA, GetModuleHandleA, GetProcAddress and FreeLibrary, each recorded among
// the calls the host logs; its entry points are called on the host.
#pragma once

#include "host_services.h"
#include "pe_image.h"
#include "x86_emulator.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace host::pe32 {

// A first-fit heap in a region of emulated memory; blocks are 16-byte aligned.
class Heap {
  public:
    Heap(std::uint32_t begin, std::uint32_t size);
    // 0 when there is no room.
    std::uint32_t allocate(std::uint32_t size);
    // Whether `address` is a block of this heap (which is then released).
    bool release(std::uint32_t address);
    // The size of the block at `address`, 0 when it is none.
    std::uint32_t block_size(std::uint32_t address) const;

  private:
    std::map<std::uint32_t, std::uint32_t> free_; // address -> size
    std::map<std::uint32_t, std::uint32_t> used_;
};

// The module as the runtime needs to know it.
struct ModuleView {
    std::string file_name; // e.g. "QX_Heli_Baroheight.dll"
    std::uint32_t base = 0;
    const pe::ImageView* image = nullptr;
};

class Runtime {
  public:
    // Maps the heap at [heap_begin, heap_begin + heap_size); the C runtime's data is allocated
    // from it.
    Runtime(x86::Emulator& emulator, HostServices& services, std::uint32_t heap_begin,
            std::uint32_t heap_size);
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    void set_module(ModuleView module) { module_ = std::move(module); }

    // The address an import binds to: a host function or a data item of the runtime; nothing
    // when the host does not implement it.
    std::optional<std::uint32_t> resolve(const std::string& library, const std::string& name);

    Heap& heap() { return heap_; }
    // A block of the heap holding `size` zeroed bytes; throws when the heap is full.
    std::uint32_t allocate(std::uint32_t size);

  private:
    struct Library {
        void* native = nullptr;
        std::uint32_t handle = 0;
    };

    void add_kernel32();
    void add_msvcrt();
    void add(const char* library, const char* name, std::uint16_t popped,
             x86::HostFunction function);
    void add_data(const char* library, const char* name, std::uint32_t address);

    // Library handles.
    std::uint32_t module_handle(const std::string& name, bool load);
    std::uint32_t handle_of(void* native);
    void* native_of(std::uint32_t handle) const;
    std::uint32_t procedure(std::uint32_t handle, const std::string& name);
    std::uint32_t sound_entry(void* native, const std::string& name);
    void record(ServiceCall::Kind kind, std::uint32_t handle, std::string name);

    // The C runtime's streams: everything a module writes goes to the host's standard error.
    std::uint32_t write_stream(std::uint32_t stream, const std::string& text);
    std::string format(const x86::HostCall& call, std::uint32_t format, std::uint32_t args) const;

    x86::Emulator& emulator_;
    HostServices& services_;
    Heap heap_;
    ModuleView module_;
    std::map<std::string, std::uint32_t> exports_; // "library!name" (lower-case library)
    std::vector<Library> libraries_;
    std::map<void*, std::uint32_t> sound_entries_;
    std::uint32_t last_error_ = 0;
    std::uint32_t errno_address_ = 0;
    std::uint32_t iob_address_ = 0;
    std::uint32_t strerror_address_ = 0;
    std::uint32_t kernel32_handle_ = 0;
    std::uint32_t msvcrt_handle_ = 0;
};

} // namespace host::pe32
