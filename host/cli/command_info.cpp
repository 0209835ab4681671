/*
 * Implements the info command, which loads each named module with its own HostServices, reads its
 * resources and builds its records as JSON. It prints the records as tables by default. With
 * --json, one module prints its object, and several are gathered into one array printed after the
 * loop, so standard output holds exactly one JSON document.
 */
#include "command.h"
#include "gauge_module.h"
#include "module_resources.h"
#include "records_report.h"

#include <iostream>

namespace host::cli {

CommandRun define_info(CLI::App& command) {
    struct Options {
        std::vector<std::string> modules;
        bool json = false;
    };
    // The options live in a shared_ptr because CLI11 writes into them after define_info returns,
    // and the run closure reads them later.
    auto options = std::make_shared<Options>();
    command.add_flag("--json", options->json, "print the records as JSON");
    command.add_option("MODULE", options->modules, "the module files")
        ->required()
        ->check(module_file);
    return [options] {
        nlohmann::ordered_json all = nlohmann::ordered_json::array();
        for (const std::string& path : options->modules) {
            HostServices services;
            GaugeModule module(path, services);
            const ModuleResources resources(module);
            nlohmann::ordered_json records = records_json(module, resources);
            if (!options->json) {
                // Comparing addresses finds the first path, so a blank line separates tables
                // without preceding the first.
                if (&path != &options->modules.front()) {
                    std::cout << '\n';
                }
                print_records_table(std::cout, records);
            } else if (options->modules.size() == 1) {
                std::cout << records.dump(2) << '\n';
            } else {
                all.push_back(std::move(records));
            }
        }
        if (options->json && options->modules.size() > 1) {
            std::cout << all.dump(2) << '\n';
        }
        return 0;
    };
}

} // namespace host::cli
