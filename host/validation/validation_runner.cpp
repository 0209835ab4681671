/*
 * Runs each chosen group of checks in a child process of this same program. The group, level,
 * seed, doubles folder and a report file go on its command line, and the library search is
 * extended for the group's sound setup. The child runs the group and writes its checks, or the
 * text of an exception, as JSON to that file. The parent reads the file back, records an error
 * instead when the child ended badly or the file cannot be read, removes the file and tells the
 * caller of each group. report_json folds every module's outcome into one report, and modules_in
 * finds the module files under a folder.
 */
#include "validation_runner.h"
#include "child_process.h"
#include "errors.h"
#include "output_file.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

namespace host::validation {

namespace {

// The modules this host loads: DLLs on Windows; on Linux its own modules and, on the
// emulator, 32-bit DLLs.
bool module_file(const std::filesystem::path& path) {
#if defined(PANELHOST_EMULATES)
    // The emulating build accepts both extensions.
    return path.extension() == ".so" || path.extension() == ".dll";
#elif defined(_WIN32)
    return path.extension() == ".dll";
#else
    return path.extension() == ".so";
#endif
}

// Figures become a JSON object keyed by name, so if a name appears twice the later value
// overwrites the earlier one. The "passed" field is written for readers of the report;
// checks_from_json does not read it back, so the parent recomputes it.
nlohmann::ordered_json checks_json(const std::vector<CheckResult>& checks) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const CheckResult& check : checks) {
        nlohmann::ordered_json figures = nlohmann::ordered_json::object();
        for (const auto& [name, value] : check.figures) {
            figures[name] = value;
        }
        list.push_back({{"name", check.name},
                        {"passed", check.passed()},
                        {"figures", figures},
                        {"fault_count", check.fault_count},
                        {"faults", check.faults}});
    }
    return list;
}

// A missing key or a value of the wrong type throws a JSON exception, which validate_module
// reports as an unreadable report.
std::vector<CheckResult> checks_from_json(const nlohmann::ordered_json& list) {
    std::vector<CheckResult> checks;
    for (const nlohmann::ordered_json& item : list) {
        CheckResult check{.name = item.at("name").get<std::string>()};
        for (const auto& [name, value] : item.at("figures").items()) {
            check.figures.emplace_back(name, value.get<std::uint64_t>());
        }
        check.fault_count = item.at("fault_count").get<std::uint64_t>();
        check.faults = item.at("faults").get<std::vector<std::string>>();
        checks.push_back(std::move(check));
    }
    return checks;
}

// The environment of the child that runs a group with this sound setup.
std::vector<EnvironmentChange> sound_environment(SoundSetup sound, const Settings& settings) {
    // The absent and loaded_by_another setups return no change, so the child keeps the inherited
    // search. loaded_by_another gets the double by its file path in run_cycle instead.
    const char* subdirectory = nullptr;
    switch (sound) {
    case SoundSetup::found:
        subdirectory = "present";
        break;
    case SoundSetup::without_terminate:
        subdirectory = "without_terminate";
        break;
    case SoundSetup::absent:
    case SoundSetup::loaded_by_another:
        return {};
    }
    std::string search = (settings.sound_doubles / subdirectory).string();
    // The doubles folder goes first and any existing search follows after the separator; an unset
    // or empty variable leaves only the doubles folder.
    if (const char* old = std::getenv(library_search_variable); old != nullptr && *old != '\0') {
        search += library_search_separator + std::string(old);
    }
    return {{library_search_variable, search}};
}

// A file of its own for one group's report: random, so that validators running side by side
// from the same program never share one.
std::filesystem::path report_file(const GroupInfo& info) {
    // Seeded once per process. The name is "panelhost-validate-", the random number in hex, a
    // dash, the group's name and ".json", placed in the temporary folder.
    static std::mt19937_64 random{std::random_device{}()};
    std::ostringstream name;
    name << "panelhost-validate-" << std::hex << random() << '-' << info.name << ".json";
    return std::filesystem::temp_directory_path() / name.str();
}

} // namespace

// A group fails on a recorded error or on any failing check; a group with neither passes.
bool GroupOutcome::passed() const {
    return error.empty() &&
           std::all_of(checks.begin(), checks.end(), [](const auto& c) { return c.passed(); });
}

bool ModuleOutcome::passed() const {
    return std::all_of(groups.begin(), groups.end(), [](const auto& g) { return g.passed(); });
}

// The module path goes last, after the named options.
std::vector<std::string> child_arguments(Group group, const Settings& settings,
                                         const std::filesystem::path& report) {
    return {"validate",
            "--group",
            group_info(group).name,
            "--level",
            std::to_string(settings.level.number),
            "--seed",
            std::to_string(settings.seed),
            "--sound-doubles",
            settings.sound_doubles.string(),
            "--child-report",
            report.string(),
            settings.module.string()};
}

int run_group_for_parent(Group group, const Settings& settings,
                         const std::filesystem::path& report) {
    nlohmann::ordered_json json;
    // An exception from the group is written to the report as "error" and the child still exits
    // with 0, so the parent reads the error rather than treating the run as a crash.
    try {
        json["checks"] = checks_json(run_group(group, settings));
    } catch (const std::exception& error) {
        json["error"] = error.what();
    }
    write_output_file(report, json.dump());
    return 0;
}

ModuleOutcome validate_module(const Settings& settings, const std::vector<Group>& which,
                              const std::function<void(const GroupOutcome&)>& done) {
    ModuleOutcome outcome{.module = settings.module};
    for (const Group group : which) {
        const GroupInfo& info = group_info(group);
        // The outcome is added before the child runs, so each group has an entry even when its
        // process fails.
        GroupOutcome& result = outcome.groups.emplace_back(GroupOutcome{.info = &info});
        const std::filesystem::path report = report_file(info);
        const ChildOutcome child =
            run_child(this_program(), child_arguments(group, settings, report),
                      sound_environment(info.sound, settings));
        std::ifstream in(report);
        // A child that did not exit, exited non-zero or left no file becomes an error described by
        // the child's outcome; only a clean exit with a file is parsed.
        if (!child.exited || child.exit_code != 0 || !in) {
            result.error =
                "the checks' process ended with " + child.describe() + " before reporting";
        } else {
            try {
                const nlohmann::ordered_json json = nlohmann::ordered_json::parse(in);
                if (json.contains("error")) {
                    result.error = json.at("error").get<std::string>();
                } else {
                    result.checks = checks_from_json(json.at("checks"));
                }
            } catch (const nlohmann::json::exception& error) {
                result.error =
                    std::string("unreadable report from the checks' process: ") + error.what();
            }
        }
        // Closed before removal, since an open file cannot be removed on Windows. A failed removal
        // is ignored, so it never stops the remaining groups.
        in.close();
        std::error_code ignored;
        std::filesystem::remove(report, ignored);
        done(result);
    }
    return outcome;
}

// "error" appears only when it is non-empty. With no modules at all, the top-level "passed" is
// true, because all_of over an empty range is true.
nlohmann::ordered_json report_json(const std::vector<ModuleOutcome>& outcomes, const Level& level) {
    nlohmann::ordered_json modules = nlohmann::ordered_json::array();
    for (const ModuleOutcome& module : outcomes) {
        nlohmann::ordered_json groups = nlohmann::ordered_json::array();
        for (const GroupOutcome& group : module.groups) {
            nlohmann::ordered_json item = {{"group", group.info->name},
                                           {"title", group.info->title},
                                           {"passed", group.passed()}};
            if (!group.error.empty()) {
                item["error"] = group.error;
            }
            item["checks"] = checks_json(group.checks);
            groups.push_back(item);
        }
        modules.push_back(
            {{"module", module.module.string()}, {"passed", module.passed()}, {"groups", groups}});
    }
    const bool passed = std::all_of(outcomes.begin(), outcomes.end(),
                                    [](const ModuleOutcome& m) { return m.passed(); });
    return {{"level", level.number}, {"passed", passed}, {"modules", modules}};
}

std::vector<std::filesystem::path> modules_in(const std::filesystem::path& directory) {
    std::vector<std::filesystem::path> modules;
    std::error_code error;
    // Iteration stops at the first error, and that error is then thrown as a UsageError, so a
    // partly read folder never yields a partial list.
    for (std::filesystem::recursive_directory_iterator it(directory, error), end;
         !error && it != end; it.increment(error)) {
        if (it->is_regular_file() && module_file(it->path())) {
            modules.push_back(it->path());
        }
    }
    if (error) {
        throw UsageError("cannot read the directory " + directory.string() + ": " +
                         error.message());
    }
    // Sorted by file name alone, so files in different subfolders interleave by name. std::sort is
    // not stable, so files with equal names come in no set order.
    std::sort(modules.begin(), modules.end(),
              [](const auto& a, const auto& b) { return a.filename() < b.filename(); });
    return modules;
}

} // namespace host::validation
