/*
 * Loads a 32-bit Windows module into the emulator and runs it. The constructor reads the file,
 * maps and relocates the image with per-page protection, and binds imports to the runtime. It then
 * builds the thread and TLS blocks, installs the host's service table, runs process attach and
 * mirrors the module's records. Every call into the module goes through call(). call() copies the
 * named variable cells into emulated memory before the call and back after it, and queues the
 * call's violations for take_call_faults(). Once attach has succeeded, a failed load and the
 * destructor both send process detach.
 */
#include "pe32_module.h"
#include "errors.h"
#include "hex_text.h"
#include "module_file_elf.h"
#include "pe32_mirror.h"

#include <algorithm>
#include <cstring>
#include <iostream>

namespace host::pe32 {

namespace {

// Reason codes passed as the second argument to TLS callbacks and the library entry point.
constexpr std::uint32_t dll_process_detach = 0;
constexpr std::uint32_t dll_process_attach = 1;

// The thread information block: the fields a module's C runtime reads.
constexpr std::uint32_t teb_offset = 0x0000;
constexpr std::uint32_t teb_stack_base = 0x04;
constexpr std::uint32_t teb_stack_limit = 0x08;
constexpr std::uint32_t teb_self = 0x18;
constexpr std::uint32_t teb_tls_pointer = 0x2C;
constexpr std::uint32_t teb_process = 0x30;
// The process block, the descriptor table and the TLS array lie at these offsets inside the
// process data region that set_up_thread maps.
constexpr std::uint32_t peb_offset = 0x1000;
constexpr std::uint32_t gdt_offset = 0x2000;
constexpr std::uint32_t tls_slots_offset = 0x2100; // the thread's TLS array, one module

} // namespace

Pe32Module::Pe32Module(const std::filesystem::path& path, HostServices& services)
    : file_(path.string()), services_(services), emulator_(host_code_address, host_code_size),
      runtime_(emulator_, services, heap_address, heap_size) {
    // The order below matters: the image must be mapped before imports are bound into it, and the
    // thread and TLS must exist before any module code runs at attach.
    const std::vector<std::uint8_t> bytes = read_module_file(path);
    headers_ = pe::read_headers(bytes, file_);
    map_image(bytes);
    bind_imports();
    set_up_thread();
    runtime_.set_module(
        {.file_name = path.filename().string(), .base = base_, .image = view_.get()});
    add_services();
    attach();
    try {
        // A missing export reaches the mirror as address 0.
        const std::optional<Address> linkage = export_address("Linkage");
        const std::optional<Address> import_table = export_address("ImportTable");
        // The mirror is built after attach, so it reads the records as the module's attach code
        // left them.
        mirror_ =
            std::make_unique<RecordMirror>(*this, linkage.value_or(0), import_table.value_or(0));
        // The host's service table, as the module reads it.
        emulator_.write32(*import_table + offsetof(IMPORT_TABLE32, panels) +
                              offsetof(IMPORT_ENTRY32, services),
                          panels_);
    } catch (...) {
        // Attach has already succeeded here, so the module is told it is detached before the load
        // error propagates.
        try {
            notify(dll_process_detach);
        } catch (const ModuleFault&) {
            // the fault that refuses the module is the one to report
        }
        // Rethrows the original failure; a fault raised during detach is swallowed so it cannot
        // replace it.
        throw;
    }
}

Pe32Module::~Pe32Module() {
    mirror_.reset();
    // A destructor must not throw, so a failed detach is only printed.
    try {
        notify(dll_process_detach);
    } catch (const std::exception& error) {
        std::cerr << "panelhost: " << error.what() << '\n';
    }
}

void Pe32Module::map_image(std::span<const std::uint8_t> file) {
    // An image fits at a base when it ends at or below user_space_end and overlaps none of the
    // host's fixed ranges. For example, 0x20000 bytes at 0x10000000 occupy [0x10000000,
    // 0x10020000).
    const auto fits = [&](std::uint64_t base) {
        const std::uint64_t end = base + headers_.image_size;
        const std::pair<std::uint64_t, std::uint64_t> taken[] = {
            {0, host_code_address + host_code_size},
            {process_data_address, process_data_address + process_data_size},
            {stack_bottom, stack_top},
            {heap_address, heap_address + heap_size}};
        return end <= user_space_end &&
               std::none_of(std::begin(taken), std::end(taken), [&](const auto& range) {
                   // Half-open overlap test: two ranges that only touch do not collide.
                   return base < range.second && range.first < end;
               });
    };
    // The preferred base is kept only for a module without a dynamic base whose preferred base
    // fits. Any other module must be relocatable and goes to movable_module_address.
    if (!headers_.dynamic_base && fits(headers_.image_base)) {
        base_ = headers_.image_base;
    } else if (headers_.relocations_stripped) {
        throw LoadError(file_ + ": cannot load the module: its preferred base " +
                        hex(headers_.image_base, 8) +
                        " is taken and it cannot be moved (its relocations are stripped)");
    } else {
        base_ = movable_module_address;
        if (!fits(base_)) {
            throw LoadError(file_ + ": cannot load the module: its image of " +
                            std::to_string(headers_.image_size) + " bytes is too large");
        }
    }
    // Mapped read-write so lay_out and relocate can write the image; the final page protection is
    // applied below.
    image_ = emulator_.map(base_, headers_.image_size, x86::readable | x86::writable);
    pe::lay_out(file, headers_, image_);
    view_ = std::make_unique<pe::ImageView>(image_.first(headers_.image_size), headers_, file_);
    pe::relocate(*view_, base_);

    // Each page takes the access of the sections on it; the headers and any gaps are read-only.
    std::vector<unsigned> access(image_.size() / pe::page_size, x86::readable);
    // Each page takes the access of the sections on it, and pages outside any section stay
    // read-only.
    for (const pe::Section& section : headers_.sections) {
        const unsigned wanted = (section.readable ? unsigned{x86::readable} : 0u) |
                                (section.writable ? unsigned{x86::writable} : 0u) |
                                (section.executable ? unsigned{x86::executable} : 0u);
        // The end page rounds up: a section at rva 0x1800 with virtual_size 0x100 covers only page
        // 1, since (0x1900 + 0xFFF) / 0x1000 = 2.
        for (std::uint32_t page = section.rva / pe::page_size;
             page < (section.rva + section.virtual_size + pe::page_size - 1) / pe::page_size;
             ++page) {
            // A page that starts at or after the section's rva takes exactly the section's access.
            // In the example above, page 1 starts at 0x1000, below 0x1800, so its access is ORed
            // with what an earlier section set.
            access[page] = page * pe::page_size >= section.rva ? wanted : access[page] | wanted;
        }
    }
    // Runs of consecutive pages with equal access become one protect call.
    for (std::size_t first = 0; first < access.size();) {
        std::size_t last = first;
        while (last < access.size() && access[last] == access[first]) {
            ++last;
        }
        emulator_.protect(base_ + static_cast<Address>(first * pe::page_size),
                          static_cast<std::uint32_t>((last - first) * pe::page_size),
                          access[first]);
        first = last;
    }
    for (const pe::Section& section : headers_.sections) {
        if (section.executable) {
            emulator_.add_fprem_hooks(base_ + section.rva,
                                      base_ + section.rva + section.virtual_size);
        }
    }
}

void Pe32Module::bind_imports() {
    std::vector<std::string> missing;
    // Every unresolved import is collected first, so the load error lists them all rather than
    // only the first.
    for (const pe::Import& import : pe::imports(*view_)) {
        // An import by ordinal, which has no name, is looked up as "#" followed by its ordinal.
        const std::string name =
            import.name.empty() ? "#" + std::to_string(import.ordinal) : import.name;
        const std::optional<Address> address = runtime_.resolve(import.library, name);
        if (!address) {
            missing.push_back(import.library + "!" + name);
            continue;
        }
        // Writes the resolved emulated address into the module's import address slot.
        view_->put_u32(import.slot_rva, *address, "an import address slot");
    }
    if (!missing.empty()) {
        std::string list;
        for (const std::string& name : missing) {
            list += (list.empty() ? "" : ", ") + name;
        }
        throw LoadError(file_ +
                        ": cannot load the module: it imports what the host does not "
                        "provide: " +
                        list);
    }
}

void Pe32Module::set_up_thread() {
    emulator_.map(process_data_address, process_data_size, x86::readable | x86::writable);
    emulator_.map(stack_bottom, stack_top - stack_bottom, x86::readable | x86::writable);
    emulator_.set_stack(stack_bottom, stack_top);
    const Address teb = process_data_address + teb_offset;
    // The stack base is the top, because the stack grows downward toward stack_bottom.
    emulator_.write32(teb + teb_stack_base, stack_top);
    emulator_.write32(teb + teb_stack_limit, stack_bottom);
    emulator_.write32(teb + teb_self, teb);
    emulator_.write32(teb + teb_tls_pointer, process_data_address + tls_slots_offset);
    emulator_.write32(teb + teb_process, process_data_address + peb_offset);
    // The segment setup is given the descriptor table's location and the thread block's address.
    emulator_.set_up_segments(process_data_address + gdt_offset, teb);

    // The module's TLS block, in slot 0 of the thread's TLS array.
    tls_ = pe::tls(*view_, base_);
    // The TLS block is sized for the initialized data plus the zero fill; only the initialized
    // part is copied from the module's template.
    if (tls_) {
        const std::uint32_t data_size = tls_->data_end - tls_->data_begin;
        const Address block = runtime_.allocate(data_size + tls_->zero_fill);
        if (data_size > 0) {
            std::memcpy(emulator_.memory(block, data_size),
                        emulator_.memory(tls_->data_begin, data_size), data_size);
        }
        emulator_.write32(process_data_address + tls_slots_offset, block);
        // The module's TLS index is set to 0, matching the slot written just above.
        emulator_.write32(tls_->index_address, 0);
    }
}

void Pe32Module::add_services() {
    // The service table lives in emulated memory so the module can read it. Each entry is the
    // address of a host function the emulator dispatches to.
    panels_ = runtime_.allocate(sizeof(PANELS32));
    PANELS* table = services_.table();
    // popped is the number of argument bytes the callee removes from the stack: 4 per 32-bit
    // argument, so 8 for two arguments and 12 for three.
    const auto service = [&](const char* name, std::uint16_t popped, x86::HostFunction function) {
        return emulator_.add_host_function(std::string("PANELS!") + name, popped,
                                           std::move(function));
    };
    const PANELS32 panels{
        .size = sizeof(PANELS32),
        .trigger_key_event = service("trigger_key_event", 8,
                                     [table](const x86::HostCall& call) {
                                         return static_cast<std::uint32_t>(
                                             table->trigger_key_event(call.arg(0), call.arg(1)));
                                     }),
        .register_var_by_name = service(
            "register_var_by_name", 12,
            [this, table](const x86::HostCall& call) {
                // The host keeps the pointer it is given, so it receives a native cell shadowing
                // the emulated variable. The cell starts at the emulated value, and push_named and
                // pull_named keep the two in step around each call. A null or unwritable address
                // gives the host a null cell.
                const Address var = call.arg(0);
                std::int32_t* cell = nullptr;
                if (var != 0 && emulator_.holds(var, 4, x86::writable)) {
                    cell = &named_cells_[var];
                    *cell = static_cast<std::int32_t>(emulator_.read32(var));
                }
                std::string name;
                // An unreadable name is passed to the host as null.
                const bool named = emulator_.read_text(call.arg(2), max_text_length, name);
                return static_cast<std::uint32_t>(table->register_var_by_name(
                    cell, static_cast<std::int32_t>(call.arg(1)), named ? name.c_str() : nullptr));
            }),
        .lookup_var = service(
            "lookup_var", 4,
            [this, table](const x86::HostCall& call) {
                const Address var = call.arg(0);
                // An invalid variable still reaches the host, as null, and the call returns 0.
                if (!emulator_.holds(var, sizeof(MODULE_VAR32), x86::writable)) {
                    table->lookup_var(nullptr);
                    return std::uint32_t{0};
                }
                // The host works on a native copy. Only value and previous_value are written back;
                // the token is not.
                MODULE_VAR copy{.token = emulator_.read32(var),
                                .value = emulator_.read_double(var + offsetof(MODULE_VAR32, value)),
                                .previous_value = emulator_.read_double(
                                    var + offsetof(MODULE_VAR32, previous_value))};
                table->lookup_var(&copy);
                emulator_.write_double(var + offsetof(MODULE_VAR32, value), copy.value);
                emulator_.write_double(var + offsetof(MODULE_VAR32, previous_value),
                                       copy.previous_value);
                return std::uint32_t{0};
            }),
        .unregister_var_by_name =
            service("unregister_var_by_name", 4, [this, table](const x86::HostCall& call) {
                std::string name;
                const bool named = emulator_.read_text(call.arg(0), max_text_length, name);
                table->unregister_var_by_name(named ? name.c_str() : nullptr);
                return std::uint32_t{0};
            })};
    // Copies the finished table into the emulated block that panels_ points to.
    std::memcpy(emulator_.memory(panels_, sizeof panels), &panels, sizeof panels);
}

void Pe32Module::attach() {
    // A fault during attach becomes a load error without a detach. A false return gets a detach
    // first, as described below.
    bool attached = false;
    try {
        attached = notify(dll_process_attach);
    } catch (const ModuleFault& fault) {
        throw LoadError(fault.what());
    }
    if (!attached) {
        // Windows tells a module whose attach failed that it is detached, then unloads it.
        try {
            notify(dll_process_detach);
        } catch (const ModuleFault&) {
            // refused for its attach all the same
        }
        throw LoadError(file_ + ": cannot load the module: its library entry point returned "
                                "false at process attach");
    }
}

// TLS callbacks run first, in table order, and their results are ignored. The entry point then
// gets (base, reason, 0). With no entry point the call counts as success.
bool Pe32Module::notify(std::uint32_t reason) {
    const char* when = reason == dll_process_attach ? "process attach" : "process detach";
    const std::uint32_t args[] = {base_, reason, 0};
    if (tls_) {
        for (std::size_t i = 0; i < tls_->callbacks.size(); ++i) {
            const Address callback = tls_->callbacks[i];
            const std::string what =
                "TLS callback " + std::to_string(i + 1) + " (" + hex(callback, 8) + ") at " + when;
            if (!emulator_.holds(callback, 1, x86::executable)) {
                throw ModuleFault(file_ + ": " + what + " does not point into the module's code");
            }
            call(callback, args, false, what);
        }
    }
    if (headers_.entry_rva == 0) {
        return true;
    }
    const x86::CallOutcome outcome = call(base_ + headers_.entry_rva, args, false,
                                          std::string("the library entry point at ") + when);
    return outcome.eax != 0;
}

x86::CallOutcome Pe32Module::call(Address function, std::span<const std::uint32_t> args,
                                  bool returns_double, const std::string& what) {
    // Cells are pulled back on a fault as well, so the host sees whatever the module wrote before
    // it faulted.
    push_named();
    x86::CallOutcome outcome;
    try {
        outcome = emulator_.call(
            function, args,
            {.x87_control_word = services_.x87_control_word(), .returns_double = returns_double});
    } catch (const x86::EmulationFault& fault) {
        pull_named();
        throw ModuleFault(file_ + ": " + what + " faulted: " + fault.what());
    }
    pull_named();
    // Violations do not end the call; they are queued under the call's label.
    for (const std::string& violation : outcome.violations) {
        call_faults_.push_back(what + " " + violation);
    }
    return outcome;
}

void Pe32Module::push_named() {
    for (const auto& [address, value] : named_cells_) {
        // Cells whose address is no longer writable are skipped rather than faulting.
        if (emulator_.holds(address, 4, x86::writable)) {
            emulator_.write32(address, static_cast<std::uint32_t>(value));
        }
    }
}

void Pe32Module::pull_named() {
    for (auto& [address, value] : named_cells_) {
        if (emulator_.holds(address, 4, x86::readable)) {
            value = static_cast<std::int32_t>(emulator_.read32(address));
        }
    }
}

const ModuleRecords& Pe32Module::records() const {
    return mirror_->records();
}

std::map<std::int32_t, std::vector<std::uint8_t>> Pe32Module::bitmap_resources() const {
    return pe::bitmap_resources(*view_);
}

// Withdraws the host registrations whose variable pointer lies within one of this module's native
// cells, that is, those made through register_var_by_name.
std::vector<std::string> Pe32Module::withdraw_names(HostServices& services) {
    std::vector<std::string> withdrawn;
    for (auto& [address, value] : named_cells_) {
        const auto cell = reinterpret_cast<std::uintptr_t>(&value);
        for (std::string& name : services.withdraw_named_within(cell, cell + sizeof value)) {
            withdrawn.push_back(std::move(name));
        }
    }
    return withdrawn;
}

std::vector<std::string> Pe32Module::take_call_faults() {
    std::vector<std::string> taken;
    // The swap empties call_faults_, so each fault is reported once.
    taken.swap(call_faults_);
    return taken;
}

std::optional<Address> Pe32Module::export_address(const std::string& name) const {
    const std::optional<std::uint32_t> rva = pe::export_rva(*view_, name);
    if (!rva) {
        return std::nullopt;
    }
    // Turns the export's relative address into an emulated address using the load base.
    return base_ + *rva;
}

} // namespace host::pe32
