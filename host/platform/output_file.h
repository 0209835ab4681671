// The files the host's commands write, each written so that what its path names is kept safe:
//
// - "-" is standard output, written directly.
// - A symbolic link is followed: what it points to is written, never the link itself.
// - A regular file, or a path where nothing is yet, is replaced whole or not at all. The output
//   goes to a new temporary file beside it, created under a random name that no file has yet
//   (never one of the user's files), and is renamed over the path only once all of it is
//   written. A file replaced keeps its permissions.
// - A device or a FIFO is written directly, as a shell's redirection writes it.
// - A directory, a socket, a path in a directory that does not exist, and a file that is one of
//   the command's own inputs are refused before anything is written.
//
// Every write error (a full disk, /dev/full, a closed standard output) ends in an OutputError
// naming the file and the cause; the temporary file is removed, also when the program is
// stopped by Ctrl-C or a termination signal while writing.
#pragma once

#include <filesystem>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace host {

// A file that could not be written, and why.
class OutputError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Checks `path` as an output, without creating anything, so that a command can refuse it before
// doing any work. Throws UsageError naming the path and the fault: a directory, a socket, no
// such directory, or the same file as one of `inputs`.
void check_output_path(const std::filesystem::path& path,
                       const std::vector<std::filesystem::path>& inputs = {});

class OutputFile {
  public:
    // Checks `path` as check_output_path() does and opens it, or its temporary file, for
    // writing. Throws UsageError for a path refused and OutputError when it cannot be opened.
    explicit OutputFile(const std::filesystem::path& path,
                        const std::vector<std::filesystem::path>& inputs = {});
    // Without commit(), a temporary file is removed and the path keeps what it held.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // The stream to write to. Writes are buffered; a failed one sets the stream's badbit.
    std::ostream& stream();
    void write(std::string_view bytes);
    // Throws OutputError if a write has failed so far, so that long work stops at once.
    void check() const;
    // Writes out what is buffered and puts the file in place. Throws OutputError when any
    // write failed; the path then keeps what it held, but for a device or a FIFO.
    void commit();

    // The path as given.
    const std::filesystem::path& path() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// Writes `content` as the whole of the output at `path` (see OutputFile).
void write_output_file(const std::filesystem::path& path, std::string_view content,
                       const std::vector<std::filesystem::path>& inputs = {});

} // namespace host
