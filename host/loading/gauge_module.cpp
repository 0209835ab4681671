/*
 * Wraps a loaded module for the rest of the host. The constructor takes the checked records from
 * the backend, keeps each element's draw flags as they were at load, and installs the host's
 * service table in ImportTable before it calls module_init. The destructor calls module_deinit,
 * withdraws the names the module published, and lets loaded_ unload the module.
 */
#include "gauge_module.h"

#include <iostream>

namespace host {

GaugeModule::GaugeModule(const std::filesystem::path& path, HostServices& services)
    : path_(path), services_(services), loaded_(load_module_file(path, services)) {
    const ModuleRecords& records = loaded_->records();
    linkage_ = records.linkage;
    import_table_ = records.import_table;
    elements_ = records.elements;
    mouse_rects_ = records.mouse_rects;
    for (const ElementNode& node : elements_) {
        // The flags are taken before module_init runs, so they reflect the module's initial data.
        stored_flags_.push_back(node.element->image_flags);
    }

    // The table goes in before module_init, which may already call services.
    import_table_->panels.services = services_.table();
    if (linkage_->module_init != nullptr) {
        linkage_->module_init();
    }
}

GaugeModule::~GaugeModule() {
    // A module on the emulator may fault in its deinit; the module goes all the same.
    try {
        if (linkage_->module_deinit != nullptr) {
            linkage_->module_deinit();
        }
    } catch (const std::exception& error) {
        std::cerr << "panelhost: " << error.what() << '\n';
    }
    // This runs after deinit but inside the destructor body, while loaded_ still keeps the
    // module's memory mapped.
    loaded_->withdraw_names(services_);
}

std::string GaugeModule::name() const {
    return gauge()->gauge_name;
}

std::string GaugeModule::tooltip() const {
    for (const MOUSERECT* rect : mouse_rects_) {
        if (rect->rect_type == MOUSE_RECT_USER && rect->target.tooltip_text != nullptr) {
            return rect->target.tooltip_text;
        }
    }
    return {};
}

} // namespace host
