// A module loaded for checking, and driven through instances of its gauge. Every call into the
// gauge goes through the harness, which then checks what must hold whatever the input: the lit
// flag on every element with a callback and the stored draw flags otherwise unchanged but for
// the hidden flag, text written within its buffer and terminated, mouse functions returning 0,
// and the gauge's own rules (gauge_rules.h).
#pragma once

#include "gauge_instance.h"
#include "gauge_module.h"
#include "gauge_rules.h"
#include "host_services.h"
#include "validation.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace host::validation {

class Harness {
  public:
    // Loads the module into `services`; faults go to `result`.
    Harness(const std::filesystem::path& module, HostServices& services, CheckResult& result);
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    GaugeModule& module() { return module_; }
    const GaugeRules* rules() const { return rules_; }

    // A new instance of the module's gauge whose text buffers hold `text_capacity` bytes.
    GaugeInstance& add_instance(std::uint32_t text_capacity = 64);
    GaugeInstance& instance(std::size_t index = 0) { return instances_.at(index); }
    std::size_t instance_count() const { return instances_.size(); }

    // What the faults found next were found doing, such as "hostile value nan on every token".
    void set_context(std::string context) { context_ = std::move(context); }

    void send(GaugeInstance& instance, std::int32_t service_id);
    // The update callbacks of every element.
    void update(GaugeInstance& instance);
    // PANEL_SERVICE_PRE_UPDATE, the update callbacks, PANEL_SERVICE_PRE_DRAW.
    void frame(GaugeInstance& instance);
    ClickResult click(GaugeInstance& instance, int x, int y, int repeats = 0);
    // Writes a named variable as another panel part does between the gauge's calls; false when
    // nothing is published under the name.
    bool write_named(const std::string& name, std::int32_t value);

    // Every host variable the gauge has read: its elements' sources and the tokens of the
    // global variables it has refreshed so far.
    std::set<std::uint32_t> tokens_read() const;
    // Names published and withdrawn since the harness was made, in order.
    const std::vector<std::string>& registered() const { return registered_; }
    const std::vector<std::string>& withdrawn() const { return withdrawn_; }
    std::uint64_t key_events() const { return key_events_; }

  private:
    enum class CallKind { service, first_draw, update, click };
    // A call into the gauge, described in words only when a fault names it.
    struct Call {
        CallKind kind;
        std::int32_t service_id = 0;
        int x = 0;
        int y = 0;
        std::string text() const;
    };
    // The values of the named variables that the gauge's rules speak of, in the rules' order.
    using RuleValues = std::vector<std::optional<std::int32_t>>;

    // Takes note of the calls the module made into the host since the last time.
    void note_calls();
    RuleValues rule_values() const;
    void check_named_rules(const RuleValues& before, const Call& call);
    void check_bounds(const Call& call);
    void check_elements(const GaugeInstance& instance);
    void check_text(const GaugeInstance& instance, std::size_t faults_before);
    // Where the module's functions broke the calling convention in the call.
    void check_convention(const Call& call);
    void fault(const std::string& what);

    HostServices& services_;
    CheckResult& result_;
    GaugeModule module_;
    const GaugeRules* rules_;
    std::deque<GaugeInstance> instances_;
    std::set<std::uint32_t> lookup_tokens_;
    std::vector<std::string> registered_;
    std::vector<std::string> withdrawn_;
    std::uint64_t key_events_ = 0;
    bool drawn_ = false;
    std::string context_;
};

// Whether an element has an update callback of its own.
bool has_callback(const ELEMENT_HEADER* element);

} // namespace host::validation
