/*
 * Provides the parts the commands share: CLI11 validators, helpers that add common options, the
 * scenario options, and warnings printed after a run. Each validator returns an empty string to
 * accept a value and a message to refuse it, which CLI11 reports as the fault. ScenarioOptions
 * binds its options to text vectors in its constructor, and scenario() must run after CLI11 has
 * parsed, because it walks the parse order to rebuild the options as given. tokens_read gathers
 * the host variables a gauge reads, and warn_of_unread_variables reports scenario variables
 * outside that set.
 */
#include "command.h"
#include "child_process.h"
#include "errors.h"
#include "input_file.h"
#include "x87_precision.h"

#include <cctype>
#include <charconv>
#include <iostream>
#include <map>

namespace host::cli {

namespace {

// Whether `text` reads as an option name: "-" or "--" followed by a letter. "-5,10" and "-"
// (standard output) are values.
bool looks_like_option(const std::string& text) {
    // "--" is tested before "-", so "--frames" counts two dashes. "--5" is a value because its
    // third character is not a letter, and "--" alone is a value because nothing follows its
    // dashes.
    const std::size_t dashes = text.starts_with("--") ? 2 : text.starts_with("-") ? 1 : 0;
    return dashes > 0 && text.size() > dashes &&
           std::isalpha(static_cast<unsigned char>(text[dashes]));
}

// Refuses a path that is not a regular file with "`failing` PATH: what it is".
CLI::Validator file_check(const char* failing) {
    return CLI::Validator(
        [failing](const std::string& path) -> std::string {
            // An empty string accepts the path; a fault becomes, for example, "cannot load the
            // module PATH: " followed by the fault.
            if (const auto fault = input_file_fault(path)) {
                return std::string(failing) + " " + path + ": " + *fault;
            }
            return {};
        },
        "");
}

// "A=B" as "A B", for a scenario line; `option` and `separator` name the form expected.
std::string pair_words(const std::string& text, char separator, const char* option) {
    // Only the first separator splits the text: "--var 5=1=2" becomes "5 1=2", and the scenario
    // reader then judges the rest. "--click 30,240" becomes "30 240".
    const std::size_t at = text.find(separator);
    if (at == std::string::npos) {
        throw UsageError(std::string(option) + " expects A" + separator + "B, not '" + text + "'");
    }
    return text.substr(0, at) + " " + text.substr(at + 1);
}

std::string tokens_text(const std::set<std::uint32_t>& tokens) {
    std::string text;
    for (const std::uint32_t token : tokens) {
        // A std::set iterates in ascending order, so {81, 59} reads "59, 81".
        text += (text.empty() ? "" : ", ") + std::to_string(token);
    }
    return text;
}

} // namespace

const CLI::Validator not_an_option(
    [](const std::string& value) -> std::string {
        if (looks_like_option(value)) {
            // The message shows how to name a file beginning with a dash, because a "./" prefix
            // keeps the value from looking like an option.
            return "needs a value, not the option '" + value +
                   "' (a file whose name starts with '-' is written ./" + value + ")";
        }
        return {};
    },
    "");

const CLI::Validator module_file = file_check("cannot load the module");
const CLI::Validator scenario_file = file_check("cannot read the scenario file");

const CLI::Validator existing_directory(
    [](const std::string& path) -> std::string {
        if (const auto fault = input_directory_fault(path)) {
            return "cannot read the directory " + path + ": " + *fault;
        }
        return {};
    },
    "");

CLI::Validator whole_number(long long lowest, long long highest) {
    return CLI::Validator(
        [lowest, highest](const std::string& text) -> std::string {
            long long value = 0;
            // std::from_chars takes an optional minus sign but no plus sign or spaces. The end
            // check refuses trailing text such as "12abc", and a value too large for long long
            // fails with an error. With the range 1 to 3, "3" passes and "4" is refused.
            const auto [end, error] =
                std::from_chars(text.data(), text.data() + text.size(), value);
            if (error != std::errc() || end != text.data() + text.size() || value < lowest ||
                value > highest) {
                return "must be a whole number from " + std::to_string(lowest) + " to " +
                       std::to_string(highest) + ", not '" + text + "'";
            }
            return {};
        },
        "");
}

void add_text_capacity_option(CLI::App& command, std::uint32_t& capacity) {
    command
        .add_option("--text-capacity", capacity,
                    "capacity of each text buffer, NUL included (default 64)")
        ->type_name("N")
        ->check(whole_number(0, 1 << 20));
}

void add_scale_option(CLI::App& command, int& scale, const std::string& help) {
    command.add_option("--scale", scale, help)->type_name("N")->check(whole_number(1, 3));
}

void add_x87_precision_option(CLI::App& command, std::uint16_t& control_word) {
    // The map serves both the check and the setter. Because the check refuses any other string,
    // the .at lookup in the callback only receives one of the three keys.
    static const std::map<std::string, std::uint16_t> control_words = {
        {"24", x87_control_word_24}, {"53", x87_control_word_53}, {"64", x87_control_word_64}};
    command
        .add_option_function<std::string>(
            "--x87-precision",
            [&control_word](const std::string& bits) { control_word = control_words.at(bits); },
            "the precision of a 32-bit DLL's x87 arithmetic, as the host's\n"
            "thread sets it: 24, 53 (the Windows default) or 64")
        ->type_name("BITS")
        ->check(CLI::Validator(
            [](const std::string& bits) -> std::string {
                return control_words.contains(bits)
                           ? ""
                           : "must be 24, 53 or 64 bits, not '" + bits + "'";
            },
            ""));
}

const char* const scenario_help =
    "Scenario lines: 'var TOKEN VALUE', 'named NAME VALUE', 'click X Y', 'hold X Y REPEATS',\n"
    "'service ID', 'frames N', 'name LABEL', and 'at FRAME' before any of the first five to\n"
    "apply it before that panel update instead of the first. '#' starts a comment. The\n"
    "scenario options take effect in the order given.\n";

// Every option is kept as raw text, --frames included. scenario() turns each value into a scenario
// line, and the line's own reader checks it.
ScenarioOptions::ScenarioOptions(CLI::App& command) : command_(command) {
    command.add_option("--scenario", files_, "read a scenario file; may be given more than once")
        ->type_name("FILE")
        ->check(scenario_file);
    command.add_option("--var", vars_, "set a host variable before the first update")
        ->type_name("TOKEN=VALUE");
    command.add_option("--named", named_, "write a named variable before the first update")
        ->type_name("NAME=VALUE");
    command.add_option("--click", clicks_, "click at a gauge point before the first update")
        ->type_name("X,Y");
    command.add_option("--step", steps_, "any scenario line, e.g. --step 'at 3 click 30 240'")
        ->type_name("LINE");
    command.add_option("--frames", frames_, "run N panel updates (default 1)")->type_name("N");
}

Scenario ScenarioOptions::scenario() const {
    Scenario scenario;
    // Each option's values in the order given, and how many of each are taken so far.
    std::map<const CLI::Option*, std::size_t> taken;
    const auto next = [&](const CLI::Option* option, const std::vector<std::string>& values) {
        return values.at(taken[option]++);
    };
    for (const CLI::Option* option : command_.parse_order()) {
        const std::string& name = option->get_name();
        if (name == "--scenario") {
            const Scenario read = read_scenario_file(next(option, files_));
            scenario.steps.insert(scenario.steps.end(), read.steps.begin(), read.steps.end());
            // A scenario file's frame count replaces any count set before it, including one from
            // an earlier --frames. A --frames given later adds a line that sets the count again.
            scenario.frames = read.frames;
            // A file with no name leaves the name that came before it.
            if (!read.name.empty()) {
                scenario.name = read.name;
            }
        } else if (name == "--var") {
            const std::string value = next(option, vars_);
            // The second argument records where the step came from, as step->source in the
            // warnings below.
            scenario.add_line("var " + pair_words(value, '=', "--var"), "--var " + value);
        } else if (name == "--named") {
            const std::string value = next(option, named_);
            scenario.add_line("named " + pair_words(value, '=', "--named"), "--named " + value);
        } else if (name == "--click") {
            const std::string value = next(option, clicks_);
            scenario.add_line("click " + pair_words(value, ',', "--click"), "--click " + value);
        } else if (name == "--step") {
            const std::string value = next(option, steps_);
            scenario.add_line(value, "--step '" + value + "'");
        } else if (name == "--frames") {
            const std::string value = next(option, frames_);
            scenario.add_line("frames " + value, "--frames " + value);
        }
    }
    return scenario;
}

std::vector<std::filesystem::path> ScenarioOptions::files() const {
    // The paths are returned so a command can refuse an output that would overwrite one of its
    // inputs.
    return {files_.begin(), files_.end()};
}

void warn_of_late_steps(const std::string& command, const Scenario& scenario) {
    // Each step listed is named with its source, its panel update and the run's last update.
    for (const ScenarioStep* step : scenario.steps_after_last_frame()) {
        std::cerr << "panelhost " << command << ": warning: " << step->source
                  << ": the step is for panel update " << step->frame << ", but the run ends after "
                  << scenario.frames << "; it is not applied\n";
    }
}

void warn_of_unread_variables(const std::string& command, const Scenario& scenario,
                              const std::string& gauge, const std::set<std::uint32_t>& read) {
    // warned holds each token already reported, so a token set by several steps is reported once.
    std::set<std::uint32_t> warned;
    for (const ScenarioStep& step : scenario.steps) {
        // Short-circuiting means insert runs only for a var step, due within the run and not read.
        // A token is therefore marked only when it is actually warned about. Steps past the last
        // update are left to warn_of_late_steps.
        if (step.kind != ScenarioStep::Kind::var || step.frame > scenario.frames ||
            read.contains(step.token) || !warned.insert(step.token).second) {
            continue;
        }
        std::cerr << "panelhost " << command << ": warning: " << step.source << ": " << gauge
                  << " does not read host variable " << step.token << " ("
                  << (read.empty() ? "it reads none" : "it reads " + tokens_text(read)) << ")\n";
    }
}

std::set<std::uint32_t> tokens_read(const GaugeModule& module, const ScenarioRunner& runner) {
    std::set<std::uint32_t> tokens = source_tokens(module.elements());
    // The tokens the runner looked up while running are added to the elements' sources, so
    // variables read only through lookups also count as read.
    tokens.insert(runner.looked_up_tokens().begin(), runner.looked_up_tokens().end());
    // Token 0 is removed, so it never appears in the list of tokens the gauge reads.
    tokens.erase(0);
    return tokens;
}

std::filesystem::path built_modules_directory() {
    // The program's directory is left twice: a program at build/host/panelhost gives build/gauges.
    return this_program().parent_path().parent_path() / "gauges";
}

} // namespace host::cli
