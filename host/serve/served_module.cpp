/*
 * Loads a module for the live page through a copy of its file. load_module makes a PrivateCopy in
 * a fresh temporary directory and builds a ServedModule from it. When load_module returns or
 * throws, the copy's destructor removes that directory. ServedModule builds its module, resources
 * and renderer in that order, each from the ones before. identify reads a file's stat fields so
 * the caller can tell one version of it from the next.
 */
#include "served_module.h"
#include "errors.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace host::serve {

namespace {

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    // An empty `from` ends the loop at once. The search resumes after the inserted text, so a `to`
    // that contains `from` is not replaced again.
    for (std::size_t at = text.find(from); !from.empty() && at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

} // namespace

std::optional<FileIdentity> identify(const std::filesystem::path& file) {
    struct stat status {};
    if (stat(file.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return FileIdentity{.device = status.st_dev,
                        .inode = status.st_ino,
                        .size = status.st_size,
                        .modified = std::chrono::seconds(status.st_mtim.tv_sec) +
                                    std::chrono::nanoseconds(status.st_mtim.tv_nsec)};
}

PrivateCopy::PrivateCopy(const std::filesystem::path& file) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "panelhost-serve-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer itself, so `pattern` then names the directory it
    // made.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw LoadError(file.string() +
                        ": cannot make a directory to copy it into: " + std::strerror(errno));
    }
    directory_ = pattern;
    path_ = directory_ / file.filename();
    std::error_code error;
    // Without options, copy_file fails if the target exists; the directory is new and empty, so
    // there is none.
    std::filesystem::copy_file(file, path_, error);
    if (error) {
        std::error_code ignored;
        // The destructor does not run for a constructor that throws, so the directory is removed
        // here.
        std::filesystem::remove_all(directory_, ignored);
        throw LoadError(file.string() + ": cannot read the module file: " + error.message());
    }
}

PrivateCopy::~PrivateCopy() {
    std::error_code error;
    std::filesystem::remove_all(directory_, error);
}

ServedModule::ServedModule(const std::filesystem::path& copy, HostServices& services,
                           FontLibrary& fonts)
    : module(copy, services), resources(module), renderer(module, resources, fonts) {}

std::unique_ptr<ServedModule> load_module(const std::filesystem::path& file, HostServices& services,
                                          FontLibrary& fonts) {
    const PrivateCopy copy(file);
    const std::string copied = copy.path().string();
    try {
        return std::make_unique<ServedModule>(copy.path(), services, fonts);
    } catch (const LoadError& error) {
        // The faults found in the copy are the file's own.
        throw LoadError(replace_all(error.what(), copied, file.string()));
    }
}

} // namespace host::serve
