/*
 * Collects module files from the arguments, --all or --modules-in, runs the chosen validation
 * groups on each, and prints each group's result as it finishes. It ends with a summary, and with
 * exit code 1 when any group failed. With --child-report it instead runs one group for one module
 * in this process and writes that group's report to a file. The Settings in ValidateOptions are
 * filled by the options, take their level from level_number just before use, and have their module
 * path changed for each module in turn.
 */
#include "child_process.h"
#include "command.h"
#include "errors.h"
#include "loaded_module.h"
#include "output_file.h"
#include "validation_runner.h"

#include <iostream>
#include <limits>

namespace host::cli {

namespace {

using namespace host::validation;

std::string figures_text(const CheckResult& check) {
    std::string text;
    for (const auto& [name, value] : check.figures) {
        // Joins the figures as "name value" pairs separated by ", ", such as "cycles 300, clicks
        // 12".
        text += (text.empty() ? "" : ", ") + name + " " + std::to_string(value);
    }
    return text;
}

void print_group(const GroupOutcome& group) {
    // Both markers are six characters wide, so the titles line up.
    std::cout << "  " << (group.passed() ? "ok    " : "FAILED") << "  " << group.info->title
              << '\n';
    if (!group.error.empty()) {
        std::cout << "            " << group.error << '\n';
    }
    for (const CheckResult& check : group.checks) {
        std::cout << "            " << check.name << ": " << figures_text(check);
        if (!check.passed()) {
            std::cout << "; " << check.fault_count << " faults";
        }
        std::cout << '\n';
        for (const std::string& fault : check.faults) {
            std::cout << "              - " << fault << '\n';
        }
        // faults may list fewer than fault_count. The rest are only counted: 25 faults with 10
        // listed prints "and 15 more".
        if (check.fault_count > check.faults.size()) {
            std::cout << "              - and " << check.fault_count - check.faults.size()
                      << " more\n";
        }
    }
    // Flushed on every group, so each result shows as soon as validate_module hands it over.
    std::cout.flush();
}

std::filesystem::path default_sound_doubles() {
    return this_program().parent_path() / "sound";
}

struct ValidateOptions {
    // This level is only a starting value. validate sets it again from level_number after parsing.
    Settings settings{.level = validation::level(strictest_level),
                      .sound_doubles = default_sound_doubles()};
    int level_number = strictest_level;
    std::vector<std::string> modules;
    std::vector<std::string> groups;
    std::string json_output;
    std::string child_report;
    std::string directory;
    bool all = false;
};

int validate(ValidateOptions& options) {
    Settings& settings = options.settings;
    // Taken here, after parsing, so that --level replaces the default.
    settings.level = level(options.level_number);
    std::vector<std::filesystem::path> modules(options.modules.begin(), options.modules.end());
    std::vector<Group> which;
    for (const std::string& name : options.groups) {
        // Dereferenced without a check: the --group validator refuses unknown names at parse time.
        which.push_back(find_group(name)->group);
    }
    // --all and --modules-in add to any named modules rather than replacing them. With both given,
    // the --modules-in directory is used.
    if (options.all || !options.directory.empty()) {
        const std::filesystem::path directory = options.directory.empty()
                                                    ? built_modules_directory()
                                                    : std::filesystem::path(options.directory);
        const std::vector<std::filesystem::path> found = modules_in(directory);
        if (found.empty()) {
            throw UsageError("no built modules in " + directory.string());
        }
        modules.insert(modules.end(), found.begin(), found.end());
    }
    if (modules.empty()) {
        throw UsageError("validate needs a module file, --all or --modules-in DIR");
    }

    if (!options.child_report.empty()) {
        // Handled before the sound-double and module-file checks below. It needs exactly one group
        // and exactly one module.
        if (which.size() != 1 || modules.size() != 1) {
            throw UsageError("--child-report takes one --group and one module");
        }
        settings.module = modules.front();
        return run_group_for_parent(which.front(), settings, options.child_report);
    }
    if (!options.json_output.empty()) {
        // The modules are the inputs the JSON path is checked against.
        check_output_path(options.json_output, modules);
    }
    // A file that cannot be a module is refused once, not by each group.
    for (const std::filesystem::path& module : modules) {
        check_module_file(module);
    }

    // Both subdirectories must exist before any group runs. The default place is sound/ beside the
    // program.
    if (!std::filesystem::is_directory(settings.sound_doubles / "present") ||
        !std::filesystem::is_directory(settings.sound_doubles / "without_terminate")) {
        throw UsageError("cannot find the \"GaugeSound\" test doubles (present/ and "
                         "without_terminate/) in " +
                         settings.sound_doubles.string() +
                         "; they are built with the host, or name their directory with "
                         "--sound-doubles");
    }
    // No --group means every group, in the order groups() lists them.
    if (which.empty()) {
        for (const GroupInfo& info : groups()) {
            which.push_back(info.group);
        }
    }
    std::vector<ModuleOutcome> outcomes;
    for (const std::filesystem::path& module : modules) {
        // The groups are handed an absolute path, while the printed line shows the path as given.
        settings.module = std::filesystem::absolute(module);
        std::cout << module.stem().string() << " (" << module.string() << "), level "
                  << settings.level.number << '\n';
        outcomes.push_back(validate_module(settings, which, print_group));
    }

    std::size_t failed = 0;
    std::size_t checks = 0;
    for (const ModuleOutcome& outcome : outcomes) {
        for (const GroupOutcome& group : outcome.groups) {
            // A group that reports no checks still counts as one: three groups with 4, 0 and 2
            // checks count 7.
            checks += std::max<std::size_t>(group.checks.size(), 1);
            failed += group.passed() ? 0 : 1;
        }
    }
    if (!options.json_output.empty()) {
        write_output_file(options.json_output, report_json(outcomes, settings.level).dump(2) + "\n",
                          modules);
    }
    std::cout << "validate: " << outcomes.size() << " modules, " << checks << " checks at level "
              << settings.level.number << ": "
              << (failed == 0 ? "all passed" : std::to_string(failed) + " groups FAILED") << '\n';
    // Any failed group gives exit code 1.
    return failed == 0 ? 0 : 1;
}

} // namespace

CommandRun define_validate(CLI::App& command) {
    auto options = std::make_shared<ValidateOptions>();
    ValidateOptions& o = *options;
    command
        .add_option("--level", o.level_number,
                    "1 quick, 2 thorough, 3 strictest (default): hundreds of\n"
                    "cycles, every pixel clicked, buffers up to 330 bytes")
        ->type_name("N")
        ->check(whole_number(1, strictest_level));
    command.add_option("--group", o.groups, "run only this group; may be given more than once")
        ->type_name("NAME")
        ->check(CLI::Validator(
            [](const std::string& name) -> std::string {
                return find_group(name) == nullptr ? "unknown group '" + name + "'" : "";
            },
            ""));
    command.add_flag("--all", o.all, "every module built beside this program (../gauges)");
    command
        .add_option("--modules-in", o.directory,
                    "every module in DIR and below (on Linux also 32-bit DLLs)")
        ->type_name("DIR")
        ->check(existing_directory);
    // The seed may be 0 up to the largest int.
    command.add_option("--seed", o.settings.seed, "seed of the random inputs (default 1)")
        ->type_name("N")
        ->check(whole_number(0, std::numeric_limits<int>::max()));
    command
        .add_option("--sound-doubles", o.settings.sound_doubles,
                    "where the \"GaugeSound\" test doubles are (default: sound/\n"
                    "beside this program)")
        ->type_name("DIR")
        ->check(existing_directory);
    command.add_option("--json", o.json_output, "also write the whole report as JSON")
        ->type_name("FILE");
    command
        .add_option("--child-report", o.child_report,
                    "(used by validate itself) run one group in this process\n"
                    "and write its report to FILE")
        ->type_name("FILE");
    // Not required: --all or --modules-in may stand in for named modules, and validate checks that
    // some module was found.
    command.add_option("MODULE", o.modules, "the module files")->check(module_file);
    return [options] { return validate(*options); };
}

} // namespace host::cli
