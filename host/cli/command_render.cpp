/*
 * Plays one scenario on each named module and writes its last frame as a PNG picture, every panel
 * update's frame as an animated WebP picture, or both. define_render binds the options into a
 * shared RenderOptions and returns a closure that calls render once parsing is done. render works
 * out every output path with output_paths and checks each one against the input files before any
 * module is loaded, so a bad command line fails before any drawing is done. Each module is then
 * loaded, run and drawn in a scope of its own. Its files are written only after that scope has
 * closed.
 */
#include "animation.h"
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

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace host::cli {

namespace {

namespace fs = std::filesystem;

// Where each module's file goes: `output` itself for one module, or GAUGE`extension` in
// `output` when it is a directory. `option` names the option that gave it.
std::vector<fs::path> output_paths(const std::vector<std::string>& modules,
                                   const std::string& output, const std::string& option,
                                   const char* extension) {
    // The error code keeps is_directory from throwing. Any failure to look at `output` counts as
    // "not a directory", so the value is then taken as a file name.
    std::error_code ignored;
    if (!fs::is_directory(output, ignored)) {
        // A single file name can hold only one module's picture, so two or more modules need an
        // existing directory.
        if (modules.size() > 1) {
            throw UsageError(option + " " + output +
                             ": several modules are drawn into a directory, and there is no "
                             "directory " +
                             output);
        }
        return {output};
    }
    std::vector<fs::path> paths;
    // Maps each computed path to the module that claimed it. This catches two modules whose file
    // names share a stem: for example, a/speed.dll and b/speed.dll both give DIR/speed.png.
    std::map<fs::path, std::string> drawn_by;
    for (const std::string& module : modules) {
        // stem() drops the directory and the last extension, and concat appends `extension` with
        // no separator. So gauges/alt.dll with ".png" becomes OUTPUT/alt.png.
        const fs::path path = fs::path(output) / fs::path(module).stem().concat(extension);
        if (const auto [at, added] = drawn_by.emplace(path, module); !added) {
            throw UsageError(module + " and " + at->second + " would both be drawn into " +
                             path.string());
        }
        // paths keeps the order of `modules`, so render can look up each module's file by the
        // module's position.
        paths.push_back(path);
    }
    return paths;
}

// Filled by the options in define_render and read by render. scenario is emplaced there before
// parsing, so render may dereference it without a check.
struct RenderOptions {
    std::vector<std::string> modules;
    std::string output;
    std::string animation;
    int frames_per_second = default_frames_per_second;
    std::uint32_t text_capacity = 64;
    int scale = 1;
    std::uint16_t control_word = x87_control_word_53;
    std::optional<ScenarioOptions> scenario;
};

int render(const RenderOptions& options) {
    // At least one of the two outputs must be named. Either may be given alone, or both together.
    if (options.output.empty() && options.animation.empty()) {
        throw UsageError("render needs --output FILE.png or --animate FILE.webp");
    }
    const Scenario scenario = options.scenario->scenario();
    warn_of_late_steps("render", scenario);
    // inputs lists the scenario's files and every module. It is passed to every output check and
    // every write below.
    std::vector<fs::path> inputs = options.scenario->files();
    inputs.insert(inputs.end(), options.modules.begin(), options.modules.end());
    std::vector<fs::path> pictures;
    if (!options.output.empty()) {
        pictures = output_paths(options.modules, options.output, "--output", ".png");
    }
    std::vector<fs::path> animations;
    if (!options.animation.empty()) {
        animations = output_paths(options.modules, options.animation, "--animate", ".webp");
        // The extension is demanded only when --animate named a file. In that case output_paths
        // returned the option's value itself, so the first path equals it. Paths built inside a
        // directory already end in .webp.
        if (animations.front() == fs::path(options.animation) &&
            animations.front().extension() != ".webp") {
            throw UsageError("--animate writes an animated WebP picture: name it FILE.webp, "
                             "not '" +
                             options.animation + "'");
        }
    }
    // Every output path is checked before any module is loaded, so a refused path costs no
    // rendering.
    for (const std::vector<fs::path>* paths : {&pictures, &animations}) {
        for (const fs::path& path : *paths) {
            check_output_path(path, inputs);
        }
    }
    // lexically_normal makes out/./g.png and out/g.png compare equal, so the two options cannot
    // name one file by spelling it two ways.
    if (!pictures.empty() && !animations.empty() &&
        pictures.front().lexically_normal() == animations.front().lexically_normal()) {
        throw UsageError("--output and --animate both name " + pictures.front().string());
    }

    // One font library is shared by every module's renderer.
    FontLibrary fonts(find_font_config());
    Progress progress("render");
    const std::size_t count = options.modules.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& path = options.modules[i];
        // With several modules each progress line gets a prefix such as "b.dll (2 of 3): ". With
        // one module the prefix is empty.
        const std::string which =
            count > 1 ? path + " (" + std::to_string(i + 1) + " of " + std::to_string(count) + "): "
                      : "";
        // Results leave the inner scope through these variables, so the files are written after
        // the module, its instance and its runner are destroyed.
        std::string png;
        std::string webp;
        std::set<std::uint32_t> read;
        std::string gauge;
        {
            HostServices services;
            // Each module gets fresh host services. They are given the chosen x87 control word
            // before the module is loaded with them.
            services.set_x87_control_word(options.control_word);
            GaugeModule module(path, services);
            const ModuleResources resources(module);
            const GaugeRenderer renderer(module, resources, fonts);
            GaugeInstance instance(module, services, options.text_capacity);
            // nullptr: no trace is written while rendering.
            ScenarioRunner runner(instance, services, nullptr);
            // An animation has one frame for each panel update.
            std::optional<Animation> animation;
            if (!animations.empty()) {
                // The frame size is the gauge's size times the scale, the same size as every frame
                // that renderer.draw returns with that scale.
                animation.emplace(renderer.width() * options.scale,
                                  renderer.height() * options.scale, options.frames_per_second);
            }
            runner.start();
            // The callback runs once per panel update, with done counting up to total. It is the
            // only place animation frames are added.
            runner.play(scenario, [&](int done, int total) {
                if (animation) {
                    animation->add(renderer.draw(instance, options.scale));
                }
                progress.report(which + "panel update " + std::to_string(done) + " of " +
                                std::to_string(total));
            });
            if (!pictures.empty()) {
                // Drawn after play returns, so the still picture shows the state after the last
                // panel update.
                png = renderer.draw(instance, options.scale).png();
            }
            if (animation) {
                webp = animation->encode();
            }
            runner.finish();
            // Asked after finish, while the module and the runner are still alive.
            read = tokens_read(module, runner);
            gauge = module.name();
        }
        if (!pictures.empty()) {
            // pictures[i] and animations[i] belong to module i, because output_paths keeps the
            // modules' order.
            write_output_file(pictures[i], png, inputs);
        }
        if (!animations.empty()) {
            write_output_file(animations[i], webp, inputs);
        }
        warn_of_unread_variables("render", scenario, gauge, read);
    }
    // The count is the scenario's frame count, the same for every module.
    progress.finish("drew " + std::to_string(count) + (count == 1 ? " gauge" : " gauges") +
                    " after " + std::to_string(scenario.frames) + " panel updates");
    return 0;
}

} // namespace

CommandRun define_render(CLI::App& command) {
    // The options live in a shared_ptr, so the returned closure keeps them alive. CLI11 writes
    // into them while parsing, before the closure runs.
    auto options = std::make_shared<RenderOptions>();
    command
        .add_option("--output", options->output,
                    "the picture of the last frame to write, or an existing\n"
                    "directory to write each module's picture into")
        ->type_name("FILE.png|DIR");
    command
        .add_option("--animate", options->animation,
                    "the animation to write: one frame per panel update,\n"
                    "lossless, looping; or an existing directory to write each\n"
                    "module's animation into")
        ->type_name("FILE.webp|DIR");
    command
        .add_option("--rate", options->frames_per_second,
                    "frames a second of the animation, 1 to " +
                        std::to_string(max_frames_per_second) + " (default " +
                        std::to_string(default_frames_per_second) + ")")
        ->type_name("N")
        ->check(whole_number(1, max_frames_per_second));
    add_scale_option(command, options->scale,
                     "draw at 1, 2 or 3 times the gauge's size (default 1): the\n"
                     "geometry is scaled, the bitmaps' pixels stay sharp");
    add_text_capacity_option(command, options->text_capacity);
    add_x87_precision_option(command, options->control_word);
    options->scenario.emplace(command);
    // required: at least one MODULE. module_file checks each name as it is parsed.
    command.add_option("MODULE", options->modules, "the module files")
        ->required()
        ->check(module_file);
    command.footer(scenario_help);
    return [options] { return render(*options); };
}

} // namespace host::cli
