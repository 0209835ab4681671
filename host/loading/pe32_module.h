// A 32-bit Windows DLL loaded into an emulated 32-bit x86 process, as the Windows loader loads
// it: its sections mapped with their protections, its base relocations applied, its imports
// bound to the host's functions (pe32_runtime.h), its TLS set up and its TLS callbacks and
// entry point called with process attach; at unload, process detach.
//
// The host reads the module's records through a native mirror (pe32_mirror.h): copies with
// the host contract's native layout whose function pointers lead into the emulator. Around
// every call into the module the two sides are kept in step: the host's own fields (source
// values, text buffers) and the named variables the module published go in before, what the
// module may change (draw flags, texts, named variables) comes back after.
#pragma once

#include "loaded_module.h"
#include "pe32_records.h"
#include "pe32_runtime.h"
#include "pe_image.h"
#include "x86_emulator.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace host::pe32 {

// The emulated process's memory: the first 64 KiB stay unmapped, so that a null pointer faults.
inline constexpr Address host_code_address = 0x00010000;
inline constexpr std::uint32_t host_code_size = 0x10000;
inline constexpr Address process_data_address = 0x00020000; // thread block, descriptors, TLS
inline constexpr std::uint32_t process_data_size = 0x10000;
inline constexpr Address stack_bottom = 0x00100000;
inline constexpr Address stack_top = 0x00200000; // 1 MiB, the Windows default
inline constexpr Address heap_address = 0x01000000;
inline constexpr std::uint32_t heap_size = 0x01000000;
// Where a module that may be moved is loaded (as Windows moves modules that allow it), and
// where the address space of a 32-bit process ends.
inline constexpr Address movable_module_address = 0x10000000;
inline constexpr std::uint64_t user_space_end = 0x80000000;

class RecordMirror;

class Pe32Module : public LoadedModule {
  public:
    // Loads the DLL and checks its records. Throws LoadError naming the file and the fault.
    Pe32Module(const std::filesystem::path& path, HostServices& services);
    ~Pe32Module() override;
    Pe32Module(const Pe32Module&) = delete;
    Pe32Module& operator=(const Pe32Module&) = delete;

    const ModuleRecords& records() const override;
    std::map<std::int32_t, std::vector<std::uint8_t>> bitmap_resources() const override;
    std::vector<std::string> withdraw_names(HostServices& services) override;
    std::vector<std::string> take_call_faults() override;
    bool emulated() const override { return true; }

    // Calls the module's stdcall function at `function`, keeping the named variables in step;
    // `what` names the function in faults. Throws ModuleFault when the emulated code faults.
    x86::CallOutcome call(Address function, std::span<const std::uint32_t> args,
                          bool returns_double, const std::string& what);

    const std::string& file() const { return file_; }
    Address base() const { return base_; }
    std::uint32_t image_size() const { return headers_.image_size; }
    // The address of an export, or nothing.
    std::optional<Address> export_address(const std::string& name) const;
    x86::Emulator& emulator() { return emulator_; }
    // A block of the emulated heap of `size` zeroed bytes, and its release.
    Address allocate(std::uint32_t size) { return runtime_.allocate(size); }
    void release(Address block) { runtime_.heap().release(block); }

  private:
    void map_image(std::span<const std::uint8_t> file);
    void bind_imports();
    void set_up_thread();
    void add_services();
    void attach();
    // TLS callbacks, then the entry point, with `reason`; false when the entry point says so.
    bool notify(std::uint32_t reason);
    void push_named();
    void pull_named();

    std::string file_;
    HostServices& services_;
    x86::Emulator emulator_;
    Runtime runtime_;
    pe::Headers headers_;
    Address base_ = 0;
    std::span<std::uint8_t> image_;
    std::unique_ptr<pe::ImageView> view_;
    std::optional<pe::TlsDirectory> tls_;
    Address panels_ = 0;
    // The named variables the module published: the host's cell for each, by the address of
    // the module global whose value it mirrors.
    std::map<Address, std::int32_t> named_cells_;
    std::vector<std::string> call_faults_;
    std::unique_ptr<RecordMirror> mirror_;
};

} // namespace host::pe32
