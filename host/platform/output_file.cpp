/*
 * Decides how an output path is written, then writes it through a buffered stream over a file
 * descriptor. The constructor follows symbolic links, picks a Way and opens one of three things:
 * standard output, the device itself, or a new temporary file beside the target. State carries
 * these to commit() and the destructor. commit() flushes, checks the first write error, syncs,
 * closes and renames the temporary over the target; without commit() the destructor deletes the
 * temporary. On POSIX a fixed table of pending temporary names lets a signal handler unlink them
 * when the program is stopped.
 */
#include "output_file.h"
#include "errors.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <random>
#include <string>
#include <system_error>

#ifndef O_BINARY
// Where the platform lacks this flag, 0 leaves the open() flags unchanged.
#define O_BINARY 0
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif

namespace host {

namespace fs = std::filesystem;

namespace {

// Descriptor 1 is standard output, and close_descriptor never closes it.
constexpr int standard_output = 1;

std::string shown(const fs::path& path) {
    return path == "-" ? "standard output" : path.string();
}

UsageError refusal(const fs::path& path, const std::string& fault) {
    return UsageError("cannot write " + shown(path) + ": " + fault);
}

// Gives "cannot write PATH: WHAT: reason", or "cannot write PATH: reason" when `what` is empty.
// The reason is the strerror text.
OutputError failure(const fs::path& path, const std::string& what, int error) {
    return OutputError("cannot write " + shown(path) + ": " + what + (what.empty() ? "" : ": ") +
                       std::strerror(error));
}

// What a symbolic link finally points to; any other path as it is. A link that points nowhere
// yields the path where its target would be.
fs::path final_target(const fs::path& given) {
    // This bounds the hops, so a cycle such as a -> b -> a ends in a refusal after 40 of them.
    constexpr int most_links = 40;
    fs::path path = given;
    for (int links = 0; links < most_links; ++links) {
        std::error_code error;
        // symlink_status does not follow the link. A path that does not exist is not a symlink, so
        // a dangling link yields its target's path.
        if (!fs::is_symlink(fs::symlink_status(path, error))) {
            return path;
        }
        const fs::path target = fs::read_symlink(path, error);
        if (error) {
            throw failure(given, "cannot read the symbolic link " + path.string(), error.value());
        }
        // A relative target is read from the link's own directory: a link out/x pointing to y
        // gives out/y.
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    throw refusal(given, "too many levels of symbolic links");
}

enum class Way { standard_output, replace, direct };

// How the output at `given` (whose links lead to `target`) is written; throws for a path refused.
Way way_of_writing(const fs::path& given, const fs::path& target,
                   const std::vector<fs::path>& inputs) {
    if (given == "-") {
        return Way::standard_output;
    }
    std::error_code error;
    const fs::file_status status = fs::status(target, error);
    // not_found is expected for a new file. Any other error from status becomes an OutputError.
    if (error && status.type() != fs::file_type::not_found) {
        throw failure(given, "", error.value());
    }
    for (const fs::path& input : inputs) {
        std::error_code ignored;
        // Equivalence is tested only when the target exists. It catches one file reached through
        // another name or link, and an input that cannot be looked at is passed over.
        if (status.type() != fs::file_type::not_found && fs::equivalent(target, input, ignored)) {
            throw refusal(given, "it is an input of this command" +
                                     (input == given ? "" : " (" + input.string() + ")") +
                                     ", which is not overwritten");
        }
    }
    switch (status.type()) {
    case fs::file_type::not_found: {
        // A bare name such as "report.txt" has an empty parent, so the current directory is
        // checked.
        const fs::path directory = target.parent_path().empty() ? "." : target.parent_path();
        std::error_code ignored;
        if (!fs::is_directory(directory, ignored)) {
            throw refusal(given, "there is no directory " + directory.string());
        }
        return Way::replace;
    }
    case fs::file_type::regular:
        return Way::replace;
    case fs::file_type::directory:
        throw refusal(given, "it is a directory");
    case fs::file_type::fifo:
    case fs::file_type::character:
    case fs::file_type::block:
        // Devices and FIFOs are written in place, without a temporary file or a rename.
        return Way::direct;
    case fs::file_type::socket:
        throw refusal(given, "it is a socket");
    default:
        throw refusal(given, "it is neither a file nor a device");
    }
}

#ifndef _WIN32
// Temporary files being written, removed by the handler of a stopping signal: a program stopped
// with Ctrl-C while writing leaves none behind. Fixed slots, so that the handler reads them
// without locks or allocation.
struct PendingFile {
    // `used` is stored only after the path is copied, so the handler never reads a half-written
    // path.
    std::atomic<bool> used{false};
    std::array<char, 4096> path{};
};
std::array<PendingFile, 8> pending_files;
const std::array stopping_signals = {SIGINT, SIGTERM, SIGHUP};

// Unlinks every recorded temporary file, then restores the default action and raises the signal
// again. During the handler the signal is blocked, so it takes effect on return and the process
// ends with that signal's status.
extern "C" void remove_pending_files(int signal) {
    for (PendingFile& file : pending_files) {
        if (file.used.load()) {
            ::unlink(file.path.data());
        }
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Installs the handler for each stopping signal whose action is still the default one.
void watch_stopping_signals() {
    // The static initialiser runs once. Only a default action is replaced, so a handler set
    // elsewhere or an ignored signal stays as it is.
    static const bool installed = [] {
        for (const int signal : stopping_signals) {
            struct sigaction current {};
            if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
                struct sigaction action {};
                action.sa_handler = remove_pending_files;
                sigemptyset(&action.sa_mask);
                sigaction(signal, &action, nullptr);
            }
        }
        return true;
    }();
    static_cast<void>(installed);
}

// Takes the first free slot that fits the path and its NUL. With all 8 slots busy, or a path of
// 4096 bytes or more, it returns null, and that file is then not removed on a signal.
PendingFile* add_pending(const fs::path& path) {
    const std::string text = path.string();
    for (PendingFile& file : pending_files) {
        if (!file.used.load() && text.size() < file.path.size()) {
            std::memcpy(file.path.data(), text.c_str(), text.size() + 1);
            file.used.store(true);
            return &file;
        }
    }
    return nullptr;
}

void remove_pending(PendingFile* file) {
    if (file != nullptr) {
        file->used.store(false);
    }
}

// Holds the stopping signals back while it lives: one that comes while a temporary file is
// created waits until the handler knows the file.
class StoppingSignalsHeld {
  public:
    StoppingSignalsHeld() {
        watch_stopping_signals();
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : stopping_signals) {
            sigaddset(&held, signal);
        }
        // The earlier mask is saved so that the destructor restores it exactly, including signals
        // that were already blocked.
        sigprocmask(SIG_BLOCK, &held, &previous_);
    }
    ~StoppingSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    StoppingSignalsHeld(const StoppingSignalsHeld&) = delete;
    StoppingSignalsHeld& operator=(const StoppingSignalsHeld&) = delete;

  private:
    sigset_t previous_{};
};
#else
// On Windows these do nothing: no table is kept and no signals are held.
struct StoppingSignalsHeld {};
struct PendingFile {};
PendingFile* add_pending(const fs::path&) {
    return nullptr;
}
void remove_pending(PendingFile*) {}
#endif

// Writes all of `size` bytes; returns 0 or the error number.
int write_all(int descriptor, const char* data, std::size_t size) {
    // The loop repeats until every byte is written, because write may accept fewer bytes than
    // asked. An interrupted write is retried.
    while (size > 0) {
#ifdef _WIN32
        const int written = ::_write(descriptor, data, static_cast<unsigned>(size));
#else
        const ssize_t written = ::write(descriptor, data, size);
#endif
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

// A stream buffer over a file descriptor that keeps the error number of the first failed
// write; later writes fail at once.
class DescriptorBuffer : public std::streambuf {
  public:
    explicit DescriptorBuffer(int descriptor) : descriptor_(descriptor) {
        // The whole 64 KiB array is the put area. overflow() runs when it is full and sync() on
        // flush.
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }
    int error() const { return error_; }

  protected:
    // Writes out the full buffer, then puts the overflowing character into the emptied one.
    // Returning eof on failure makes the ostream set badbit.
    int_type overflow(int_type character) override {
        if (!flush_buffer()) {
            return traits_type::eof();
        }
        if (!traits_type::eq_int_type(character, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(character);
            pbump(1);
        }
        return traits_type::not_eof(character);
    }
    int sync() override { return flush_buffer() ? 0 : -1; }

  private:
    bool flush_buffer() {
        if (error_ == 0) {
            error_ = write_all(descriptor_, pbase(), static_cast<std::size_t>(pptr() - pbase()));
        }
        // The buffer is reset even after an error, so later output is discarded rather than kept.
        // error_ holds the first error number.
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        return error_ == 0;
    }

    int descriptor_;
    int error_ = 0;
    std::array<char, 1 << 16> buffer_{};
};

// A name beside `target` that no file has yet, and the file created there.
std::pair<fs::path, int> create_temporary(const fs::path& given, const fs::path& target) {
    // The generator is seeded once per process and shared by all calls.
    static std::mt19937_64 random{std::random_device{}()};
    const fs::path directory = target.parent_path();
    constexpr int attempts = 100;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        char suffix[20];
        // 48 random bits as 12 hex digits: target "out.txt" gives ".out.txt.0123456789ab.tmp" in
        // the same directory. O_EXCL never opens an existing file, and a name that exists (EEXIST)
        // is tried again with a new one, up to 100 times.
        std::snprintf(suffix, sizeof suffix, ".%012llx.tmp",
                      static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
        const fs::path temporary = directory / ("." + target.filename().string() + suffix);
        const int descriptor = ::open(temporary.string().c_str(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_BINARY | O_CLOEXEC, 0666);
        if (descriptor >= 0) {
            return {temporary, descriptor};
        }
        if (errno != EEXIST) {
            throw failure(given,
                          "cannot create a file in " +
                              (directory.empty() ? fs::path(".") : directory).string(),
                          errno);
        }
    }
    throw failure(given, "cannot find a free temporary name beside it", EEXIST);
}

// Gives the temporary file the permissions (and, where allowed, the owner) of the file it
// replaces.
void take_attributes(int descriptor, const fs::path& temporary, const fs::path& target) {
    std::error_code error;
    const fs::file_status status = fs::status(target, error);
    if (error || status.type() != fs::file_type::regular) {
        return;
    }
    // Failing to copy the permissions is ignored; the file keeps the defaults it was created with.
    fs::permissions(temporary, status.permissions(), error);
#ifndef _WIN32
    // Only the superuser may hand a file to another owner; where that is refused, the
    // replacement belongs to whoever writes it, as a new file would.
    struct stat file {};
    if (::stat(target.c_str(), &file) == 0) {
        [[maybe_unused]] const int owned = fchown(descriptor, file.st_uid, file.st_gid);
    }
#else
    static_cast<void>(descriptor);
#endif
}

} // namespace

// `committed` becomes true only at the end of commit(), so after any throw the destructor still
// removes the temporary file.
struct OutputFile::State {
    fs::path given;
    fs::path target;
    Way way = Way::replace;
    fs::path temporary;
    int descriptor = -1;
    PendingFile* pending = nullptr;
    std::unique_ptr<DescriptorBuffer> buffer;
    std::unique_ptr<std::ostream> stream;
    bool committed = false;

    void close_descriptor() {
        if (descriptor >= 0 && way != Way::standard_output) {
            ::close(descriptor);
        }
        descriptor = -1;
    }
};

// Runs the same checks as the constructor and discards the Way.
void check_output_path(const fs::path& path, const std::vector<fs::path>& inputs) {
    way_of_writing(path, final_target(path), inputs);
}

OutputFile::OutputFile(const fs::path& path, const std::vector<fs::path>& inputs)
    : state_(std::make_unique<State>()) {
    State& state = *state_;
    state.given = path;
    state.target = final_target(path);
    state.way = way_of_writing(path, state.target, inputs);
    switch (state.way) {
    case Way::standard_output:
        // Both the C++ and C buffers are flushed before descriptor 1 is written directly, so that
        // earlier text comes first.
        std::cout.flush();
        std::fflush(stdout);
        state.descriptor = standard_output;
        break;
    case Way::direct:
        // There is no O_CREAT or O_TRUNC: the device or FIFO already exists and is written as it
        // is.
        state.descriptor = ::open(state.target.string().c_str(), O_WRONLY | O_BINARY | O_CLOEXEC);
        if (state.descriptor < 0) {
            throw failure(path, "", errno);
        }
        break;
    case Way::replace: {
        // Signals are held across creation, registration and the attribute copy, and released at
        // the end of this block. A signal that came meanwhile is then delivered, and the handler
        // already knows the file.
        [[maybe_unused]] const StoppingSignalsHeld held;
        auto [temporary, descriptor] = create_temporary(path, state.target);
        state.temporary = temporary;
        state.descriptor = descriptor;
        state.pending = add_pending(temporary);
        take_attributes(descriptor, temporary, state.target);
        break;
    }
    }
    state.buffer = std::make_unique<DescriptorBuffer>(state.descriptor);
    state.stream = std::make_unique<std::ostream>(state.buffer.get());
}

OutputFile::~OutputFile() {
    State& state = *state_;
    if (state.committed) {
        return;
    }
    state.close_descriptor();
    if (state.way == Way::replace) {
        std::error_code ignored;
        // Only the replace way has a temporary file to remove. Standard output and devices are
        // left as written.
        fs::remove(state.temporary, ignored);
        remove_pending(state.pending);
    }
}

std::ostream& OutputFile::stream() {
    return *state_->stream;
}

void OutputFile::write(std::string_view bytes) {
    state_->stream->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void OutputFile::check() const {
    if (const int error = state_->buffer->error(); error != 0) {
        throw failure(state_->given, "", error);
    }
}

void OutputFile::commit() {
    State& state = *state_;
    // flush() reaches sync(), which writes the rest of the buffer. check() then throws if any
    // write failed.
    state.stream->flush();
    check();
    if (state.way == Way::replace) {
#ifndef _WIN32
        // The file's data is synced to storage before its name replaces the target.
        if (::fsync(state.descriptor) != 0) {
            throw failure(state.given, "", errno);
        }
#endif
    }
    if (state.way != Way::standard_output) {
        const int descriptor = state.descriptor;
        // The descriptor is cleared before close, so that the destructor does not close it again
        // after a failed close.
        state.descriptor = -1;
        if (::close(descriptor) != 0) {
            throw failure(state.given, "", errno);
        }
    }
    if (state.way == Way::replace) {
        std::error_code error;
        // The rename replaces the file the links lead to, so a symbolic link the user named stays
        // a link.
        fs::rename(state.temporary, state.target, error);
        if (error) {
            throw failure(state.given, "cannot put the file in place", error.value());
        }
        // The pending slot is freed only after the rename, when the temporary name no longer
        // exists.
        remove_pending(state.pending);
    }
    state.committed = true;
}

const fs::path& OutputFile::path() const {
    return state_->given;
}

// For content that is already whole: the destructor removes the temporary file if write or commit
// throws.
void write_output_file(const fs::path& path, std::string_view content,
                       const std::vector<fs::path>& inputs) {
    OutputFile output(path, inputs);
    output.write(content);
    output.commit();
}

} // namespace host
