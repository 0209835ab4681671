/*
 * Wraps a library loaded by the platform's loader: the library is loaded first, then its Linkage
 * and ImportTable exports are checked into records, so a faulty module throws from the
 * constructor.
 */
#include "native_module.h"

namespace host {

// library_ is declared before records_, so it is loaded before its image and symbols are checked.
NativeModule::NativeModule(const std::filesystem::path& path)
    : library_(path),
      records_(check_module_records(library_.image(), library_.symbol("Linkage"),
                                    library_.symbol("ImportTable"), path.string())) {}

std::map<std::int32_t, std::vector<std::uint8_t>> NativeModule::bitmap_resources() const {
    return native_bitmap_resources(library_);
}

std::vector<std::string> NativeModule::withdraw_names(HostServices& services) {
    std::vector<std::string> withdrawn;
    // Names are withdrawn range by range over the module's image.
    for (const ImageRange& range : library_.image()) {
        for (std::string& name : services.withdraw_named_within(range.begin, range.end)) {
            withdrawn.push_back(std::move(name));
        }
    }
    return withdrawn;
}

} // namespace host
