/*
 * Runs one loaded gauge for the live page and reports on it as JSON. The constructor installs the
 * gauge, initialises it and runs one update. After that, frame() is driven by run_due on the
 * panel's clock, or by show_change after a write or click while the gauge is paused. Every call
 * into the gauge is followed by absorb_calls, which drains the host's queued calls into
 * tokens_read_, names_ and the key-event log, so state() reports them current. run_ holds the
 * running flag, rate, frame count and logs; take_run hands it to the next load of the same gauge.
 */
#include "served_gauge.h"
#include "records_report.h"
#include "request_error.h"

#include <algorithm>
#include <cmath>

namespace host::serve {

using nlohmann::json;

namespace {

// Key events kept for the page's log, the latest ones.
constexpr std::size_t kept_key_events = 100;

constexpr auto one_second = std::chrono::seconds(1);

const char* cursor_name(std::int32_t cursor) {
    switch (cursor) {
    case CURSOR_UPARROW:
        return "up arrow";
    case CURSOR_DOWNARROW:
        return "down arrow";
    case CURSOR_HAND:
        return "hand";
    default:
        return "default";
    }
}

// JSON has no NaN or infinity; such a value shows as null.
json number_json(double value) {
    return std::isfinite(value) ? json(value) : json();
}

// Tokens come out in ascending set order: {74, 75} gives "74, 75", and an empty set gives "none".
std::string token_list(const std::set<std::uint32_t>& tokens) {
    std::string text;
    for (std::uint32_t token : tokens) {
        text += (text.empty() ? "" : ", ") + std::to_string(token);
    }
    return text.empty() ? "none" : text;
}

} // namespace

// loaded_ is declared first, so it is already set when instance_, roles_ and tokens_read_ are
// built from it. tokens_read_ starts with the source tokens of the elements and grows in
// absorb_calls.
ServedGauge::ServedGauge(std::unique_ptr<ServedModule> loaded, HostServices& services,
                         GaugeDrawing& drawing, std::string_view readme,
                         std::uint32_t text_capacity, GaugeRun run, int generation)
    : loaded_(std::move(loaded)), services_(services), drawing_(drawing),
      instance_(loaded_->module, services, text_capacity),
      roles_(gauge_variable_roles(readme, loaded_->module.name())), generation_(generation),
      tokens_read_(source_tokens(loaded_->module.elements())), run_(std::move(run)) {
    // If any later step throws, the drawing is reset to null before rethrowing. The renderer it
    // would point to is destroyed with loaded_ as the half-built object unwinds.
    drawing_.use(&loaded_->renderer);
    try {
        instance_.install();
        instance_.initialize();
        absorb_calls();
        frame();
    } catch (...) {
        drawing_.use(nullptr);
        throw;
    }
    // Set after the first update, and over any time carried in `run` from an earlier load, so the
    // clock's next look runs an update at once.
    run_.next_frame = Clock::now();
}

// The drawing lets go of the renderer before the gauge is killed. The calls the kill makes are
// then taken and dropped, so the next gauge to absorb calls from the shared services does not see
// them.
ServedGauge::~ServedGauge() {
    drawing_.use(nullptr);
    instance_.kill();
    services_.take_calls();
}

void ServedGauge::frame() {
    instance_.frame();
    absorb_calls();
    // The count goes up before publishing, so the published frame number includes this update: the
    // first update publishes 1.
    ++run_.frames;
    drawing_.publish(
        {.frame = run_.frames, .generation = generation_, .results = instance_.results()});
    const Clock::time_point now = Clock::now();
    run_.recent_frames.push_back(now);
    // front() always exists because a time was just pushed. Times older than one second before now
    // are dropped.
    while (run_.recent_frames.front() < now - one_second) {
        run_.recent_frames.pop_front();
    }
}

Clock::time_point ServedGauge::run_due(Clock::time_point now) {
    if (!run_.running) {
        return Clock::time_point::max();
    }
    if (run_.next_frame <= now) {
        frame();
        // At rate 18 the period is about 55.6 ms. Adding it to the old due time, not to now, keeps
        // the updates evenly spaced.
        const auto period = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(1.0 / run_.rate));
        run_.next_frame += period;
        // A gauge that fell behind starts afresh rather than running the missed updates.
        if (run_.next_frame < now) {
            // Example: if the update was due at 900 ms and runs at 1000 ms, 900 + 55.6 is still
            // behind, so the next update is due at 1055.6 ms.
            run_.next_frame = now + period;
        }
    }
    return run_.next_frame;
}

void ServedGauge::set_running(bool running) {
    if (running && !run_.running) {
        // Resuming makes the first update due at once; the paused time is not caught up.
        run_.next_frame = Clock::now();
    }
    run_.running = running;
}

void ServedGauge::set_rate(int rate) {
    // This range keeps 1.0 / rate in run_due finite and positive.
    if (rate < lowest_rate || rate > highest_rate) {
        bad_request("the rate is " + std::to_string(lowest_rate) + " to " +
                    std::to_string(highest_rate) + " panel updates a second, not " +
                    std::to_string(rate));
    }
    run_.rate = rate;
}

void ServedGauge::show_change() {
    // While running, the next scheduled update shows the change, so no extra update is made.
    if (!run_.running) {
        frame();
    }
}

void ServedGauge::set_variable(std::uint32_t token, double value) {
    // Only tokens in tokens_read_ may be written, including the ones the gauge looked up.
    if (!tokens_read_.contains(token)) {
        not_found(name() + " does not read host variable " + std::to_string(token) + "; it reads " +
                  token_list(tokens_read_));
    }
    services_.set_variable(token, value);
    show_change();
}

void ServedGauge::write_named(const std::string& name, std::int32_t value) {
    if (std::ranges::find(names_, name) == names_.end()) {
        not_found(this->name() + " publishes no named variable \"" + name + "\"");
    }
    services_.write_named(name, value);
    show_change();
}

json ServedGauge::click_result(const ClickResult& result) {
    // Calls the click made are absorbed first, so its key events are logged with the current frame
    // number before any extra update runs. A negative rect index is reported as null.
    absorb_calls();
    show_change();
    return {{"rect", result.rect < 0 ? json() : json(result.rect)}, {"calls", result.calls}};
}

json ServedGauge::click(int x, int y) {
    return click_result(instance_.click(x, y));
}

json ServedGauge::repeat(int x, int y) {
    return click_result(instance_.repeat(x, y));
}

void ServedGauge::absorb_calls() {
    for (const ServiceCall& call : services_.take_calls()) {
        switch (call.kind) {
        case ServiceCall::Kind::lookup_var:
            // A lookup whose number is zero adds nothing to the variables read.
            if (call.number != 0) {
                tokens_read_.insert(call.number);
            }
            break;
        case ServiceCall::Kind::register_var_by_name:
            // A name registered twice is kept once; unregistering removes it.
            if (std::ranges::find(names_, call.name) == names_.end()) {
                names_.push_back(call.name);
            }
            break;
        case ServiceCall::Kind::unregister_var_by_name:
            std::erase(names_, call.name);
            break;
        case ServiceCall::Kind::trigger_key_event:
            // The sequence is pre-incremented, so the first event is 1, and it keeps counting
            // after old events are dropped. The host acts on the event here and its variable
            // changes are recorded with it.
            run_.key_events.push_back({.sequence = ++run_.key_event_count,
                                       .frame = run_.frames,
                                       .id = call.number,
                                       .value = call.value,
                                       .changes = act_on_key_event(services_, call.number)});
            // Only the latest kept_key_events (100) events stay.
            if (run_.key_events.size() > kept_key_events) {
                run_.key_events.pop_front();
            }
            break;
        default: // the library calls of modules on the emulator
            break;
        }
    }
}

const VariableRole* ServedGauge::role_of(std::uint32_t token) const {
    const auto found =
        std::ranges::find_if(roles_, [&](const VariableRole& role) { return role.token == token; });
    return found == roles_.end() ? nullptr : &*found;
}

json ServedGauge::description() const {
    json rects = json::array();
    const std::vector<MOUSERECT*>& list = loaded_->module.mouse_rects();
    // `index` is the position in the full rect list, so child rects can skip numbers where other
    // rect types sit.
    for (std::size_t i = 0; i < list.size(); ++i) {
        const MOUSERECT& rect = *list[i];
        if (rect.rect_type != MOUSE_RECT_CHILD) {
            continue;
        }
        rects.push_back({{"index", i},
                         {"x", rect.box.x},
                         {"y", rect.box.y},
                         {"width", rect.box.width},
                         {"height", rect.box.height},
                         {"cursor", cursor_name(rect.cursor)},
                         {"repeats", (rect.mouse_flags & MOUSE_DOWN_REPEAT) != 0}});
    }
    return {{"name", name()},
            {"width", width()},
            {"height", height()},
            {"tooltip", loaded_->module.tooltip()},
            {"generation", generation_},
            {"rects", rects}};
}

json ServedGauge::state() const {
    // The README's order first, then any variable it does not give, by token.
    std::vector<std::uint32_t> order;
    // Example: roles for 75 then 74 and tokens_read_ {74, 75, 80} give the order 75, 74, 80. A
    // README token the gauge does not read is left out.
    const auto add = [&](std::uint32_t token) {
        if (tokens_read_.contains(token) && std::ranges::find(order, token) == order.end()) {
            order.push_back(token);
        }
    };
    for (const VariableRole& role : roles_) {
        add(role.token);
    }
    std::ranges::for_each(tokens_read_, add);
    json variables = json::array();
    for (std::uint32_t token : order) {
        json variable = {{"token", token}, {"value", number_json(services_.variable(token))}};
        if (const VariableRole* role = role_of(token)) {
            variable["role"] = role->role;
            variable["description"] = role->description;
        }
        if (const VariableSpan* span = variable_span(token)) {
            variable["lowest"] = span->lowest;
            variable["highest"] = span->highest;
        }
        variables.push_back(variable);
    }
    json named = json::array();
    for (const std::string& name : names_) {
        // A named variable with no value reads as 0.
        named.push_back({{"name", name}, {"value", services_.read_named(name).value_or(0)}});
    }
    json events = json::array();
    for (const KeyEventRecord& event : run_.key_events) {
        json changes = json::array();
        for (const VariableChange& change : event.changes) {
            changes.push_back({{"token", change.token},
                               {"before", number_json(change.before)},
                               {"after", number_json(change.after)}});
        }
        events.push_back({{"sequence", event.sequence},
                          {"frame", event.frame},
                          {"id", hex(event.id)},
                          {"value", event.value},
                          {"changes", changes}});
    }
    return {{"frame", run_.frames},
            {"running", run_.running},
            {"rate", run_.rate},
            {"measured_rate", std::ranges::count_if(run_.recent_frames,
                                                    [&](Clock::time_point at) {
                                                        return at >= Clock::now() - one_second;
                                                    })},
            {"variables", variables},
            {"named", named},
            {"key_events", events}};
}

} // namespace host::serve
