// Fuzzes the host's check of a module's records: whatever the records say, every pointer is
// followed only where it leads inside the module's image, every list must end, and a module
// whose records are malformed is refused with a message, never crashed on. The fuzzed bytes are
// the module's data, laid out at a fixed place (record_image.h), which is the whole image.
#include "errors.h"
#include "module_records.h"
#include "record_image.h"

#include <algorithm>
#include <cstring>

namespace {
std::uint8_t* image = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    image = record_image::map();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::size_t used = std::min(size, record_image::size);
    std::memcpy(image, data, used);
    std::memset(image + used, 0, record_image::size - used);
    const std::vector<host::ImageRange> ranges = {{.begin = record_image::base,
                                                   .end = record_image::base + record_image::size,
                                                   .writable = true,
                                                   .executable = false}};
    try {
        host::check_module_records(ranges, image + record_image::linkage_at,
                                   image + record_image::import_table_at, "fuzzed.so");
    } catch (const host::LoadError&) {
    }
    return 0;
}
