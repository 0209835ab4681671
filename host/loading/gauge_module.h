// A gauge module loaded into the stand-in host: its file loaded (loaded_module.h: by the
// platform's loader, or a 32-bit DLL on the emulator), its two records found and checked, and
// the host's service table installed into its ImportTable.
#pragma once

#include "host_contract.h"
#include "host_services.h"
#include "loaded_module.h"
#include "module_records.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace host {

class GaugeModule {
  public:
    // Loads the file and checks its records. Throws LoadError naming the file and the fault.
    GaugeModule(const std::filesystem::path& path, HostServices& services);
    // Runs module deinit, withdraws any name the module left published, and unloads it.
    ~GaugeModule();
    GaugeModule(const GaugeModule&) = delete;
    GaugeModule& operator=(const GaugeModule&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string name() const;
    MODULE_LINKAGE* linkage() const { return linkage_; }
    IMPORT_TABLE* import_table() const { return import_table_; }
    GAUGEHDR* gauge() const { return linkage_->gauges[0]; }

    const std::vector<ElementNode>& elements() const { return elements_; }
    // The mouse rectangle list up to and including its end record.
    const std::vector<MOUSERECT*>& mouse_rects() const { return mouse_rects_; }
    // The draw flags every element had when the module was loaded, in elements() order.
    const std::vector<std::uint32_t>& stored_flags() const { return stored_flags_; }
    // The tooltip text of the user record, empty when the gauge has none.
    std::string tooltip() const;

    // The module's bitmap resources by id, as stored.
    std::map<std::int32_t, std::vector<std::uint8_t>> bitmap_resources() const {
        return loaded_->bitmap_resources();
    }
    // Where the module's functions broke the calling convention since the last take, in words
    // naming the function; always empty for modules the platform's loader loads.
    std::vector<std::string> take_call_faults() { return loaded_->take_call_faults(); }
    // Whether the module runs on the emulator (a 32-bit DLL on Linux).
    bool emulated() const { return loaded_->emulated(); }

  private:
    std::filesystem::path path_;
    HostServices& services_;
    std::unique_ptr<LoadedModule> loaded_;
    MODULE_LINKAGE* linkage_ = nullptr;
    IMPORT_TABLE* import_table_ = nullptr;
    std::vector<ElementNode> elements_;
    std::vector<MOUSERECT*> mouse_rects_;
    std::vector<std::uint32_t> stored_flags_;
};

} // namespace host
