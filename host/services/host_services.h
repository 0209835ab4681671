// The host's side of the service table: host variables by token, the registry of named
// variables, and the log of what modules asked of the host.
//
// The service table is plain functions, so they reach the host through the one HostServices
// object that is active at a time; constructing a second one while one exists is refused.
#pragma once

#include "host_contract.h"
#include "x87_precision.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace host {

// One call a module made into the service table, in the order made; and, where the host sees
// them (modules run on the emulator), the module's calls of the library functions with which
// it binds the sound module.
struct ServiceCall {
    enum class Kind {
        trigger_key_event,
        register_var_by_name,
        lookup_var,
        unregister_var_by_name,
        load_library,  // LoadLibraryA
        find_library,  // GetModuleHandleA
        find_entry,    // GetProcAddress
        free_library,  // FreeLibrary
        library_entry, // an entry point of the sound module, such as TerminateSounds
    };
    Kind kind;
    std::uint32_t number = 0; // key event id, token, or library handle
    std::uint32_t value = 0;  // key event value, or type code
    std::string name;         // named variable, library, or entry point
};

// Whether the call is one of the library functions rather than a service of the table.
bool is_library_call(ServiceCall::Kind kind);

const char* service_call_name(ServiceCall::Kind kind);

// A named variable a module has published: where its 32-bit value lives, and its type code.
struct NamedVariable {
    std::string name;
    std::int32_t* address = nullptr;
    std::int32_t type = 0;
};

class HostServices {
  public:
    HostServices();
    ~HostServices();
    HostServices(const HostServices&) = delete;
    HostServices& operator=(const HostServices&) = delete;

    // The table to install into a module's ImportTable.
    PANELS* table() { return &table_; }

    // Host variables. A token never set reads 0; token 0 always reads 0.
    void set_variable(std::uint32_t token, double value);
    double variable(std::uint32_t token) const;
    // Where the host keeps the current value of `token`, so that it can be read on every
    // update without a search. The place stays valid as long as the host, and holds 0 until
    // the token is set (for token 0, always).
    const double* value_place(std::uint32_t token);
    // Every token set, or given a place, so far.
    const std::map<std::uint32_t, double>& variables() const { return variables_; }

    // Named variables, as another panel part reads and writes them between a gauge's calls.
    const std::vector<NamedVariable>& named_variables() const { return named_; }
    std::optional<std::int32_t> read_named(const std::string& name) const;
    // Returns false when no module has published the name.
    bool write_named(const std::string& name, std::int32_t value);
    // Withdraws every name whose value lies in [begin, end), a module's memory that goes away;
    // returns the names withdrawn.
    std::vector<std::string> withdraw_named_within(std::uintptr_t begin, std::uintptr_t end);

    // What modules asked of the host since the last take_calls().
    std::vector<ServiceCall> take_calls();
    const std::vector<ServiceCall>& calls() const { return calls_; }

    // Logs a library call of a module that runs on the emulator, as its service calls are.
    void record_library_call(ServiceCall call) { record(std::move(call)); }

    // The x87 control word of the thread on which the host calls modules (x87_precision.h): it
    // sets the precision of the x87 arithmetic of modules that run on the emulator. The
    // Windows default unless set.
    std::uint16_t x87_control_word() const { return x87_control_word_; }
    void set_x87_control_word(std::uint16_t control_word) { x87_control_word_ = control_word; }

    // Called with each service call as it is made, after the host has acted on it.
    void observe(std::function<void(const ServiceCall&)> observer) {
        observer_ = std::move(observer);
    }

    // Key events sent, in order, as (event id, value).
    const std::vector<std::pair<std::uint32_t, std::uint32_t>>& key_events() const {
        return key_events_;
    }

  private:
    friend struct ServiceTable;

    void record(ServiceCall call);

    std::int32_t trigger_key_event(std::uint32_t event_id, std::uint32_t value);
    std::int32_t register_var(void* var, std::int32_t type, const char* name);
    void lookup(MODULE_VAR* var);
    void unregister_var(const char* name);

    static constexpr double token_zero_value = 0.0;

    PANELS table_{};
    // A map, so that the place of a value never moves.
    std::map<std::uint32_t, double> variables_;
    std::vector<NamedVariable> named_;
    std::vector<ServiceCall> calls_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> key_events_;
    std::function<void(const ServiceCall&)> observer_;
    std::uint16_t x87_control_word_ = x87_control_word_53;
};

} // namespace host
