/*
 * Implements the harness's loop around each call into a gauge. The constructor loads the module
 * and reports convention faults made while loading. send, update and click each follow the same
 * steps: snapshot the named variables the rules cover, make the call on one instance, record the
 * host calls the module made (note_calls), then run the checks that fit that kind of call. Every
 * fault goes through fault(), which prefixes the current context. drawn_ is shared by all
 * instances, so only the harness's first PRE_DRAW, whichever instance gets it, counts as the first
 * draw.
 */
#include "validation_harness.h"
#include "records_report.h"

namespace host::validation {

namespace {

// Bits outside this mask must match the element's stored flags after every update; see
// check_elements.
constexpr std::uint32_t flags_the_gauge_may_change = DRAW_FLAG_LIT | DRAW_FLAG_HIDDEN;

bool shown(const ElementResult& result) {
    return (result.flags & DRAW_FLAG_HIDDEN) == 0;
}

} // namespace

// True as soon as any entry from element_callbacks is non-null; an element with no entries counts
// as having none.
bool has_callback(const ELEMENT_HEADER* element) {
    for (UPDATE_CALLBACK callback : element_callbacks(element)) {
        if (callback != nullptr) {
            return true;
        }
    }
    return false;
}

Harness::Harness(const std::filesystem::path& module, HostServices& services, CheckResult& result)
    : services_(services), result_(result), module_(module, services),
      rules_(gauge_rules(module_.name())) {
    // Recording the calls made while loading keeps early registrations and lookups out of the
    // first checked call's record.
    note_calls();
    for (const std::string& broken : module_.take_call_faults()) {
        fault("loading the module: " + broken);
    }
}

// Drains the service log, so each call is seen once. Registrations and withdrawals are appended in
// order, even repeats of a name; lookup tokens are kept as a set.
void Harness::note_calls() {
    for (const ServiceCall& call : services_.take_calls()) {
        switch (call.kind) {
        case ServiceCall::Kind::lookup_var:
            lookup_tokens_.insert(call.number);
            break;
        case ServiceCall::Kind::register_var_by_name:
            registered_.push_back(call.name);
            break;
        case ServiceCall::Kind::unregister_var_by_name:
            withdrawn_.push_back(call.name);
            break;
        case ServiceCall::Kind::trigger_key_event:
            ++key_events_;
            break;
        default: // the library calls of modules on the emulator
            break;
        }
    }
}

GaugeInstance& Harness::add_instance(std::uint32_t text_capacity) {
    return instances_.emplace_back(module_, services_, text_capacity);
}

void Harness::fault(const std::string& what) {
    // With context "random panel update 3", the fault "x" is reported as "random panel update 3:
    // x".
    result_.fault(context_.empty() ? what : context_ + ": " + what);
}

std::string Harness::Call::text() const {
    switch (kind) {
    case CallKind::service:
        return "service " + std::to_string(service_id);
    case CallKind::first_draw:
        return "the first PANEL_SERVICE_PRE_DRAW";
    case CallKind::update:
        return "an element update";
    case CallKind::click:
        return "a click at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
    return "a call";
}

Harness::RuleValues Harness::rule_values() const {
    RuleValues values;
    // Without rules for this module the list is empty, so check_named_rules compares nothing.
    if (rules_ != nullptr) {
        for (const NamedVariableRule& rule : rules_->named) {
            values.push_back(services_.read_named(rule.name));
        }
    }
    return values;
}

void Harness::check_named_rules(const RuleValues& before, const Call& call) {
    const RuleValues after = rule_values();
    for (std::size_t i = 0; i < after.size(); ++i) {
        // A variable not published before or after the call, or one left unchanged, is not judged.
        if (!before[i] || !after[i] || *before[i] == *after[i]) {
            continue;
        }
        const NamedVariableRule& rule = rules_->named[i];
        const std::int32_t from = *before[i];
        const std::int32_t to = *after[i];
        // The change is allowed only if it fits the kind of call. At the first draw it may go to
        // 0. On a click it may go 0→1 or any nonzero value→0, so 5→0 passes but 1→2 does not. On
        // an update it may go to 1.
        const bool allowed =
            (call.kind == CallKind::first_draw && rule.zeroed_at_first_draw && to == 0) ||
            (call.kind == CallKind::click && rule.toggled_by_clicks &&
             ((from == 0 && to == 1) || (from != 0 && to == 0))) ||
            (call.kind == CallKind::update && rule.raised_by_updates && to == 1);
        if (!allowed) {
            fault(call.text() + " changed \"" + rule.name + "\" from " + std::to_string(from) +
                  " to " + std::to_string(to));
        }
    }
}

void Harness::check_bounds(const Call& call) {
    if (rules_ == nullptr) {
        return;
    }
    for (const NamedVariableBound& bound : rules_->bounds) {
        if (const auto value = services_.read_named(bound.name)) {
            // Read as unsigned, so a negative value such as -1 becomes 4294967295 and fails any
            // lower bound.
            const auto number = static_cast<std::uint32_t>(*value);
            if (number > bound.highest) {
                fault("after " + call.text() + " \"" + bound.name + "\" is " +
                      std::to_string(number) + ", above " + std::to_string(bound.highest));
            }
        }
    }
}

void Harness::check_elements(const GaugeInstance& instance) {
    const std::vector<ElementNode>& elements = module_.elements();
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const std::uint32_t flags = instance.results()[i].flags;
        const std::uint32_t stored = module_.stored_flags()[i];
        if (has_callback(elements[i].element) && (flags & DRAW_FLAG_LIT) == 0) {
            fault("element " + std::to_string(i + 1) +
                  " lacks the lit flag after its update (flags " + hex(flags, 8) + ")");
        }
        // Lit and hidden are masked out on both sides; any other bit that differs from the stored
        // flags is a fault.
        if ((flags & ~flags_the_gauge_may_change) != (stored & ~flags_the_gauge_may_change)) {
            fault("element " + std::to_string(i + 1) + "'s draw flags changed from " +
                  hex(stored, 8) + " to " + hex(flags, 8));
        }
    }
    if (rules_ == nullptr) {
        return;
    }
    for (const auto& [first, second] : rules_->exclusive_elements) {
        // Places in exclusive_elements count from 1; at() throws if a place lies past the
        // instance's results.
        const auto at = [&](int place) {
            return instance.results().at(static_cast<std::size_t>(place - 1));
        };
        if (shown(at(first)) && shown(at(second))) {
            fault("elements " + std::to_string(first) + " and " + std::to_string(second) +
                  " are both shown");
        }
    }
}

void Harness::check_text(const GaugeInstance& instance, std::size_t faults_before) {
    // An instance's text faults only accumulate, so only those added since `faults_before` belong
    // to this update.
    for (std::size_t i = faults_before; i < instance.text_faults().size(); ++i) {
        const TextFault& text = instance.text_faults()[i];
        fault("element " + std::to_string(text.element + 1) + " " + text.fault);
    }
}

void Harness::check_convention(const Call& call) {
    for (const std::string& broken : module_.take_call_faults()) {
        fault(call.text() + ": " + broken);
    }
}

void Harness::send(GaugeInstance& instance, std::int32_t service_id) {
    // drawn_ is read before it is set, so only the harness's first PRE_DRAW is classed as
    // first_draw.
    const Call call{.kind = service_id == PANEL_SERVICE_PRE_DRAW && !drawn_ ? CallKind::first_draw
                                                                            : CallKind::service,
                    .service_id = service_id};
    drawn_ = drawn_ || service_id == PANEL_SERVICE_PRE_DRAW;
    // The snapshot must come before the call, and note_calls must run after it, so the call's own
    // registrations and key events are credited to it.
    const RuleValues before = rule_values();
    instance.send(service_id);
    note_calls();
    check_convention(call);
    check_named_rules(before, call);
    // Bounds are checked only after PRE_UPDATE, not after every service.
    if (service_id == PANEL_SERVICE_PRE_UPDATE) {
        check_bounds(call);
    }
}

void Harness::update(GaugeInstance& instance) {
    const RuleValues before = rule_values();
    const std::size_t text_faults = instance.text_faults().size();
    instance.update_elements();
    note_calls();
    const Call call{.kind = CallKind::update};
    check_convention(call);
    check_named_rules(before, call);
    check_elements(instance);
    check_text(instance, text_faults);
}

void Harness::frame(GaugeInstance& instance) {
    send(instance, PANEL_SERVICE_PRE_UPDATE);
    update(instance);
    send(instance, PANEL_SERVICE_PRE_DRAW);
}

ClickResult Harness::click(GaugeInstance& instance, int x, int y, int repeats) {
    const RuleValues before = rule_values();
    const std::uint64_t events_before = key_events_;
    ClickResult result = instance.click(x, y, repeats);
    note_calls();
    const Call call{.kind = CallKind::click, .x = x, .y = y};
    check_convention(call);
    check_named_rules(before, call);
    for (const std::int32_t returned : result.returned) {
        if (returned != 0) {
            fault(call.text() + ": its mouse function returned " + std::to_string(returned));
        }
    }
    // Each mouse function call may send at most one key event; for example, 6 calls that sent 7
    // events is a fault.
    const std::uint64_t events = key_events_ - events_before;
    if (events > static_cast<std::uint64_t>(result.calls)) {
        fault(call.text() + ": " + std::to_string(result.calls) + " mouse function calls sent " +
              std::to_string(events) + " key events");
    }
    return result;
}

bool Harness::write_named(const std::string& name, std::int32_t value) {
    return services_.write_named(name, value);
}

std::set<std::uint32_t> Harness::tokens_read() const {
    // Element sources joined with every token looked up so far; the result grows as later calls
    // look up more.
    std::set<std::uint32_t> tokens = source_tokens(module_.elements());
    tokens.insert(lookup_tokens_.begin(), lookup_tokens_.end());
    return tokens;
}

} // namespace host::validation
