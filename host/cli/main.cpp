// panelhost: the stand-in panel host's command line.
#include "command.h"
#include "errors.h"

#include <cstring>
#include <iostream>

namespace host::cli {

namespace {

const char* program_help =
    "usage: panelhost COMMAND [ARGUMENTS]\n"
    "\n"
    "The stand-in panel host: loads gauge modules and drives them as the panel system does.\n"
    "\n"
    "commands:\n";

int run_help(const Arguments& arguments);

} // namespace

const std::vector<Command>& commands() {
    static const std::vector<Command> table = {
        {.name = "info",
         .summary = "show a module's records: header, elements, mouse rectangles, bitmaps",
         .help = "usage: panelhost info MODULE [--json]\n"
                 "\n"
                 "Loads MODULE and prints its records as a table, or as JSON with --json.\n",
         .run = run_info},
        {.name = "run",
         .summary = "run a gauge through a scenario and trace what happens as JSON lines",
         .help =
             "usage: panelhost run MODULE [OPTIONS]\n"
             "\n"
             "Loads MODULE, installs and initialises its gauge, runs the scenario's panel\n"
             "updates, kills the gauge and unloads it. Prints one JSON object a line: each\n"
             "service sent, each call into the host, each click, and after every update each\n"
             "element's values, text and draw flags and the named variables.\n"
             "\n"
             "options:\n"
             "  --output FILE         write the trace to FILE instead of standard output\n"
             "  --text-capacity N     capacity of each text buffer, NUL included (default 64)\n",
         .run = run_run},
#ifdef PANELHOST_DRAWS
        {.name = "render",
         .summary = "draw a gauge after a scenario's panel updates, as a PNG picture",
         .help =
             "usage: panelhost render MODULE [OPTIONS] --output FILE.png\n"
             "       panelhost render MODULE [OPTIONS] --animate FILE.webp\n"
             "\n"
             "Loads MODULE, installs and initialises its gauge, runs the scenario's panel\n"
             "updates (so that counters advance), draws the last frame as the panel system\n"
             "draws it and writes it as a PNG picture; or draws every panel update's frame\n"
             "and writes them as an animated WebP picture. Each file is written whole or not\n"
             "at all.\n"
             "\n"
             "options:\n"
             "  --output FILE.png     the picture of the last frame to write\n"
             "  --animate FILE.webp   the animation to write: one frame per panel update,\n"
             "                        lossless, looping\n"
             "  --rate N              frames a second of the animation, 1 to 60 (default 18)\n"
             "  --scale N             draw at 1, 2 or 3 times the gauge's size (default 1):\n"
             "                        the geometry is scaled, the bitmaps' pixels stay sharp\n"
             "  --text-capacity N     capacity of each text buffer, NUL included (default 64)\n",
         .run = run_render},
        {.name = "sheet",
         .summary = "draw several gauges under their scenarios on one labelled contact sheet",
         .help =
             "usage: panelhost sheet --output FILE.png [OPTIONS] CELL...\n"
             "\n"
             "Each CELL is MODULE or MODULE:SCENARIO_FILE: the module's gauge after the\n"
             "scenario's panel updates, labelled with the gauge's name, the scenario's name\n"
             "(or its file's) and the values it sets. Cells are laid out in rows.\n"
             "\n"
             "options:\n"
             "  --output FILE.png     the picture to write\n"
             "  --scale N             draw at 1, 2 or 3 times the gauges' size (default 1)\n"
             "  --columns N           cells in a row (default: up to 4)\n"
             "  --text-capacity N     capacity of each text buffer, NUL included (default 64)\n",
         .run = run_sheet},
        {.name = "serve",
         .summary = "serve a live page on which gauges run and are worked in a browser",
         .help =
             "usage: panelhost serve [MODULE|DIRECTORY...] [OPTIONS]\n"
             "\n"
             "Loads the modules into one host, installs and initialises each gauge and runs\n"
             "its panel updates, and serves a page on which every gauge is drawn live: a slider\n"
             "and a number for each host variable it reads, its named variables, the key\n"
             "events it sends, clicks on its knobs, run and pause. A DIRECTORY stands for every\n"
             "module in it and below it; with no MODULE, every gauge module built beside the\n"
             "program is served. A file that cannot be served is listed with its fault, and the\n"
             "others are served. A served file that a build replaces is reloaded, the host's\n"
             "variables and the page kept; a new file that cannot be served is shown with its\n"
             "fault while the last good one runs on. Prints the page's address. Ctrl-C stops:\n"
             "every gauge is killed and its module unloaded.\n"
             "\n"
             "options:\n"
             "  --port N              the port to serve on (default 8080; 0 picks a free one)\n"
             "  --bind ADDRESS        the address to serve on (default 127.0.0.1: this machine\n"
             "                        only; any other lets other machines work the gauges)\n"
             "  --scale N             draw at 1, 2 or 3 times the gauges' size (default 2)\n"
             "  --rate N              panel updates a second each gauge starts with, 1 to 60\n"
             "                        (default 18)\n"
             "  --text-capacity N     capacity of each text buffer, NUL included (default 64)\n",
         .run = run_serve},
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
             "when any check fails.\n"
             "\n"
             "options:\n"
             "  --level N             1 quick, 2 thorough, 3 strictest (default): hundreds of\n"
             "                        cycles, every pixel clicked, buffers up to 330 bytes\n"
             "  --group NAME          run only this group; may be given more than once\n"
             "  --all                 every module built beside this program (../gauges)\n"
             "  --modules-in DIR      every module in DIR and below (on Linux also 32-bit DLLs)\n"
             "  --seed N              seed of the random inputs (default 1)\n"
             "  --sound-doubles DIR   where the \"GaugeSound\" test doubles are (default: sound/\n"
             "                        beside this program)\n"
             "  --json FILE           also write the whole report as JSON\n"
             "  --child-report FILE   (used by validate itself) run one group in this process\n"
             "                        and write its report to FILE\n",
         .run = run_validate},
        {.name = "help",
         .summary = "show help for a command",
         .help = "usage: panelhost help [COMMAND]\n",
         .run = run_help},
    };
    return table;
}

namespace {

void print_command_help(const Command& command) {
    std::cout << command.help;
    if (std::strcmp(command.name, "run") == 0 || std::strcmp(command.name, "render") == 0) {
        std::cout << x87_precision_help << scenario_options_help;
    }
}

int run_help(const Arguments& arguments) {
    if (!arguments.empty()) {
        for (const Command& command : commands()) {
            if (arguments[0] == command.name) {
                print_command_help(command);
                return 0;
            }
        }
        throw UsageError("unknown command '" + arguments[0] + "'");
    }
    std::cout << program_help;
    for (const Command& command : commands()) {
        std::cout << "  " << command.name << std::string(10 - std::strlen(command.name), ' ')
                  << command.summary << '\n';
    }
    std::cout
        << "\n'panelhost help COMMAND' or 'panelhost COMMAND --help' shows a command's options.\n";
    return 0;
}

} // namespace

} // namespace host::cli

int main(int argc, char** argv) {
    using namespace host::cli;
    const Arguments arguments(argv + 1, argv + argc);
    if (arguments.empty() || arguments[0] == "--help" || arguments[0] == "-h") {
        return run_help({});
    }
    for (const Command& command : commands()) {
        if (arguments[0] != command.name) {
            continue;
        }
        const Arguments rest(arguments.begin() + 1, arguments.end());
        if (!rest.empty() && (rest[0] == "--help" || rest[0] == "-h")) {
            print_command_help(command);
            return 0;
        }
        try {
            return command.run(rest);
        } catch (const host::UsageError& error) {
            std::cerr << "panelhost " << command.name << ": " << error.what() << "\n"
                      << "see 'panelhost help " << command.name << "'\n";
            return 2;
        } catch (const std::exception& error) {
            std::cerr << "panelhost " << command.name << ": " << error.what() << '\n';
            return 1;
        }
    }
    std::cerr << "panelhost: unknown command '" << arguments[0] << "'; see 'panelhost help'\n";
    return 2;
}
