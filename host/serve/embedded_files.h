// Files the live page needs, carried in the program itself (the build writes them into
// embedded_files.cpp): the page's HTML, CSS and JavaScript, and the README whose panel-builder
// tables give the roles of the host variables.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace host::serve {

struct EmbeddedFile {
    std::string_view name; // the file's name, without its directory
    std::string_view data;
};

std::span<const EmbeddedFile> embedded_files();

// The embedded file of that name, if any.
std::optional<std::string_view> embedded_file(std::string_view name);

} // namespace host::serve
