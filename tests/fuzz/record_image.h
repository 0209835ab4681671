// The memory in which the record fuzzer lays out a module's records: a fixed place, so that the
// pointers between records are numbers that the fuzzer can find and keep, and that the seed
// writer can put into its seeds. Linkage stands at the start, ImportTable behind it.
#pragma once

#include "host_contract.h"

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace record_image {

constexpr std::uintptr_t base = 0x10000000;
constexpr std::size_t size = 64 * 1024;
constexpr std::size_t linkage_at = 0;
constexpr std::size_t import_table_at = 0x40;
static_assert(import_table_at >= sizeof(MODULE_LINKAGE));

// Maps the memory, writable and not executable, and returns its start.
inline std::uint8_t* map() {
    void* at = mmap(reinterpret_cast<void*>(base), size, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (at != reinterpret_cast<void*>(base)) {
        std::abort();
    }
    return static_cast<std::uint8_t*>(at);
}

} // namespace record_image
