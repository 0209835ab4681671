#include "served_panel.h"
#include "embedded_files.h"
#include "errors.h"

#include <algorithm>
#include <utility>

namespace host::serve {

ServedPanel::ServedPanel(const std::vector<std::filesystem::path>& modules,
                         const PanelOptions& options)
    : options_(options), fonts_(find_font_config()) {
    // A module file is named after its gauge; the same gauge twice would share its module.
    std::vector<std::string> stems;
    for (const std::filesystem::path& module : modules) {
        if (std::ranges::find(stems, module.stem().string()) != stems.end()) {
            throw UsageError("the gauge " + module.stem().string() + " is given twice");
        }
        stems.push_back(module.stem().string());
    }
    const std::string_view readme = embedded_file("README.md").value_or("");
    for (const std::filesystem::path& module : modules) {
        gauges_.push_back(std::make_unique<ServedGauge>(module, services_, fonts_, readme,
                                                        options_.text_capacity, options_.rate));
        names_.push_back(gauges_.back()->name());
    }
    clock_ = std::jthread([this](std::stop_token stop) { run_clock(stop); });
}

ServedPanel::~ServedPanel() {
    clock_.request_stop();
    clock_.join();
    while (!gauges_.empty()) {
        gauges_.pop_back();
    }
}

ServedGauge& ServedPanel::find(std::string_view name) {
    for (const std::unique_ptr<ServedGauge>& gauge : gauges_) {
        if (gauge->name() == name) {
            return *gauge;
        }
    }
    std::string served;
    for (const std::string& known : names_) {
        served += (served.empty() ? "" : ", ") + known;
    }
    not_found("no gauge '" + std::string(name) + "' is served here; served: " + served);
}

void ServedPanel::run_clock(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
        const ServedGauge::Clock::time_point now = ServedGauge::Clock::now();
        ServedGauge::Clock::time_point next = now + std::chrono::seconds(1);
        for (const std::unique_ptr<ServedGauge>& gauge : gauges_) {
            next = std::min(next, gauge->run_due(now));
        }
        // Woken early by a request, which may have started a gauge or changed its rate.
        wake_.wait_until(lock, stop, next, [this] { return std::exchange(woken_, false); });
    }
}

} // namespace host::serve
