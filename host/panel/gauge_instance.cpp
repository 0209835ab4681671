/*
 * Runs one gauge of a loaded module. Each frame sends the gauge callback the pre-update service,
 * then updates every element, then sends the pre-draw service. Updating an element copies the
 * host's current values into its source variables, calls its update callbacks and records the
 * values and flags it ends with. A text element gets a new host buffer on every update, with guard
 * bytes past the stated capacity, so that writing too far or leaving no terminator is recorded as
 * a text fault. A click is matched to the first child mouse rectangle that holds it and passed to
 * that rectangle's function, with optional repeat calls. sources_, results_ and text_buffers_ are
 * indexed by element position and sized once, in the constructor.
 */
#include "gauge_instance.h"

#include <cstring>

namespace host {

namespace {

constexpr std::size_t text_guard_size = text_buffer_guard_size;
constexpr char text_guard = '\xA5';

// A compile-time block of guard bytes for guard_intact to compare against.
constexpr std::array<char, text_guard_size> text_guard_block = [] {
    std::array<char, text_guard_size> block{};
    block.fill(text_guard);
    return block;
}();

// Whether the guard bytes behind a buffer's stated capacity are as they were filled in.
bool guard_intact(const std::vector<char>& buffer, std::size_t capacity) {
    // The buffer must hold at least capacity plus the guard size; prepare_text_buffer sizes it
    // that way.
    return std::memcmp(buffer.data() + capacity, text_guard_block.data(), text_guard_size) == 0;
}

// With no callback, the element shows its source value, which refresh_sources has just set for
// this update.
double call_or_source(UPDATE_CALLBACK callback, ELEMENT_HEADER* element, const MODULE_VAR& source) {
    return callback != nullptr ? callback(element) : source.value;
}

// The box is half-open: x 10 with width 20 holds x from 10 through 29 but not 30. A width or
// height of 0 or less holds nothing.
bool box_holds(const PIXBOX& box, int x, int y) {
    return x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height;
}

} // namespace

// Names the five panel services; any other id gives "other".
const char* service_name(std::int32_t service_id) {
    switch (service_id) {
    case PANEL_SERVICE_PRE_INSTALL:
        return "PANEL_SERVICE_PRE_INSTALL";
    case PANEL_SERVICE_PRE_INITIALIZE:
        return "PANEL_SERVICE_PRE_INITIALIZE";
    case PANEL_SERVICE_PRE_UPDATE:
        return "PANEL_SERVICE_PRE_UPDATE";
    case PANEL_SERVICE_PRE_DRAW:
        return "PANEL_SERVICE_PRE_DRAW";
    case PANEL_SERVICE_PRE_KILL:
        return "PANEL_SERVICE_PRE_KILL";
    default:
        return "other";
    }
}

// Names each entry of an element's result values, in order. The counts match the value_count
// run_callbacks sets: one for needles, icons and texts, two for sliders and moving images, three
// for sprites. A text's single value is what its callback returned.
std::vector<const char*> value_names(std::int32_t element_type) {
    switch (element_type) {
    case ELEMENT_TYPE_NEEDLE:
    case ELEMENT_TYPE_ICON:
        return {"value"};
    case ELEMENT_TYPE_STRING:
        return {"returned"};
    case ELEMENT_TYPE_SLIDER:
    case ELEMENT_TYPE_MOVING_IMAGE:
        return {"x", "y"};
    case ELEMENT_TYPE_SPRITE:
        return {"x", "y", "turn"};
    default:
        return {};
    }
}

GaugeInstance::GaugeInstance(GaugeModule& module, HostServices& services,
                             std::uint32_t text_capacity)
    : module_(module), services_(services), text_capacity_(text_capacity),
      results_(module.elements().size()), text_buffers_(module.elements().size()) {
    // Appends to sources_ in element order, so sources_[i] belongs to elements()[i]. The value
    // place for each variable's token is looked up once here and read on every update.
    for (const ElementNode& node : module.elements()) {
        std::vector<SourceBinding>& sources = sources_.emplace_back();
        for (MODULE_VAR* var : element_sources(node.element)) {
            sources.push_back({var, services.value_place(var->token)});
        }
    }
}

void GaugeInstance::send(std::int32_t service_id) {
    // A gauge without a callback gets no service calls; the third argument is always 0.
    if (GAUGE_CALLBACK callback = module_.gauge()->gauge_callback) {
        callback(module_.gauge(), service_id, 0);
    }
}

void GaugeInstance::frame() {
    send(PANEL_SERVICE_PRE_UPDATE);
    update_elements();
    send(PANEL_SERVICE_PRE_DRAW);
}

void GaugeInstance::update_elements() {
    for (std::size_t i = 0; i < module_.elements().size(); ++i) {
        run_callbacks(static_cast<int>(i));
    }
}

void GaugeInstance::refresh_sources(int index) {
    for (const SourceBinding& source : sources_[static_cast<std::size_t>(index)]) {
        // The old value goes to previous_value before it is overwritten, so a callback can compare
        // this update with the last one.
        source.var->previous_value = source.var->value;
        source.var->value = *source.value;
    }
}

void GaugeInstance::run_callbacks(int index) {
    ELEMENT_HEADER* element = module_.elements()[static_cast<std::size_t>(index)].element;
    ElementResult& result = results_[static_cast<std::size_t>(index)];
    // The sources are refreshed before any callback runs, so callbacks see this update's values.
    refresh_sources(index);
    switch (element->element_type) {
    case ELEMENT_TYPE_NEEDLE: {
        auto* needle = reinterpret_cast<ELEMENT_NEEDLE*>(element);
        // values always holds three entries; the ones past value_count are 0.
        result.values = {call_or_source(needle->CALLBACK, element, needle->SOURCE_VAR), 0, 0};
        result.value_count = 1;
        break;
    }
    case ELEMENT_TYPE_STRING: {
        auto* text = reinterpret_cast<ELEMENT_STRING*>(element);
        // A text element's buffer is set up before its callback and checked right after it,
        // because the callback writes into the buffer.
        prepare_text_buffer(index, text);
        // A text element with no callback does not fall back to a source value: its value is 0.0
        // and its text comes from the fresh buffer, which holds no NUL.
        result.values = {text->CALLBACK != nullptr ? text->CALLBACK(element) : 0.0, 0, 0};
        result.value_count = 1;
        collect_text(index);
        break;
    }
    case ELEMENT_TYPE_SLIDER: {
        auto* slider = reinterpret_cast<ELEMENT_SLIDER*>(element);
        result.values = {call_or_source(slider->CALLBACK_X, element, slider->SOURCE_VAR_X),
                         call_or_source(slider->CALLBACK_Y, element, slider->SOURCE_VAR_Y), 0};
        result.value_count = 2;
        break;
    }
    case ELEMENT_TYPE_ICON: {
        auto* icon = reinterpret_cast<ELEMENT_ICON*>(element);
        result.values = {call_or_source(icon->CALLBACK, element, icon->SOURCE_VAR), 0, 0};
        result.value_count = 1;
        break;
    }
    case ELEMENT_TYPE_MOVING_IMAGE: {
        auto* moving = reinterpret_cast<ELEMENT_MOVING_IMAGE*>(element);
        result.values = {call_or_source(moving->CALLBACK_X, element, moving->SOURCE_VAR_X),
                         call_or_source(moving->CALLBACK_Y, element, moving->SOURCE_VAR_Y), 0};
        result.value_count = 2;
        break;
    }
    case ELEMENT_TYPE_SPRITE: {
        auto* sprite = reinterpret_cast<ELEMENT_SPRITE*>(element);
        result.values = {call_or_source(sprite->CALLBACK_X, element, sprite->SOURCE_VAR_X),
                         call_or_source(sprite->CALLBACK_Y, element, sprite->SOURCE_VAR_Y),
                         call_or_source(sprite->CALLBACK_0, element, sprite->SOURCE_VAR_0)};
        result.value_count = 3;
        break;
    }
    default:
        result.value_count = 0;
        break;
    }
    // The flags are read after the callbacks, so any change a callback makes to image_flags shows
    // in the result.
    result.flags = element->image_flags;
    result.updated = true;
}

void GaugeInstance::prepare_text_buffer(int index, ELEMENT_STRING* text) {
    std::vector<char>& buffer = text_buffers_[static_cast<std::size_t>(index)];
    // Reallocating fills the whole buffer with guard bytes, so no text from the previous update
    // survives. The buffer's address may change here, which is why string is set again on every
    // update.
    buffer.assign(text_capacity_ + text_guard_size, text_guard);
    // A stated capacity of 0 means the host supplies no buffer at all.
    text->string = text_capacity_ > 0 ? buffer.data() : nullptr;
    text->string_capacity = text_capacity_;
}

void GaugeInstance::collect_text(int index) {
    const std::vector<char>& buffer = text_buffers_[static_cast<std::size_t>(index)];
    ElementResult& result = results_[static_cast<std::size_t>(index)];
    // A changed guard byte means the callback wrote past the capacity it was given.
    if (!guard_intact(buffer, text_capacity_)) {
        text_faults_.push_back({index, "wrote past the buffer's stated capacity of " +
                                           std::to_string(text_capacity_) + " bytes"});
    }
    // Only the stated capacity is searched, so a NUL in the guard bytes does not count. With a
    // capacity of 8, "hello" and a NUL give the text "hello".
    const void* end = std::memchr(buffer.data(), '\0', text_capacity_);
    if (end == nullptr) {
        // With a capacity of 0 no buffer was handed out and the search covers no bytes, so an
        // empty text is expected and no fault is recorded.
        if (text_capacity_ > 0) {
            text_faults_.push_back({index, "left its text without a terminating NUL"});
        }
        result.text.clear();
    } else {
        result.text.assign(buffer.data(), static_cast<const char*>(end));
    }
}

// Only child rectangles are hit-tested, and the first one in list order wins. The index returned
// counts every rectangle in mouse_rects(), or is -1 when none holds the point.
int GaugeInstance::rect_at(int x, int y) const {
    const std::vector<MOUSERECT*>& rects = module_.mouse_rects();
    for (std::size_t i = 0; i < rects.size(); ++i) {
        if (rects[i]->rect_type == MOUSE_RECT_CHILD && box_holds(rects[i]->box, x, y)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

const MOUSERECT* GaugeInstance::left_click_rect(int index) const {
    if (index < 0) {
        return nullptr;
    }
    const MOUSERECT* rect = module_.mouse_rects()[static_cast<std::size_t>(index)];
    // Only a rectangle with a function and the left-single flag takes clicks.
    if (rect->target.function == nullptr || (rect->mouse_flags & MOUSE_LEFTSINGLE) == 0) {
        return nullptr;
    }
    return rect;
}

void GaugeInstance::call(const MOUSERECT& rect, int x, int y, std::uint32_t action,
                         ClickResult& result) {
    PIXPOINT point{x, y};
    // The function gets a pointer to the click point and the action. Its return value is kept in
    // call order.
    result.returned.push_back(rect.target.function(&point, action));
    ++result.calls;
}

// result.rect keeps the hit index even when no call is made. If the rectangle also has
// MOUSE_DOWN_REPEAT, `repeats` repeat calls follow the first one: repeats 3 gives 4 calls, and
// repeats 0 or less gives 1.
ClickResult GaugeInstance::click(int x, int y, int repeats) {
    ClickResult result;
    result.rect = rect_at(x, y);
    const MOUSERECT* rect = left_click_rect(result.rect);
    if (rect == nullptr) {
        return result;
    }
    call(*rect, x, y, MOUSE_LEFTSINGLE, result);
    if ((rect->mouse_flags & MOUSE_DOWN_REPEAT) != 0) {
        for (int i = 0; i < repeats; ++i) {
            call(*rect, x, y, MOUSE_DOWN_REPEAT, result);
        }
    }
    return result;
}

ClickResult GaugeInstance::repeat(int x, int y) {
    ClickResult result;
    result.rect = rect_at(x, y);
    const MOUSERECT* rect = left_click_rect(result.rect);
    // A repeat reaches only a rectangle that takes left clicks and has MOUSE_DOWN_REPEAT, and
    // makes at most one call.
    if (rect != nullptr && (rect->mouse_flags & MOUSE_DOWN_REPEAT) != 0) {
        call(*rect, x, y, MOUSE_DOWN_REPEAT, result);
    }
    return result;
}

} // namespace host
