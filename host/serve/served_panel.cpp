/*
 * Serves a set of module files as gauges, one Slot per file, with all shared state behind one
 * mutex. The constructor seeds every spanned host variable with its start value, loads each file,
 * and throws when none loads. It then starts two threads: run_clock runs due panel updates under
 * the lock, and watch_files polls the files and reloads those that changed. A slot's changes
 * counter and a bulletin post tell waiting pages there is news. gauge_list_version_ grows when the
 * served gauges or the refused files may have changed.
 */
#include "served_panel.h"
#include "embedded_files.h"
#include "errors.h"
#include "host_variable_table.h"

#include <algorithm>
#include <utility>

namespace host::serve {

using nlohmann::json;

namespace {

long long epoch_milliseconds(std::chrono::system_clock::time_point at) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
}

} // namespace

ServedPanel::ServedPanel(const std::vector<std::filesystem::path>& modules,
                         const PanelOptions& options)
    : options_(options), fonts_(find_font_config()),
      readme_(embedded_file("README.md").value_or("")) {
    // Seeded before any module loads, so each gauge's first update sees the start values.
    for (const VariableSpan& span : variable_spans()) {
        services_.set_variable(span.token, span.start);
    }
    for (const std::filesystem::path& module : modules) {
        slots_.push_back(std::make_unique<Slot>(module, bulletin_));
        Slot& slot = *slots_.back();
        // `seen` starts as the identity loaded, so the watcher's first look at an unchanged file
        // finds it settled and already loaded.
        slot.seen = identify(module);
        load(slot, slot.seen);
    }
    if (std::ranges::none_of(slots_, [](const auto& slot) { return slot->gauge != nullptr; })) {
        std::string reasons;
        for (const auto& slot : slots_) {
            // Every slot without a gauge has a refusal here, because load sets either a gauge or a
            // refusal.
            reasons += "\n  " + slot->refused->reason;
        }
        throw LoadError("no gauge can be served:" + reasons);
    }
    // The threads start only after slots_ is complete; slots_ gets no entries after this.
    clock_ = std::jthread([this](std::stop_token stop) { run_clock(stop); });
    watch_ = std::jthread([this](std::stop_token stop) { watch_files(stop); });
}

ServedPanel::~ServedPanel() {
    // The watcher is stopped first because it can call load. Slots are then destroyed last to
    // first, after both threads have ended.
    watch_.request_stop();
    watch_.join();
    clock_.request_stop();
    clock_.join();
    bulletin_.close();
    while (!slots_.empty()) {
        slots_.pop_back();
    }
}

void ServedPanel::load(Slot& slot, std::optional<FileIdentity> identity) {
    const auto refuse = [&](std::string reason) {
        // The identity is kept with the refusal, so the watcher does not retry the same version of
        // the file.
        slot.refused = Refusal{.reason = std::move(reason),
                               .identity = identity,
                               .at = std::chrono::system_clock::now()};
        // A refused reload of a gauge still served leaves the served list unchanged, so only a
        // slot with no gauge bumps the version.
        if (slot.gauge == nullptr) {
            ++gauge_list_version_;
        }
    };
    std::unique_ptr<ServedModule> loaded;
    try {
        loaded = load_module(slot.file, services_, fonts_);
    } catch (const std::exception& error) {
        refuse(error.what());
        return;
    }
    // A gauge keeps its name across reloads, and no two files serve one gauge: the pages name
    // gauges, not files.
    const std::string name = loaded->module.name();
    if (slot.gauge != nullptr && name != slot.name) {
        refuse(slot.file.string() + ": holds the gauge " + name + ", not " + slot.name +
               ", which it served so far");
        return;
    }
    for (const auto& other : slots_) {
        if (other.get() != &slot && other->gauge != nullptr && other->name == name) {
            refuse(slot.file.string() + ": the gauge " + name + " is served already, from " +
                   other->file.string());
            return;
        }
    }
    GaugeRun run;
    run.rate = options_.rate;
    if (slot.gauge != nullptr) {
        // The old gauge is destroyed before the new one is built. Its destructor sets the slot's
        // drawing to no renderer, which would otherwise undo the new gauge's setting.
        run = slot.gauge->take_run();
        slot.gauge.reset();
    } else {
        ++gauge_list_version_;
    }
    slot.name = name;
    slot.loaded = identity;
    slot.loaded_at = std::chrono::system_clock::now();
    // Success clears any earlier refusal, so the file counts as loaded at `identity`.
    slot.refused.reset();
    try {
        slot.gauge = std::make_unique<ServedGauge>(std::move(loaded), services_, slot.drawing,
                                                   readme_, options_.text_capacity, std::move(run),
                                                   ++slot.generation);
    } catch (const std::exception& error) {
        // Only running out of memory gets here; the gauge is not served any more.
        refuse(slot.file.string() + ": " + error.what());
    }
}

std::vector<std::string> ServedPanel::gauge_names() {
    const std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const auto& slot : slots_) {
        if (slot->gauge != nullptr) {
            names.push_back(slot->name);
        }
    }
    return names;
}

std::vector<RefusedFile> ServedPanel::refused() {
    const std::lock_guard lock(mutex_);
    std::vector<RefusedFile> files;
    for (const auto& slot : slots_) {
        if (slot->gauge == nullptr && slot->refused) {
            files.push_back({.file = slot->file, .reason = slot->refused->reason});
        }
    }
    return files;
}

std::uint64_t ServedPanel::gauge_list_version() {
    const std::lock_guard lock(mutex_);
    return gauge_list_version_;
}

// Callers hold mutex_. For a name that is not served, not_found throws with the list of served
// gauge names.
ServedPanel::Slot& ServedPanel::find(std::string_view name) {
    std::string served;
    for (const auto& slot : slots_) {
        if (slot->gauge == nullptr) {
            continue;
        }
        if (slot->name == name) {
            return *slot;
        }
        served += (served.empty() ? "" : ", ") + slot->name;
    }
    not_found("no gauge '" + std::string(name) + "' is served here; served: " + served);
}

json ServedPanel::state(std::string_view name) {
    const std::lock_guard lock(mutex_);
    const Slot& slot = find(name);
    json state = slot.gauge->state();
    json module = {{"file", slot.file.string()},
                   {"generation", slot.generation},
                   {"loaded_at", epoch_milliseconds(slot.loaded_at)},
                   {"refused", nullptr}};
    // A served gauge can still carry a refusal: a later version of its file failed to load, and
    // the earlier version keeps running.
    if (slot.refused) {
        module["refused"] = {{"reason", slot.refused->reason},
                             {"at", epoch_milliseconds(slot.refused->at)}};
    }
    state["module"] = module;
    return state;
}

std::uint64_t ServedPanel::state_version(std::string_view name) {
    const std::lock_guard lock(mutex_);
    return find(name).changes;
}

GaugeDrawing& ServedPanel::drawing(std::string_view name) {
    const std::lock_guard lock(mutex_);
    return find(name).drawing;
}

void ServedPanel::run_clock(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
        const Clock::time_point now = Clock::now();
        // Capping the wait at one second makes the loop look again at least once a second, even
        // with every gauge paused.
        Clock::time_point next = now + std::chrono::seconds(1);
        bool updated = false;
        for (const auto& slot : slots_) {
            if (slot->gauge == nullptr) {
                continue;
            }
            // run_due reports only the next due time, so the frame count before and after shows
            // whether it ran an update.
            const int frames = slot->gauge->frames();
            next = std::min(next, slot->gauge->run_due(now));
            if (slot->gauge->frames() != frames) {
                ++slot->changes;
                updated = true;
            }
        }
        if (updated) {
            bulletin_.post();
        }
        // Woken early by a request, which may have started a gauge or changed its rate.
        wake_.wait_until(lock, stop, next, [this] { return std::exchange(woken_, false); });
    }
}

void ServedPanel::watch_files(std::stop_token stop) {
    // This local mutex and condition variable serve only as a sleep that a stop request can cut
    // short.
    std::mutex sleeping;
    std::condition_variable_any woken;
    for (;;) {
        {
            std::unique_lock lock(sleeping);
            if (woken.wait_for(lock, stop, options_.watch_interval,
                               [&] { return stop.stop_requested(); })) {
                return;
            }
        }
        for (const auto& slot : slots_) {
            // A build writes a file in steps: it is loaded once it has stayed the same for one
            // look, and only when it is neither the file loaded nor one refused already.
            const std::optional<FileIdentity> now = identify(slot->file);
            // Example: one look sees version A where the previous look saw the old file, so A is
            // not settled yet. The next look sees A again and loads it.
            const bool settled = now == slot->seen;
            slot->seen = now;
            const std::lock_guard lock(mutex_);
            if (!now || !settled || now == slot->loaded ||
                (slot->refused && now == slot->refused->identity)) {
                continue;
            }
            load(*slot, now);
            ++slot->changes;
            // Setting woken_ wakes the clock thread, so it recomputes its deadline for the
            // reloaded gauge.
            woken_ = true;
            wake_.notify_all();
            bulletin_.post();
        }
    }
}

} // namespace host::serve
