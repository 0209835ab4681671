#include "child_process.h"
#include "command.h"
#include "errors.h"
#include "text_file.h"
#include "validation_runner.h"

#include <iostream>

namespace host::cli {

namespace {

using namespace host::validation;

std::string figures_text(const CheckResult& check) {
    std::string text;
    for (const auto& [name, value] : check.figures) {
        text += (text.empty() ? "" : ", ") + name + " " + std::to_string(value);
    }
    return text;
}

void print_group(const GroupOutcome& group) {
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
        if (check.fault_count > check.faults.size()) {
            std::cout << "              - and " << check.fault_count - check.faults.size()
                      << " more\n";
        }
    }
    std::cout.flush();
}

std::filesystem::path default_sound_doubles() {
    return this_program().parent_path() / "sound";
}

} // namespace

int run_validate(const Arguments& arguments) {
    OptionReader options(arguments);
    Settings settings{.level = level(strictest_level), .sound_doubles = default_sound_doubles()};
    std::vector<std::filesystem::path> modules;
    std::vector<Group> which;
    std::optional<std::filesystem::path> json_output;
    std::optional<std::filesystem::path> child_report;
    bool all = false;
    std::optional<std::filesystem::path> directory;
    while (!options.done()) {
        if (auto value = options.take("--level")) {
            settings.level = level(parse_count(*value, "--level", 1, strictest_level));
        } else if (auto group = options.take("--group")) {
            const GroupInfo* info = find_group(*group);
            if (info == nullptr) {
                throw UsageError("unknown group '" + *group + "'");
            }
            which.push_back(info->group);
        } else if (auto seed = options.take("--seed")) {
            settings.seed = static_cast<std::uint64_t>(
                parse_count(*seed, "--seed", 0, std::numeric_limits<int>::max()));
        } else if (auto doubles = options.take("--sound-doubles")) {
            settings.sound_doubles = *doubles;
        } else if (auto file = options.take("--json")) {
            check_output_directory(*file);
            json_output = *file;
        } else if (auto report = options.take("--child-report")) {
            child_report = *report;
        } else if (auto dir = options.take("--modules-in")) {
            directory = *dir;
        } else if (options.take_flag("--all")) {
            all = true;
        } else if (auto plain = options.take_plain()) {
            modules.emplace_back(*plain);
        } else {
            options.unknown();
        }
    }
    if (all || directory) {
        const std::vector<std::filesystem::path> found =
            modules_in(directory.value_or(built_modules_directory()));
        if (found.empty()) {
            throw UsageError("no built modules in " +
                             directory.value_or(built_modules_directory()).string());
        }
        modules.insert(modules.end(), found.begin(), found.end());
    }
    if (modules.empty()) {
        throw UsageError("validate needs a module file, --all or --modules-in DIR");
    }

    if (child_report) {
        if (which.size() != 1 || modules.size() != 1) {
            throw UsageError("--child-report takes one --group and one module");
        }
        settings.module = modules.front();
        return run_group_for_parent(which.front(), settings, *child_report);
    }

    if (!std::filesystem::is_directory(settings.sound_doubles / "present") ||
        !std::filesystem::is_directory(settings.sound_doubles / "without_terminate")) {
        throw UsageError("cannot find the \"GaugeSound\" test doubles (present/ and "
                         "without_terminate/) in " +
                         settings.sound_doubles.string() +
                         "; they are built with the host, or name their directory with "
                         "--sound-doubles");
    }
    if (which.empty()) {
        for (const GroupInfo& info : groups()) {
            which.push_back(info.group);
        }
    }
    std::vector<ModuleOutcome> outcomes;
    for (const std::filesystem::path& module : modules) {
        settings.module = std::filesystem::absolute(module);
        std::cout << module.stem().string() << " (" << module.string() << "), level "
                  << settings.level.number << '\n';
        outcomes.push_back(validate_module(settings, which, print_group));
    }

    std::size_t failed = 0;
    std::size_t checks = 0;
    for (const ModuleOutcome& outcome : outcomes) {
        for (const GroupOutcome& group : outcome.groups) {
            checks += std::max<std::size_t>(group.checks.size(), 1);
            failed += group.passed() ? 0 : 1;
        }
    }
    if (json_output) {
        write_file_whole(*json_output, report_json(outcomes, settings.level).dump(2) + "\n");
    }
    std::cout << "validate: " << outcomes.size() << " modules, " << checks << " checks at level "
              << settings.level.number << ": "
              << (failed == 0 ? "all passed" : std::to_string(failed) + " groups FAILED") << '\n';
    return failed == 0 ? 0 : 1;
}

} // namespace host::cli
