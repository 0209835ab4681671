// The panel the live page serves: one host with every served gauge loaded into it, and the
// panel clock that runs each running gauge's updates at its rate. Every call into a gauge, from
// the clock or from a request, is made under one lock, so that calls into the modules never
// overlap.
#pragma once

#include "font_library.h"
#include "host_services.h"
#include "request_error.h"
#include "served_gauge.h"

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace host::serve {

struct PanelOptions {
    int scale = 2; // the scale pictures are drawn at unless a request says
    int rate = 18; // panel updates a second a gauge starts with
    std::uint32_t text_capacity = 64;
};

class ServedPanel {
  public:
    // Loads every module, each gauge ready and running. Throws LoadError for a module that
    // cannot be used and UsageError for a gauge given twice.
    ServedPanel(const std::vector<std::filesystem::path>& modules, const PanelOptions& options);
    // Stops the panel clock, then kills every gauge and unloads its module, the last loaded
    // first.
    ~ServedPanel();
    ServedPanel(const ServedPanel&) = delete;
    ServedPanel& operator=(const ServedPanel&) = delete;

    const PanelOptions& options() const { return options_; }
    // The served gauges' names, in the order loaded.
    const std::vector<std::string>& gauge_names() const { return names_; }

    // Calls `action` with the gauge of that name under the panel's lock, and lets the clock see
    // what it changed. Throws RequestError (404) for a gauge that is not served.
    template <class Action> decltype(auto) with_gauge(std::string_view name, Action&& action) {
        std::unique_lock lock(mutex_);
        ServedGauge& gauge = find(name);
        struct WakeClock {
            ServedPanel& panel;
            ~WakeClock() {
                panel.woken_ = true;
                panel.wake_.notify_all();
            }
        } wake_clock{*this};
        return action(gauge);
    }

  private:
    ServedGauge& find(std::string_view name);
    void run_clock(std::stop_token stop);

    PanelOptions options_;
    HostServices services_;
    FontLibrary fonts_;
    std::vector<std::unique_ptr<ServedGauge>> gauges_;
    std::vector<std::string> names_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    bool woken_ = false;
    std::jthread clock_;
};

} // namespace host::serve
