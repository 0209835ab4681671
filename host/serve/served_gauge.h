// One gauge on the live page: its module loaded into the panel's host, one instance of its gauge
// installed and initialised, and drawn by the renderer; the host variables it reads, the named
// variables it publishes, and the key events it has sent with what the host did on each.
//
// Not safe to call from several threads at once: ServedPanel makes every call under its lock.
#pragma once

#include "font_library.h"
#include "gauge_instance.h"
#include "gauge_module.h"
#include "gauge_renderer.h"
#include "host_services.h"
#include "host_variable_table.h"
#include "module_resources.h"
#include "panel_builder_table.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace host::serve {

// Panel updates a second a gauge may be run at.
inline constexpr int lowest_rate = 1;
inline constexpr int highest_rate = 60;

class ServedGauge {
  public:
    using Clock = std::chrono::steady_clock;

    // Loads the module, installs and initialises its gauge and runs one panel update, in which
    // the gauge looks up its global variables. The roles of its variables are read from
    // `readme`'s panel-builder table of the gauge. Throws LoadError for a module that cannot be
    // used.
    ServedGauge(const std::filesystem::path& module, HostServices& services, FontLibrary& fonts,
                std::string_view readme, std::uint32_t text_capacity, int rate);
    // Kills the gauge; the module is unloaded after it.
    ~ServedGauge();
    ServedGauge(const ServedGauge&) = delete;
    ServedGauge& operator=(const ServedGauge&) = delete;

    std::string name() const { return module_.name(); }
    int width() const { return renderer_.width(); }
    int height() const { return renderer_.height(); }

    // One panel update.
    void frame();
    // Panel updates run so far.
    int frames() const { return frames_; }
    // Runs a panel update if one is due at `now` while the gauge runs, and answers when the next
    // one is due (Clock::time_point::max() while paused).
    Clock::time_point run_due(Clock::time_point now);

    void set_running(bool running);
    // Panel updates a second, lowest_rate to highest_rate.
    void set_rate(int rate);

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

    // What stays the same: name, size, tooltip, click areas.
    nlohmann::json description() const;
    // What changes: updates run, running, rate, variables, named variables, key events.
    nlohmann::json state() const;
    // The current frame as PNG at `scale`; the picture of the last request is kept until the
    // next panel update.
    const std::string& picture_png(int scale);

  private:
    struct KeyEvent {
        int sequence = 0;
        int frame = 0;
        std::uint32_t id = 0;
        std::uint32_t value = 0;
        std::vector<VariableChange> changes;
    };

    // Takes the calls the gauge made into the host and acts on them: looked-up tokens join the
    // variables read, published names are kept, key events are logged and acted on.
    void absorb_calls();
    nlohmann::json click_result(const ClickResult& result);
    void show_change();
    // The README's role of a variable the gauge reads, null when the README gives none.
    const VariableRole* role_of(std::uint32_t token) const;

    HostServices& services_;
    GaugeModule module_;
    ModuleResources resources_;
    GaugeRenderer renderer_;
    GaugeInstance instance_;
    std::vector<VariableRole> roles_;

    std::set<std::uint32_t> tokens_read_;
    std::vector<std::string> names_;
    std::deque<KeyEvent> key_events_;
    int key_event_count_ = 0;

    int frames_ = 0;
    bool running_ = true;
    int rate_;
    Clock::time_point next_frame_;
    std::deque<Clock::time_point> recent_frames_;

    int picture_frame_ = -1;
    int picture_scale_ = 0;
    std::string picture_;
};

} // namespace host::serve
