/*
 * Writes the JSON-lines trace and drives a GaugeInstance through a Scenario. Every service goes
 * through send, which traces it, delivers it, and then flush_calls takes the calls the module made
 * into HostServices, records lookup_var tokens and traces them, so each call line follows the
 * event that caused it. The frame counter is kept across start, play and finish: start and finish
 * lines carry the current count, 0 before the first update. Each trace line is one ordered_json
 * object, so its keys keep the order written.
 */
#include "scenario_runner.h"
#include "errors.h"
#include "hex_text.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace host {

using nlohmann::ordered_json;

namespace {

// JSON has no NaN or infinity: those values are written as strings.
ordered_json number_json(double value) {
    // nlohmann's dump writes NaN and infinities as null; strings keep them apart from a missing
    // value.
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value > 0 ? "inf" : "-inf";
    }
    return value;
}

} // namespace

void TraceWriter::service(int frame, std::int32_t service_id) {
    out_ << ordered_json{{"frame", frame},
                         {"event", "service"},
                         {"id", service_id},
                         {"name", service_name(service_id)}}
                .dump()
         << '\n';
}

void TraceWriter::calls(int frame, const std::vector<ServiceCall>& calls) {
    for (const ServiceCall& call : calls) {
        ordered_json line = {{"frame", frame}, {"event", service_call_name(call.kind)}};
        switch (call.kind) {
        case ServiceCall::Kind::trigger_key_event:
            // Key event ids are written as hex, handles below as 8-digit hex.
            line["id"] = hex(call.number);
            line["value"] = call.value;
            break;
        case ServiceCall::Kind::lookup_var:
            line["token"] = call.number;
            break;
        case ServiceCall::Kind::register_var_by_name:
            line["name"] = call.name;
            line["type"] = call.value;
            break;
        case ServiceCall::Kind::unregister_var_by_name:
            line["name"] = call.name;
            break;
        case ServiceCall::Kind::load_library:
        case ServiceCall::Kind::find_library:
            line["library"] = call.name;
            line["handle"] = hex(call.number, 8);
            break;
        case ServiceCall::Kind::find_entry:
            line["handle"] = hex(call.number, 8);
            line["entry"] = call.name;
            break;
        case ServiceCall::Kind::free_library:
            line["handle"] = hex(call.number, 8);
            break;
        case ServiceCall::Kind::library_entry:
            // A library entry replaces the generic event name with the name the call carries.
            line["event"] = call.name;
            break;
        }
        out_ << line.dump() << '\n';
    }
}

void TraceWriter::click(int frame, const ScenarioStep& step, const ClickResult& result) {
    out_ << ordered_json{{"frame", frame},
                         {"event", "click"},
                         {"point", {step.x, step.y}},
                         {"repeats", step.repeats},
                         {"rect", result.rect < 0 ? ordered_json() : ordered_json(result.rect + 1)},
                         {"calls", result.calls},
                         {"returned", result.returned}}
                .dump()
         << '\n';
}

void TraceWriter::elements(int frame, const GaugeInstance& instance) {
    const std::vector<ElementNode>& nodes = instance.module().elements();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // Results are indexed like the module's elements; the trace index is 1-based.
        const ElementResult& result = instance.results()[i];
        const std::int32_t kind = nodes[i].element->element_type;
        ordered_json line = {{"frame", frame},
                             {"event", "element"},
                             {"index", i + 1},
                             {"kind", element_kind_name(kind)}};
        const std::vector<const char*> names = value_names(kind);
        ordered_json values = ordered_json::object();
        // Bounded by both counts, so a value without a name for its kind is left out.
        for (int v = 0; v < result.value_count && v < static_cast<int>(names.size()); ++v) {
            values[names[static_cast<std::size_t>(v)]] =
                number_json(result.values[static_cast<std::size_t>(v)]);
        }
        line["values"] = values;
        if (kind == ELEMENT_TYPE_STRING) {
            line["text"] = result.text;
        }
        line["flags"] = hex(result.flags, 8);
        out_ << line.dump() << '\n';
    }
}

void TraceWriter::named(int frame, const HostServices& services) {
    ordered_json values = ordered_json::object();
    for (const NamedVariable& var : services.named_variables()) {
        // Each variable is read through its address at the time of the call, after the draw
        // service.
        values[var.name] = *var.address;
    }
    out_ << ordered_json{{"frame", frame}, {"event", "named"}, {"values", values}}.dump() << '\n';
}

void ScenarioRunner::flush_calls() {
    std::vector<ServiceCall> calls = services_.take_calls();
    for (const ServiceCall& call : calls) {
        if (call.kind == ServiceCall::Kind::lookup_var) {
            // Tokens are collected even without a trace, so looked_up_tokens works untraced.
            looked_up_.insert(call.number);
        }
    }
    if (trace_ != nullptr) {
        trace_->calls(frame_, calls);
    }
}

void ScenarioRunner::send(std::int32_t service_id) {
    if (trace_ != nullptr) {
        // The service line is written before delivery so it precedes the calls it causes.
        trace_->service(frame_, service_id);
    }
    instance_.send(service_id);
    flush_calls();
}

void ScenarioRunner::start() {
    send(PANEL_SERVICE_PRE_INSTALL);
    send(PANEL_SERVICE_PRE_INITIALIZE);
}

void ScenarioRunner::apply(const ScenarioStep& step) {
    switch (step.kind) {
    case ScenarioStep::Kind::var:
        services_.set_variable(step.token, step.value);
        break;
    case ScenarioStep::Kind::named:
        // An unpublished name throws, listing the published ones, e.g. no module has published a
        // named variable "x" (none is published).
        if (!services_.write_named(step.name, step.named_value)) {
            std::string published;
            for (const NamedVariable& var : services_.named_variables()) {
                published += (published.empty() ? "" : ", ") + ("\"" + var.name + "\"");
            }
            throw UsageError((step.source.empty() ? "" : step.source + ": ") +
                             "no module has published a named variable \"" + step.name + "\" (" +
                             (published.empty() ? "none is published" : "published: " + published) +
                             ")");
        }
        break;
    case ScenarioStep::Kind::click: {
        const ClickResult result = instance_.click(step.x, step.y, step.repeats);
        if (trace_ != nullptr) {
            // The click line is written before flushing, so the mouse function's host calls follow
            // it.
            trace_->click(frame_, step, result);
        }
        flush_calls();
        break;
    }
    case ScenarioStep::Kind::service:
        send(step.service_id);
        break;
    }
}

void ScenarioRunner::play(const Scenario& scenario, const FrameObserver& after_frame) {
    for (int n = 1; n <= scenario.frames; ++n) {
        // n is the scenario's own update number matched against step.frame; frame_ is the running
        // total for the trace.
        ++frame_;
        for (const ScenarioStep& step : scenario.steps) {
            if (step.frame == n) {
                apply(step);
            }
        }
        send(PANEL_SERVICE_PRE_UPDATE);
        // update_elements is used instead of frame so the calls and element values can be traced
        // between the update and draw services.
        instance_.update_elements();
        flush_calls();
        if (trace_ != nullptr) {
            trace_->elements(frame_, instance_);
        }
        send(PANEL_SERVICE_PRE_DRAW);
        if (trace_ != nullptr) {
            trace_->named(frame_, services_);
        }
        if (after_frame) {
            after_frame(n, scenario.frames);
        }
    }
}

void ScenarioRunner::finish() {
    send(PANEL_SERVICE_PRE_KILL);
}

} // namespace host
