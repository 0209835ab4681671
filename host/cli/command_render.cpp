#include "animation.h"
#include "command.h"
#include "errors.h"
#include "font_library.h"
#include "gauge_instance.h"
#include "gauge_module.h"
#include "gauge_renderer.h"
#include "module_resources.h"
#include "progress.h"
#include "scenario_runner.h"
#include "text_file.h"

#include <filesystem>
#include <optional>
#include <string>

namespace host::cli {

int run_render(const Arguments& arguments) {
    OptionReader options(arguments);
    std::optional<std::string> module_path;
    std::optional<std::string> output;
    std::optional<std::string> animation_file;
    int frames_per_second = default_frames_per_second;
    std::uint32_t text_capacity = 64;
    int scale = 1;
    Scenario scenario;
    while (!options.done()) {
        if (take_scenario_option(options, scenario)) {
            continue;
        }
        if (auto file = options.take("--output")) {
            output = file;
        } else if (auto file = options.take("--animate")) {
            animation_file = file;
        } else if (auto rate = options.take("--rate")) {
            frames_per_second = parse_count(*rate, "--rate", 1, max_frames_per_second);
        } else if (auto value = options.take("--scale")) {
            scale = parse_scale(*value);
        } else if (auto capacity = options.take("--text-capacity")) {
            text_capacity = parse_text_capacity(*capacity);
        } else if (auto plain = options.take_plain(); plain && !module_path) {
            module_path = plain;
        } else {
            options.unknown();
        }
    }
    if (!module_path) {
        throw UsageError("render needs a module file");
    }
    if (!output && !animation_file) {
        throw UsageError("render needs --output FILE.png or --animate FILE.webp");
    }
    if (animation_file && std::filesystem::path(*animation_file).extension() != ".webp") {
        throw UsageError("--animate writes an animated WebP picture: name it FILE.webp, not '" +
                         *animation_file + "'");
    }
    for (const std::optional<std::string>& file : {output, animation_file}) {
        if (file) {
            check_output_directory(*file);
        }
    }

    HostServices services;
    FontLibrary fonts(find_font_config());
    std::string png;
    std::string webp;
    {
        GaugeModule module(*module_path, services);
        const ModuleResources resources(module);
        const GaugeRenderer renderer(module, resources, fonts);
        GaugeInstance instance(module, services, text_capacity);
        ScenarioRunner runner(instance, services, nullptr);
        Progress progress("render");
        // An animation has one frame for each panel update.
        std::optional<Animation> animation;
        if (animation_file) {
            animation.emplace(renderer.width() * scale, renderer.height() * scale,
                              frames_per_second);
        }
        runner.start();
        runner.play(scenario, [&](int done, int total) {
            if (animation) {
                animation->add(renderer.draw(instance, scale));
            }
            progress.report("panel update " + std::to_string(done) + " of " +
                            std::to_string(total));
        });
        if (output) {
            png = renderer.draw(instance, scale).png();
        }
        if (animation) {
            webp = animation->encode();
        }
        runner.finish();
        progress.finish("drawn after " + std::to_string(runner.frames_run()) + " panel updates");
    }
    if (output) {
        write_file_whole(*output, png);
    }
    if (animation_file) {
        write_file_whole(*animation_file, webp);
    }
    return 0;
}

} // namespace host::cli
