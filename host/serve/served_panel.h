// The panel the live page serves: one host with every served gauge loaded into it, the panel
// clock that runs each running gauge's updates at its rate, and the watch on the served files
// that reloads a gauge whose file a build has replaced. Every call into a gauge, from the clock,
// a request or a reload, is made under one lock, so that calls into the modules never overlap;
// drawing happens outside it, on each gauge's own thread.
#pragma once

#include "bulletin.h"
#include "font_library.h"
#include "gauge_drawing.h"
#include "host_services.h"
#include "request_error.h"
#include "served_gauge.h"
#include "served_module.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace host::serve {

struct PanelOptions {
    int scale = 2; // the scale pictures are drawn at unless a request says
    int rate = 18; // panel updates a second a gauge starts with
    std::uint32_t text_capacity = 64;
    // How often the served files are looked at; a replaced file is reloaded once it has stayed
    // the same for one look.
    std::chrono::milliseconds watch_interval{250};
};

// A file the panel does not serve, and why.
struct RefusedFile {
    std::filesystem::path file;
    std::string reason;
};

class ServedPanel {
  public:
    // Starts every host variable of the host's table at its starting value, loads every module
    // it can, each gauge ready and running, and starts the panel clock and the watch on the
    // files. A file that cannot be served (not a usable module, or a gauge another file serves
    // already) is refused with its reason, and watched like the others. Throws LoadError naming
    // every file and its fault when none can be served.
    ServedPanel(const std::vector<std::filesystem::path>& modules, const PanelOptions& options);
    // Stops the watch and the panel clock, then kills every gauge and unloads its module, the
    // last loaded first.
    ~ServedPanel();
    ServedPanel(const ServedPanel&) = delete;
    ServedPanel& operator=(const ServedPanel&) = delete;

    const PanelOptions& options() const { return options_; }
    Bulletin& bulletin() { return bulletin_; }

    // The served gauges' names, in the order of their files.
    std::vector<std::string> gauge_names();
    // The files refused and not served since.
    std::vector<RefusedFile> refused();
    // Changes whenever a gauge comes to be served.
    std::uint64_t gauge_list_version();

    // Calls `action` with the gauge of that name under the panel's lock, and lets the clock and
    // the pages see what it changed. Throws RequestError (404) for a gauge that is not served.
    template <class Action> decltype(auto) with_gauge(std::string_view name, Action&& action) {
        std::unique_lock lock(mutex_);
        Slot& slot = find(name);
        struct Changed {
            ServedPanel& panel;
            Slot& slot;
            ~Changed() {
                ++slot.changes;
                panel.woken_ = true;
                panel.wake_.notify_all();
                panel.bulletin_.post();
            }
        } changed{*this, slot};
        return action(*slot.gauge);
    }

    // Calls `action` with the gauge of that name under the panel's lock, for a look that
    // changes nothing. Throws RequestError (404) for a gauge that is not served.
    template <class Action> decltype(auto) look_at(std::string_view name, Action&& action) {
        const std::lock_guard lock(mutex_);
        return action(std::as_const(*find(name).gauge));
    }

    // The gauge's state (ServedGauge::state()) with its module file: the file, the loads so
    // far and when the last was, and the newest file refused since, with the reason.
    nlohmann::json state(std::string_view name);
    // Changes whenever the gauge's state may have.
    std::uint64_t state_version(std::string_view name);
    // The gauge's drawing; it lives as long as the panel.
    GaugeDrawing& drawing(std::string_view name);

  private:
    struct Refusal {
        std::string reason;
        std::optional<FileIdentity> identity;
        std::chrono::system_clock::time_point at;
    };

    // One file served, or waited for until it can be.
    struct Slot {
        explicit Slot(std::filesystem::path file, Bulletin& bulletin)
            : file(std::move(file)), drawing(bulletin) {}

        std::filesystem::path file;
        GaugeDrawing drawing; // outlives the gauge, which lets go of it
        std::unique_ptr<ServedGauge> gauge;
        std::string name; // the gauge's, once served
        std::optional<FileIdentity> loaded;
        std::optional<FileIdentity> seen; // at the watch's last look
        std::chrono::system_clock::time_point loaded_at;
        int generation = 0;
        std::optional<Refusal> refused;
        std::uint64_t changes = 0;
    };

    Slot& find(std::string_view name);
    // Loads the slot's file as it is now, replacing the gauge it runs, if any, once the new
    // file has loaded; a file that cannot be served is refused and the gauge runs on.
    void load(Slot& slot, std::optional<FileIdentity> identity);
    void run_clock(std::stop_token stop);
    void watch_files(std::stop_token stop);

    PanelOptions options_;
    Bulletin bulletin_;
    HostServices services_;
    FontLibrary fonts_;
    std::string_view readme_;
    std::vector<std::unique_ptr<Slot>> slots_;
    std::uint64_t gauge_list_version_ = 0;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    bool woken_ = false;
    std::jthread clock_;
    std::jthread watch_;
};

} // namespace host::serve
