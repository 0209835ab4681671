// panelhost: the stand-in panel host's command line.
#include "command.h"
#include "errors.h"
#include "output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>

namespace host::cli {

// Built once on the first call and shared by command_list, is_command and CommandLine. render,
// sheet and serve are in it only when PANELHOST_DRAWS is defined; otherwise is_command calls them
// unknown.
const std::vector<Command>& commands() {
    static const std::vector<Command> table = {
        {.name = "info",
         .summary = "show a module's records: header, elements, mouse rectangles, bitmaps",
         .help = "usage: panelhost info MODULE... [--json]\n"
                 "\n"
                 "Loads each MODULE and prints its records as a table, or as JSON with --json\n"
                 "(an array of them when several modules are named).\n",
         .define = define_info},
        {.name = "run",
         .summary = "run a gauge through a scenario and trace what happens as JSON lines",
         .help = "usage: panelhost run MODULE [OPTIONS]\n"
                 "\n"
                 "Loads MODULE, installs and initialises its gauge, runs the scenario's panel\n"
                 "updates, kills the gauge and unloads it. Prints one JSON object a line, as the\n"
                 "run goes: each service sent, each call into the host, each click, and after\n"
                 "every update each element's values, text and draw flags and the named\n"
                 "variables.\n",
         .define = define_run},
#ifdef PANELHOST_DRAWS
        {.name = "render",
         .summary = "draw a gauge after a scenario's panel updates, as a PNG picture",
         .help = "usage: panelhost render MODULE [OPTIONS] --output FILE.png\n"
                 "       panelhost render MODULE [OPTIONS] --animate FILE.webp\n"
                 "       panelhost render MODULE... [OPTIONS] --output DIRECTORY\n"
                 "\n"
                 "Loads MODULE, installs and initialises its gauge, runs the scenario's panel\n"
                 "updates (so that counters advance), draws the last frame as the panel system\n"
                 "draws it and writes it as a PNG picture; or draws every panel update's frame\n"
                 "and writes them as an animated WebP picture. Each file is written whole or not\n"
                 "at all. With an existing DIRECTORY as the output (or the animation), each\n"
                 "module's picture is written into it as GAUGE.png (GAUGE.webp), GAUGE being the\n"
                 "module's file name without its extension.\n",
         .define = define_render},
        {.name = "sheet",
         .summary = "draw several gauges under their scenarios on one labelled contact sheet",
         .help = "usage: panelhost sheet --output FILE.png [OPTIONS] CELL...\n"
                 "\n"
                 "Each CELL is MODULE or MODULE:SCENARIO_FILE: the module's gauge after the\n"
                 "scenario's panel updates, labelled with the gauge's name, the scenario's name\n"
                 "(or its file's) and the values it sets. Cells are laid out in rows.\n",
         .define = define_sheet},
        {.name = "serve",
         .summary = "serve a live page on which gauges run and are worked in a browser",
         .help = "usage: panelhost serve [MODULE|DIRECTORY...] [OPTIONS]\n"
                 "\n"
                 "Loads the modules into one host, installs and initialises each gauge and runs\n"
                 "its panel updates, and serves a page on which every gauge is drawn live: a\n"
                 "slider and a number for each host variable it reads, its named variables, the\n"
                 "key events it sends, clicks on its knobs, run and pause. A DIRECTORY stands for\n"
                 "every module in it and below it; with no MODULE, every gauge module built\n"
                 "beside the program is served. A file that cannot be served is listed with its\n"
                 "fault, and the others are served. A served file that a build replaces is\n"
                 "reloaded, the host's variables and the page kept; a new file that cannot be\n"
                 "served is shown with its fault while the last good one runs on. Prints the\n"
                 "page's address. Ctrl-C stops: every gauge is killed and its module unloaded.\n",
         .define = define_serve},
#endif
        {.name = "validate",
         .summary = "drive modules through every state with hostile inputs and report faults",
         .help =
             "usage: panelhost validate [OPTIONS] MODULE...\n"
             "       panelhost validate [OPTIONS] --all | --modules-in DIR\n"
             "\n"
             "Loads each module and drives its gauge through every state many times, and\n"
             "reports each check with its figures and the faults it found. The groups:\n"
             "  lifecycle               load, full lifecycle and unload, again and again, with\n"
             "  lifecycle-no-sound      the test double of \"GaugeSound\" found, absent, lacking\n"
             "  lifecycle-no-terminate  TerminateSounds, or loaded by another module; afterwards\n"
             "  lifecycle-shared-sound  its loads and releases balance and no name is published\n"
             "  orders                  kill before install, two installs, updates before\n"
             "                          initialise, draws before any update, service ids from\n"
             "                          the whole 32-bit range, several instances of one module\n"
             "  values                  hostile host values and named-variable writes between\n"
             "                          calls (each frame drawn, where this host draws)\n"
             "  clicks                  clicks over and around the gauge, on box edges and gaps\n"
             "  text                    text buffers from 1 byte up, behind a guard pattern\n"
             "After every call it checks the lit flag, the stored draw flags, the text writes,\n"
             "what mouse functions return, and the gauge's own rules. Each group runs in a\n"
             "process of its own, so a crash is reported as that group's failure. Exits with 1\n"
             "when any check fails.\n",
         .define = define_validate},
    };
    return table;
}

namespace {

const char* const program_usage = "usage: panelhost COMMAND [ARGUMENTS]\n"
                                  "       panelhost --version\n";

const char* const program_help =
    "\n"
    "The stand-in panel host: loads gauge modules and drives them as the panel system does.\n";

const char* const program_footer =
    "'panelhost help COMMAND' or 'panelhost COMMAND --help' shows a command's options.\n"
    "Exit codes: 0 done, 1 failed (a module that cannot be used, a check that failed, a file\n"
    "that cannot be written), 2 a bad command line.\n";

// Returned for every bad command line, including an unknown help topic and a UsageError from a
// command.
constexpr int usage_exit = 2;

// A command's help: its own usage and description, then the options CLI11 lists.
class CommandHelp : public CLI::Formatter {
  public:
    explicit CommandHelp(std::string text) : text_(std::move(text)) {
        // Renames CLI11's "Positionals" heading to "arguments" and blanks the REQUIRED marker.
        // Options are printed in 26-character columns.
        label("Positionals", "arguments");
        label("REQUIRED", "");
        column_width(26);
    }
    std::string make_help(const CLI::App* app, std::string,
                          CLI::AppFormatMode mode) const override {
        // The command's own text comes first, then its arguments, its option groups and CLI11's
        // footer. The name CLI11 passes in is ignored.
        return text_ + make_positionals(app) + make_groups(app, mode) + "\n" + make_footer(app);
    }

  private:
    std::string text_;
};

std::string command_list() {
    std::ostringstream out;
    out << "\ncommands:\n";
    for (const Command& command : commands()) {
        // Pads each name to 10 columns so the summaries line up: "validate" gets 2 spaces, "run"
        // gets 7.
        out << "  " << command.name << std::string(10 - std::strlen(command.name), ' ')
            << command.summary << '\n';
    }
    // help is not in the table, so its line is added by hand.
    out << "  help      show help for a command\n";
    return out.str();
}

class ProgramHelp : public CLI::Formatter {
  public:
    std::string make_help(const CLI::App*, std::string, CLI::AppFormatMode) const override {
        // The same text for every call: usage, description, the command list and the footer.
        return std::string(program_usage) + program_help + command_list() + "\n" + program_footer;
    }
};

// The command line: every command with its options, and what runs the one chosen.
struct CommandLine {
    CLI::App app{"", "panelhost"};
    // Pairs each subcommand with the closure its define function returned. Those closures hold the
    // options that parsing fills.
    std::vector<std::pair<CLI::App*, CommandRun>> runs;
    std::string help_topic;
    // Kept so that run() can tell the help subcommand apart from the table's commands.
    CLI::App* help = nullptr;

    CommandLine() {
        app.formatter(std::make_shared<ProgramHelp>());
        app.set_help_flag("-h,--help", "show this help");
        app.set_version_flag("--version", std::string("panelhost ") + PANELHOST_VERSION);
        // Parsing fails unless exactly one command is given.
        app.require_subcommand(1);
        // Paths start with '/' on Linux and under wine: never options.
        app.allow_windows_style_options(false);
        for (const Command& command : commands()) {
            CLI::App* sub = app.add_subcommand(command.name, command.summary);
            sub->formatter(std::make_shared<CommandHelp>(command.help));
            // Set before define adds the options, because CLI11's option defaults apply only to
            // options added afterwards.
            sub->option_defaults()->group("options");
            sub->set_help_flag("-h,--help", "show this help");
            runs.emplace_back(sub, command.define(*sub));
            // Runs after define, so it sees every option the command added.
            tighten_options(*sub);
        }
        help = app.add_subcommand("help", "show help for a command");
        help->add_option("COMMAND", help_topic, "the command");
        help->formatter(std::make_shared<CommandHelp>("usage: panelhost help [COMMAND]\n"));
    }

    // Each option given twice keeps its last value; an option that takes values takes one
    // each time it is given (never the arguments after it) and never takes another option.
    // Arguments are shown by their names alone.
    static void tighten_options(CLI::App& command) {
        for (CLI::Option* option : command.get_options()) {
            if (option->get_positional()) {
                // Positional arguments lose their type name, so they show as MODULE alone.
                option->type_name("");
            }
            // Positionals and flags (options taking no values) are skipped. Only options that take
            // values are tightened.
            if (!option->nonpositional() || option->get_expected_max() == 0 ||
                option->get_type_size_max() == 0) {
                continue;
            }
            option->allow_extra_args(false)->check(not_an_option);
            // Only single-item options keep the last value. Options such as --group, which collect
            // into a vector, still gather every value given.
            if (option->get_items_expected_max() == 1) {
                option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
            }
        }
    }

    // The command given, once the command line is read (even in part).
    CLI::App* chosen() const {
        // Empty when parsing stopped before a command name, for example at "panelhost --bogus".
        const std::vector<CLI::App*> given = app.get_subcommands();
        return given.empty() ? nullptr : given.front();
    }

    int run_help() const {
        // "panelhost help" alone prints the program's help.
        if (help_topic.empty()) {
            std::cout << app.help();
            return 0;
        }
        // Only table commands are in runs, so "panelhost help help" gets the unknown-command
        // message.
        for (const auto& [sub, run] : runs) {
            if (sub->get_name() == help_topic) {
                std::cout << sub->help();
                return 0;
            }
        }
        std::cerr << "panelhost help: unknown command '" << help_topic << "'\n";
        return usage_exit;
    }
};

bool is_command(const std::string& name) {
    for (const Command& command : commands()) {
        if (name == command.name) {
            return true;
        }
    }
    // help is not in the table, so it is matched here by name.
    return name == "help";
}

// Writes out what is still buffered for standard output: a full disk or a closed pipe behind it
// is a failure, not a success.
bool flush_standard_output() {
    std::cout.flush();
    // std::cout is flushed first, then stdio's own buffer. ferror also catches an earlier failed
    // write even when this flush succeeds.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0 || !std::cout) {
        std::cerr << "panelhost: cannot write standard output: " << std::strerror(errno) << '\n';
        return false;
    }
    return true;
}

int run(int argc, char** argv) {
    // With no arguments, the usage and the command list go to standard error and the exit code is
    // 2.
    if (argc < 2) {
        std::cerr << program_usage << command_list()
                  << "\n'panelhost help' or 'panelhost --help' says more.\n";
        return usage_exit;
    }
    // A first word that is neither an option nor a known command is refused before CLI11 parses
    // it, with a shorter message. Words starting with "-", such as --version, are left to CLI11.
    if (const std::string first = argv[1]; !first.starts_with("-") && !is_command(first)) {
        std::cerr << "panelhost: unknown command '" << first << "'; see 'panelhost help'\n";
        return usage_exit;
    }
    CommandLine line;
    try {
        line.app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // --help after a command shows that command's help; before any command it shows the
        // program's help.
        std::cout << (line.chosen() != nullptr ? line.chosen()->help() : line.app.help());
        return 0;
    } catch (const CLI::CallForVersion&) {
        std::cout << line.app.version() << '\n';
        return 0;
    } catch (const CLI::ParseError& error) {
        const CLI::App* sub = line.chosen();
        const std::string name = sub != nullptr ? sub->get_name() : "";
        // The message names the command when one was read, and points to its help.
        std::cerr << "panelhost" << (name.empty() ? "" : " " + name) << ": " << error.what()
                  << "\nsee 'panelhost help" << (name.empty() ? "" : " " + name) << "'\n";
        return usage_exit;
    }
    CLI::App* sub = line.chosen();
    // The help subcommand has no closure in runs, so it is answered here.
    if (sub == line.help) {
        return line.run_help();
    }
    for (const auto& [command, run] : line.runs) {
        if (command != sub) {
            continue;
        }
        try {
            // Runs only after parsing succeeded, so the options the closure reads hold their
            // parsed values.
            return run();
        } catch (const UsageError& error) {
            std::cerr << "panelhost " << sub->get_name() << ": " << error.what() << "\n"
                      << "see 'panelhost help " << sub->get_name() << "'\n";
            return usage_exit;
        } catch (const std::exception& error) {
            std::cerr << "panelhost " << sub->get_name() << ": " << error.what() << '\n';
            return 1;
        }
    }
    // Reached only when the chosen command has no entry in runs.
    return usage_exit;
}

} // namespace

} // namespace host::cli

int main(int argc, char** argv) {
    const int code = host::cli::run(argc, argv);
    // Standard output is flushed after every command, including help and version output.
    if (!host::cli::flush_standard_output()) {
        // A failed flush turns success into 1 but keeps any non-zero code, so a usage error still
        // exits with 2.
        return code == 0 ? 1 : code;
    }
    return code;
}
