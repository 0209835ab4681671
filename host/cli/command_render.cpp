#include "command.h"
#include "errors.h"
#include "font_library.h"
#include "gauge_instance.h"
#include "gauge_module.h"
#include "gauge_renderer.h"
#include "module_resources.h"
#include "output_file.h"
#include "progress.h"
#include "scenario_runner.h"

#include <map>
#include <optional>

namespace host::cli {

namespace {

namespace fs = std::filesystem;

// Where each module's picture goes: `output` itself for one module, or GAUGE.png in `output`
// when it is a directory.
std::vector<fs::path> picture_paths(const std::vector<std::string>& modules,
                                    const std::string& output) {
    std::error_code ignored;
    if (!fs::is_directory(output, ignored)) {
        if (modules.size() > 1) {
            throw UsageError("--output " + output +
                             ": several modules are drawn into a directory, and there is no "
                             "directory " +
                             output);
        }
        return {output};
    }
    std::vector<fs::path> pictures;
    std::map<fs::path, std::string> drawn_by;
    for (const std::string& module : modules) {
        const fs::path picture = fs::path(output) / fs::path(module).stem().concat(".png");
        if (const auto [at, added] = drawn_by.emplace(picture, module); !added) {
            throw UsageError(module + " and " + at->second + " would both be drawn into " +
                             picture.string());
        }
        pictures.push_back(picture);
    }
    return pictures;
}

} // namespace

CommandRun define_render(CLI::App& command) {
    struct Options {
        std::vector<std::string> modules;
        std::string output;
        std::uint32_t text_capacity = 64;
        int scale = 1;
        std::optional<ScenarioOptions> scenario;
    };
    auto options = std::make_shared<Options>();
    command
        .add_option("--output", options->output,
                    "the picture to write, or an existing directory to write\n"
                    "each module's picture into")
        ->type_name("FILE.png|DIR")
        ->required();
    add_scale_option(command, options->scale,
                     "draw at 1, 2 or 3 times the gauge's size (default 1): the\n"
                     "geometry is scaled, the bitmaps' pixels stay sharp");
    add_text_capacity_option(command, options->text_capacity);
    options->scenario.emplace(command);
    command.add_option("MODULE", options->modules, "the module files")
        ->required()
        ->check(module_file);
    command.footer(scenario_help);
    return [options] {
        const Scenario scenario = options->scenario->scenario();
        warn_of_late_steps("render", scenario);
        std::vector<fs::path> inputs = options->scenario->files();
        inputs.insert(inputs.end(), options->modules.begin(), options->modules.end());
        const std::vector<fs::path> pictures = picture_paths(options->modules, options->output);
        for (const fs::path& picture : pictures) {
            check_output_path(picture, inputs);
        }

        FontLibrary fonts(find_font_config());
        Progress progress("render");
        const std::size_t count = options->modules.size();
        for (std::size_t i = 0; i < count; ++i) {
            const std::string& path = options->modules[i];
            const std::string which = count > 1 ? path + " (" + std::to_string(i + 1) + " of " +
                                                      std::to_string(count) + "): "
                                                : "";
            std::string png;
            std::set<std::uint32_t> read;
            std::string gauge;
            {
                HostServices services;
                GaugeModule module(path, services);
                const ModuleResources resources(module);
                const GaugeRenderer renderer(module, resources, fonts);
                GaugeInstance instance(module, services, options->text_capacity);
                ScenarioRunner runner(instance, services, nullptr);
                runner.start();
                runner.play(scenario, [&](int done, int total) {
                    progress.report(which + "panel update " + std::to_string(done) + " of " +
                                    std::to_string(total));
                });
                png = renderer.draw(instance, options->scale).png();
                runner.finish();
                read = tokens_read(module, runner);
                gauge = module.name();
            }
            write_output_file(pictures[i], png, inputs);
            warn_of_unread_variables("render", scenario, gauge, read);
            progress.report("wrote " + pictures[i].string());
        }
        progress.finish("drew " + std::to_string(count) + (count == 1 ? " picture" : " pictures") +
                        " after " + std::to_string(scenario.frames) + " panel updates");
        return 0;
    };
}

} // namespace host::cli
