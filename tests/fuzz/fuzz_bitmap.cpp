// Fuzzes the host's bitmap reader over malformed data: as a bitmap file, and as the
// device-independent bitmap that a module's resource holds. Bad data must be refused with an
// error, never read past or crashed on.
#include "bitmap.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    for (auto decode : {host::decode_bitmap_file, host::decode_dib}) {
        try {
            const host::Bitmap bitmap = decode(bytes);
            if (bitmap.pixels.size() != static_cast<std::size_t>(bitmap.width) * bitmap.height) {
                __builtin_trap();
            }
        } catch (const std::runtime_error&) {
        }
    }
    return 0;
}
