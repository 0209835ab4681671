// The lifecycle checks: load, full lifecycle and unload, again and again, under each way the
// sound module can be there; and abusive orders of services on fresh loads of the module.
#include "library_probe.h"
#include "validation_checks.h"
#include "validation_harness.h"

#include <functional>
#include <limits>

namespace host::validation {

namespace {

// A snapshot of the test double's counters, taken before and after a run so that run_cycle can
// work out what one run did by subtraction.
struct SoundCounts {
    std::int32_t loads, releases, terminate_calls, play_calls, stop_calls;
};

// Copies the shared `sound_double_counts`, which check_lifecycle and check_orders reset to zero
// before they start, so the figures cover only the check in progress.
SoundCounts sound_counts() {
    return {sound_double_counts.loads, sound_double_counts.releases,
            sound_double_counts.terminate_calls, sound_double_counts.play_calls,
            sound_double_counts.stop_calls};
}

// Returns the double in the "present" folder, the same folder that sound_environment puts on the
// child's library search for the found setup; only the extension differs by platform.
std::filesystem::path sound_double_file(const Settings& settings) {
#if defined(_WIN32)
    return settings.sound_doubles / "present" / "GaugeSound.dll";
#else
    return settings.sound_doubles / "present" / "GaugeSound.so";
#endif
}

// After a gauge's last kill: every name it published is withdrawn, in the order published.
void check_names_withdrawn(const Harness& harness, const HostServices& services,
                           CheckResult& result) {
    // Every variable the services still list after the kill is one fault each; with none left the
    // loop adds nothing.
    for (const NamedVariable& var : services.named_variables()) {
        result.fault("\"" + var.name + "\" is still published after the gauge's last kill");
    }
    result.count("names published", harness.registered().size());
    result.count("names withdrawn", harness.withdrawn().size());
}

// What the counters of the test double must say after a run, and that nothing holds it.
void check_sound_balance(const SoundCounts& counts, CheckResult& result) {
    // The figures are recorded whether or not a fault follows, so a report shows the raw counts
    // beside any fault.
    result.figure("GaugeSound loads", static_cast<std::uint64_t>(counts.loads));
    result.figure("GaugeSound releases", static_cast<std::uint64_t>(counts.releases));
    result.figure("TerminateSounds calls", static_cast<std::uint64_t>(counts.terminate_calls));
    // Each load must be matched by a release across the whole check: for example, 4 loads against
    // 3 releases is a fault.
    if (counts.loads != counts.releases) {
        result.fault("\"GaugeSound\" was loaded " + std::to_string(counts.loads) +
                     " times and released " + std::to_string(counts.releases) + " times");
    }
    // Called once every harness of the check has been destroyed, so at this point any process-wide
    // load of the library is one nobody released.
    if (sound_library_loaded()) {
        result.fault("\"GaugeSound\" is still loaded after every module has gone");
    }
    // No check here asks for a sound, so a single play or stop is a fault.
    if (counts.play_calls != 0 || counts.stop_calls != 0) {
        result.fault("a sound was played or stopped (" + std::to_string(counts.play_calls) +
                     " plays, " + std::to_string(counts.stop_calls) + " stops)");
    }
}

// One load, full lifecycle and unload. With `other` given, another panel part loads
// "GaugeSound" from its file before the gauge initialises (`before_initialise`) or after, so
// that the gauge finds it loaded by someone else. Returns the gauge's rules.
const GaugeRules* run_cycle(const Settings& settings, HostServices& services, CheckResult& result,
                            const std::filesystem::path* other, bool before_initialise) {
    // Declared outside the harness block so that the other part's reference outlives the module's
    // harness, and the check below can see whether the library survived the module's unload.
    std::unique_ptr<LibraryReference> reference;
    // Only called when `other` is non-null; a failed load is recorded as a fault and leaves
    // `reference` set but not held.
    const auto other_loads = [&] {
        reference = std::make_unique<LibraryReference>(*other);
        if (!reference->held()) {
            result.fault("cannot load the test double " + other->string());
        }
    };
    // Taken before the harness exists, so the difference below also counts loads made while the
    // harness is constructed.
    const SoundCounts before = sound_counts();
    const GaugeRules* rules = nullptr;
    {
        // The harness lives only in this block, so everything after the block runs once it has
        // been destroyed.
        Harness harness(settings.module, services, result);
        rules = harness.rules();
        GaugeInstance& instance = harness.add_instance();
        harness.send(instance, PANEL_SERVICE_PRE_INSTALL);
        // `before_initialise` puts the other part's load between install and initialise, where the
        // gauge's initialise finds it already loaded; otherwise the load comes after initialise,
        // where the gauge's initialise did not yet find it.
        if (other != nullptr && before_initialise) {
            other_loads();
        }
        harness.send(instance, PANEL_SERVICE_PRE_INITIALIZE);
        if (other != nullptr && !before_initialise) {
            other_loads();
        }
        // A frames_per_cycle of zero or less runs no frames, and the kill follows the initialise
        // directly.
        for (int i = 0; i < settings.level.frames_per_cycle; ++i) {
            harness.frame(instance);
        }
        harness.send(instance, PANEL_SERVICE_PRE_KILL);
        // Checked inside the block, right after the kill and while the harness still holds its
        // records of what was registered and withdrawn.
        check_names_withdrawn(harness, services, result);
    }
    // The other part's reference still holds the library here, so finding it unloaded means the
    // module dropped a reference too many.
    if (reference != nullptr) {
        if (!sound_library_loaded()) {
            result.fault("\"GaugeSound\" was unloaded under the panel part that loaded it: the "
                         "module released a reference it did not take");
        }
        // Releasing it balances the double's counters, so check_sound_balance sees equal loads and
        // releases if the module balanced its own.
        reference->release();
    }
    const SoundCounts after = sound_counts();
    const std::int32_t terminated = after.terminate_calls - before.terminate_calls;
    // The other part's load shows up in the double's counters too: with the shared setup, a gauge
    // that binds no sound must leave the difference at exactly 1, and 2 means the gauge loaded it
    // as well.
    const std::int32_t loads_by_other = reference != nullptr ? 1 : 0;
    // With no rules from the harness, neither this check nor the one in check_lifecycle can tell
    // what the gauge should do, so both are skipped.
    if (rules != nullptr && !rules->binds_sound && after.loads - before.loads != loads_by_other) {
        result.fault("a gauge that binds no sound module loaded \"GaugeSound\"");
    }
    // More than one terminate in a single run is a fault here; check_lifecycle checks that there
    // is exactly one per run over all cycles.
    if (terminated > 1) {
        result.fault("TerminateSounds was called " + std::to_string(terminated) +
                     " times in one run");
    }
    result.count("cycles");
    return rules;
}

} // namespace

// Runs settings.level.cycles cycles into one CheckResult, with one HostServices object shared by
// every cycle, so a name left published by one cycle is also reported by the later cycles' checks.
std::vector<CheckResult> check_lifecycle(SoundSetup sound, const Settings& settings) {
    CheckResult result{.name = "load, lifecycle, unload"};
    result.figure("cycles", 0);
    sound_double_counts = {};
    HostServices services;
    const std::filesystem::path other = sound_double_file(settings);
    const bool shared = sound == SoundSetup::loaded_by_another;
    const GaugeRules* rules = nullptr;
    for (int cycle = 0; cycle < settings.level.cycles; ++cycle) {
        // The double's file is passed only in the loaded_by_another setup; cycle parity alternates
        // the timing, so cycles 0, 2 and 4 load before initialise and 1 and 3 after. `rules` keeps
        // the last cycle's rules.
        rules = run_cycle(settings, services, result, shared ? &other : nullptr, cycle % 2 == 0);
    }
    const SoundCounts counts = sound_counts();
    check_sound_balance(counts, result);
    // Each of the gauges that bind the sound module terminates its sounds once per run, where
    // the sound module has "TerminateSounds".
    const bool terminates = sound != SoundSetup::absent && sound != SoundSetup::without_terminate;
    // For example, 5 cycles of a sound-binding gauge in the found setup must total 5
    // TerminateSounds calls; the absent and without_terminate setups skip this.
    if (rules != nullptr && rules->binds_sound && terminates &&
        counts.terminate_calls != settings.level.cycles) {
        result.fault("TerminateSounds was called " + std::to_string(counts.terminate_calls) +
                     " times in " + std::to_string(settings.level.cycles) + " runs, not once each");
    }
    return {result};
}

namespace {

// One abusive sequence of services: `name` becomes the CheckResult's name and `run` drives a fresh
// harness.
struct Order {
    const char* name;
    std::function<void(Harness&, const Settings&, Inputs&, CheckResult&)> run;
};

void frames(Harness& harness, GaugeInstance& instance, int count) {
    for (int i = 0; i < count; ++i) {
        harness.frame(instance);
    }
}

// The table is built once, on the first call, and check_orders walks it in this order, so its
// results and its use of the shared random inputs follow the table.
const std::vector<Order>& orders() {
    static const std::vector<Order> table = {
        {"kill before install",
         [](Harness& harness, const Settings&, Inputs&, CheckResult&) {
             // The first kill reaches a gauge that was never installed; a normal lifecycle
             // follows, so the module must still work after it.
             GaugeInstance& gauge = harness.add_instance();
             harness.send(gauge, PANEL_SERVICE_PRE_KILL);
             harness.send(gauge, PANEL_SERVICE_PRE_INSTALL);
             harness.send(gauge, PANEL_SERVICE_PRE_INITIALIZE);
             frames(harness, gauge, 3);
             harness.send(gauge, PANEL_SERVICE_PRE_KILL);
         }},
        {"two installs",
         [](Harness& harness, const Settings&, Inputs&, CheckResult&) {
             GaugeInstance& gauge = harness.add_instance();
             harness.send(gauge, PANEL_SERVICE_PRE_INSTALL);
             harness.send(gauge, PANEL_SERVICE_PRE_INSTALL);
             harness.send(gauge, PANEL_SERVICE_PRE_INITIALIZE);
             harness.send(gauge, PANEL_SERVICE_PRE_INITIALIZE);
             frames(harness, gauge, 3);
             harness.send(gauge, PANEL_SERVICE_PRE_KILL);
         }},
        {"updates before initialise",
         [](Harness& harness, const Settings&, Inputs&, CheckResult&) {
             GaugeInstance& gauge = harness.add_instance();
             // An update arrives before install, and frames run between install and initialise.
             harness.update(gauge);
             harness.send(gauge, PANEL_SERVICE_PRE_INSTALL);
             frames(harness, gauge, 3);
             harness.send(gauge, PANEL_SERVICE_PRE_INITIALIZE);
             frames(harness, gauge, 3);
             harness.send(gauge, PANEL_SERVICE_PRE_KILL);
         }},
        {"draws before any update",
         [](Harness& harness, const Settings&, Inputs&, CheckResult&) {
             GaugeInstance& gauge = harness.add_instance();
             harness.send(gauge, PANEL_SERVICE_PRE_INSTALL);
             harness.send(gauge, PANEL_SERVICE_PRE_INITIALIZE);
             for (int i = 0; i < 3; ++i) {
                 harness.send(gauge, PANEL_SERVICE_PRE_DRAW);
             }
             frames(harness, gauge, 3);
             harness.send(gauge, PANEL_SERVICE_PRE_KILL);
         }},
        {"kill twice, then updates and a last kill",
         [](Harness& harness, const Settings&, Inputs&, CheckResult&) {
             // After two kills in a row, frames still reach the killed gauge before a third and
             // last kill.
             GaugeInstance& gauge = harness.add_instance();
             harness.send(gauge, PANEL_SERVICE_PRE_INSTALL);
             harness.send(gauge, PANEL_SERVICE_PRE_INITIALIZE);
             frames(harness, gauge, 2);
             harness.send(gauge, PANEL_SERVICE_PRE_KILL);
             harness.send(gauge, PANEL_SERVICE_PRE_KILL);
             frames(harness, gauge, 2);
             harness.send(gauge, PANEL_SERVICE_PRE_KILL);
         }},
        {"service ids from the whole 32-bit range",
         [](Harness& harness, const Settings& settings, Inputs& inputs, CheckResult& result) {
             GaugeInstance& gauge = harness.add_instance();
             harness.send(gauge, PANEL_SERVICE_PRE_INSTALL);
             harness.send(gauge, PANEL_SERVICE_PRE_INITIALIZE);
             const auto send = [&](std::int32_t id) {
                 harness.send(gauge, id);
                 result.count("service ids sent");
             };
             // This sends 24 fixed ids from -3 to 20, each followed by an update, then the two
             // extremes, then random_services random ids. With 100 random ids, 126 ids are counted
             // and frames run at i = 0, 16 and so on up to 96, which is 7 frames.
             for (std::int32_t id = -3; id <= 20; ++id) {
                 send(id);
                 harness.update(gauge);
             }
             send(std::numeric_limits<std::int32_t>::min());
             send(std::numeric_limits<std::int32_t>::max());
             for (int i = 0; i < settings.level.random_services; ++i) {
                 send(inputs.service_id());
                 if (i % 16 == 0) {
                     harness.frame(gauge);
                 }
             }
             harness.send(gauge, PANEL_SERVICE_PRE_KILL);
         }},
        {"several instances sharing one module",
         [](Harness& harness, const Settings& settings, Inputs&, CheckResult&) {
             constexpr int count = 3;
             for (int i = 0; i < count; ++i) {
                 harness.add_instance();
             }
             for (int i = 0; i < count; ++i) {
                 harness.send(harness.instance(i), PANEL_SERVICE_PRE_INSTALL);
                 harness.send(harness.instance(i), PANEL_SERVICE_PRE_INITIALIZE);
             }
             // For example, a frames_per_cycle of 4 gives 12 rounds, shared out between the
             // instances in turn. At i = 6 the frame goes to instance 0, which is then killed and
             // still gets frames afterwards. The final loop kills it a second time.
             const int rounds = settings.level.frames_per_cycle * count;
             for (int i = 0; i < rounds; ++i) {
                 harness.frame(harness.instance(static_cast<std::size_t>(i % count)));
                 if (i == rounds / 2) {
                     harness.send(harness.instance(0), PANEL_SERVICE_PRE_KILL);
                 }
             }
             for (int i = 0; i < count; ++i) {
                 harness.send(harness.instance(i), PANEL_SERVICE_PRE_KILL);
             }
         }},
    };
    return table;
}

} // namespace

// One result per order, each with a fresh harness and counters reset to zero. The HostServices and
// the Inputs, seeded once from settings.seed, are shared across orders, so the random ids depend
// on the seed and on where an order sits in the table.
std::vector<CheckResult> check_orders(const Settings& settings) {
    std::vector<CheckResult> results;
    Inputs inputs(settings.seed);
    HostServices services;
    for (const Order& order : orders()) {
        CheckResult& result = results.emplace_back(CheckResult{.name = order.name});
        sound_double_counts = {};
        {
            Harness harness(settings.module, services, result);
            order.run(harness, settings, inputs, result);
            // The names are checked before the harness is destroyed. The sound balance is checked
            // after, once nothing of the module should hold the library.
            check_names_withdrawn(harness, services, result);
        }
        check_sound_balance(sound_counts(), result);
    }
    return results;
}

} // namespace host::validation
