/*
 * Gives modules the host's services and records what they ask for. The table's entries are plain
 * functions, so they reach the host through a file-level pointer, which the constructor sets and
 * the destructor clears. That is why only one HostServices may exist at a time. Each service first
 * acts on the host's state: the token variables, the registry of named variables, or the key-event
 * list. It then appends a ServiceCall to the log and passes that call to the observer.
 * take_calls() empties the log, and service_call_name() and is_library_call() label its entries.
 */
#include "host_services.h"
#include "sound_double_probe.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace host {

namespace {
// Set by the constructor and cleared by the destructor. The ServiceTable functions use it without
// testing it, so a module may call the table only while a HostServices exists.
HostServices* active = nullptr;
}

// The functions of the service table, forwarding to the active host.
struct ServiceTable {
    // These are static members with the HOST_CALL convention, so they can sit in PANELS as plain
    // function pointers. Being a friend lets them reach the host's private handlers.
    static std::int32_t HOST_CALL trigger_key_event(std::uint32_t event_id, std::uint32_t value) {
        return active->trigger_key_event(event_id, value);
    }
    static std::int32_t HOST_CALL register_var(void* var, std::int32_t type, const char* name) {
        return active->register_var(var, type, name);
    }
    static void HOST_CALL lookup(MODULE_VAR* var) { active->lookup(var); }
    static void HOST_CALL unregister_var(const char* name) { active->unregister_var(name); }
};

// The library kinds are named after the Windows functions they log. Any value outside the enum
// gives "unknown".
const char* service_call_name(ServiceCall::Kind kind) {
    switch (kind) {
    case ServiceCall::Kind::trigger_key_event:
        return "trigger_key_event";
    case ServiceCall::Kind::register_var_by_name:
        return "register_var_by_name";
    case ServiceCall::Kind::lookup_var:
        return "lookup_var";
    case ServiceCall::Kind::unregister_var_by_name:
        return "unregister_var_by_name";
    case ServiceCall::Kind::load_library:
        return "LoadLibraryA";
    case ServiceCall::Kind::find_library:
        return "GetModuleHandleA";
    case ServiceCall::Kind::find_entry:
        return "GetProcAddress";
    case ServiceCall::Kind::free_library:
        return "FreeLibrary";
    case ServiceCall::Kind::library_entry:
        return "library_entry";
    }
    return "unknown";
}

bool is_library_call(ServiceCall::Kind kind) {
    switch (kind) {
    case ServiceCall::Kind::trigger_key_event:
    case ServiceCall::Kind::register_var_by_name:
    case ServiceCall::Kind::lookup_var:
    case ServiceCall::Kind::unregister_var_by_name:
        return false;
    case ServiceCall::Kind::load_library:
    case ServiceCall::Kind::find_library:
    case ServiceCall::Kind::find_entry:
    case ServiceCall::Kind::free_library:
    case ServiceCall::Kind::library_entry:
        return true;
    }
    return false;
}

// The check comes before `active` is assigned, so a refused second host leaves the first one
// active.
HostServices::HostServices() {
    if (active != nullptr) {
        throw std::logic_error("only one host may be active at a time");
    }
    active = this;
    // The size entry holds the byte size of PANELS itself.
    table_ = {.size = sizeof(PANELS),
              .trigger_key_event = ServiceTable::trigger_key_event,
              .register_var_by_name = ServiceTable::register_var,
              .lookup_var = ServiceTable::lookup,
              .unregister_var_by_name = ServiceTable::unregister_var};
}

HostServices::~HostServices() {
    active = nullptr;
}

void HostServices::set_variable(std::uint32_t token, double value) {
    // Setting token 0 is ignored, so it keeps reading 0.
    if (token != 0) {
        variables_[token] = value;
    }
}

double HostServices::variable(std::uint32_t token) const {
    const auto found = variables_.find(token);
    // This is a const lookup, so an unknown token reads 0.0 and is not added to the map.
    return found == variables_.end() ? 0.0 : found->second;
}

const double* HostServices::value_place(std::uint32_t token) {
    if (token == 0) {
        return &token_zero_value;
    }
    // try_emplace adds 0.0 only for a missing token and leaves a set value alone. For example,
    // value_place(7) reads 0, and after set_variable(7, 3.5) the same pointer reads 3.5.
    return &variables_.try_emplace(token, 0.0).first->second;
}

std::optional<std::int32_t> HostServices::read_named(const std::string& name) const {
    for (const NamedVariable& var : named_) {
        if (var.name == name) {
            // The value is read through the module's own address, so it is whatever the module's
            // memory holds right now.
            return *var.address;
        }
    }
    return std::nullopt;
}

bool HostServices::write_named(const std::string& name, std::int32_t value) {
    for (NamedVariable& var : named_) {
        if (var.name == name) {
            *var.address = value;
            return true;
        }
    }
    return false;
}

std::vector<std::string> HostServices::withdraw_named_within(std::uintptr_t begin,
                                                             std::uintptr_t end) {
    std::vector<std::string> withdrawn;
    std::erase_if(named_, [&](const NamedVariable& var) {
        const auto at = reinterpret_cast<std::uintptr_t>(var.address);
        // The range is half-open. With begin 0x1000 and end 0x2000, an address of 0x1ffc is
        // withdrawn and 0x2000 is kept.
        if (at >= begin && at < end) {
            withdrawn.push_back(var.name);
            return true;
        }
        return false;
    });
    return withdrawn;
}

std::vector<ServiceCall> HostServices::take_calls() {
    std::vector<ServiceCall> taken;
    // The swap hands over the whole log and leaves calls_ empty.
    taken.swap(calls_);
    // Room for as many calls as were taken, so that a log filled at the same pace is not
    // grown again step by step.
    calls_.reserve(taken.size());
    return taken;
}

void HostServices::record(ServiceCall call) {
    calls_.push_back(std::move(call));
    if (observer_) {
        // The observer sees the call only after it is in the log.
        observer_(calls_.back());
    }
}

std::int32_t HostServices::trigger_key_event(std::uint32_t event_id, std::uint32_t value) {
    key_events_.emplace_back(event_id, value);
    record({.kind = ServiceCall::Kind::trigger_key_event,
            .number = event_id,
            .value = value,
            .name = {}});
    // Always reports success.
    return 1;
}

std::int32_t HostServices::register_var(void* var, std::int32_t type, const char* name) {
    // A null name becomes empty, so it is refused like an empty one.
    const std::string text = name != nullptr ? name : "";
    const bool accepted = var != nullptr && !text.empty();
    if (accepted) {
        // A name registered again, by another instance of the same gauge, takes the new address.
        std::erase_if(named_, [&](const NamedVariable& existing) { return existing.name == text; });
        named_.push_back({.name = text, .address = static_cast<std::int32_t*>(var), .type = type});
    }
    record({.kind = ServiceCall::Kind::register_var_by_name,
            .number = 0,
            .value = static_cast<std::uint32_t>(type),
            .name = text});
    // A refused registration is still logged, with the type code in `value`, and returns 0.
    return accepted ? 1 : 0;
}

void HostServices::lookup(MODULE_VAR* var) {
    if (var != nullptr) {
        // The old value is saved before the new one is read. An unknown token gives 0.
        var->previous_value = var->value;
        var->value = variable(var->token);
    }
    // A null variable is still logged, with token 0.
    record({.kind = ServiceCall::Kind::lookup_var,
            .number = var != nullptr ? var->token : 0,
            .value = 0,
            .name = {}});
}

void HostServices::unregister_var(const char* name) {
    const std::string text = name != nullptr ? name : "";
    // Unregistering an unknown name changes nothing but is still logged.
    std::erase_if(named_, [&](const NamedVariable& existing) { return existing.name == text; });
    record(
        {.kind = ServiceCall::Kind::unregister_var_by_name, .number = 0, .value = 0, .name = text});
}

} // namespace host

// The "GaugeSound" test double counts into this block of the program that loads it.
extern "C" {
// The library finds this block by name in the program that loads it. C linkage keeps that name
// unmangled. The block starts with every count at zero.
SOUND_DOUBLE_EXPORT SOUND_DOUBLE_COUNTS sound_double_counts = {};
}
