/*
 * Holds a module's bitmap resources as the raw device-independent data taken once at construction,
 * and decodes a bitmap only when it is first asked for. Each decoded bitmap is cached by id, so
 * later calls for the same id return the same Bitmap without decoding again.
 */
#include "module_resources.h"
#include "errors.h"
#include "hex_text.h"

namespace host {

ModuleResources::ModuleResources(const GaugeModule& module)
    : data_(module.bitmap_resources()), file_(module.path().string()) {}

std::vector<std::int32_t> ModuleResources::bitmap_ids() const {
    std::vector<std::int32_t> ids;
    // data_ is an ordered map, so the ids come out ascending.
    for (const auto& [id, data] : data_) {
        ids.push_back(id);
    }
    return ids;
}

const std::vector<std::uint8_t>* ModuleResources::bitmap_data(std::int32_t id) const {
    const auto found = data_.find(id);
    return found == data_.end() ? nullptr : &found->second;
}

const Bitmap* ModuleResources::bitmap(std::int32_t id) const {
    // A bitmap decoded before is returned from the cache.
    if (const auto done = decoded_.find(id); done != decoded_.end()) {
        return &done->second;
    }
    const std::vector<std::uint8_t>* data = bitmap_data(id);
    if (data == nullptr) {
        return nullptr;
    }
    try {
        // A decode failure becomes a LoadError naming the module file and the bitmap id in hex,
        // and nothing is cached for that id.
        return &decoded_.emplace(id, decode_dib(*data)).first->second;
    } catch (const std::runtime_error& error) {
        throw LoadError(file_ + ": bitmap " + hex(static_cast<std::uint32_t>(id)) + ": " +
                        error.what());
    }
}

} // namespace host
