/*
 * Looks at a path's type, following symbolic links, and returns nullopt when it matches the wanted
 * type. Otherwise it returns a sentence naming what the path is instead.
 */
#include "input_file.h"

#include <system_error>

namespace host {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> fault_unless(const fs::path& path, fs::file_type wanted) {
    std::error_code error;
    // With an error_code, fs::status does not throw. A missing path gives not_found, and another
    // failure gives a type the switch sends to default.
    const fs::file_status status = fs::status(path, error);
    if (status.type() == wanted) {
        return std::nullopt;
    }
    switch (status.type()) {
    case fs::file_type::not_found:
        return wanted == fs::file_type::directory ? "there is no such directory"
                                                  : "there is no such file";
    case fs::file_type::regular:
        return "it is a file, not a directory";
    case fs::file_type::directory:
        return "it is a directory";
    case fs::file_type::fifo:
        return "it is a FIFO (named pipe)";
    case fs::file_type::character:
    case fs::file_type::block:
        return "it is a device";
    case fs::file_type::socket:
        return "it is a socket";
    default:
        // This is reached, for example, when the type could not be read. The system's message is
        // used when there is one.
        return error ? error.message() : "it is neither a file nor a directory";
    }
}

} // namespace

std::optional<std::string> input_file_fault(const fs::path& path) {
    return fault_unless(path, fs::file_type::regular);
}

std::optional<std::string> input_directory_fault(const fs::path& path) {
    return fault_unless(path, fs::file_type::directory);
}

} // namespace host
