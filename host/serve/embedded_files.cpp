/*
 * Finds an embedded file by exact name in a linear search of embedded_files(); the first match
 * wins.
 */
#include "embedded_files.h"

#include <algorithm>

namespace host::serve {

std::optional<std::string_view> embedded_file(std::string_view name) {
    const std::span<const EmbeddedFile> files = embedded_files();
    const auto found =
        std::ranges::find_if(files, [&](const EmbeddedFile& file) { return file.name == name; });
    if (found == files.end()) {
        return std::nullopt;
    }
    return found->data;
}

} // namespace host::serve
