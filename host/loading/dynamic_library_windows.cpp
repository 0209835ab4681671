/*
 * Loads a Windows DLL with LoadLibraryExW and reads the ranges of its sections from the image's
 * own headers. The constructor checks only that the path is a regular file and then loads the
 * module by its absolute path. A DLL built for another word size is reported with its own message,
 * and any other failure with the system's text for the error. image_ receives each section's range
 * along with its write and execute flags. The destructor frees the library, and symbol resolves
 * names with GetProcAddress.
 */
#include "dynamic_library.h"
#include "errors.h"
#include "loaded_module.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace host {

namespace {

std::string last_error_text() {
    // The code is read first, before any other call can overwrite the thread's last error.
    const DWORD code = GetLastError();
    char text[512] = {};
    // FormatMessageA returns 0 when it finds no text, which leaves message empty, so the caller
    // gets "error " followed by the number.
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, text, sizeof text, nullptr);
    std::string message(text, length);
    // System messages end in CR LF, which is stripped here so the text fits inside a longer line.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
        message.pop_back();
    }
    return message.empty() ? "error " + std::to_string(code) : message;
}

// The sections of a loaded image, from its own headers.
std::vector<ImageRange> sections_of(HMODULE module) {
    // An HMODULE is the image's base address. e_lfanew is the offset of the NT headers from that
    // base, and the section table follows them.
    const auto base = reinterpret_cast<std::uintptr_t>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    std::vector<ImageRange> image;
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
        // VirtualAddress is relative to the base, and VirtualSize is the section's size in memory.
        // For example, a section at 0x1000 with size 0x200 in an image at base B spans B+0x1000 to
        // B+0x1200.
        const std::uintptr_t begin = base + section->VirtualAddress;
        const DWORD flags = section->Characteristics;
        image.push_back({.begin = begin,
                         .end = begin + section->Misc.VirtualSize,
                         .writable = (flags & IMAGE_SCN_MEM_WRITE) != 0,
                         .executable = (flags & IMAGE_SCN_MEM_EXECUTE) != 0});
    }
    return image;
}

} // namespace

void DynamicLibrary::check_file(const std::filesystem::path& path) {
    check_regular_file(path);
}

DynamicLibrary::DynamicLibrary(const std::filesystem::path& path) : path_(path) {
    check_file(path);
    // A library found by the system's search in place of the file named would be the wrong
    // module; load exactly the file.
    const std::filesystem::path file = std::filesystem::absolute(path);
    HMODULE module = LoadLibraryExW(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    // GetLastError is read straight after the failed call, while it still holds that call's error.
    if (module == nullptr && GetLastError() == ERROR_BAD_EXE_FORMAT) {
        throw LoadError(path.string() +
                        ": cannot load the module: not a module for this 64-bit host (a 32-bit "
                        "DLL runs in the Linux host, on its emulator)");
    }
    if (module == nullptr) {
        throw LoadError(path.string() + ": cannot load the module: " + last_error_text());
    }
    handle_ = module;
    image_ = sections_of(module);
}

DynamicLibrary::~DynamicLibrary() {
    FreeLibrary(static_cast<HMODULE>(handle_));
}

void* DynamicLibrary::symbol(const char* name) const {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

} // namespace host
