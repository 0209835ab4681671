// Linux: the resource pack in the module file's .qx_resources section.
#include "module_file_elf.h"
#include "native_module.h"
#include "resource_pack.h"

namespace host {

std::map<std::int32_t, std::vector<std::uint8_t>>
native_bitmap_resources(const DynamicLibrary& library) {
    const std::string file = library.path().string();
    const std::vector<std::uint8_t> pack =
        elf_section(read_module_file(library.path()), resource_pack::section_name, file);
    if (pack.empty()) {
        return {};
    }
    return parse_resource_pack(pack, file);
}

} // namespace host
