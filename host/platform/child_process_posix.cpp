/*
 * Starts a program with posix_spawn in an environment built from environ plus the requested
 * changes, waits for it, and turns the wait status into a ChildOutcome. The same file gives the
 * Linux library search variable and this program's own path.
 */
#include "child_process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <stdexcept>

extern char** environ;

namespace host {

const char* const library_search_variable = "LD_LIBRARY_PATH";
const char library_search_separator = ':';

std::filesystem::path this_program() {
    // /proc/self/exe is the Linux link to the running executable.
    return std::filesystem::read_symlink("/proc/self/exe");
}

std::string ChildOutcome::describe() const {
    if (exited) {
        return "exit code " + std::to_string(exit_code);
    }
    // sigdescr_np gives null for a number it does not know, which shows as "unknown".
    const char* name = sigdescr_np(signal);
    return "killed by signal " + std::to_string(signal) + " (" + (name ? name : "unknown") + ")";
}

std::vector<std::string> environment_with(const std::vector<EnvironmentChange>& changes) {
    // A std::map sorts the result by name and keeps the last value of a duplicate name. Entries
    // without '=' are dropped, and erasing a name that is absent does nothing.
    std::map<std::string, std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::size_t equals = text.find('=');
        if (equals != std::string::npos) {
            environment[text.substr(0, equals)] = text.substr(equals + 1);
        }
    }
    for (const auto& [name, value] : changes) {
        if (value) {
            environment[name] = *value;
        } else {
            environment.erase(name);
        }
    }
    std::vector<std::string> texts;
    for (const auto& [name, value] : environment) {
        texts.push_back(name + "=" + value);
    }
    return texts;
}

ChildOutcome run_child(const std::filesystem::path& program,
                       const std::vector<std::string>& arguments,
                       const std::vector<EnvironmentChange>& changes) {
    // envp and argv point into these strings, so the strings must outlive the posix_spawn call.
    std::vector<std::string> environment_texts = environment_with(changes);
    std::vector<char*> envp;
    for (std::string& text : environment_texts) {
        envp.push_back(text.data());
    }
    envp.push_back(nullptr);

    std::string program_text = program.string();
    // The arguments are copied because argv needs non-const char pointers.
    std::vector<std::string> argument_texts = arguments;
    // argv[0] is the program path itself.
    std::vector<char*> argv{program_text.data()};
    for (std::string& argument : argument_texts) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    pid_t child = 0;
    // posix_spawn returns its error number rather than setting errno.
    const int error =
        posix_spawn(&child, program_text.c_str(), nullptr, nullptr, argv.data(), envp.data());
    if (error != 0) {
        throw std::runtime_error("cannot start " + program_text + ": " + std::strerror(error));
    }
    int status = 0;
    // A wait interrupted by a signal is retried; any other failure throws.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            throw std::runtime_error("cannot wait for " + program_text + ": " +
                                     std::strerror(errno));
        }
    }
    ChildOutcome outcome;
    outcome.exited = WIFEXITED(status);
    outcome.exit_code = outcome.exited ? WEXITSTATUS(status) : 0;
    // For example, exit(3) gives exited true, exit_code 3 and signal 0, while a kill gives exited
    // false, exit_code 0 and the signal number.
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return outcome;
}

} // namespace host
