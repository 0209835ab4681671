// Fuzzes what the emulated loader reads from a 32-bit DLL before any of its code runs: the
// headers, the image laid out from the sections, the base relocations, the imports, the
// exports, the TLS directory and the bitmap resources. A bad file must be refused with a
// message, never crash the host.
#include "bitmap.h"
#include "errors.h"
#include "pe_image.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
// Larger images are as valid, but cost the fuzzer their memory on every run.
constexpr std::uint32_t largest_image = 16u << 20;
constexpr std::uint32_t moved_base = 0x10000000;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    try {
        const host::pe::Headers headers = host::pe::read_headers(bytes, "fuzzed.dll");
        if (headers.image_size > largest_image) {
            return 0;
        }
        std::vector<std::uint8_t> image(headers.image_size);
        host::pe::lay_out(bytes, headers, image);
        const host::pe::ImageView view(image, headers, "fuzzed.dll");
        host::pe::relocate(view, moved_base);
        host::pe::imports(view);
        host::pe::export_rva(view, "Linkage");
        host::pe::tls(view, moved_base);
        for (const auto& [id, bitmap] : host::pe::bitmap_resources(view)) {
            try {
                host::decode_dib(bitmap);
            } catch (const std::runtime_error&) {
            }
        }
    } catch (const host::LoadError&) {
    }
    return 0;
}
