// Running this program again as a child process, with changes to its environment, and waiting
// for it: how the validator runs each group of checks apart, so that the library search can be
// pointed elsewhere for it and a crash is reported rather than shared.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace host {

// The file of the running program.
std::filesystem::path this_program();

// A change to one environment variable: a new value, or removal with nullopt.
using EnvironmentChange = std::pair<std::string, std::optional<std::string>>;

struct ChildOutcome {
    bool exited = false; // it ended by returning from main or calling exit
    int exit_code = 0;   // when exited
    int signal = 0;      // the signal that ended it, where the platform has signals
    // "exit code N", "killed by signal N (NAME)"
    std::string describe() const;
};

// Runs `program` with `arguments` in the environment of this process changed by `changes`, and
// waits for it. The child shares this process's standard output and error. Throws
// std::runtime_error when the program cannot be started.
ChildOutcome run_child(const std::filesystem::path& program,
                       const std::vector<std::string>& arguments,
                       const std::vector<EnvironmentChange>& changes);

#ifndef _WIN32
// The environment of this process changed by `changes`, as "NAME=VALUE" texts for exec.
std::vector<std::string> environment_with(const std::vector<EnvironmentChange>& changes);
#endif

// The name of the variable through which the platform's library search finds "GaugeSound",
// and the separator of its list of directories.
extern const char* const library_search_variable;
extern const char library_search_separator;

} // namespace host
