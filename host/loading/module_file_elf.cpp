/*
 * Reads a module file whole and checks its ELF structure with libelf before the dynamic linker
 * maps it. It also extracts a named section and parses the resource pack format. check_elf_module
 * and elf_section each build their own ElfView on a private copy of the bytes, so neither keeps
 * any libelf state after it returns. Every failure becomes a LoadError that names the file.
 */
#include "module_file_elf.h"
#include "errors.h"
#include "hex_text.h"
#include "loaded_module.h"
#include "resource_pack.h"

#include <gelf.h>
#include <libelf.h>

#include <cstring>
#include <fstream>
#include <memory>

namespace host {

namespace {

// Lets unique_ptr release libelf's descriptor with elf_end.
struct ElfDeleter {
    void operator()(Elf* elf) const { elf_end(elf); }
};

// libelf's view of bytes in memory; it reads them in place, so `copy` must outlive it.
class ElfView {
  public:
    // The copy gives libelf the writable char buffer that elf_memory takes. Because copy_ is
    // declared before elf_, it is destroyed after elf_end has run.
    ElfView(std::span<const std::uint8_t> bytes, const std::string& file)
        : copy_(bytes.begin(), bytes.end()) {
        // libelf requires elf_version before any other call.
        if (elf_version(EV_CURRENT) == EV_NONE) {
            throw LoadError(file + ": cannot initialise libelf");
        }
        // The magic is tested first so that a non-ELF file gets a plain message instead of
        // libelf's error text.
        if (copy_.size() < EI_NIDENT || std::memcmp(copy_.data(), ELFMAG, SELFMAG) != 0) {
            throw LoadError(file + ": cannot load the module: not an ELF file");
        }
        elf_.reset(elf_memory(reinterpret_cast<char*>(copy_.data()), copy_.size()));
        if (!elf_ || elf_kind(elf_.get()) != ELF_K_ELF) {
            throw LoadError(file +
                            ": cannot load the module: not a readable ELF file: " + elf_errmsg(-1));
        }
    }

    Elf* get() const { return elf_.get(); }

  private:
    std::vector<std::uint8_t> copy_;
    std::unique_ptr<Elf, ElfDeleter> elf_;
};

// Whether the `size` bytes from `offset` lie within a file of `file_size` bytes.
bool within(std::uint64_t offset, std::uint64_t size, std::uint64_t file_size) {
    // Subtracting only after checking offset <= file_size avoids the overflow that offset + size
    // could cause. Example: with offset 90, size 20 and a file of 100 bytes, the test 20 <= 10
    // fails.
    return offset <= file_size && size <= file_size - offset;
}

// The machine this host runs on, as ELF names it: a module for any other cannot be loaded.
#if defined(__x86_64__)
constexpr int this_machine = EM_X86_64;
#elif defined(__i386__)
constexpr int this_machine = EM_386;
#elif defined(__aarch64__)
constexpr int this_machine = EM_AARCH64;
#elif defined(__arm__)
constexpr int this_machine = EM_ARM;
#elif defined(__riscv)
constexpr int this_machine = EM_RISCV;
#else
#error "the ELF machine of this platform is not known"
#endif
// The word size of this build, compared with the module's EI_CLASS.
constexpr int this_class = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;

std::string machine_name(int machine, int word_class) {
    // The word class changes the wording only for machines that exist in both sizes. An unknown
    // machine is named by its number.
    const bool wide = word_class == ELFCLASS64;
    switch (machine) {
    case EM_X86_64:
        return wide ? "x86-64" : "x86-64 with 32-bit pointers (x32)";
    case EM_386:
        return "32-bit x86";
    case EM_AARCH64:
        return wide ? "aarch64 (64-bit ARM)" : "aarch64 with 32-bit pointers";
    case EM_ARM:
        return "32-bit ARM";
    case EM_RISCV:
        return wide ? "64-bit RISC-V" : "32-bit RISC-V";
    default:
        return "ELF machine " + std::to_string(machine) + (wide ? " (64-bit)" : " (32-bit)");
    }
}

// Reads four bytes as a little-endian word, so the bytes 01 02 03 04 give 0x04030201. The caller
// must keep at + 4 within data.
std::uint32_t word_at(std::span<const std::uint8_t> data, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | data[at + static_cast<std::size_t>(i)];
    }
    return value;
}

} // namespace

std::vector<std::uint8_t> read_module_file(const std::filesystem::path& path) {
    check_regular_file(path);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw LoadError(path.string() +
                        ": cannot load the module: cannot open the file: " + std::strerror(errno));
    }
    // The size comes from seeking to the end. tellg returns -1 on failure, which is refused below.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    // An empty file gives an empty vector, and reading zero bytes still succeeds.
    std::vector<std::uint8_t> bytes(size > 0 ? static_cast<std::size_t>(size) : 0);
    if (size < 0 || !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        throw LoadError(path.string() + ": cannot load the module: cannot read the file");
    }
    return bytes;
}

void check_elf_module(std::span<const std::uint8_t> bytes, const std::string& file) {
    const ElfView elf(bytes, file);
    const auto fault = [&](const std::string& what) {
        return LoadError(file + ": cannot load the module: " + what);
    };
    const std::uint64_t size = bytes.size();
    GElf_Ehdr header;
    if (gelf_getehdr(elf.get(), &header) == nullptr) {
        throw fault(std::string("unreadable ELF header: ") + elf_errmsg(-1));
    }
    // Only a shared object (ET_DYN) can be opened with dlopen.
    if (header.e_type != ET_DYN) {
        throw fault("not a shared object");
    }
    // Both the machine and the class must match. An x86-64 module with 32-bit pointers (x32) is
    // refused on a 64-bit x86-64 host, and the message names both sides.
    if (header.e_machine != this_machine || header.e_ident[EI_CLASS] != this_class) {
        throw fault("built for " + machine_name(header.e_machine, header.e_ident[EI_CLASS]) +
                    "; this host loads modules for " + machine_name(this_machine, this_class));
    }
    // The count times the entry size is computed in 64 bits. For example, 13 program headers of 56
    // bytes need 728 bytes from e_phoff.
    if (!within(header.e_phoff, std::uint64_t{header.e_phnum} * header.e_phentsize, size)) {
        throw fault("truncated: the program headers lie beyond the end of the file");
    }
    if (!within(header.e_shoff, std::uint64_t{header.e_shnum} * header.e_shentsize, size)) {
        throw fault("truncated: the section headers lie beyond the end of the file");
    }
    std::size_t segments = 0;
    if (elf_getphdrnum(elf.get(), &segments) != 0) {
        throw fault(std::string("unreadable program headers: ") + elf_errmsg(-1));
    }
    for (std::size_t i = 0; i < segments; ++i) {
        GElf_Phdr segment;
        if (gelf_getphdr(elf.get(), static_cast<int>(i), &segment) == nullptr) {
            throw fault("unreadable program header " + std::to_string(i));
        }
        // Only PT_LOAD segments are mapped from the file. p_filesz is checked rather than p_memsz
        // because the part past p_filesz is zero-filled in memory, not read from the file.
        if (segment.p_type == PT_LOAD && !within(segment.p_offset, segment.p_filesz, size)) {
            throw fault("truncated: loaded segment " + std::to_string(i) +
                        " runs past the end of the file");
        }
    }
    for (Elf_Scn* section = elf_nextscn(elf.get(), nullptr); section != nullptr;
         section = elf_nextscn(elf.get(), section)) {
        GElf_Shdr section_header;
        if (gelf_getshdr(section, &section_header) == nullptr) {
            throw fault(std::string("unreadable section header: ") + elf_errmsg(-1));
        }
        // SHT_NOBITS sections such as .bss occupy no bytes of the file, so their offset and size
        // say nothing about it.
        if (section_header.sh_type != SHT_NOBITS &&
            !within(section_header.sh_offset, section_header.sh_size, size)) {
            throw fault("truncated: section " + std::to_string(elf_ndxscn(section)) +
                        " runs past the end of the file");
        }
    }
}

// Returns the first section with that name. A section whose header cannot be read is skipped here
// instead of failing.
std::vector<std::uint8_t> elf_section(std::span<const std::uint8_t> bytes, const char* name,
                                      const std::string& file) {
    const ElfView elf(bytes, file);
    std::size_t names_index = 0;
    if (elf_getshdrstrndx(elf.get(), &names_index) != 0) {
        throw LoadError(file + ": not a readable ELF file: " + elf_errmsg(-1));
    }
    for (Elf_Scn* section = elf_nextscn(elf.get(), nullptr); section != nullptr;
         section = elf_nextscn(elf.get(), section)) {
        GElf_Shdr header;
        if (gelf_getshdr(section, &header) == nullptr) {
            continue;
        }
        const char* section_name = elf_strptr(elf.get(), names_index, header.sh_name);
        if (section_name == nullptr || std::strcmp(section_name, name) != 0) {
            continue;
        }
        Elf_Data* data = elf_getdata(section, nullptr);
        // A section with no data, such as SHT_NOBITS, gives an empty result, the same as a missing
        // section.
        if (data == nullptr || data->d_buf == nullptr) {
            return {};
        }
        const auto* begin = static_cast<const std::uint8_t*>(data->d_buf);
        // The bytes are copied out because the ElfView's buffer goes away when this function
        // returns.
        return {begin, begin + data->d_size};
    }
    return {};
}

std::map<std::int32_t, std::vector<std::uint8_t>>
parse_resource_pack(std::span<const std::uint8_t> pack, const std::string& file) {
    const auto fault = [&](const std::string& what) {
        return LoadError(file + ": resource section: " + what);
    };
    // The pack is a header carrying the magic and a count at offset 8, followed by fixed-size
    // entries. Each entry holds a type at offset 0, an id at 4, a data offset at 12 and a size at
    // 16, all little-endian.
    if (pack.size() < resource_pack::header_size ||
        std::memcmp(pack.data(), resource_pack::magic, sizeof resource_pack::magic) != 0) {
        throw fault("not a resource pack");
    }
    const std::uint32_t count = word_at(pack, 8);
    // Dividing the space left after the header avoids overflowing count * entry_size. For example,
    // a pack of header_size + 3 × entry_size + 5 bytes allows at most 3 entries.
    if (count > (pack.size() - resource_pack::header_size) / resource_pack::entry_size) {
        throw fault("entry table runs past the end");
    }
    std::map<std::int32_t, std::vector<std::uint8_t>> bitmaps;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entry =
            resource_pack::header_size + std::size_t{i} * resource_pack::entry_size;
        const std::uint32_t type = word_at(pack, entry);
        const std::uint32_t id = word_at(pack, entry + 4);
        const std::uint32_t offset = word_at(pack, entry + 12);
        const std::uint32_t size = word_at(pack, entry + 16);
        // Every entry is bounds-checked, including the ones that are not bitmaps and are skipped.
        if (!within(offset, size, pack.size())) {
            throw fault("resource " + hex(id) + " lies outside the section");
        }
        if (type == resource_pack::type_bitmap) {
            const auto data = pack.subspan(offset, size);
            // If an id repeats, the later entry replaces the earlier one. An id above 0x7FFFFFFF
            // becomes negative in the cast.
            bitmaps[static_cast<std::int32_t>(id)] = {data.begin(), data.end()};
        }
    }
    return bitmaps;
}

} // namespace host
