// One gauge on the live page: its module loaded into the panel's host, one instance of its gauge
// installed and initialised, the results of each panel update handed to its drawing; the host
// variables it reads, the named variables it publishes, and the key events it has sent with what
// the host did on each.
//
// Not safe to call from several threads at once: ServedPanel makes every call under its lock.
#pragma once

#include "gauge_drawing.h"
#include "gauge_instance.h"
#include "host_services.h"
#include "host_variable_table.h"
#include "panel_builder_table.h"
#include "served_module.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace host::serve {

// Panel updates a second a gauge may be run at.
inline constexpr int lowest_rate = 1;
inline constexpr int highest_rate = 60;

using Clock = std::chrono::steady_clock;

// A key event the gauge sent, with what the host did on it.
struct KeyEventRecord {
    int sequence = 0;
    int frame = 0;
    std::uint32_t id = 0;
    std::uint32_t value = 0;
    std::vector<VariableChange> changes;
};

// What the page keeps of a gauge when its module is reloaded: whether it runs and how fast, the
// panel updates run so far, and the key events sent.
struct GaugeRun {
    bool running = true;
    int rate = 18;
    int frames = 0;
    Clock::time_point next_frame;
    std::deque<Clock::time_point> recent_frames; // of the last second
    std::deque<KeyEventRecord> key_events;       // the latest ones
    int key_event_count = 0;
};

class ServedGauge {
  public:
    // Takes the loaded module, has `drawing` draw with its renderer, installs and initialises
    // its gauge and runs one panel update, in which the gauge looks up its global variables.
    // `generation` numbers the loads of the gauge's file. The roles of its variables are read
    // from `readme`'s panel-builder table of the gauge.
    ServedGauge(std::unique_ptr<ServedModule> loaded, HostServices& services, GaugeDrawing& drawing,
                std::string_view readme, std::uint32_t text_capacity, GaugeRun run, int generation);
    // Lets the drawing go of the renderer and kills the gauge; the module is unloaded after it.
    ~ServedGauge();
    ServedGauge(const ServedGauge&) = delete;
    ServedGauge& operator=(const ServedGauge&) = delete;

    std::string name() const { return loaded_->module.name(); }
    int width() const { return loaded_->renderer.width(); }
    int height() const { return loaded_->renderer.height(); }

    // One panel update.
    void frame();
    // Panel updates run so far.
    int frames() const { return run_.frames; }
    // Runs a panel update if one is due at `now` while the gauge runs, and answers when the next
    // one is due (Clock::time_point::max() while paused).
    Clock::time_point run_due(Clock::time_point now);

    void set_running(bool running);
    // Panel updates a second, lowest_rate to highest_rate.
    void set_rate(int rate);
    // What the page keeps across a reload; the gauge is not run any more after this.
    GaugeRun take_run() { return std::move(run_); }

    // The host variables the gauge reads: every source variable its elements name, and every
    // variable it has looked up (its global variables, which its records do not show).
    const std::set<std::uint32_t>& tokens_read() const { return tokens_read_; }

    // Writes, as the page makes them. Each throws RequestError for a variable the gauge does not
    // read or publish. While the gauge is paused, a panel update follows, so the change shows.
    void set_variable(std::uint32_t token, double value);
    void write_named(const std::string& name, std::int32_t value);
    // A left click at a gauge point, and one repeat of the button held there.
    nlohmann::json click(int x, int y);
    nlohmann::json repeat(int x, int y);

    // What stays the same while the module is loaded: name, size, tooltip, click areas.
    nlohmann::json description() const;
    // What changes: updates run, running, rate, variables, named variables, key events.
    nlohmann::json state() const;

  private:
    // Takes the calls the gauge made into the host and acts on them: looked-up tokens join the
    // variables read, published names are kept, key events are logged and acted on.
    void absorb_calls();
    nlohmann::json click_result(const ClickResult& result);
    void show_change();
    // The README's role of a variable the gauge reads, null when the README gives none.
    const VariableRole* role_of(std::uint32_t token) const;

    std::unique_ptr<ServedModule> loaded_;
    HostServices& services_;
    GaugeDrawing& drawing_;
    GaugeInstance instance_;
    std::vector<VariableRole> roles_;
    int generation_;

    std::set<std::uint32_t> tokens_read_;
    std::vector<std::string> names_;
    GaugeRun run_;
};

} // namespace host::serve
