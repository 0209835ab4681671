// What a path a user names as input is, found out before the file is opened: opening a FIFO
// waits for a writer that may never come, and a directory opens but reads as nothing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace host {

// What keeps `path` from being read as a file, following symbolic links: nullopt for a regular
// file; else "there is no such file", "it is a directory", "it is a FIFO (named pipe)", "it is
// a device", "it is a socket", or the system's reason it cannot be looked at.
std::optional<std::string> input_file_fault(const std::filesystem::path& path);

// The same for a directory to read: nullopt for a directory.
std::optional<std::string> input_directory_fault(const std::filesystem::path& path);

} // namespace host
