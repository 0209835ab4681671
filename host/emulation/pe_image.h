// A 32-bit Windows DLL (PE32, i386) read as bytes and laid out as the Windows loader lays it out:
// its headers checked, its sections placed at their addresses, its base relocations applied,
// and its imports, exports, TLS directory and bitmap resources read from the laid-out image.
//
// Every offset, address and count the file gives is checked before it is used: a malformed file
// is refused with a LoadError naming the file and the fault, never read out of bounds.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace host::pe {

// Data directories of the optional header that the loader reads.
enum Directory : std::size_t {
    export_directory = 0,
    import_directory = 1,
    resource_directory = 2,
    relocation_directory = 5,
    tls_directory = 9,
    clr_directory = 14,
    directory_count = 16,
};

struct DataDirectory {
    std::uint32_t rva = 0;
    std::uint32_t size = 0;
};

struct Section {
    std::string name;
    std::uint32_t rva = 0;
    std::uint32_t virtual_size = 0; // bytes it takes in the image, at least one byte
    std::uint32_t raw_offset = 0;
    std::uint32_t raw_size = 0; // bytes copied from the file, at most virtual_size
    bool readable = false;
    bool writable = false;
    bool executable = false;
};

struct Headers {
    std::uint32_t image_base = 0; // the preferred base
    std::uint32_t image_size = 0;
    std::uint32_t headers_size = 0;
    std::uint32_t entry_rva = 0; // 0: no entry point
    bool relocations_stripped = false;
    bool dynamic_base = false; // the module asks to be moved (address space layout randomisation)
    DataDirectory directories[directory_count]{};
    std::vector<Section> sections;
};

// Limits that bound what a module may ask of the loader.
inline constexpr std::uint32_t page_size = 0x1000;
inline constexpr std::uint32_t max_image_size = 256u << 20;
inline constexpr std::size_t max_sections = 96;
inline constexpr std::size_t max_name_length = 4096;
inline constexpr std::size_t max_imports = 65536;
inline constexpr std::size_t max_tls_callbacks = 1024;
inline constexpr std::size_t max_resource_entries = 65536;

// Reads and checks the headers: a PE32 file for the i386 machine, a DLL, whose headers and
// sections lie within the file and whose sections and directories lie within the image.
Headers read_headers(std::span<const std::uint8_t> file, const std::string& name);

// The headers and sections laid out at their addresses in `image` (image_size bytes, zeroed by
// the caller).
void lay_out(std::span<const std::uint8_t> file, const Headers& headers,
             std::span<std::uint8_t> image);

// Reads an image laid out by lay_out: every read is checked to lie within it.
class ImageView {
  public:
    ImageView(std::span<std::uint8_t> image, const Headers& headers, std::string name)
        : image_(image), headers_(headers), name_(std::move(name)) {}

    std::span<std::uint8_t> bytes() const { return image_; }
    const Headers& headers() const { return headers_; }
    const std::string& name() const { return name_; }

    [[noreturn]] void fail(const std::string& fault) const;
    // Throws naming `what` unless [rva, rva + size) lies within the image.
    void check(std::uint64_t rva, std::uint64_t size, const std::string& what) const;
    std::uint16_t u16(std::uint64_t rva, const std::string& what) const;
    std::uint32_t u32(std::uint64_t rva, const std::string& what) const;
    void put_u32(std::uint64_t rva, std::uint32_t value, const std::string& what) const;
    // A NUL-terminated text of at most max_name_length characters.
    std::string text(std::uint64_t rva, const std::string& what) const;

  private:
    std::span<std::uint8_t> image_;
    const Headers& headers_;
    std::string name_;
};

// Checks every base relocation, and when `new_base` differs from the preferred base applies
// them to the image.
void relocate(const ImageView& image, std::uint32_t new_base);

// One imported function (or data item), by name or by ordinal, and the slot of the import
// address table that receives its address.
struct Import {
    std::string library;
    std::string name; // empty for an import by ordinal
    std::uint16_t ordinal = 0;
    std::uint32_t slot_rva = 0;
};
std::vector<Import> imports(const ImageView& image);

// The address (RVA) of the export `name`, or nothing when the module does not export it.
std::optional<std::uint32_t> export_rva(const ImageView& image, const std::string& name);

// The TLS directory, with its addresses as the image holds them (already relocated).
struct TlsDirectory {
    std::uint32_t data_begin = 0;
    std::uint32_t data_end = 0;
    std::uint32_t index_address = 0;
    std::uint32_t zero_fill = 0;
    std::vector<std::uint32_t> callbacks;
};
// Nothing when the module has no TLS directory; `base` is where the image is loaded.
std::optional<TlsDirectory> tls(const ImageView& image, std::uint32_t base);

// The bitmap resources (RT_BITMAP) by numeric id, each the data as stored (a device-independent
// bitmap without its file header); of several languages, the first listed.
std::map<std::int32_t, std::vector<std::uint8_t>> bitmap_resources(const ImageView& image);

} // namespace host::pe
