// A 32-bit x86 processor emulated with Unicorn, on which the host runs a 32-bit Windows module
// on any machine: its memory, its segments as a Windows thread sees them, functions of the
// host that emulated code calls, and calls from the host into emulated code with the checks of
// the calling convention after each.
//
// Unicorn 2.0.1 (Debian 12) has two defects the emulator works around:
// - FPREM and FPREM1 compute wrong results (fmod(1e308, 1000) gives -0, and some operands never
//   finish); every FPREM and FPREM1 of the module's code is computed by the host's own x87
//   unit instead (fprem_hooks).
// - once a segment register has been written, the stack is treated as 16-bit unless SS was
//   loaded from a flat 32-bit descriptor; the emulator loads SS, DS and ES from one.
#pragma once

#include "x87_precision.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

struct uc_struct;

namespace host::x86 {

// A fault of the emulated code: a bad memory access, an illegal instruction, a processor
// exception, a call that ran past its instruction budget, or a host function it called wrongly.
class EmulationFault : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum Access : unsigned { readable = 1, writable = 2, executable = 4 };

// What the host checks and supplies around one call into emulated code.
struct CallRules {
    std::uint16_t x87_control_word = x87_control_word_53;
    bool returns_double = false; // the result is in x87 ST(0)
    std::uint64_t instruction_budget = 10'000'000;
};

struct CallOutcome {
    std::uint32_t eax = 0;
    double st0 = 0.0; // when the call returns a double
    // Where the callee broke the calling convention (stdcall), in words.
    std::vector<std::string> violations;
};

class Emulator;

// A call of emulated code into a host function: its arguments, from the emulated stack.
class HostCall {
  public:
    HostCall(Emulator& emulator, std::uint32_t stack) : emulator_(emulator), stack_(stack) {}
    Emulator& emulator() const { return emulator_; }
    // The 32-bit argument at position `index` (0 first).
    std::uint32_t arg(int index) const;
    // Ends the emulated call with a fault of the module.
    [[noreturn]] void fault(const std::string& what) const;

  private:
    Emulator& emulator_;
    std::uint32_t stack_;
};

// A host function: returns the value of EAX.
using HostFunction = std::function<std::uint32_t(const HostCall&)>;

class Emulator {
  public:
    // `host_code` is where the host's code goes, `host_code_size` bytes (see add_host_function).
    Emulator(std::uint32_t host_code, std::uint32_t host_code_size);
    ~Emulator();
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    // Maps [address, address + size) (whole pages) backed by zeroed host memory, and returns it.
    std::span<std::uint8_t> map(std::uint32_t address, std::uint32_t size, unsigned access);
    void protect(std::uint32_t address, std::uint32_t size, unsigned access);
    // The access of the page at `address`, 0 when it is not mapped.
    unsigned access_at(std::uint32_t address) const;
    // The host memory behind [address, address + size) when it lies within one mapped region,
    // else null.
    std::uint8_t* memory(std::uint32_t address, std::uint32_t size) const;
    // Whether [address, address + size) lies in mapped memory with at least `access`.
    bool holds(std::uint32_t address, std::uint32_t size, unsigned access) const;

    std::uint32_t read32(std::uint32_t address) const;
    double read_double(std::uint32_t address) const;
    void write32(std::uint32_t address, std::uint32_t value);
    void write_double(std::uint32_t address, double value);
    // A NUL-terminated text of at most `limit` characters; nothing when it is not readable.
    bool read_text(std::uint32_t address, std::size_t limit, std::string& text) const;

    // Sets up the segments a Windows thread has: flat code, data and stack, and FS at the
    // thread's information block `teb`. `gdt` is 32 bytes of mapped memory for the descriptors.
    void set_up_segments(std::uint32_t gdt, std::uint32_t teb);

    // Host code, in executable memory of its own: the address at which a call from the host
    // returns, and the entry points of host functions. An entry point through which emulated code
    // calls `function`; `popped` is the number of argument bytes the function removes from the
    // stack (stdcall), 0 for cdecl.
    std::uint32_t add_host_function(std::string name, std::uint16_t popped, HostFunction function);
    // An entry point of emulated code given as machine code, placed among the host's code.
    std::uint32_t add_host_code(std::span<const std::uint8_t> code);

    // The stack calls run on: [bottom, top).
    void set_stack(std::uint32_t bottom, std::uint32_t top);

    // Computes FPREM and FPREM1 on the host wherever the code in [begin, end) holds them (see
    // above). Must be called before any of that code runs.
    void add_fprem_hooks(std::uint32_t begin, std::uint32_t end);

    // Calls the stdcall function at `target` with 32-bit `args` and checks the convention.
    // Throws EmulationFault when the emulated code faults.
    CallOutcome call(std::uint32_t target, std::span<const std::uint32_t> args,
                     const CallRules& rules);

  private:
    friend class HostCall;
    friend struct EmulatorHooks;
    struct Region;
    struct Stub {
        std::string name;
        HostFunction function;
    };

    void stop_with_fault(std::string what);
    void on_interrupt(std::uint32_t number);
    void on_invalid_memory(int type, std::uint64_t address, int size);
    void on_fprem(std::uint64_t address);
    void require(int error, const char* what) const;
    const Region* region_at(std::uint32_t address) const;

    uc_struct* uc_ = nullptr;
    std::vector<std::unique_ptr<Region>> regions_;
    std::uint32_t code_begin_ = 0;
    std::uint32_t code_end_ = 0;
    std::uint32_t code_used_ = 0;
    std::uint32_t return_address_ = 0;
    std::vector<Stub> stubs_;
    std::uint32_t stack_bottom_ = 0;
    std::uint32_t stack_top_ = 0;
    std::string fault_;
    bool running_ = false;
};

} // namespace host::x86
