/*
 * Loads a gauge module, copies out the records that check_module_records finds and checks, keeps
 * each element's load-time image_flags, installs the host's service table and runs the module's
 * init. The destructor reverses this: deinit first, then withdrawal of names published from within
 * the module's image.
 */
#include "gauge_module.h"

namespace host {

GaugeModule::GaugeModule(const std::filesystem::path& path, HostServices& services)
    : services_(services), library_(std::make_unique<DynamicLibrary>(path)) {
    // If this throws, the constructed library_ is destroyed, so the file is unloaded again.
    ModuleRecords records = check_module_records(library_->image(), library_->symbol("Linkage"),
                                                 library_->symbol("ImportTable"), path.string());
    linkage_ = records.linkage;
    import_table_ = records.import_table;
    elements_ = std::move(records.elements);
    mouse_rects_ = std::move(records.mouse_rects);
    for (const ElementNode& node : elements_) {
        stored_flags_.push_back(node.element->image_flags);
    }

    // Installed before module_init, so init already sees the host's table.
    import_table_->panels.services = services_.table();
    if (linkage_->module_init != nullptr) {
        linkage_->module_init();
    }
}

GaugeModule::~GaugeModule() {
    if (linkage_->module_deinit != nullptr) {
        linkage_->module_deinit();
    }
    // Withdraws names whose addresses lie in any mapped range of the module, after deinit has run.
    for (const ImageRange& range : library_->image()) {
        services_.withdraw_named_within(range.begin, range.end);
    }
}

std::string GaugeModule::name() const {
    return gauge()->gauge_name;
}

std::string GaugeModule::tooltip() const {
    // Returns the first user record with tooltip text. Records of other types are skipped.
    for (const MOUSERECT* rect : mouse_rects_) {
        if (rect->rect_type == MOUSE_RECT_USER && rect->target.tooltip_text != nullptr) {
            return rect->target.tooltip_text;
        }
    }
    return {};
}

} // namespace host
