// Runs the validator's groups of checks on a module, each in a child process of this program
// with the library search set up for the group, and gathers what they report.
#pragma once

#include "validation.h"

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace host::validation {

struct GroupOutcome {
    const GroupInfo* info = nullptr;
    std::vector<CheckResult> checks{};
    // Why the group could not report: the module would not load, or its process crashed.
    std::string error{};
    bool passed() const;
};

struct ModuleOutcome {
    std::filesystem::path module;
    std::vector<GroupOutcome> groups{};
    bool passed() const;
};

// Runs `which` groups on the module, each in a child process; `done` is told of each group as it
// ends. `settings.module` is the module to check.
ModuleOutcome validate_module(const Settings& settings, const std::vector<Group>& which,
                              const std::function<void(const GroupOutcome&)>& done);

// The child's side: runs one group in this process and writes what it found to `report`.
// Returns the exit code of the child process.
int run_group_for_parent(Group group, const Settings& settings,
                         const std::filesystem::path& report);

// The arguments with which this program runs `group` in a child process and reports to
// `report`.
std::vector<std::string> child_arguments(Group group, const Settings& settings,
                                         const std::filesystem::path& report);

nlohmann::ordered_json report_json(const std::vector<ModuleOutcome>& outcomes, const Level& level);

// The modules in `directory` and below (.so and .dll files on Linux, .dll files on Windows), by
// file name.
std::vector<std::filesystem::path> modules_in(const std::filesystem::path& directory);

} // namespace host::validation
