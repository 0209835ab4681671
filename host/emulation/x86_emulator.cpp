/*
 * Runs 32-bit x86 code under Unicorn and checks each call against calling-convention rules. Guest
 * memory is host memory from mmap, so the host reads and writes it directly; map and protect keep
 * a per-page access table alongside Unicorn's own protection. The host-code region starts with a
 * reserved return slot, followed by 8-byte stubs that raise int 0xE0, so on_interrupt can find the
 * host function from the stub's address and put its result in EAX. call pushes arguments and the
 * return slot, runs until that slot is reached, turns a recorded fault into an EmulationFault and
 * compares registers with the rules; FPREM and FPREM1 are computed on the host through code hooks.
 */
#include "x86_emulator.h"
#include "hex_text.h"

#include <unicorn/unicorn.h>

#include <sys/mman.h>

#include <algorithm>
#include <cstring>

#if !defined(__x86_64__) && !defined(__i386__)
#error "the emulator computes FPREM and FPREM1 on the host's x87 unit"
#endif

namespace host::x86 {

namespace {

constexpr std::uint32_t page = 0x1000;
constexpr std::uint8_t host_interrupt = 0xE0; // `int 0xE0` enters a host function
// A stub is two bytes of `int`, three bytes of `ret imm16` (or one of `ret`) and hlt padding, so
// every stub starts on an 8-byte boundary.
constexpr std::uint32_t stub_size = 8;
// call starts the stack this many bytes below stack_top_, so the callee may touch a few bytes
// above its arguments without leaving the stack.
constexpr std::uint32_t stack_red_zone = 64;
constexpr std::uint16_t mxcsr_default = 0x1F80;
// MXCSR bits 6 and up; bits 0 to 5 are exception flags that code may leave set, so call ignores
// them when comparing.
constexpr std::uint32_t mxcsr_control_bits = 0xFFC0;
constexpr std::uint32_t eflags_direction = 0x400;
// IF and the always-set bit 1; the direction flag starts clear.
constexpr std::uint32_t eflags_initial = 0x202;

// Values the callee-saved registers hold when a call starts, so that a change is seen.
struct SavedRegister {
    // Used only in the violation text when the register comes back changed.
    const char* name;
    int id;
    std::uint32_t sentinel;
};
// call writes each sentinel before starting and compares it afterwards, so a changed value adds
// one violation per register.
constexpr SavedRegister saved_registers[] = {
    {"EBX", UC_X86_REG_EBX, 0xB0B0B0B1},
    {"ESI", UC_X86_REG_ESI, 0x51515152},
    {"EDI", UC_X86_REG_EDI, 0xD1D1D1D2},
    {"EBP", UC_X86_REG_EBP, 0xE0E0E0E1},
};

// Gives wording for the x86 exception vectors that code can raise; for any other vector it returns
// nullptr, and on_interrupt then reports the bare number.
const char* exception_name(std::uint32_t number) {
    switch (number) {
    case 0:
        return "a divide error";
    case 1:
        return "a debug exception";
    case 3:
        return "a breakpoint";
    case 4:
        return "an overflow exception";
    case 5:
        return "a bound range exception";
    case 6:
        return "an invalid opcode";
    case 13:
        return "a general protection fault";
    case 14:
        return "a page fault";
    case 16:
        return "an x87 floating-point exception";
    case 19:
        return "an SSE floating-point exception";
    default:
        return nullptr;
    }
}

// Translates the emulator's readable, writable and executable bits into Unicorn's protection bits,
// one for one.
int unicorn_access(unsigned access) {
    return ((access & readable) != 0 ? UC_PROT_READ : 0) |
           ((access & writable) != 0 ? UC_PROT_WRITE : 0) |
           ((access & executable) != 0 ? UC_PROT_EXEC : 0);
}

// Rounds up to a whole number of pages: 0x1001 becomes 0x2000 and 0 stays 0.
std::uint32_t pages_up(std::uint64_t size) {
    return static_cast<std::uint32_t>((size + page - 1) / page * page);
}

// A descriptor of the global descriptor table: 32-bit, present, privilege level 0.
std::uint64_t descriptor(std::uint32_t base, std::uint32_t limit, bool pages, std::uint8_t type) {
    const std::uint64_t access = 0x90u | type;                // present, code or data segment
    const std::uint64_t flags = 0x4u | (pages ? 0x8u : 0x0u); // 32-bit, granularity
    // The 64-bit descriptor layout: limit bits 0 to 15, then base bits 0 to 23, the access byte,
    // limit bits 16 to 19, the flags nibble and base bits 24 to 31. A 0xFFFFF limit with page
    // granularity spans all 4 GiB.
    return (limit & 0xFFFFull) | (static_cast<std::uint64_t>(base & 0xFFFFFF) << 16) |
           (access << 40) | (static_cast<std::uint64_t>((limit >> 16) & 0xF) << 48) |
           (flags << 52) | (static_cast<std::uint64_t>(base >> 24) << 56);
}

} // namespace

// One mmap block mapped into Unicorn at `begin`, with its access recorded per page so that holds
// can check permissions without asking Unicorn.
struct Emulator::Region {
    std::uint32_t begin = 0;
    std::uint32_t size = 0;
    std::uint8_t* host = nullptr;
    std::vector<std::uint8_t> access; // per page

    // The Region owns its host pages, so they are unmapped when it is destroyed.
    ~Region() {
        if (host != nullptr) {
            munmap(host, size);
        }
    }
    // Unsigned subtraction makes an address below `begin` wrap to a large value, so a single
    // comparison also rejects it.
    bool contains(std::uint32_t address) const { return address - begin < size; }
};

// The hooks Unicorn calls, forwarding to the emulator; no exception leaves them.
struct EmulatorHooks {
    // Unicorn passes the Emulator as the hook's user data, registered as `this` in the constructor
    // and in add_fprem_hooks.
    static void interrupt(uc_engine*, std::uint32_t number, void* data) {
        static_cast<Emulator*>(data)->on_interrupt(number);
    }
    static bool invalid_memory(uc_engine*, uc_mem_type type, std::uint64_t address, int size,
                               std::int64_t, void* data) {
        static_cast<Emulator*>(data)->on_invalid_memory(type, address, size);
        // Returning false leaves the access unhandled, so Unicorn stops; the fault text is already
        // recorded and takes precedence in call.
        return false;
    }
    static void fprem(uc_engine*, std::uint64_t address, std::uint32_t, void* data) {
        static_cast<Emulator*>(data)->on_fprem(address);
    }
};

// At the stub's `int`, ESP points to the return address, so argument 0 sits at stack_ + 4 and
// argument 1 at stack_ + 8.
std::uint32_t HostCall::arg(int index) const {
    return emulator_.read32(stack_ + 4 + 4 * static_cast<std::uint32_t>(index));
}

// on_interrupt catches this and stops emulation with the stub's name in front of the message.
void HostCall::fault(const std::string& what) const {
    throw EmulationFault(what);
}

Emulator::Emulator(std::uint32_t host_code, std::uint32_t host_code_size) {
    require(uc_open(UC_ARCH_X86, UC_MODE_32, &uc_), "start the x86 emulation");
    uc_hook hook = 0;
    // A hook range of begin 1 and end 0 is Unicorn's way of covering all addresses.
    require(uc_hook_add(uc_, &hook, UC_HOOK_INTR, reinterpret_cast<void*>(EmulatorHooks::interrupt),
                        this, 1, 0),
            "hook interrupts");
    require(uc_hook_add(uc_, &hook, UC_HOOK_MEM_INVALID,
                        reinterpret_cast<void*>(EmulatorHooks::invalid_memory), this, 1, 0),
            "hook memory faults");
    // Unused code space is filled with hlt, so a jump into it does not run whatever bytes happen
    // to be there.
    std::span<std::uint8_t> code = map(host_code, host_code_size, readable | executable);
    std::fill(code.begin(), code.end(), std::uint8_t{0xF4}); // hlt
    code_begin_ = host_code;
    code_end_ = host_code + static_cast<std::uint32_t>(code.size());
    // Slot 0 is the return address that call pushes; uc_emu_start stops on reaching it before it
    // executes, so the first stub goes in slot 1.
    return_address_ = host_code;
    code_used_ = stub_size;
}

// The destructor body runs before regions_ is destroyed, so the engine is closed before the memory
// it maps is unmapped.
Emulator::~Emulator() {
    if (uc_ != nullptr) {
        uc_close(uc_);
    }
}

void Emulator::require(int error, const char* what) const {
    if (error != UC_ERR_OK) {
        throw EmulationFault(std::string("cannot ") + what + ": " +
                             uc_strerror(static_cast<uc_err>(error)));
    }
}

// Anonymous mmap memory starts zeroed; MAP_NORESERVE lets a large guest region be reserved without
// committing it in advance.
std::span<std::uint8_t> Emulator::map(std::uint32_t address, std::uint32_t size, unsigned access) {
    size = pages_up(size);
    void* host = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (host == MAP_FAILED) {
        throw EmulationFault("cannot reserve " + std::to_string(size) +
                             " bytes of memory for the emulation");
    }
    // The Region is created before Unicorn maps it, so if uc_mem_map_ptr fails the unique_ptr
    // releases the mmap block as the exception leaves.
    auto region = std::make_unique<Region>();
    region->begin = address;
    region->size = size;
    region->host = static_cast<std::uint8_t*>(host);
    region->access.assign(size / page, static_cast<std::uint8_t>(access));
    require(uc_mem_map_ptr(uc_, address, size, static_cast<std::uint32_t>(unicorn_access(access)),
                           host),
            "map emulated memory");
    regions_.push_back(std::move(region));
    return {regions_.back()->host, size};
}

// Updates Unicorn's protection first, then the per-page table; every page in the range is expected
// to lie in a mapped region.
void Emulator::protect(std::uint32_t address, std::uint32_t size, unsigned access) {
    require(uc_mem_protect(uc_, address, pages_up(size),
                           static_cast<std::uint32_t>(unicorn_access(access))),
            "protect emulated memory");
    // Comparing the distance from `address` rather than `at` itself keeps the loop correct even
    // when the range ends at the top of the 32-bit space.
    for (std::uint32_t at = address; at - address < pages_up(size); at += page) {
        const Region* region = region_at(at);
        const_cast<Region*>(region)->access[(at - region->begin) / page] =
            static_cast<std::uint8_t>(access);
    }
}

const Emulator::Region* Emulator::region_at(std::uint32_t address) const {
    for (const auto& region : regions_) {
        if (region->contains(address)) {
            return region.get();
        }
    }
    return nullptr;
}

unsigned Emulator::access_at(std::uint32_t address) const {
    const Region* region = region_at(address);
    return region != nullptr ? region->access[(address - region->begin) / page] : 0;
}

// Returns host memory only when all of [address, address + size) lies in one region; subtracting
// sizes avoids overflowing address + size.
std::uint8_t* Emulator::memory(std::uint32_t address, std::uint32_t size) const {
    const Region* region = region_at(address);
    if (region == nullptr || size > region->size - (address - region->begin)) {
        return nullptr;
    }
    return region->host + (address - region->begin);
}

bool Emulator::holds(std::uint32_t address, std::uint32_t size, unsigned access) const {
    if (memory(address, size) == nullptr) {
        return false;
    }
    // Walks every page the range touches: at 0x1FFE with size 4, both 0x1000 and 0x2000 must grant
    // `access`.
    for (std::uint64_t at = address & ~(page - 1); at < std::uint64_t{address} + size; at += page) {
        if ((access_at(static_cast<std::uint32_t>(at)) & access) != access) {
            return false;
        }
    }
    return true;
}

std::uint32_t Emulator::read32(std::uint32_t address) const {
    const std::uint8_t* at = memory(address, 4);
    if (at == nullptr) {
        throw EmulationFault("read from unmapped memory at " + hex(address, 8));
    }
    std::uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

double Emulator::read_double(std::uint32_t address) const {
    const std::uint8_t* at = memory(address, 8);
    if (at == nullptr) {
        throw EmulationFault("read from unmapped memory at " + hex(address, 8));
    }
    double value;
    std::memcpy(&value, at, 8);
    return value;
}

void Emulator::write32(std::uint32_t address, std::uint32_t value) {
    std::uint8_t* at = memory(address, 4);
    if (at == nullptr) {
        throw EmulationFault("write to unmapped memory at " + hex(address, 8));
    }
    std::memcpy(at, &value, 4);
}

void Emulator::write_double(std::uint32_t address, double value) {
    std::uint8_t* at = memory(address, 8);
    if (at == nullptr) {
        throw EmulationFault("write to unmapped memory at " + hex(address, 8));
    }
    std::memcpy(at, &value, 8);
}

// Reads at most `limit` characters plus the NUL: with a limit of 3, "abc" followed by NUL
// succeeds, while "abcd" fails. It also fails on unmapped memory, leaving the partial text in
// `text`.
bool Emulator::read_text(std::uint32_t address, std::size_t limit, std::string& text) const {
    text.clear();
    for (std::size_t i = 0; i <= limit; ++i) {
        const std::uint8_t* at = memory(address + static_cast<std::uint32_t>(i), 1);
        if (at == nullptr) {
            return false;
        }
        if (*at == 0) {
            return true;
        }
        text.push_back(static_cast<char>(*at));
    }
    return false;
}

// Writes the descriptor table into guest memory at `gdt` and points GDTR at it: a null entry, flat
// code, flat data, and a 4 KiB segment based at `teb` for FS.
void Emulator::set_up_segments(std::uint32_t gdt, std::uint32_t teb) {
    const std::uint64_t table[] = {
        0, descriptor(0, 0xFFFFF, true, 0xB), // 0x08: code, execute and read
        descriptor(0, 0xFFFFF, true, 0x3),    // 0x10: data and stack, read and write
        descriptor(teb, 0xFFF, false, 0x3),   // 0x18: the thread's information block
    };
    std::uint8_t* at = memory(gdt, sizeof table);
    if (at == nullptr) {
        throw EmulationFault("the descriptor table lies outside mapped memory");
    }
    std::memcpy(at, table, sizeof table);
    // The limit is the table's last byte offset: 4 entries of 8 bytes give 31.
    uc_x86_mmr gdtr{.selector = 0, .base = gdt, .limit = sizeof table - 1, .flags = 0};
    require(uc_reg_write(uc_, UC_X86_REG_GDTR, &gdtr), "load the descriptor table");
    // SS first: it must be a flat 32-bit stack before any other segment register is written.
    const std::pair<int, std::uint32_t> selectors[] = {
        {UC_X86_REG_SS, 0x10}, {UC_X86_REG_DS, 0x10}, {UC_X86_REG_ES, 0x10}, {UC_X86_REG_FS, 0x18}};
    for (const auto& [reg, selector] : selectors) {
        require(uc_reg_write(uc_, reg, &selector), "load a segment register");
    }
}

// Writes an `int host_interrupt; ret popped` stub into the next free slot; `popped` is the
// argument bytes the stub removes on return, 0 for a plain `ret`.
std::uint32_t Emulator::add_host_function(std::string name, std::uint16_t popped,
                                          HostFunction function) {
    const std::uint32_t at = code_used_;
    // Every quantity here is unsigned, but code_used_ never exceeds the region's size, so the
    // subtraction does not wrap.
    if (code_end_ - code_begin_ - at < stub_size) {
        throw EmulationFault("no room left for host functions");
    }
    std::uint8_t* code = memory(code_begin_ + at, stub_size);
    const std::uint8_t stub[stub_size] = {
        0xCD,
        host_interrupt,                                       // int host_interrupt
        static_cast<std::uint8_t>(popped == 0 ? 0xC3 : 0xC2), // ret, or ret popped
        static_cast<std::uint8_t>(popped & 0xFF),
        static_cast<std::uint8_t>(popped >> 8),
        0xF4,
        0xF4,
        0xF4};
    std::memcpy(code, stub, stub_size);
    code_used_ += stub_size;
    stubs_.push_back({std::move(name), std::move(function)});
    // Stubs are found by their address: the n-th stub lies at code_begin_ + stub_size * n.
    return code_begin_ + at;
}

// Host code gets one placeholder stub per slot with no function, so the n-th-slot mapping stays
// aligned and an `int 0xE0` inside it is not taken as a host call. Thirteen bytes use 2 slots, or
// 16 bytes.
std::uint32_t Emulator::add_host_code(std::span<const std::uint8_t> machine_code) {
    // Host code sits in whole stub slots, so that no stub address falls inside it.
    const std::uint32_t slots =
        static_cast<std::uint32_t>((machine_code.size() + stub_size - 1) / stub_size);
    const std::uint32_t at = code_used_;
    if (code_end_ - code_begin_ - at < slots * stub_size) {
        throw EmulationFault("no room left for host code");
    }
    std::memcpy(memory(code_begin_ + at, slots * stub_size), machine_code.data(),
                machine_code.size());
    code_used_ += slots * stub_size;
    for (std::uint32_t i = 0; i < slots; ++i) {
        stubs_.push_back({"host code", nullptr});
    }
    return code_begin_ + at;
}

void Emulator::set_stack(std::uint32_t bottom, std::uint32_t top) {
    stack_bottom_ = bottom;
    stack_top_ = top;
}

// Scans [begin, end) at every byte offset for D9 F8 (FPREM) or D9 F5 (FPREM1) and hooks just that
// address. A match that is not an instruction start does no harm: a code hook fires only when an
// instruction starts there. An empty or unmapped range adds no hooks.
void Emulator::add_fprem_hooks(std::uint32_t begin, std::uint32_t end) {
    const std::uint8_t* code = end > begin ? memory(begin, end - begin) : nullptr;
    if (code == nullptr) {
        return;
    }
    for (std::uint32_t at = 0; at + 1 < end - begin; ++at) {
        if (code[at] == 0xD9 && (code[at + 1] == 0xF8 || code[at + 1] == 0xF5)) {
            uc_hook hook = 0;
            require(uc_hook_add(uc_, &hook, UC_HOOK_CODE,
                                reinterpret_cast<void*>(EmulatorHooks::fprem), this, begin + at,
                                begin + at),
                    "hook FPREM");
        }
    }
}

// Only the first fault is kept, with the EIP where it happened; later faults during the same stop
// do not overwrite it.
void Emulator::stop_with_fault(std::string what) {
    if (fault_.empty()) {
        std::uint32_t eip = 0;
        uc_reg_read(uc_, UC_X86_REG_EIP, &eip);
        fault_ = std::move(what) + " (at " + hex(eip, 8) + ")";
    }
    uc_emu_stop(uc_);
}

void Emulator::on_interrupt(std::uint32_t number) {
    std::uint32_t eip = 0;
    uc_reg_read(uc_, UC_X86_REG_EIP, &eip);
    // EIP is already past the two-byte `int`, so eip - 2 is the start of the stub. For slot 0 the
    // index stub / stub_size - 1 wraps to a huge value and fails the size test.
    const std::uint32_t stub = eip - 2 - code_begin_;
    if (number == host_interrupt && eip - 2 >= code_begin_ && stub % stub_size == 0 &&
        stub / stub_size - 1 < stubs_.size() && stubs_[stub / stub_size - 1].function) {
        const Stub& called = stubs_[stub / stub_size - 1];
        std::uint32_t esp = 0;
        uc_reg_read(uc_, UC_X86_REG_ESP, &esp);
        try {
            // The host function's return value becomes EAX; its stub's `ret` then returns to the
            // emulated caller.
            const std::uint32_t result = called.function(HostCall(*this, esp));
            uc_reg_write(uc_, UC_X86_REG_EAX, &result);
        } catch (const std::exception& error) {
            stop_with_fault(called.name + ": " + error.what());
        }
        return;
    }
    // Any other interrupt, or an `int 0xE0` outside a live stub, ends the call as a fault.
    if (const char* name = exception_name(number)) {
        stop_with_fault(std::string("raised ") + name);
    } else {
        stop_with_fault("raised interrupt " + std::to_string(number));
    }
}

void Emulator::on_invalid_memory(int type, std::uint64_t address, int size) {
    const char* what = "accessed memory it may not";
    switch (type) {
    case UC_MEM_READ_UNMAPPED:
        what = "read from unmapped memory";
        break;
    case UC_MEM_WRITE_UNMAPPED:
        what = "wrote to unmapped memory";
        break;
    case UC_MEM_FETCH_UNMAPPED:
        what = "jumped to unmapped memory";
        break;
    case UC_MEM_WRITE_PROT:
        what = "wrote to read-only memory";
        break;
    case UC_MEM_READ_PROT:
        what = "read from unreadable memory";
        break;
    case UC_MEM_FETCH_PROT:
        what = "executed memory that holds no code";
        break;
    default:
        break;
    }
    stop_with_fault(std::string(what) + " at " + hex(address, 8) + " (" + std::to_string(size) +
                    " bytes)");
}

// The code hook runs before the instruction. The function computes the result on the host, writes
// ST0 and the status word, then moves EIP past the two bytes so the emulator does not execute the
// instruction itself.
void Emulator::on_fprem(std::uint64_t address) {
    // The code may have changed since the hooks were added, so the bytes are checked again.
    const std::uint8_t* bytes = memory(static_cast<std::uint32_t>(address), 2);
    if (bytes == nullptr || bytes[0] != 0xD9 || (bytes[1] != 0xF8 && bytes[1] != 0xF5)) {
        return; // the code was changed since: no longer FPREM
    }
    std::uint8_t st0_bytes[10] = {};
    std::uint8_t st1_bytes[10] = {};
    std::uint64_t status = 0;
    uc_reg_read(uc_, UC_X86_REG_ST0, st0_bytes);
    uc_reg_read(uc_, UC_X86_REG_ST1, st1_bytes);
    uc_reg_read(uc_, UC_X86_REG_FPSW, &status);
    long double dividend = 0;
    long double divisor = 0;
    // The #error above limits the host to x86, where long double is the 80-bit format held in the
    // first 10 bytes, so the register bytes copy straight across.
    std::memcpy(&dividend, st0_bytes, 10);
    std::memcpy(&divisor, st1_bytes, 10);
    long double result = 0;
    std::uint16_t host_status = 0;
    if (bytes[1] == 0xF8) {
        // fnclex clears the host's exception flags, so the status read afterwards holds only this
        // instruction's flags. The "=t" and "u" constraints place the dividend in ST(0) and the
        // divisor in ST(1).
        asm volatile("fnclex\n\tfprem\n\tfnstsw %%ax"
                     : "=t"(result), "=a"(host_status)
                     : "0"(dividend), "u"(divisor));
    } else {
        asm volatile("fnclex\n\tfprem1\n\tfnstsw %%ax"
                     : "=t"(result), "=a"(host_status)
                     : "0"(dividend), "u"(divisor));
    }
    std::memcpy(st0_bytes, &result, 10);
    uc_reg_write(uc_, UC_X86_REG_ST0, st0_bytes);
    // The condition codes C0 to C3 come from the host; the exception flags accumulate.
    constexpr std::uint16_t condition_codes = 0x4700;
    constexpr std::uint16_t exception_flags = 0x003F;
    // C0 to C3, including C2, which tells looping code that the reduction is still partial, are
    // replaced from the host. The old exception flags are kept and the host's new ones are OR-ed
    // in.
    std::uint64_t updated = (status & ~std::uint64_t{condition_codes}) |
                            (host_status & (condition_codes | exception_flags));
    uc_reg_write(uc_, UC_X86_REG_FPSW, &updated);
    const std::uint32_t next = static_cast<std::uint32_t>(address) + 2;
    uc_reg_write(uc_, UC_X86_REG_EIP, &next);
}

// Runs `target` as if called with `args` under the stdcall convention and reports which
// conventions it broke. Emulated memory faults, illegal instructions and an exhausted budget are
// thrown instead.
CallOutcome Emulator::call(std::uint32_t target, std::span<const std::uint32_t> args,
                           const CallRules& rules) {
    // A host function running inside a call cannot start another, because both would share the one
    // engine and stack.
    if (running_) {
        throw EmulationFault("a call into emulated code while another is running");
    }
    std::uint32_t esp = stack_top_ - stack_red_zone;
    const std::uint32_t caller_esp = esp;
    // Arguments are pushed last to first, so args[0] ends up at entry_esp + 4, just above the
    // return address.
    for (auto arg = args.rbegin(); arg != args.rend(); ++arg) {
        esp -= 4;
        write32(esp, *arg);
    }
    esp -= 4;
    write32(esp, return_address_);
    const std::uint32_t entry_esp = esp;

    std::uint32_t eflags = eflags_initial;
    std::uint64_t control = rules.x87_control_word;
    std::uint64_t status = 0;
    // The tag word holds two bits per register, and 11 marks a register empty, so 0xFFFF means an
    // empty x87 stack.
    std::uint64_t tags = 0xFFFF; // every register empty
    std::uint32_t mxcsr = mxcsr_default;
    uc_reg_write(uc_, UC_X86_REG_ESP, &esp);
    uc_reg_write(uc_, UC_X86_REG_EFLAGS, &eflags);
    uc_reg_write(uc_, UC_X86_REG_FPCW, &control);
    uc_reg_write(uc_, UC_X86_REG_FPSW, &status);
    uc_reg_write(uc_, UC_X86_REG_FPTAG, &tags);
    uc_reg_write(uc_, UC_X86_REG_MXCSR, &mxcsr);
    for (const SavedRegister& saved : saved_registers) {
        uc_reg_write(uc_, saved.id, &saved.sentinel);
    }

    fault_.clear();
    running_ = true;
    // Emulation ends on reaching return_address_, which only the callee's final `ret` jumps to.
    // Unicorn treats a count of 0 as no limit, so a budget of 0 is unbounded.
    const uc_err error = uc_emu_start(uc_, target, return_address_, 0, rules.instruction_budget);
    running_ = false;
    std::uint32_t eip = 0;
    uc_reg_read(uc_, UC_X86_REG_EIP, &eip);
    // A fault recorded by a hook comes first, because a hook that stops the run can also make
    // uc_emu_start return an error.
    if (!fault_.empty()) {
        throw EmulationFault(fault_);
    }
    if (error == UC_ERR_INSN_INVALID) {
        throw EmulationFault("executed an illegal instruction (at " + hex(eip, 8) + ")");
    }
    if (error != UC_ERR_OK) {
        throw EmulationFault(std::string("stopped: ") + uc_strerror(error) + " (at " + hex(eip, 8) +
                             ")");
    }
    // Reaching the instruction count leaves Unicorn returning OK with EIP elsewhere, so a wrong
    // EIP here means the budget ran out.
    if (eip != return_address_) {
        throw EmulationFault("ran past its budget of " + std::to_string(rules.instruction_budget) +
                             " instructions without returning (at " + hex(eip, 8) + ")");
    }

    CallOutcome outcome;
    uc_reg_read(uc_, UC_X86_REG_EAX, &outcome.eax);
    uc_reg_read(uc_, UC_X86_REG_ESP, &esp);
    // Bytes the callee's `ret n` removed beyond the return address. With 2 arguments, entry_esp is
    // caller_esp - 12; `ret 8` lands on caller_esp, while `ret` gives 0 and a violation.
    const std::int64_t popped = std::int64_t{esp} - entry_esp - 4;
    if (esp != caller_esp) {
        outcome.violations.push_back("popped " + std::to_string(popped) +
                                     " bytes of arguments, not " + std::to_string(4 * args.size()));
    }
    for (const SavedRegister& saved : saved_registers) {
        std::uint32_t value = 0;
        uc_reg_read(uc_, saved.id, &value);
        if (value != saved.sentinel) {
            outcome.violations.push_back(std::string("did not preserve ") + saved.name);
        }
    }
    uc_reg_read(uc_, UC_X86_REG_EFLAGS, &eflags);
    if ((eflags & eflags_direction) != 0) {
        outcome.violations.push_back("returned with the direction flag set");
    }
    std::uint64_t control_after = 0;
    uc_reg_read(uc_, UC_X86_REG_FPCW, &control_after);
    if ((control_after & 0xFFFF) != rules.x87_control_word) {
        outcome.violations.push_back("changed the x87 control word from " +
                                     hex(rules.x87_control_word, 4) + " to " +
                                     hex(control_after & 0xFFFF, 4));
    }
    std::uint32_t mxcsr_after = 0;
    uc_reg_read(uc_, UC_X86_REG_MXCSR, &mxcsr_after);
    // Only the control bits are compared; exception flags raised during the call do not count as a
    // change.
    if ((mxcsr_after & mxcsr_control_bits) != (mxcsr_default & mxcsr_control_bits)) {
        outcome.violations.push_back("changed the SSE control register from " +
                                     hex(mxcsr_default, 4) + " to " + hex(mxcsr_after, 4));
    }
    tags = 0;
    status = 0;
    uc_reg_read(uc_, UC_X86_REG_FPTAG, &tags);
    uc_reg_read(uc_, UC_X86_REG_FPSW, &status);
    // TOP, bits 11 to 13 of the status word, is the physical register that is ST0. A function
    // returning a double pushes once from an empty stack, leaving TOP at 7 with register 7 in use.
    const unsigned top = static_cast<unsigned>(status >> 11) & 7;
    int in_use = 0;
    for (unsigned i = 0; i < 8; ++i) {
        in_use += ((tags >> (2 * i)) & 3) != 3 ? 1 : 0;
    }
    // The tags are indexed by physical register, so ST0 is checked through TOP.
    const bool top_in_use = ((tags >> (2 * top)) & 3) != 3;
    const int expected = rules.returns_double ? 1 : 0;
    if (in_use != expected || (rules.returns_double && !top_in_use)) {
        outcome.violations.push_back("left " + std::to_string(in_use) +
                                     (in_use == 1 ? " value" : " values") +
                                     " on the x87 stack, not " + std::to_string(expected));
    }
    if (rules.returns_double && top_in_use) {
        std::uint8_t st0[10] = {};
        uc_reg_read(uc_, UC_X86_REG_ST0, st0);
        long double value = 0;
        std::memcpy(&value, st0, 10);
        outcome.st0 = static_cast<double>(value);
    } else if (rules.returns_double) {
        // When a double is expected but ST0 is empty, the result is NaN, alongside the violation
        // above.
        outcome.st0 = __builtin_nan("");
    }
    return outcome;
}

} // namespace host::x86
