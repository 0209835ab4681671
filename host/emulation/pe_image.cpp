/*
 * Reads a 32-bit x86 DLL in the PE format from its file bytes and from the laid-out image built
 * from them. read_headers checks the file and extracts the headers and sections, and lay_out
 * copies them to their image offsets. The ImageView-based readers then relocate the image and list
 * its imports, exports, TLS directory and bitmap resources. Every read is bounded first by the
 * file or image size, and any malformed field throws LoadError through refuse, with a message that
 * begins with the module's name.
 */
#include "pe_image.h"
#include "errors.h"
#include "hex_text.h"

#include <algorithm>
#include <cstring>

namespace host::pe {

namespace {

constexpr std::uint16_t machine_i386 = 0x014C;
constexpr std::uint16_t machine_amd64 = 0x8664;
constexpr std::uint16_t magic_pe32 = 0x010B;
constexpr std::uint16_t magic_pe32_plus = 0x020B;
constexpr std::uint16_t file_relocs_stripped = 0x0001;
constexpr std::uint16_t file_dll = 0x2000;
constexpr std::uint16_t dll_dynamic_base = 0x0040;
constexpr std::uint32_t section_uninitialized = 0x00000080;
constexpr std::uint32_t section_execute = 0x20000000;
constexpr std::uint32_t section_read = 0x40000000;
constexpr std::uint32_t section_write = 0x80000000;
constexpr std::uint32_t resource_type_bitmap = 2;
constexpr std::uint32_t resource_subdirectory = 0x80000000;
constexpr std::uint32_t resource_named = 0x80000000;
constexpr std::uint16_t relocation_absolute = 0;
constexpr std::uint16_t relocation_highlow = 3;

// Offsets within the headers.
constexpr std::size_t dos_header_size = 64;
constexpr std::size_t dos_lfanew = 0x3C;
constexpr std::size_t coff_header_size = 20;
constexpr std::size_t section_header_size = 40;
constexpr std::size_t optional_fixed_size = 96; // PE32 optional header before the directories

// Every refusal goes through here, so each message starts with the module's name, as in "x.dll:
// cannot load the module: ..."; it never returns.
[[noreturn]] void refuse(const std::string& name, const std::string& fault) {
    throw LoadError(name + ": " + fault);
}

// Little-endian reads from the file, checked against its size.
class FileView {
  public:
    // Holds a reference to the name, so the string passed in must outlive the view; read_headers'
    // own parameter does.
    FileView(std::span<const std::uint8_t> bytes, const std::string& name)
        : bytes_(bytes), name_(name) {}

    // Written so nothing overflows: offset is compared first, then size against the bytes left.
    // With 100 bytes, offset 98 and size 4 fail because 4 > 2, whereas offset + size could wrap
    // for huge values.
    bool holds(std::uint64_t offset, std::uint64_t size) const {
        return offset <= bytes_.size() && size <= bytes_.size() - offset;
    }
    void need(std::uint64_t offset, std::uint64_t size, const std::string& what) const {
        if (!holds(offset, size)) {
            refuse(name_, "cannot load the module: the file is truncated (" + what +
                              " runs past its end)");
        }
    }
    // Assembles the little-endian bytes the same way whatever the host's byte order, after need
    // has confirmed both bytes exist.
    std::uint16_t u16(std::uint64_t offset, const std::string& what) const {
        need(offset, 2, what);
        return static_cast<std::uint16_t>(bytes_[offset] | bytes_[offset + 1] << 8);
    }
    std::uint32_t u32(std::uint64_t offset, const std::string& what) const {
        need(offset, 4, what);
        return static_cast<std::uint32_t>(bytes_[offset]) |
               static_cast<std::uint32_t>(bytes_[offset + 1]) << 8 |
               static_cast<std::uint32_t>(bytes_[offset + 2]) << 16 |
               static_cast<std::uint32_t>(bytes_[offset + 3]) << 24;
    }

  private:
    std::span<const std::uint8_t> bytes_;
    const std::string& name_;
};

// Section names take at most 8 bytes and need no NUL when all 8 are used, so the scan stops at 8;
// bytes outside printable ASCII become '?' so error messages carry only printable text.
std::string section_name(const std::uint8_t* raw) {
    std::size_t length = 0;
    while (length < 8 && raw[length] != 0) {
        ++length;
    }
    std::string name(reinterpret_cast<const char*>(raw), length);
    for (char& c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) {
            c = '?';
        }
    }
    return name;
}

// Same overflow-free form as FileView::holds, but against the image size from the optional header
// rather than the file size.
bool within_image(const Headers& headers, std::uint64_t rva, std::uint64_t size) {
    return rva <= headers.image_size && size <= headers.image_size - rva;
}

} // namespace

// Checks run in file order: each field is read only after the structure holding it is known to lie
// in the file, and the first failed check throws. The returned headers keep only the sections that
// occupy image space.
Headers read_headers(std::span<const std::uint8_t> bytes, const std::string& name) {
    const FileView file(bytes, name);
    // Tested before the 64-byte DOS header check, so a short file that is not a module gets the
    // "not a Windows module" message rather than a truncation one.
    if (bytes.size() < 2 || bytes[0] != 'M' || bytes[1] != 'Z') {
        refuse(name, "cannot load the module: not a Windows module (no MZ header)");
    }
    file.need(0, dos_header_size, "the DOS header");
    // The DOS header's field at 0x3C gives the file offset of the PE signature; need then checks
    // that the signature plus the 20-byte COFF header fit in the file.
    const std::uint32_t pe_at = file.u32(dos_lfanew, "the DOS header");
    file.need(pe_at, 4 + coff_header_size, "the PE header");
    if (std::memcmp(bytes.data() + pe_at, "PE\0\0", 4) != 0) {
        refuse(name, "cannot load the module: not a PE file (no PE signature)");
    }
    const std::size_t coff = pe_at + 4;
    const std::uint16_t machine = file.u16(coff, "the PE header");
    // AMD64 is tested separately only to give a clearer message than the generic machine one.
    if (machine == machine_amd64) {
        refuse(name, "cannot load the module: a 64-bit (x86-64) module, not a 32-bit x86 one");
    }
    if (machine != machine_i386) {
        refuse(name, "cannot load the module: built for machine " + hex(machine) +
                         ", not for 32-bit x86 (0x14C)");
    }
    const std::uint16_t section_count = file.u16(coff + 2, "the PE header");
    const std::uint16_t optional_size = file.u16(coff + 16, "the PE header");
    const std::uint16_t characteristics = file.u16(coff + 18, "the PE header");
    if ((characteristics & file_dll) == 0) {
        refuse(name, "cannot load the module: a program, not a DLL");
    }
    const std::size_t optional = coff + coff_header_size;
    const std::uint16_t magic = file.u16(optional, "the optional header");
    if (magic == magic_pe32_plus) {
        refuse(name, "cannot load the module: a PE32+ (64-bit) module, not a PE32 one");
    }
    if (magic != magic_pe32) {
        refuse(name, "cannot load the module: unknown optional header magic " + hex(magic));
    }
    // 96 bytes is the PE32 optional header up to its data directories, so every fixed field read
    // below belongs to the optional header itself.
    if (optional_size < optional_fixed_size) {
        refuse(name, "cannot load the module: its optional header is too short");
    }
    file.need(optional, optional_size, "the optional header");

    Headers headers;
    headers.entry_rva = file.u32(optional + 16, "the optional header");
    headers.image_base = file.u32(optional + 28, "the optional header");
    const std::uint32_t section_alignment = file.u32(optional + 32, "the optional header");
    headers.image_size = file.u32(optional + 56, "the optional header");
    headers.headers_size = file.u32(optional + 60, "the optional header");
    const std::uint16_t dll_characteristics = file.u16(optional + 70, "the optional header");
    const std::uint32_t directory_count_given = file.u32(optional + 92, "the optional header");
    headers.relocations_stripped = (characteristics & file_relocs_stripped) != 0;
    headers.dynamic_base = (dll_characteristics & dll_dynamic_base) != 0;

    // x & (x - 1) clears the lowest set bit, so it is zero only for a power of two: 0x1000 &
    // 0x0FFF is 0, while 0x1800 & 0x17FF is 0x1000.
    if (section_alignment == 0 || (section_alignment & (section_alignment - 1)) != 0) {
        refuse(name, "cannot load the module: its section alignment " + hex(section_alignment) +
                         " is not a power of two");
    }
    if (headers.image_base % (64 * 1024) != 0) {
        refuse(name, "cannot load the module: its preferred base " + hex(headers.image_base) +
                         " is not a multiple of 64 KiB");
    }
    if (headers.image_size == 0 || headers.image_size > max_image_size) {
        refuse(name, "cannot load the module: its image size " + hex(headers.image_size) +
                         " is out of range");
    }
    // lay_out copies the headers verbatim up to headers_size, so they must lie in both the file
    // and the image.
    if (headers.headers_size > headers.image_size || !file.holds(0, headers.headers_size)) {
        refuse(name, "cannot load the module: its headers' size " + hex(headers.headers_size) +
                         " lies outside the file or the image");
    }
    // The directory count the header claims is honoured only as far as the optional header has
    // room, at 8 bytes per directory: a 224-byte optional header gives (224 - 96) / 8 = 16. The
    // loop also stops at the number of directories Headers holds.
    const std::size_t directories =
        std::min<std::size_t>(directory_count_given, (optional_size - optional_fixed_size) / 8);
    for (std::size_t i = 0; i < std::min<std::size_t>(directories, directory_count); ++i) {
        const std::size_t at = optional + optional_fixed_size + 8 * i;
        headers.directories[i] = {file.u32(at, "the data directories"),
                                  file.u32(at + 4, "the data directories")};
    }
    // A nonzero CLR runtime header directory marks a .NET assembly.
    if (headers.directories[clr_directory].size != 0) {
        refuse(name, "cannot load the module: a .NET assembly, not a native DLL");
    }

    if (section_count == 0 || section_count > max_sections) {
        refuse(name,
               "cannot load the module: it has " + std::to_string(section_count) + " sections");
    }
    // The section table follows the optional header at its declared size, not at the end of the
    // directories actually read.
    const std::size_t section_table = optional + optional_size;
    file.need(section_table, section_count * section_header_size, "the section table");
    for (std::size_t i = 0; i < section_count; ++i) {
        const std::size_t at = section_table + i * section_header_size;
        Section section;
        section.name = section_name(bytes.data() + at);
        const std::uint32_t virtual_size = file.u32(at + 8, "the section table");
        section.rva = file.u32(at + 12, "the section table");
        const std::uint32_t raw_size = file.u32(at + 16, "the section table");
        section.raw_offset = file.u32(at + 20, "the section table");
        const std::uint32_t flags = file.u32(at + 36, "the section table");
        const std::string what = "section " + std::to_string(i + 1) + " (" + section.name + ")";
        // A virtual size of 0 falls back to the raw size. Only min(raw, virtual) bytes are taken
        // from the file, so virtual 0x1200 with raw 0x1400 copies 0x1200. Uninitialized data with
        // no file offset copies nothing, which leaves that part of the image as lay_out found it.
        section.virtual_size = virtual_size != 0 ? virtual_size : raw_size;
        section.raw_size = (flags & section_uninitialized) != 0 && section.raw_offset == 0
                               ? 0
                               : std::min(raw_size, section.virtual_size);
        section.readable = (flags & section_read) != 0;
        section.writable = (flags & section_write) != 0;
        section.executable = (flags & section_execute) != 0;
        // This is skipped before the range checks, so a section with neither size is neither
        // validated nor kept.
        if (section.virtual_size == 0) {
            continue; // takes no room in the image
        }
        // A section may not start inside the headers, so lay_out never copies section data over
        // them, and it must end within image_size.
        if (section.rva < headers.headers_size ||
            !within_image(headers, section.rva, section.virtual_size)) {
            refuse(name, "cannot load the module: " + what + " lies outside the image");
        }
        // Only the bytes actually copied need to exist in the file; a raw size of zero needs no
        // file range.
        if (section.raw_size > 0 && !file.holds(section.raw_offset, section.raw_size)) {
            refuse(name, "cannot load the module: " + what +
                             " lies outside the file (the file is truncated or damaged)");
        }
        headers.sections.push_back(std::move(section));
    }
    // Every directory with a nonzero size must fit the image. The readers below treat one of size
    // 0 as absent, whatever its rva.
    for (std::size_t i = 0; i < directory_count; ++i) {
        const DataDirectory& directory = headers.directories[i];
        if (directory.size != 0 && !within_image(headers, directory.rva, directory.size)) {
            refuse(name, "cannot load the module: data directory " + std::to_string(i) +
                             " lies outside the image");
        }
    }
    // An entry rva of 0 means the module has no entry point and is accepted. Any other rva must
    // fall inside an executable section: rva 0x1010 lies in a section at 0x1000 of size 0x200,
    // since 0x10 < 0x200.
    if (headers.entry_rva != 0) {
        const bool in_code =
            std::any_of(headers.sections.begin(), headers.sections.end(), [&](const Section& s) {
                return s.executable && headers.entry_rva >= s.rva &&
                       headers.entry_rva - s.rva < s.virtual_size;
            });
        if (!in_code) {
            refuse(name, "cannot load the module: its entry point " + hex(headers.entry_rva) +
                             " does not lie in its code");
        }
    }
    return headers;
}

// Preconditions: headers came from read_headers on this same file, which bounded every copied
// range by the file, and image holds at least headers.image_size bytes. Bytes that no section
// covers are not written here.
void lay_out(std::span<const std::uint8_t> file, const Headers& headers,
             std::span<std::uint8_t> image) {
    std::copy_n(file.begin(), headers.headers_size, image.begin());
    for (const Section& section : headers.sections) {
        std::copy_n(file.begin() + section.raw_offset, section.raw_size,
                    image.begin() + section.rva);
    }
}

void ImageView::fail(const std::string& fault) const {
    refuse(name_, "cannot load the module: " + fault);
}

// Same overflow-free bound as FileView::holds, but against the laid-out image, and it fails with
// an image-relative message.
void ImageView::check(std::uint64_t rva, std::uint64_t size, const std::string& what) const {
    if (rva > image_.size() || size > image_.size() - rva) {
        fail(what + " lies outside the image");
    }
}

std::uint16_t ImageView::u16(std::uint64_t rva, const std::string& what) const {
    check(rva, 2, what);
    return static_cast<std::uint16_t>(image_[rva] | image_[rva + 1] << 8);
}

std::uint32_t ImageView::u32(std::uint64_t rva, const std::string& what) const {
    check(rva, 4, what);
    return static_cast<std::uint32_t>(image_[rva]) |
           static_cast<std::uint32_t>(image_[rva + 1]) << 8 |
           static_cast<std::uint32_t>(image_[rva + 2]) << 16 |
           static_cast<std::uint32_t>(image_[rva + 3]) << 24;
}

// Writes little-endian, least significant byte first, matching u32.
void ImageView::put_u32(std::uint64_t rva, std::uint32_t value, const std::string& what) const {
    check(rva, 4, what);
    for (int i = 0; i < 4; ++i) {
        image_[rva + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// Reads a NUL-terminated string of at most max_name_length bytes. The search stops at that limit
// or at the image end, and a span with no NUL throws rather than returning a cut-off name.
std::string ImageView::text(std::uint64_t rva, const std::string& what) const {
    check(rva, 1, what);
    const auto begin = image_.begin() + static_cast<std::ptrdiff_t>(rva);
    const auto limit = image_.end() - begin > static_cast<std::ptrdiff_t>(max_name_length)
                           ? begin + max_name_length
                           : image_.end();
    const auto end = std::find(begin, limit, std::uint8_t{0});
    if (end == limit) {
        fail(what + " is not closed by a NUL within the image");
    }
    return std::string(begin, end);
}

// Walks the base relocation blocks and adds the base difference to each 32-bit address they list.
// delta is computed modulo 2^32, so moving down works too: a preferred base of 0x10000000 and a
// new base of 0x00400000 give delta 0xF0400000, and 0x10001000 + delta wraps to 0x00401000.
void relocate(const ImageView& image, std::uint32_t new_base) {
    const DataDirectory directory = image.headers().directories[relocation_directory];
    const std::uint32_t delta = new_base - image.headers().image_base;
    std::uint64_t at = directory.rva;
    const std::uint64_t end = static_cast<std::uint64_t>(directory.rva) + directory.size;
    // Each block starts with an 8-byte header holding its page rva and its size. The loop stops
    // when fewer than 8 bytes of the directory remain, and block counts from 1 for messages.
    for (std::size_t block = 1; at + 8 <= end; ++block) {
        const std::string what = "relocation block " + std::to_string(block);
        const std::uint32_t page = image.u32(at, what);
        const std::uint32_t size = image.u32(at + 4, what);
        // A block must hold its header and a whole number of 2-byte entries and must fit in what
        // is left of the directory; size >= 8 also makes at always advance.
        if (size < 8 || size % 2 != 0 || size > end - at) {
            image.fail(what + " has a size of " + std::to_string(size) +
                       " bytes that does not fit its directory");
        }
        for (std::uint64_t entry = at + 8; entry < at + size; entry += 2) {
            const std::uint16_t word = image.u16(entry, what);
            // Each entry packs a 4-bit type above a 12-bit offset into the page, so 0x3A24 is a
            // HIGHLOW fix-up at page + 0xA24.
            const std::uint16_t type = word >> 12;
            const std::uint64_t target = static_cast<std::uint64_t>(page) + (word & 0x0FFF);
            // ABSOLUTE entries are padding and change nothing.
            if (type == relocation_absolute) {
                continue;
            }
            if (type != relocation_highlow) {
                image.fail(what + " holds a relocation of unsupported type " +
                           std::to_string(type));
            }
            const std::string place = "a relocation of " + what + " (at " + hex(target) + ")";
            // The value is read even when delta is 0, so a fix-up pointing outside the image is
            // rejected whichever base is chosen.
            const std::uint32_t value = image.u32(target, place);
            if (delta != 0) {
                image.put_u32(target, value + delta, place);
            }
        }
        at += size;
    }
}

// Lists every imported function in directory order. The array of 20-byte descriptors ends at one
// whose lookup table, name and slot table are all zero, and an empty directory yields an empty
// list.
std::vector<Import> imports(const ImageView& image) {
    std::vector<Import> found;
    const DataDirectory directory = image.headers().directories[import_directory];
    if (directory.size == 0) {
        return found;
    }
    for (std::uint64_t at = directory.rva;; at += 20) {
        const std::string what = "the import directory";
        image.check(at, 20, what);
        const std::uint32_t lookup_rva = image.u32(at, what);
        const std::uint32_t name_rva = image.u32(at + 12, what);
        const std::uint32_t slots_rva = image.u32(at + 16, what);
        if (lookup_rva == 0 && name_rva == 0 && slots_rva == 0) {
            break;
        }
        const std::string library = image.text(name_rva, "the name of an imported library");
        // Entries are read from the lookup table when there is one, otherwise from the slot table
        // itself; slot_rva always indexes the slot table, in step with the entry index.
        const std::uint32_t table = lookup_rva != 0 ? lookup_rva : slots_rva;
        for (std::uint64_t i = 0;; ++i) {
            const std::string entry = "import " + std::to_string(i + 1) + " of " + library;
            // Each table is a zero-terminated array of 4-byte entries, and the running total
            // across all libraries is capped at max_imports.
            const std::uint32_t value = image.u32(table + 4 * i, entry);
            if (value == 0) {
                break;
            }
            if (found.size() >= max_imports) {
                image.fail("it imports more than " + std::to_string(max_imports) + " functions");
            }
            Import import{.library = library,
                          .name = {},
                          .ordinal = 0,
                          .slot_rva = static_cast<std::uint32_t>(slots_rva + 4 * i)};
            image.check(import.slot_rva, 4, "the address slot of " + entry);
            // With the top bit set, the low 16 bits are an ordinal and the import has no name.
            // Otherwise the value is the rva of a 2-byte hint followed by the name, so the name
            // text starts at value + 2.
            if ((value & 0x80000000u) != 0) {
                import.ordinal = static_cast<std::uint16_t>(value & 0xFFFF);
            } else {
                // Reading the hint only confirms that it lies in the image; its value is not used.
                image.u16(value, "the name of " + entry);
                import.name =
                    image.text(static_cast<std::uint64_t>(value) + 2, "the name of " + entry);
            }
            found.push_back(std::move(import));
        }
    }
    return found;
}

// Looks a name up by a linear scan of the export name table. Returns nothing when there is no
// export directory or no name matches, and throws when the matching export is malformed.
std::optional<std::uint32_t> export_rva(const ImageView& image, const std::string& name) {
    const DataDirectory directory = image.headers().directories[export_directory];
    if (directory.size == 0) {
        return std::nullopt;
    }
    const std::string what = "the export directory";
    image.check(directory.rva, 40, what);
    const std::uint32_t function_count = image.u32(directory.rva + 20, what);
    const std::uint32_t name_count = image.u32(directory.rva + 24, what);
    const std::uint32_t functions = image.u32(directory.rva + 28, what);
    const std::uint32_t names = image.u32(directory.rva + 32, what);
    const std::uint32_t ordinals = image.u32(directory.rva + 36, what);
    // The three tables are bounded up front, with counts widened to 64 bits so a large count
    // cannot overflow the size.
    image.check(names, 4ull * name_count, "the export name table");
    image.check(ordinals, 2ull * name_count, "the export ordinal table");
    image.check(functions, 4ull * function_count, "the export address table");
    for (std::uint32_t i = 0; i < name_count; ++i) {
        if (image.text(image.u32(names + 4ull * i, "the export name table"),
                       "the name of an export") != name) {
            continue;
        }
        // The name's slot in the ordinal table gives an index straight into the address table.
        const std::uint16_t index = image.u16(ordinals + 2ull * i, "the export ordinal table");
        if (index >= function_count) {
            image.fail("its export " + name + " has no address");
        }
        const std::uint32_t rva = image.u32(functions + 4ull * index, "the export address table");
        // An address inside the export directory itself is a forwarder string naming another
        // module's export, and such an export is refused.
        if (rva >= directory.rva && rva - directory.rva < directory.size) {
            image.fail("its export " + name + " is forwarded to another module");
        }
        image.check(rva, 1, "its export " + name);
        return rva;
    }
    return std::nullopt;
}

// The TLS directory's fields are virtual addresses, not rvas, so base is subtracted from each one
// to find where it lies in the image.
std::optional<TlsDirectory> tls(const ImageView& image, std::uint32_t base) {
    const DataDirectory directory = image.headers().directories[tls_directory];
    if (directory.size == 0) {
        return std::nullopt;
    }
    const std::string what = "the TLS directory";
    image.check(directory.rva, 24, what);
    // The subtraction is done in 32 bits. With base 0x10000000, address 0x10002000 gives rva
    // 0x2000, while an address below base wraps to near 2^32, which check rejects unless the image
    // is that large.
    const auto rva_of = [&](std::uint32_t address, const std::string& item) -> std::uint64_t {
        const std::uint64_t rva = static_cast<std::uint32_t>(address - base);
        image.check(rva, 1, item);
        return rva;
    };
    // Fields read: the start and end of the template data at 0 and 4, the index slot at 8 and the
    // zero-fill size at 16; the callback list at 12 is read after the checks.
    TlsDirectory result{.data_begin = image.u32(directory.rva, what),
                        .data_end = image.u32(directory.rva + 4, what),
                        .index_address = image.u32(directory.rva + 8, what),
                        .zero_fill = image.u32(directory.rva + 16, what),
                        .callbacks = {}};
    if (result.data_end < result.data_begin) {
        image.fail("its TLS data ends before it begins");
    }
    // An empty template needs no range check, since its start address is then never used to copy
    // bytes.
    if (result.data_end != result.data_begin) {
        image.check(rva_of(result.data_begin, "its TLS data"), result.data_end - result.data_begin,
                    "its TLS data");
    }
    if (result.zero_fill > max_image_size) {
        image.fail("its TLS zero fill is out of range");
    }
    image.check(rva_of(result.index_address, "its TLS index"), 4, "its TLS index");
    const std::uint32_t callbacks = image.u32(directory.rva + 12, what);
    // The callback field is the address of a zero-terminated array of 4-byte addresses, and a list
    // with no 0 within max_tls_callbacks entries throws. The callback addresses themselves are
    // returned unchecked.
    if (callbacks != 0) {
        const std::uint64_t at = rva_of(callbacks, "its TLS callback list");
        for (std::size_t i = 0;; ++i) {
            if (i >= max_tls_callbacks) {
                image.fail("its TLS callback list has no end");
            }
            const std::uint32_t callback = image.u32(at + 4 * i, "its TLS callback list");
            if (callback == 0) {
                break;
            }
            result.callbacks.push_back(callback);
        }
    }
    return result;
}

namespace {

// One 8-byte entry of a resource directory, with its top flag bits split off into the two bools.
struct ResourceEntry {
    std::uint32_t id = 0;
    bool named = false;
    bool subdirectory = false;
    std::uint32_t offset = 0; // from the start of the resource directory
};

// Navigates the resource directory. Every offset, whether of a subdirectory or of a data entry,
// counts from the directory's start, and place checks that it lies inside the directory's declared
// size.
class ResourceTree {
  public:
    explicit ResourceTree(const ImageView& image)
        : image_(image), root_(image.headers().directories[resource_directory]) {}

    bool empty() const { return root_.size == 0; }

    // A directory table is a 16-byte header with its counts of named and numbered entries at 12
    // and 14, followed by that many 8-byte entries. visited_ sums the counts across every call on
    // this tree, so the total work of one traversal stays bounded.
    std::vector<ResourceEntry> entries(std::uint32_t offset, const std::string& what) {
        const std::uint64_t at = place(offset, 16, what);
        const std::uint32_t count =
            static_cast<std::uint32_t>(image_.u16(at + 12, what)) + image_.u16(at + 14, what);
        visited_ += count;
        if (visited_ > max_resource_entries) {
            image_.fail("its resource directory has more than " +
                        std::to_string(max_resource_entries) + " entries");
        }
        std::vector<ResourceEntry> list;
        place(offset + 16ull, 8ull * count, what);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t entry = at + 16 + 8ull * i;
            const std::uint32_t name = image_.u32(entry, what);
            const std::uint32_t target = image_.u32(entry + 4, what);
            list.push_back({.id = name & ~resource_named,
                            .named = (name & resource_named) != 0,
                            .subdirectory = (target & resource_subdirectory) != 0,
                            .offset = target & ~resource_subdirectory});
        }
        return list;
    }

    // A data entry's first two fields are a size and an rva relative to the image, not to the
    // resource directory; the bytes are copied out of the image.
    std::vector<std::uint8_t> data(std::uint32_t offset, const std::string& what) {
        const std::uint64_t at = place(offset, 16, what);
        const std::uint32_t rva = image_.u32(at, what);
        const std::uint32_t size = image_.u32(at + 4, what);
        image_.check(rva, size, what);
        const auto begin = image_.bytes().begin() + rva;
        return std::vector<std::uint8_t>(begin, begin + size);
    }

  private:
    // Turns a directory-relative offset into an rva and refuses any range that crosses the
    // directory's end.
    std::uint64_t place(std::uint64_t offset, std::uint64_t size, const std::string& what) {
        if (offset > root_.size || size > root_.size - offset) {
            image_.fail(what + " lies outside the resource directory");
        }
        return root_.rva + offset;
    }

    const ImageView& image_;
    DataDirectory root_;
    std::size_t visited_ = 0;
};

} // namespace

// Collects the numbered bitmaps by walking three levels: type, id and language. Only the type with
// numeric id 2 is searched, and named or leaf ids are skipped. For each id only the first
// language's data is kept, keyed by the id. Returns an empty map when there is no resource
// directory.
std::map<std::int32_t, std::vector<std::uint8_t>> bitmap_resources(const ImageView& image) {
    std::map<std::int32_t, std::vector<std::uint8_t>> bitmaps;
    ResourceTree tree(image);
    if (tree.empty()) {
        return bitmaps;
    }
    for (const ResourceEntry& type : tree.entries(0, "the resource directory")) {
        if (type.named || type.id != resource_type_bitmap) {
            continue;
        }
        if (!type.subdirectory) {
            image.fail("its bitmap resources have no directory");
        }
        for (const ResourceEntry& id : tree.entries(type.offset, "the bitmap resources")) {
            const std::string what = "bitmap resource " + hex(id.id);
            if (id.named || !id.subdirectory) {
                continue; // only numbered bitmaps, each with its languages
            }
            const std::vector<ResourceEntry> languages = tree.entries(id.offset, what);
            // The language level must hold data entries, not a further directory.
            if (languages.empty() || languages.front().subdirectory) {
                image.fail(what + " has no data");
            }
            // Clearing the flag leaves ids of at most 31 bits, so the cast to int32 keeps them
            // positive; a repeated id overwrites the earlier bitmap.
            bitmaps[static_cast<std::int32_t>(id.id)] = tree.data(languages.front().offset, what);
        }
    }
    return bitmaps;
}

} // namespace host::pe
