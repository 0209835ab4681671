/*
 * Draws several modules, each after its own scenario, as labelled cells on one PNG contact sheet.
 * Each CELL argument is parsed into a CellRequest, and its scenario file is read at once. Every
 * module and scenario file joins the input list, which is checked against the output path before
 * anything is drawn. draw_cell then loads, runs and draws each module in turn with fresh host
 * services. contact_sheet lays the cells out, and the result is written as one file.
 */
#include "command.h"
#include "contact_sheet.h"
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
#include <optional>

namespace host::cli {

namespace {

// One cell as given on the command line: MODULE or MODULE:SCENARIO_FILE.
struct CellRequest {
    std::string module;
    std::optional<std::string> scenario_file;
    Scenario scenario;
};

CellRequest parse_cell(const std::string& text) {
    CellRequest cell;
    // rfind splits at the last colon, so colons earlier in the module's path are kept. A colon
    // first or last, as in ":s.json" or "g.dll:", is refused below.
    const std::size_t colon = text.rfind(':');
    if (colon != std::string::npos && colon > 0 && colon + 1 < text.size()) {
        cell.module = text.substr(0, colon);
        cell.scenario_file = text.substr(colon + 1);
    } else if (colon != std::string::npos) {
        throw UsageError("a cell is MODULE or MODULE:SCENARIO_FILE, not '" + text + "'");
    } else {
        cell.module = text;
    }
    // Each module is checked while parsing its cell, before any scenario file is read.
    if (const std::string fault = module_file(cell.module); !fault.empty()) {
        throw UsageError(fault);
    }
    // Without a scenario file, the cell keeps a default-constructed Scenario.
    if (cell.scenario_file) {
        cell.scenario = read_scenario_file(*cell.scenario_file);
    }
    return cell;
}

// The scenario's name for its label: its own name, else its file's name.
std::string scenario_label(const CellRequest& cell) {
    // A name given in the scenario wins. Then comes the file's stem ("climb" for
    // scenes/climb.json), and then the fixed text.
    if (!cell.scenario.name.empty()) {
        return cell.scenario.name;
    }
    if (cell.scenario_file) {
        return std::filesystem::path(*cell.scenario_file).stem().string();
    }
    return "no scenario";
}

SheetCell draw_cell(const CellRequest& request, int scale, std::uint32_t text_capacity,
                    FontLibrary& fonts) {
    // No x87 control word is set here, because the sheet command has no precision option.
    HostServices services;
    GaugeModule module(request.module, services);
    const ModuleResources resources(module);
    const GaugeRenderer renderer(module, resources, fonts);
    GaugeInstance instance(module, services, text_capacity);
    ScenarioRunner runner(instance, services, nullptr);
    runner.start();
    // Played without a callback: progress is reported once per cell instead.
    runner.play(request.scenario);
    // Drawn after play and before finish, so the picture shows the state after the last panel
    // update. lines is filled below.
    SheetCell cell{renderer.draw(instance, scale), module.name(), {}};
    runner.finish();
    const std::string summary = request.scenario.summary();
    // Two label lines: the scenario's label, then its summary or a fixed text when the summary is
    // empty.
    cell.lines = {scenario_label(request), summary.empty() ? "no values set" : summary};
    warn_of_unread_variables("sheet", request.scenario, module.name(), tokens_read(module, runner));
    return cell;
}

} // namespace

CommandRun define_sheet(CLI::App& command) {
    struct Options {
        std::vector<std::string> cells;
        std::string output;
        std::uint32_t text_capacity = 64;
        int scale = 1;
        int columns = 0;
    };
    auto options = std::make_shared<Options>();
    command.add_option("--output", options->output, "the picture to write")
        ->type_name("FILE.png")
        ->required();
    add_scale_option(command, options->scale,
                     "draw at 1, 2 or 3 times the gauges' size (default 1)");
    command.add_option("--columns", options->columns, "cells in a row (default: up to 4)")
        ->type_name("N")
        ->check(whole_number(1, 64));
    add_text_capacity_option(command, options->text_capacity);
    command.add_option("CELL", options->cells, "MODULE or MODULE:SCENARIO_FILE")->required();
    return [options] {
        std::vector<CellRequest> requests;
        std::vector<std::filesystem::path> inputs;
        for (const std::string& text : options->cells) {
            // The reference is used only before the next emplace_back, which may move the vector's
            // elements.
            const CellRequest& cell = requests.emplace_back(parse_cell(text));
            inputs.emplace_back(cell.module);
            if (cell.scenario_file) {
                inputs.emplace_back(*cell.scenario_file);
                // Late steps are warned about only for cells that read a scenario file.
                warn_of_late_steps("sheet", cell.scenario);
            }
        }
        // The single output is checked against every module and scenario file before any module is
        // loaded.
        check_output_path(options->output, inputs);

        FontLibrary fonts(find_font_config());
        Progress progress("sheet");
        std::vector<SheetCell> cells;
        for (const CellRequest& request : requests) {
            // Counts from 1: the cell about to be drawn is cells.size() + 1 of requests.size().
            progress.report("drawing " + std::to_string(cells.size() + 1) + " of " +
                            std::to_string(requests.size()) + ": " + request.module + " (" +
                            scenario_label(request) + ")");
            cells.push_back(draw_cell(request, options->scale, options->text_capacity, fonts));
        }
        write_output_file(options->output,
                          contact_sheet(cells, options->scale, options->columns, fonts).png(),
                          inputs);
        progress.finish("wrote " + options->output + " with " + std::to_string(cells.size()) +
                        " pictures");
        return 0;
    };
}

} // namespace host::cli
