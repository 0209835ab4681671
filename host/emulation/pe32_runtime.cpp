/*
 * Provides, on the host, the KERNEL32 and msvcrt functions and data that an emulated 32-bit
 * Windows module imports, plus bridges to the sound module's native entry points. The constructor
 * maps a heap into emulated memory and places the runtime's fixed data in its first blocks. It
 * then registers each host function with the emulator under a lower-cased "library!name" key,
 * which resolve() and GetProcAddress hand to the module. Host functions read stack arguments
 * through HostCall. They check the emulated ranges they touch through bytes() or the text readers,
 * and report a misbehaving module through call.fault.
 */
#include "pe32_runtime.h"
#include "hex_text.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace host::pe32 {

namespace {

using x86::HostCall;

// Block sizes are multiples of 16, so with a heap that starts on a 16-byte boundary every block
// does too.
constexpr std::uint32_t heap_alignment = 16;
// The longest text a host function reads from emulated memory, and the most bytes fwrite accepts;
// longer input is a fault.
constexpr std::size_t max_text = 1u << 20;

// Windows numbers the runtime uses.
constexpr std::uint32_t error_invalid_handle = 6;
constexpr std::uint32_t error_insufficient_buffer = 122;
constexpr std::uint32_t error_mod_not_found = 126;
constexpr std::uint32_t error_proc_not_found = 127;
constexpr std::uint32_t error_invalid_address = 487;
constexpr std::uint32_t code_page_utf8 = 65001;
constexpr std::uint32_t mem_commit = 0x1000;
constexpr std::uint32_t mem_free = 0x10000;
constexpr std::uint32_t mem_private = 0x20000;
constexpr std::uint32_t mem_image = 0x1000000;
constexpr std::uint32_t page_noaccess = 0x01;
constexpr std::uint32_t page_execute_writecopy = 0x80;
// Seven 32-bit fields.
constexpr std::uint32_t memory_basic_information_size = 28;
constexpr std::uint32_t file_size = 32; // msvcrt's FILE
// Ten char pointers (40 bytes) followed by eight char fields, as add_msvcrt fills it.
constexpr std::uint32_t lconv_size = 48;

// The sound module and where the host finds it.
constexpr const char* sound_module_name = "gaugesound";
// Opened through dlopen by this bare file name, so the dynamic loader's search rules decide which
// file is found.
constexpr const char* sound_library_file = "GaugeSound.so";

// Host handles of libraries that are not emulated lie in this unmapped range.
constexpr std::uint32_t library_handle_base = 0x7E000000;
// Each library gets its own step of 0x10000. kernel32 and msvcrt take steps 0 and 1. Libraries
// opened through dlopen take steps from 2 onward, in the order handle_of first sees them.
constexpr std::uint32_t library_handle_step = 0x10000;

// Works byte by byte through unsigned char, so bytes above 0x7F never reach std::tolower as
// negative values.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A library name as Windows compares it: the file name, lower case, ".dll" added where there
// is no extension.
std::string library_key(const std::string& name) {
    // find_last_of gives npos when there is no separator, and npos + 1 wraps to 0, so the whole
    // name is kept. For example, "C:\Sys\KERNEL32" becomes "kernel32.dll".
    std::string file = name.substr(name.find_last_of("\\/") + 1);
    file = lower(file);
    if (file.find('.') == std::string::npos) {
        file += ".dll";
    }
    return file;
}

// Pairs an emulator access mask with the Windows PAGE_ value of the same meaning; both lookups
// below walk this one table.
struct ProtectionName {
    unsigned access;
    std::uint32_t windows;
};
constexpr ProtectionName protections[] = {
    {0, 0x01},
    {x86::readable, 0x02},
    {x86::readable | x86::writable, 0x04},
    {x86::executable, 0x10},
    {x86::readable | x86::executable, 0x20},
    {x86::readable | x86::writable | x86::executable, 0x40},
};

std::uint32_t windows_protection(unsigned access) {
    for (const ProtectionName& p : protections) {
        if (p.access == access) {
            return p.windows;
        }
    }
    // A mask with no entry, such as writable without readable, is reported as read-write.
    return 0x04;
}

std::optional<unsigned> access_of(std::uint32_t windows) {
    for (const ProtectionName& p : protections) {
        // Only the low byte holds the base protection; modifier bits above it, such as the guard
        // flag, are ignored.
        if (p.windows == (windows & 0xFF)) {
            return p.access;
        }
    }
    // The two write-copy kinds have no emulator counterpart and become plain read-write and
    // read-write-execute.
    if ((windows & 0xFF) == 0x08 || (windows & 0xFF) == page_execute_writecopy) {
        return (windows & 0xFF) == 0x08 ? x86::readable | x86::writable
                                        : x86::readable | x86::writable | x86::executable;
    }
    // VirtualProtect turns this nullopt into its invalid-address error.
    return std::nullopt;
}

// msvcrt's messages of the errno values.
const char* error_message(std::uint32_t number) {
    // Indexed by errno number in msvcrt's order. Numbers msvcrt leaves unused, and every number
    // past the table, read "Unknown error".
    static const char* const messages[] = {"No error",
                                           "Operation not permitted",
                                           "No such file or directory",
                                           "No such process",
                                           "Interrupted function call",
                                           "Input/output error",
                                           "No such device or address",
                                           "Arg list too long",
                                           "Exec format error",
                                           "Bad file descriptor",
                                           "No child processes",
                                           "Resource temporarily unavailable",
                                           "Not enough space",
                                           "Permission denied",
                                           "Bad address",
                                           "Unknown error",
                                           "Resource device",
                                           "File exists",
                                           "Improper link",
                                           "No such device",
                                           "Not a directory",
                                           "Is a directory",
                                           "Invalid argument",
                                           "Too many open files in system",
                                           "Too many open files",
                                           "Inappropriate I/O control operation",
                                           "Unknown error",
                                           "File too large",
                                           "No space left on device",
                                           "Invalid seek",
                                           "Read-only file system",
                                           "Too many links",
                                           "Broken pipe",
                                           "Domain error",
                                           "Result too large",
                                           "Unknown error",
                                           "Resource deadlock avoided",
                                           "Unknown error",
                                           "Filename too long",
                                           "No locks available",
                                           "Function not implemented",
                                           "Directory not empty",
                                           "Illegal byte sequence"};
    return number < std::size(messages) ? messages[number] : "Unknown error";
}

// The emulated memory behind a range, checked for the access a host function makes.
std::uint8_t* bytes(const HostCall& call, std::uint32_t address, std::uint32_t size,
                    unsigned access, const char* what) {
    // An empty range gives a null pointer, so callers that may pass 0 must not dereference the
    // result; memcpy and memset skip size 0 for that reason.
    if (size == 0) {
        return nullptr;
    }
    if (!call.emulator().holds(address, size, access)) {
        call.fault(std::string(what) + " " + std::to_string(size) + " bytes at " + hex(address, 8) +
                   " outside the memory it may " +
                   ((access & x86::writable) != 0 ? "write" : "read"));
    }
    return call.emulator().memory(address, size);
}

std::string text_at(const HostCall& call, std::uint32_t address, const char* what) {
    std::string text;
    // A text that read_text cannot read whole within max_text bytes is a fault, never a shortened
    // string.
    if (!call.emulator().read_text(address, max_text, text)) {
        call.fault(std::string(what) + " is not a readable text");
    }
    return text;
}

std::u16string wide_text_at(const HostCall& call, std::uint32_t address, const char* what) {
    std::u16string text;
    // Reads one 16-bit unit at a time, low byte first, until a zero unit. Each unit is fetched
    // only after the previous one was not zero, so a text may end right at the edge of mapped
    // memory.
    for (std::uint32_t i = 0;; ++i) {
        const std::uint8_t* at = call.emulator().memory(address + 2 * i, 2);
        if (at == nullptr || i > max_text) {
            call.fault(std::string(what) + " is not a readable text");
        }
        const char16_t c = static_cast<char16_t>(at[0] | at[1] << 8);
        if (c == 0) {
            return text;
        }
        text.push_back(c);
    }
}

// Outside UTF-8, each byte becomes the UTF-16 unit of the same value.
std::u16string decode(const std::string& bytes, std::uint32_t code_page) {
    std::u16string text;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        std::uint32_t point = c;
        std::size_t length = 1;
        if (code_page == code_page_utf8 && c >= 0x80) {
            // The sequence length comes from the lead byte alone: F0 and up give four, E0 and up
            // three, C0 and up two. A stray continuation byte (80 to BF) counts as one and decodes
            // to U+FFFD.
            length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            // The lead byte keeps its low bits through 0x7F >> length, and continuation bytes add
            // six bits each. For C3 A9: 0xC3 & 0x1F = 3, then 3 << 6 | 0x29 = 0xE9. A sequence cut
            // short by the end of the input becomes U+FFFD, and i then steps past the end, which
            // ends the loop.
            point = length == 1 ? 0xFFFD : c & (0x7F >> length);
            for (std::size_t k = 1; k < length; ++k) {
                point = i + k < bytes.size() ? point << 6 | (bytes[i + k] & 0x3F) : 0xFFFD;
            }
        }
        // Code points above 0xFFFF become a surrogate pair. U+1F600 less 0x10000 is 0xF600, giving
        // D83D and DE00.
        if (point >= 0x10000) {
            point -= 0x10000;
            text.push_back(static_cast<char16_t>(0xD800 + (point >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
        } else {
            text.push_back(static_cast<char16_t>(point));
        }
        i += length;
    }
    return text;
}

// UTF-8 output takes one to three bytes per UTF-16 unit. Other code pages keep units below 0x100
// as one byte and write '?' for the rest. `defaulted` is only ever set, never cleared, so callers
// start it at false.
std::string encode(const std::u16string& text, std::uint32_t code_page, bool& defaulted) {
    std::string bytes;
    for (const char16_t c : text) {
        if (code_page == code_page_utf8) {
            if (c < 0x80) {
                bytes.push_back(static_cast<char>(c));
            } else if (c < 0x800) {
                bytes.push_back(static_cast<char>(0xC0 | c >> 6));
                bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
            } else {
                bytes.push_back(static_cast<char>(0xE0 | c >> 12));
                bytes.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
                bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
            }
        } else if (c < 0x100) {
            bytes.push_back(static_cast<char>(c));
        } else {
            bytes.push_back('?');
            defaulted = true;
        }
    }
    return bytes;
}

// msvcrt spells an exponent with at least three digits, and infinities and NaNs its own way.
std::string msvcrt_floating(const std::string& directive, char conversion, double value) {
    // Non-finite values never reach snprintf. They get msvcrt's own spellings, signed when the
    // sign bit is set, and a NaN with its sign bit set takes the "IND" form.
    if (!std::isfinite(value)) {
        const std::string sign = std::signbit(value) ? "-" : "";
        return sign + (std::isinf(value) ? "1.#INF" : std::signbit(value) ? "1.#IND" : "1.#QNAN");
    }
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, directive.c_str(), value);
    std::string text = buffer;
    // For e, E, g and G the host C library writes at least two exponent digits. Where exactly two
    // follow the sign, four characters from the 'e' as in "1.5e+05", a 0 is inserted after the
    // sign to give "1.5e+005". Three digits already match and are left alone.
    if (conversion != 'f' && conversion != 'F') {
        const std::size_t e = text.find_first_of("eE");
        if (e != std::string::npos && text.size() - e == 4) {
            text.insert(e + 2, "0");
        }
    }
    return text;
}

} // namespace

// free_ and used_ map a block's start address to its size, and the heap begins as one free block
// spanning the range. release keeps neighbouring free blocks merged.
Heap::Heap(std::uint32_t begin, std::uint32_t size) {
    free_[begin] = size;
}

std::uint32_t Heap::allocate(std::uint32_t size) {
    // Rounds up to a multiple of 16, with 16 as the least, so a request for 0 still gets a block.
    // Near 2^32 the addition wraps: 0xFFFFFFF9 + 15 wraps to 8, masks to 0 and is raised to 16,
    // which is below size, so the request fails.
    const std::uint32_t rounded = std::max<std::uint32_t>(
        heap_alignment, (size + heap_alignment - 1) & ~(heap_alignment - 1));
    if (rounded < size) {
        return 0;
    }
    // First fit in address order: the lowest free block large enough is split, its front handed
    // out and any rest left free just after it. Address 0 doubles as the failure value, so the
    // heap must not begin at 0.
    for (auto it = free_.begin(); it != free_.end(); ++it) {
        if (it->second < rounded) {
            continue;
        }
        const std::uint32_t address = it->first;
        const std::uint32_t left = it->second - rounded;
        free_.erase(it);
        if (left > 0) {
            free_[address + rounded] = left;
        }
        used_[address] = rounded;
        return address;
    }
    return 0;
}

// Only start addresses that allocate returned are accepted. An address inside a block, or one
// already released, gives false and changes nothing.
bool Heap::release(std::uint32_t address) {
    const auto used = used_.find(address);
    if (used == used_.end()) {
        return false;
    }
    std::uint32_t begin = address;
    std::uint32_t size = used->second;
    used_.erase(used);
    // Joined with the free blocks on either side.
    const auto next = free_.find(begin + size);
    if (next != free_.end()) {
        size += next->second;
        free_.erase(next);
    }
    // The free block before is the nearest one starting below begin, joined only if it ends
    // exactly at begin. Example: free block 0x100 of 0x10, release of block 0x110 of 0x20, and
    // free block 0x130 give one free block at 0x100 of 0x30 plus the size at 0x130.
    auto after = free_.lower_bound(begin);
    if (after != free_.begin()) {
        const auto before = std::prev(after);
        if (before->first + before->second == begin) {
            begin = before->first;
            size += before->second;
            free_.erase(before);
        }
    }
    free_[begin] = size;
    return true;
}

// 0 for any address that is not the start of a live block; realloc relies on this to reject
// foreign pointers.
std::uint32_t Heap::block_size(std::uint32_t address) const {
    const auto used = used_.find(address);
    return used == used_.end() ? 0 : used->second;
}

// The heap is mapped read-write before anything is placed in it. The runtime's own data then takes
// the first blocks, ahead of any allocation by the module: errno, the three FILE records and the
// strerror buffer. These addresses stay fixed for the runtime's life.
Runtime::Runtime(x86::Emulator& emulator, HostServices& services, std::uint32_t heap_begin,
                 std::uint32_t heap_size)
    : emulator_(emulator), services_(services), heap_(heap_begin, heap_size) {
    emulator_.map(heap_begin, heap_size, x86::readable | x86::writable);
    errno_address_ = allocate(4);
    iob_address_ = allocate(3 * file_size);
    for (std::uint32_t i = 0; i < 3; ++i) {
        // Offset 16 in msvcrt's FILE holds the descriptor, so streams 0, 1 and 2 get descriptors
        // 0, 1 and 2.
        emulator_.write32(iob_address_ + i * file_size + 16, i); // _file
    }
    strerror_address_ = allocate(128);
    kernel32_handle_ = library_handle_base;
    msvcrt_handle_ = library_handle_base + library_handle_step;
    add_kernel32();
    add_msvcrt();
}

// Running out throws EmulationFault here, where malloc returns 0. The whole rounded block is
// zeroed, not only the size asked for.
std::uint32_t Runtime::allocate(std::uint32_t size) {
    const std::uint32_t address = heap_.allocate(size);
    if (address == 0) {
        throw x86::EmulationFault("the emulated heap is full");
    }
    std::memset(emulator_.memory(address, heap_.block_size(address)), 0, heap_.block_size(address));
    return address;
}

// Keys are the lower-cased library name, '!' and the exported name as given, so library case is
// ignored but name case is not. `popped` is given as each kernel32 function's argument bytes, 24
// for the six of MultiByteToWideChar. The msvcrt functions give 0, as their callers clean the
// stack.
void Runtime::add(const char* library, const char* name, std::uint16_t popped,
                  x86::HostFunction function) {
    exports_[lower(library) + "!" + name] =
        emulator_.add_host_function(std::string(library) + "!" + name, popped, std::move(function));
}

// For exported variables: the key maps straight to an address in emulated memory, with no host
// function behind it.
void Runtime::add_data(const char* library, const char* name, std::uint32_t address) {
    exports_[lower(library) + "!" + name] = address;
}

std::optional<std::uint32_t> Runtime::resolve(const std::string& library, const std::string& name) {
    const auto found = exports_.find(lower(library) + "!" + name);
    if (found == exports_.end()) {
        return std::nullopt;
    }
    return found->second;
}

void Runtime::record(ServiceCall::Kind kind, std::uint32_t handle, std::string name) {
    services_.record_library_call(
        {.kind = kind, .number = handle, .value = 0, .name = std::move(name)});
}

// Each native library gets one handle, reused whenever dlopen returns the same pointer again. The
// first one gets 0x7E000000 + 2 * 0x10000 = 0x7E020000.
std::uint32_t Runtime::handle_of(void* native) {
    for (const Library& library : libraries_) {
        if (library.native == native) {
            return library.handle;
        }
    }
    const std::uint32_t handle =
        library_handle_base +
        library_handle_step * static_cast<std::uint32_t>(2 + libraries_.size());
    libraries_.push_back({native, handle});
    return handle;
}

void* Runtime::native_of(std::uint32_t handle) const {
    for (const Library& library : libraries_) {
        if (library.handle == handle) {
            return library.native;
        }
    }
    return nullptr;
}

// The handle of a library by name: the module itself, the two system libraries it imports
// from, or the sound module; `load` loads the sound module where it is not loaded.
std::uint32_t Runtime::module_handle(const std::string& name, bool load) {
    // Names are compared in library_key's form, so "KERNEL32", "kernel32.dll" and a full path
    // ending in "Kernel32.DLL" all match.
    const std::string key = library_key(name);
    if (key == lower(module_.file_name)) {
        return module_.base;
    }
    if (key == "kernel32.dll") {
        return kernel32_handle_;
    }
    if (key == "msvcrt.dll") {
        return msvcrt_handle_;
    }
    if (key == std::string(sound_module_name) + ".dll") {
        // With load false, RTLD_NOLOAD makes dlopen succeed only when the library is already
        // loaded, so GetModuleHandle never loads it.
        void* native = dlopen(sound_library_file, RTLD_NOW | (load ? RTLD_LOCAL : RTLD_NOLOAD));
        if (native != nullptr && !load) {
            dlclose(native); // finding it takes no reference
        }
        if (native != nullptr) {
            return handle_of(native);
        }
    }
    // A name matching none of these, or a sound module that cannot be opened, sets the error
    // GetLastError then reports.
    last_error_ = error_mod_not_found;
    return 0;
}

// The handle picks the lookup. The module's base uses its own export table, and the two system
// handles use the runtime's exports. A handle from dlopen goes through dlsym, and sound_entry then
// admits only the three names it bridges.
std::uint32_t Runtime::procedure(std::uint32_t handle, const std::string& name) {
    if (handle == module_.base) {
        if (const auto rva = pe::export_rva(*module_.image, name)) {
            return module_.base + *rva;
        }
    } else if (handle == kernel32_handle_ || handle == msvcrt_handle_) {
        if (const auto address =
                resolve(handle == kernel32_handle_ ? "kernel32.dll" : "msvcrt.dll", name)) {
            return *address;
        }
    } else if (void* native = native_of(handle)) {
        if (void* entry = dlsym(native, name.c_str())) {
            return sound_entry(entry, name);
        }
    }
    last_error_ = error_proc_not_found;
    return 0;
}

// An entry point of the sound module, called on the host. The host knows the three entry
// points of the sound module; another name is not found.
std::uint32_t Runtime::sound_entry(void* native, const std::string& name) {
    // Bridges are made once per native entry point, so a repeated GetProcAddress returns the same
    // emulated address.
    if (const auto known = sound_entries_.find(native); known != sound_entries_.end()) {
        return known->second;
    }
    x86::HostFunction bridge;
    if (name == "TerminateSounds") {
        // Each bridge records the call and copies its string arguments out of emulated memory into
        // host strings. It then calls the native function with host pointers, passing integer
        // arguments through unchanged.
        bridge = [this, native](const HostCall&) -> std::uint32_t {
            record(ServiceCall::Kind::library_entry, 0, "TerminateSounds");
            reinterpret_cast<void (*)()>(native)();
            return 0;
        };
    } else if (name == "GaugePlaySound") {
        bridge = [this, native](const HostCall& call) -> std::uint32_t {
            record(ServiceCall::Kind::library_entry, 0, "GaugePlaySound");
            const std::string file = text_at(call, call.arg(0), "the sound file");
            const std::string sound = text_at(call, call.arg(1), "the sound's name");
            return static_cast<std::uint32_t>(
                reinterpret_cast<int (*)(const char*, const char*, int)>(native)(
                    file.c_str(), sound.c_str(), static_cast<int>(call.arg(2))));
        };
    } else if (name == "GaugeStopSound") {
        bridge = [this, native](const HostCall& call) -> std::uint32_t {
            record(ServiceCall::Kind::library_entry, 0, "GaugeStopSound");
            const std::string sound = text_at(call, call.arg(0), "the sound's name");
            reinterpret_cast<void (*)(const char*)>(native)(sound.c_str());
            return 0;
        };
    } else {
        last_error_ = error_proc_not_found;
        return 0;
    }
    const std::uint32_t address =
        emulator_.add_host_function("GaugeSound!" + name, 0, std::move(bridge));
    sound_entries_[native] = address;
    return address;
}

void Runtime::add_kernel32() {
    const char* k = "KERNEL32.dll";
    // Used for calls with nothing to model here; it always returns 0.
    const auto nothing = [](const HostCall&) -> std::uint32_t { return 0; };
    // One thread: critical sections never wait.
    add(k, "InitializeCriticalSection", 4, [](const HostCall& call) -> std::uint32_t {
        std::uint8_t* section = bytes(call, call.arg(0), 24, x86::writable, "the critical section");
        std::memset(section, 0, 24);
        std::memset(section + 4, 0xFF, 4); // LockCount -1: not held
        return 0;
    });
    add(k, "DeleteCriticalSection", 4, nothing);
    add(k, "EnterCriticalSection", 4, nothing);
    add(k, "LeaveCriticalSection", 4, nothing);
    add(k, "Sleep", 4, nothing);
    add(k, "GetLastError", 0, [this](const HostCall&) { return last_error_; });
    add(k, "TlsGetValue", 4, [this](const HostCall&) -> std::uint32_t {
        last_error_ = 0; // no slot was ever set
        return 0;
    });
    // Returns 0 for every byte, so no byte is taken as a double-byte lead.
    add(k, "IsDBCSLeadByteEx", 8, nothing);

    // Each load, found or not, is recorded with the handle it got, 0 included.
    add(k, "LoadLibraryA", 4, [this](const HostCall& call) {
        const std::string name = text_at(call, call.arg(0), "the library's name");
        const std::uint32_t handle = module_handle(name, true);
        record(ServiceCall::Kind::load_library, handle, name);
        return handle;
    });
    add(k, "GetModuleHandleA", 4, [this](const HostCall& call) {
        // A null name asks for the calling module, which is the emulated module's base.
        if (call.arg(0) == 0) {
            return module_.base;
        }
        const std::string name = text_at(call, call.arg(0), "the library's name");
        const std::uint32_t handle = module_handle(name, false);
        record(ServiceCall::Kind::find_library, handle, name);
        return handle;
    });
    add(k, "GetModuleHandleW", 4, [this](const HostCall& call) {
        if (call.arg(0) == 0) {
            return module_.base;
        }
        // The wide name is turned into UTF-8 to be compared like the ANSI one; UTF-8 output never
        // substitutes, so `defaulted` goes unread.
        bool defaulted = false;
        const std::string name = encode(wide_text_at(call, call.arg(0), "the library's name"),
                                        code_page_utf8, defaulted);
        const std::uint32_t handle = module_handle(name, false);
        record(ServiceCall::Kind::find_library, handle, name);
        return handle;
    });
    add(k, "GetProcAddress", 8, [this](const HostCall& call) {
        const std::uint32_t handle = call.arg(0);
        // Any name argument below 0x10000 is taken as an ordinal and never dereferenced.
        if (call.arg(1) < 0x10000) {
            last_error_ = error_proc_not_found; // by ordinal: no library here exports by number
            return std::uint32_t{0};
        }
        const std::string name = text_at(call, call.arg(1), "the entry point's name");
        record(ServiceCall::Kind::find_entry, handle, name);
        return procedure(handle, name);
    });
    add(k, "FreeLibrary", 4, [this](const HostCall& call) -> std::uint32_t {
        const std::uint32_t handle = call.arg(0);
        record(ServiceCall::Kind::free_library, handle, {});
        // The module and the two system libraries stay loaded; freeing them reports success and
        // does nothing.
        if (handle == module_.base || handle == kernel32_handle_ || handle == msvcrt_handle_) {
            return 1;
        }
        if (void* native = native_of(handle)) {
            dlclose(native);
            return 1;
        }
        last_error_ = error_invalid_handle;
        return 0;
    });

    // The arguments are code page, flags (unused), source, length, target and room. A negative
    // length reads up to the NUL and converts it too, so the count includes it. Length 0 converts
    // nothing.
    add(k, "MultiByteToWideChar", 24, [this](const HostCall& call) -> std::uint32_t {
        const std::uint32_t source = call.arg(2);
        const auto length = static_cast<std::int32_t>(call.arg(3));
        std::string input;
        if (length < 0) {
            input = text_at(call, source, "the text to convert");
            input.push_back('\0');
        } else if (length > 0) {
            const std::uint8_t* at = bytes(call, source, static_cast<std::uint32_t>(length),
                                           x86::readable, "the text to convert");
            input.assign(reinterpret_cast<const char*>(at), static_cast<std::size_t>(length));
        }
        const std::u16string output = decode(input, call.arg(0));
        const std::uint32_t room = call.arg(5);
        // Room 0 asks only for the count needed, in UTF-16 units, and writes nothing. Too little
        // room fails with the insufficient-buffer error and writes nothing either.
        if (room == 0) {
            return static_cast<std::uint32_t>(output.size());
        }
        if (room < output.size()) {
            last_error_ = error_insufficient_buffer;
            return 0;
        }
        std::uint8_t* target =
            bytes(call, call.arg(4), 2 * static_cast<std::uint32_t>(output.size()), x86::writable,
                  "the converted text");
        for (std::size_t i = 0; i < output.size(); ++i) {
            // Each unit is stored low byte first, as the emulated x86 reads it.
            target[2 * i] = static_cast<std::uint8_t>(output[i]);
            target[2 * i + 1] = static_cast<std::uint8_t>(output[i] >> 8);
        }
        return static_cast<std::uint32_t>(output.size());
    });
    // Same shape as MultiByteToWideChar, with the default character (arg 6) unused. Arg 7, when
    // not null, is told whether any '?' was substituted, even when only the size is asked for.
    add(k, "WideCharToMultiByte", 32, [this](const HostCall& call) -> std::uint32_t {
        const std::uint32_t source = call.arg(2);
        const auto length = static_cast<std::int32_t>(call.arg(3));
        std::u16string input;
        if (length < 0) {
            input = wide_text_at(call, source, "the text to convert");
            input.push_back(u'\0');
        } else if (length > 0) {
            // length counts UTF-16 units, so twice as many bytes are read.
            const std::uint8_t* at = bytes(call, source, 2 * static_cast<std::uint32_t>(length),
                                           x86::readable, "the text to convert");
            for (std::int32_t i = 0; i < length; ++i) {
                input.push_back(static_cast<char16_t>(at[2 * i] | at[2 * i + 1] << 8));
            }
        }
        bool defaulted = false;
        const std::string output = encode(input, call.arg(0), defaulted);
        if (call.arg(7) != 0) {
            call.emulator().write32(call.arg(7), defaulted ? 1 : 0);
        }
        const std::uint32_t room = call.arg(5);
        if (room == 0) {
            return static_cast<std::uint32_t>(output.size());
        }
        if (room < output.size()) {
            last_error_ = error_insufficient_buffer;
            return 0;
        }
        std::uint8_t* target = bytes(call, call.arg(4), static_cast<std::uint32_t>(output.size()),
                                     x86::writable, "the converted text");
        std::memcpy(target, output.data(), output.size());
        return static_cast<std::uint32_t>(output.size());
    });

    // Fills a MEMORY_BASIC_INFORMATION for the page holding the address. Its fields are, in order:
    // base, allocation base, allocation protection, region size, state, protection and type.
    add(k, "VirtualQuery", 12, [this](const HostCall& call) -> std::uint32_t {
        if (call.arg(2) < memory_basic_information_size) {
            last_error_ = error_insufficient_buffer;
            return 0;
        }
        const std::uint32_t address = call.arg(0) & ~(pe::page_size - 1);
        const unsigned access = emulator_.access_at(address);
        const bool mapped = emulator_.memory(address, 1) != nullptr;
        // The unsigned subtraction tests base <= address < base + image size in one comparison,
        // since an address below the base wraps to a large value.
        const bool in_image = address - module_.base < module_.image->headers().image_size;
        std::uint32_t size = 0;
        // The region grows page by page while the page stays mapped or unmapped like the first and
        // keeps its access. It stops at the top of the 4 GiB space or at 2 GiB.
        while (std::uint64_t{address} + size < 0x100000000ull &&
               (emulator_.memory(address + size, 1) != nullptr) == mapped &&
               emulator_.access_at(address + size) == access && size < 0x80000000u) {
            size += pe::page_size;
        }
        // Pages of the module's image are reported as one image allocation at its base, with
        // write-copy as the allocation protection, like a loaded DLL. Other mapped pages are
        // reported as private allocations of their own.
        const std::uint32_t info[7] = {
            address,
            mapped ? (in_image ? module_.base : address) : 0,
            mapped ? (in_image ? page_execute_writecopy : windows_protection(access)) : 0,
            std::max<std::uint32_t>(size, pe::page_size),
            mapped ? mem_commit : mem_free,
            mapped ? windows_protection(access) : page_noaccess,
            mapped ? (in_image ? mem_image : mem_private) : 0};
        std::memcpy(bytes(call, call.arg(1), sizeof info, x86::writable, "the memory information"),
                    info, sizeof info);
        // The count of bytes written, as VirtualQuery returns.
        return memory_basic_information_size;
    });
    // Only ranges inside the module's image may change protection. Both the page-aligned start and
    // the end must fall within it, tested again by unsigned subtraction. A size of 0 or an unknown
    // protection also fails with the invalid-address error. The old protection written to arg 3 is
    // the first page's.
    add(k, "VirtualProtect", 16, [this](const HostCall& call) -> std::uint32_t {
        const std::uint32_t address = call.arg(0);
        const std::uint32_t size = call.arg(1);
        const auto access = access_of(call.arg(2));
        const std::uint32_t first = address & ~(pe::page_size - 1);
        // Taken in 64 bits so address + size cannot wrap.
        const std::uint64_t end = std::uint64_t{address} + size;
        if (!access || size == 0 || first - module_.base >= module_.image->headers().image_size ||
            end - module_.base > module_.image->headers().image_size) {
            last_error_ = error_invalid_address;
            return 0;
        }
        const std::uint32_t old = windows_protection(emulator_.access_at(first));
        emulator_.protect(first, static_cast<std::uint32_t>(end - first), *access);
        emulator_.write32(call.arg(3), old);
        return 1;
    });
}

// __mb_cur_max holds 1, so the module takes every character as one byte.
void Runtime::add_msvcrt() {
    const char* m = "msvcrt.dll";
    const std::uint32_t mb_cur_max = allocate(4);
    emulator_.write32(mb_cur_max, 1);
    add_data(m, "__mb_cur_max", mb_cur_max);
    add_data(m, "_iob", iob_address_);

    // The "C" locale's numeric and monetary conventions.
    const std::uint32_t lconv = allocate(lconv_size);
    const std::uint32_t point = allocate(2);
    const std::uint32_t empty = allocate(1);
    // write32 stores the '.' and three zero bytes. The block's rounding to 16 bytes gives room for
    // all four, and the byte after '.' ends the string.
    emulator_.write32(point, '.');
    // The first ten lconv fields are char pointers: decimal_point points at ".", and the other
    // nine at the empty string.
    for (std::uint32_t i = 0; i < 10; ++i) {
        emulator_.write32(lconv + 4 * i, i == 0 ? point : empty);
    }
    // The last eight fields are chars set to CHAR_MAX, the C library's mark for a value that is
    // not available.
    std::memset(emulator_.memory(lconv + 40, 8), CHAR_MAX, 8);
    add(m, "localeconv", 0, [lconv](const HostCall&) { return lconv; });
    const std::uint32_t c_locale = allocate(2);
    emulator_.write32(c_locale, 'C');
    // A query (null name), "C" or "" returns the same "C" string; any other locale fails with
    // null, leaving the module in the C locale.
    add(m, "setlocale", 0, [c_locale](const HostCall& call) -> std::uint32_t {
        if (call.arg(1) == 0) {
            return c_locale;
        }
        const std::string name = text_at(call, call.arg(1), "the locale's name");
        return name.empty() || name == "C" ? c_locale : 0;
    });

    add(m, "_errno", 0, [this](const HostCall&) { return errno_address_; });
    add(m, "strerror", 0, [this](const HostCall& call) {
        // Every call copies into the one 128-byte buffer, so each call overwrites the text an
        // earlier call returned. The longest message fits with its NUL.
        const std::string message = error_message(call.arg(0));
        std::memcpy(emulator_.memory(strerror_address_, 128), message.c_str(), message.size() + 1);
        return strerror_address_;
    });
    add(m, "_lock", 0, [](const HostCall&) -> std::uint32_t { return 0; });
    add(m, "_unlock", 0, [](const HostCall&) -> std::uint32_t { return 0; });
    // These end the call through call.fault instead of returning a value.
    add(m, "_amsg_exit", 0, [](const HostCall& call) -> std::uint32_t {
        call.fault("the module's C runtime gave up (_amsg_exit " + std::to_string(call.arg(0)) +
                   ")");
    });
    add(m, "abort", 0,
        [](const HostCall& call) -> std::uint32_t { call.fault("the module called abort"); });

    // _initterm calls back into the module, so it runs as emulated code:
    //   push esi; push edi; mov esi, [esp+12]; mov edi, [esp+16]
    //   next: cmp esi, edi; jae done; mov eax, [esi]; test eax, eax; jz skip; call eax
    //   skip: add esi, 4; jmp next
    //   done: pop edi; pop esi; ret
    static constexpr std::uint8_t initterm[] = {
        0x56, 0x57, 0x8B, 0x74, 0x24, 0x0C, 0x8B, 0x7C, 0x24, 0x10, 0x39, 0xFE, 0x73, 0x0D, 0x8B,
        0x06, 0x85, 0xC0, 0x74, 0x02, 0xFF, 0xD0, 0x83, 0xC6, 0x04, 0xEB, 0xEF, 0x5F, 0x5E, 0xC3};
    // add_host_code places the bytes in emulated memory, and the address is exported as data, so
    // the module's call runs straight into emulated instructions.
    add_data(m, "_initterm", emulator_.add_host_code(initterm));

    add(m, "malloc", 0, [this](const HostCall& call) -> std::uint32_t {
        // A request for 0 is served as 1, so it still returns a distinct block. On failure the
        // result is 0, with errno set.
        const std::uint32_t block = heap_.allocate(std::max<std::uint32_t>(call.arg(0), 1));
        if (block == 0) {
            emulator_.write32(errno_address_, 12); // ENOMEM
        }
        return block;
    });
    add(m, "calloc", 0, [this](const HostCall& call) -> std::uint32_t {
        // The product is taken in 64 bits, so a count times size past 32 bits fails instead of
        // wrapping to a small block. The whole block is zeroed, since freed blocks are handed out
        // again.
        const std::uint64_t size = std::uint64_t{call.arg(0)} * call.arg(1);
        const std::uint32_t block =
            size > 0xFFFFFFFFull
                ? 0
                : heap_.allocate(std::max<std::uint32_t>(static_cast<std::uint32_t>(size), 1));
        if (block == 0) {
            emulator_.write32(errno_address_, 12);
            return 0;
        }
        std::memset(emulator_.memory(block, heap_.block_size(block)), 0, heap_.block_size(block));
        return block;
    });
    // This realloc always moves the block: a new one is taken, min(new size, old block size) bytes
    // are copied, and the old one is released. A live pointer with size 0 is released and null
    // returned. A null pointer acts as malloc. When no new block can be had, the old one stays as
    // it was.
    add(m, "realloc", 0, [this](const HostCall& call) -> std::uint32_t {
        const std::uint32_t old = call.arg(0);
        const std::uint32_t size = call.arg(1);
        if (old != 0 && heap_.block_size(old) == 0) {
            call.fault("realloc of memory that malloc did not give");
        }
        if (old != 0 && size == 0) {
            heap_.release(old);
            return 0;
        }
        const std::uint32_t block = heap_.allocate(std::max<std::uint32_t>(size, 1));
        if (block == 0) {
            emulator_.write32(errno_address_, 12);
            return 0;
        }
        if (old != 0) {
            std::memmove(emulator_.memory(block, size),
                         emulator_.memory(old, heap_.block_size(old)),
                         std::min(size, heap_.block_size(old)));
            heap_.release(old);
        }
        return block;
    });
    add(m, "free", 0, [this](const HostCall& call) -> std::uint32_t {
        // free of null does nothing. A pointer the allocator did not return, or one released
        // already, faults.
        if (call.arg(0) != 0 && !heap_.release(call.arg(0))) {
            call.fault("free of memory that malloc did not give");
        }
        return 0;
    });

    add(m, "memcpy", 0, [](const HostCall& call) {
        const std::uint32_t size = call.arg(2);
        if (size > 0) {
            // memmove, so overlapping ranges still copy correctly.
            std::memmove(bytes(call, call.arg(0), size, x86::writable, "memcpy to"),
                         bytes(call, call.arg(1), size, x86::readable, "memcpy from"), size);
        }
        return call.arg(0);
    });
    add(m, "memset", 0, [](const HostCall& call) {
        const std::uint32_t size = call.arg(2);
        if (size > 0) {
            std::memset(bytes(call, call.arg(0), size, x86::writable, "memset of"),
                        static_cast<int>(call.arg(1) & 0xFF), size);
        }
        return call.arg(0);
    });
    add(m, "strlen", 0, [](const HostCall& call) {
        return static_cast<std::uint32_t>(text_at(call, call.arg(0), "strlen's text").size());
    });
    add(m, "wcslen", 0, [](const HostCall& call) {
        return static_cast<std::uint32_t>(wide_text_at(call, call.arg(0), "wcslen's text").size());
    });
    // Searching for the NUL itself returns the terminator's address, as C's strchr does.
    add(m, "strchr", 0, [](const HostCall& call) -> std::uint32_t {
        const std::string text = text_at(call, call.arg(0), "strchr's text");
        const char c = static_cast<char>(call.arg(1) & 0xFF);
        if (c == '\0') {
            return call.arg(0) + static_cast<std::uint32_t>(text.size());
        }
        const std::size_t at = text.find(c);
        return at == std::string::npos ? 0 : call.arg(0) + static_cast<std::uint32_t>(at);
    });
    // Compares unsigned bytes and reads each only when it is reached, so neither text is read past
    // its NUL or past the count. Returns -1, 0 or 1.
    add(m, "strncmp", 0, [](const HostCall& call) -> std::uint32_t {
        for (std::uint32_t i = 0; i < call.arg(2); ++i) {
            const std::uint8_t a =
                *bytes(call, call.arg(0) + i, 1, x86::readable, "strncmp's text");
            const std::uint8_t b =
                *bytes(call, call.arg(1) + i, 1, x86::readable, "strncmp's text");
            if (a != b) {
                return a < b ? static_cast<std::uint32_t>(-1) : 1;
            }
            if (a == 0) {
                break;
            }
        }
        return 0;
    });
    // Skips leading white space and one sign, then reads digits up to the first non-digit. The
    // magnitude is capped at INT_MAX + 1 while reading, so no digit string overflows int64. The
    // result is then clamped: "99999999999" gives INT_MAX, and "-99999999999" gives INT_MIN.
    add(m, "atoi", 0, [](const HostCall& call) {
        const std::string text = text_at(call, call.arg(0), "atoi's text");
        std::size_t i = 0;
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
            ++i;
        }
        const bool negative = i < text.size() && text[i] == '-';
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
            ++i;
        }
        std::int64_t value = 0;
        for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
            value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), std::int64_t{INT_MAX} + 1);
        }
        value = negative ? -value : std::min<std::int64_t>(value, INT_MAX);
        return static_cast<std::uint32_t>(
            static_cast<std::int32_t>(std::max<std::int64_t>(value, INT_MIN)));
    });

    add(m, "fputc", 0, [this](const HostCall& call) {
        write_stream(call.arg(1), std::string(1, static_cast<char>(call.arg(0) & 0xFF)));
        // The character written, as an unsigned byte.
        return call.arg(0) & 0xFF;
    });
    add(m, "fwrite", 0, [this](const HostCall& call) -> std::uint32_t {
        // Size times count in 64 bits. A zero product writes nothing and returns 0. Otherwise
        // every item is written and their count returned.
        const std::uint64_t size = std::uint64_t{call.arg(1)} * call.arg(2);
        if (size == 0) {
            return 0;
        }
        if (size > max_text) {
            call.fault("fwrite of more than " + std::to_string(max_text) + " bytes");
        }
        const std::uint8_t* at = bytes(call, call.arg(0), static_cast<std::uint32_t>(size),
                                       x86::readable, "fwrite from");
        write_stream(call.arg(3), std::string(reinterpret_cast<const char*>(at), size));
        return call.arg(2);
    });
    // Arg 1 is the format and arg 2 the va_list pointer; the result is the count of bytes written.
    add(m, "vfprintf", 0, [this](const HostCall& call) {
        const std::string text = format(call, call.arg(1), call.arg(2));
        return write_stream(call.arg(0), text);
    });
}

// Only the three FILE records in _iob are accepted, tested with one unsigned subtraction.
// Whichever of them is named, the text goes to the host's standard error.
std::uint32_t Runtime::write_stream(std::uint32_t stream, const std::string& text) {
    if (stream - iob_address_ >= 3 * file_size) {
        throw x86::EmulationFault("a write to a stream the module did not get from the runtime");
    }
    std::cerr << text;
    return static_cast<std::uint32_t>(text.size());
}

// msvcrt's printf formatting of the conversions d i u o x X c s p e E f g G and %, with their
// flags, width, precision and the length modifiers h, l, ll and I64; arguments from `args`, a
// va_list on the emulated stack.
std::string Runtime::format(const HostCall& call, std::uint32_t format_address,
                            std::uint32_t args) const {
    const std::string format = text_at(call, format_address, "the format");
    std::string out;
    // Each argument is 4 bytes on the emulated stack. 64-bit integers and doubles take two reads,
    // low half first.
    const auto next32 = [&] {
        const std::uint32_t value = emulator_.read32(args);
        args += 4;
        return value;
    };
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out.push_back(format[i]);
            continue;
        }
        std::string directive = "%";
        ++i;
        // The directive is rebuilt for host snprintf from the flags, width and precision. A '*' is
        // replaced by the int argument it reads.
        while (i < format.size() && std::strchr("-+ #0", format[i]) != nullptr) {
            directive.push_back(format[i++]);
        }
        const auto number = [&] {
            if (i < format.size() && format[i] == '*') {
                ++i;
                directive += std::to_string(static_cast<std::int32_t>(next32()));
                return;
            }
            while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) {
                directive.push_back(format[i++]);
            }
        };
        number();
        if (i < format.size() && format[i] == '.') {
            directive.push_back(format[i++]);
            number();
        }
        // Length modifiers are left out of the directive, and integers get "ll" added below, since
        // all of them go to snprintf as 64-bit values.
        bool wide = false;
        if (format.compare(i, 3, "I64") == 0 || format.compare(i, 2, "ll") == 0) {
            wide = true;
            i += format[i] == 'I' ? 3 : 2;
        } else if (i < format.size() && (format[i] == 'l' || format[i] == 'h')) {
            ++i;
        }
        // A format that ends inside a directive ends the output there, without that partial
        // directive.
        if (i >= format.size()) {
            break;
        }
        const char conversion = format[i];
        char buffer[512];
        switch (conversion) {
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X': {
            std::uint64_t value = next32();
            if (wide) {
                value |= std::uint64_t{next32()} << 32;
            } else if (conversion == 'd' || conversion == 'i') {
                value = static_cast<std::uint64_t>(
                    static_cast<std::int64_t>(static_cast<std::int32_t>(value)));
            }
            std::snprintf(buffer, sizeof buffer, (directive + "ll" + conversion).c_str(), value);
            out += buffer;
            break;
        }
        case 'c':
            std::snprintf(buffer, sizeof buffer, (directive + 'c').c_str(),
                          static_cast<int>(next32() & 0xFF));
            out += buffer;
            break;
        case 's': {
            const std::uint32_t address = next32();
            const std::string text =
                address == 0 ? "(null)" : text_at(call, address, "a text to print");
            std::snprintf(buffer, sizeof buffer, (directive + 's').c_str(), text.c_str());
            out += buffer;
            break;
        }
        case 'p':
            // Always eight upper-case hex digits, whatever flags or width the directive held.
            std::snprintf(buffer, sizeof buffer, "%08X", next32());
            out += buffer;
            break;
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G': {
            const std::uint32_t low = next32();
            const std::uint32_t high = next32();
            const std::uint64_t bits = std::uint64_t{high} << 32 | low;
            double value = 0;
            // The bits are copied, not converted, to rebuild the double the module pushed.
            std::memcpy(&value, &bits, sizeof value);
            out += msvcrt_floating(directive + conversion, conversion, value);
            break;
        }
        case '%':
            out.push_back('%');
            break;
        // An unknown conversion is copied out as written, directive and all, without reading an
        // argument.
        default:
            out += directive;
            out.push_back(conversion);
            break;
        }
    }
    return out;
}

} // namespace host::pe32
