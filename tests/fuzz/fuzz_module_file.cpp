// Fuzzes what the host reads from a Linux module file before and besides the dynamic linker:
// the check that the file is a whole shared object, its resource section, the resource pack in
// it and the bitmaps in the pack. A bad file must be refused with a message, never crash the
// host.
#include "bitmap.h"
#include "errors.h"
#include "module_file_elf.h"
#include "resource_pack.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    try {
        host::check_elf_module(bytes, "fuzzed.so");
        const std::vector<std::uint8_t> pack =
            host::elf_section(bytes, resource_pack::section_name, "fuzzed.so");
        for (const auto& [id, bitmap] : host::parse_resource_pack(pack, "fuzzed.so")) {
            try {
                host::decode_dib(bitmap);
            } catch (const std::runtime_error&) {
            }
        }
    } catch (const host::LoadError&) {
    }
    return 0;
}
