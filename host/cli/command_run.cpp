/*
 * Plays a scenario on one module and writes a trace of JSON lines to a file, or to standard output
 * for "-". The returned closure opens the output first, then runs the module in a scope of its own
 * with a TraceWriter on the output's stream. It commits the output only after that scope closes,
 * so the trace writer, runner and module are all gone first.
 */
#include "command.h"
#include "gauge_instance.h"
#include "gauge_module.h"
#include "output_file.h"
#include "progress.h"
#include "scenario_runner.h"

#include <optional>

namespace host::cli {

CommandRun define_run(CLI::App& command) {
    struct Options {
        std::string module;
        std::string output = "-";
        std::uint32_t text_capacity = 64;
        std::uint16_t control_word = x87_control_word_53;
        std::optional<ScenarioOptions> scenario;
    };
    auto options = std::make_shared<Options>();
    command
        .add_option("--output", options->output,
                    "write the trace to FILE instead of standard output ('-')")
        ->type_name("FILE");
    add_text_capacity_option(command, options->text_capacity);
    add_x87_precision_option(command, options->control_word);
    options->scenario.emplace(command);
    command.add_option("MODULE", options->module, "the module file")
        ->required()
        ->check(module_file);
    command.footer(scenario_help);
    return [options] {
        const Scenario scenario = options->scenario->scenario();
        warn_of_late_steps("run", scenario);
        std::vector<std::filesystem::path> inputs = options->scenario->files();
        // The module joins the scenario's files as an input that the output is opened against.
        inputs.emplace_back(options->module);
        // The trace is written line by line as the gauge runs, never held whole.
        OutputFile output(options->output, inputs);
        std::set<std::uint32_t> read;
        std::string gauge;
        {
            HostServices services;
            services.set_x87_control_word(options->control_word);
            GaugeModule module(options->module, services);
            GaugeInstance instance(module, services, options->text_capacity);
            TraceWriter trace(output.stream());
            ScenarioRunner runner(instance, services, &trace);
            Progress progress("run");
            runner.start();
            runner.play(scenario, [&](int done, int total) {
                // Called on every panel update, so the output's state is looked at while the run
                // goes, not only at commit.
                output.check();
                progress.report("panel update " + std::to_string(done) + " of " +
                                std::to_string(total));
            });
            runner.finish();
            // Reports the runner's own count of updates run.
            progress.finish("ran " + std::to_string(runner.frames_run()) + " panel updates");
            read = tokens_read(module, runner);
            gauge = module.name();
        }
        // Runs after the inner scope has ended, so nothing writes into the stream any more.
        output.commit();
        warn_of_unread_variables("run", scenario, gauge, read);
        return 0;
    };
}

} // namespace host::cli
