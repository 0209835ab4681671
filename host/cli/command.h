// The commands of the stand-in host's command line, read by CLI11, and what they share.
//
// Each command is a `define` function that gives the command its help text and options and
// returns what runs it once they are read. An option is one line in its command's define
// function; options several commands share are added by the functions below. A command adds
// its arguments after its options: CLI11 checks values in that order, so that a fault in an
// option ("--json --level 1", which leaves "1" over) is the one reported.
#pragma once

#include "gauge_module.h"
#include "scenario.h"
#include "scenario_runner.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace host::cli {

// What runs a command once its options are read; returns the exit code.
using CommandRun = std::function<int()>;

struct Command {
    const char* name;
    const char* summary;
    // The usage lines and the paragraph that describes the command, above its options.
    const char* help;
    CommandRun (*define)(CLI::App& command);
};

// Every command, in the order `help` lists them.
const std::vector<Command>& commands();

CommandRun define_info(CLI::App& command);
CommandRun define_run(CLI::App& command);
CommandRun define_render(CLI::App& command);
CommandRun define_sheet(CLI::App& command);
CommandRun define_serve(CLI::App& command);
CommandRun define_validate(CLI::App& command);

// Checks on the values of options and arguments, each refusing with a message that names the
// value and its fault.
//
// A value that is an option of its own: "--output --frames 3" would otherwise write a file
// named "--frames". Added by the command line to every option that takes a value.
extern const CLI::Validator not_an_option;
// A module file: an existing regular file (a symbolic link is followed).
extern const CLI::Validator module_file;
// A scenario file, likewise.
extern const CLI::Validator scenario_file;
// An existing directory.
extern const CLI::Validator existing_directory;
// A whole number from `lowest` to `highest`.
CLI::Validator whole_number(long long lowest, long long highest);

// --text-capacity N (default 64).
void add_text_capacity_option(CLI::App& command, std::uint32_t& capacity);
// --scale N: 1, 2 or 3.
void add_scale_option(CLI::App& command, int& scale, const std::string& help);
// --x87-precision BITS: 24, 53 (the Windows default) or 64, as the x87 control word it sets
// for modules on the emulator (x87_precision.h).
void add_x87_precision_option(CLI::App& command, std::uint16_t& control_word);

// The options that build a scenario: --scenario FILE, --var TOKEN=VALUE, --named NAME=VALUE,
// --click X,Y, --step LINE and --frames N, taken in the order given.
class ScenarioOptions {
  public:
    explicit ScenarioOptions(CLI::App& command);

    // The scenario they give. Throws UsageError for a line it cannot read.
    Scenario scenario() const;
    // The scenario files named: inputs, which no output may overwrite.
    std::vector<std::filesystem::path> files() const;

  private:
    CLI::App& command_;
    std::vector<std::string> files_;
    std::vector<std::string> vars_;
    std::vector<std::string> named_;
    std::vector<std::string> clicks_;
    std::vector<std::string> steps_;
    std::vector<std::string> frames_;
};

// What the scenario options add to a command's help.
extern const char* const scenario_help;

// Warns on standard error, naming the command, of each step of `scenario` for a panel update
// after its last: it never happens.
void warn_of_late_steps(const std::string& command, const Scenario& scenario);

// Warns on standard error of each host variable the scenario sets that the gauge does not read.
// `read` is every token it reads: its elements' sources and the tokens it looked up as it ran.
void warn_of_unread_variables(const std::string& command, const Scenario& scenario,
                              const std::string& gauge, const std::set<std::uint32_t>& read);

// Every host variable the gauge reads, by token: its elements' sources and the tokens it looked
// up as it ran.
std::set<std::uint32_t> tokens_read(const GaugeModule& module, const ScenarioRunner& runner);

// Where the build puts the gauge modules: gauges/ beside the program's directory.
std::filesystem::path built_modules_directory();

} // namespace host::cli
