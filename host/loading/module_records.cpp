/*
 * Checks a module's records against the memory ranges of its image before the host relies on them.
 * ImageCheck tests that a pointer is non-null, lies wholly inside one range with the needed
 * permission, and is aligned, or that a text ends within a limit. check_module_records checks the
 * exported Linkage and ImportTable and the single gauge header, then walks the element tree depth
 * first and the mouse rectangle list up to its end record. It returns pointers into the module's
 * memory. The per-kind helpers give each element type's record size, name, source variables and
 * update callbacks.
 */
#include "module_records.h"
#include "errors.h"

#include <cstring>
#include <set>

namespace host {

namespace {

// Checks that the records a module points to lie inside its own image, where the host reads
// them, and fit there; writable where the host writes them and executable where it calls.
class ImageCheck {
  public:
    ImageCheck(const std::vector<ImageRange>& image, std::string file)
        : image_(image), file_(std::move(file)) {}

    [[noreturn]] void fail(const std::string& fault) const {
        throw LoadError(file_ + ": " + fault);
    }

    // Records must be writable because the host writes into them. count covers arrays of T. The
    // pointer is returned so a call can check and use it in one step.
    template <class T> T* record(T* pointer, const std::string& what, std::size_t count = 1) const {
        const auto at = reinterpret_cast<std::uintptr_t>(pointer);
        if (!holds(at, sizeof(T) * count, true, false)) {
            fail(what + " lies outside the module's writable data");
        }
        if (at % alignof(T) != 0) {
            fail(what + " is not aligned as its record must be");
        }
        return pointer;
    }

    // Only the first byte has to lie in executable memory, since a function's length is not known.
    template <class F> void function(F pointer, const std::string& what) const {
        if (!holds(reinterpret_cast<std::uintptr_t>(pointer), 1, false, true)) {
            fail(what + " does not point into the module's code");
        }
    }

    // A NUL-terminated text of at most `limit` characters inside the image.
    std::string text(const char* pointer, const std::string& what,
                     std::size_t limit = max_text_length) const {
        const auto at = reinterpret_cast<std::uintptr_t>(pointer);
        for (std::size_t length = 0; length <= limit; ++length) {
            if (!holds(at + length, 1, false, false)) {
                fail(what + " lies outside the module");
            }
            if (pointer[length] == '\0') {
                return std::string(pointer, length);
            }
        }
        fail(what + " is not closed by a NUL within " + std::to_string(limit) + " characters");
    }

  private:
    // The whole span must lie in a single range, so a record that straddles two adjacent ranges
    // fails. With a range ending at 0x2000, 16 bytes at 0x1FF8 fail because only 8 remain. Writing
    // end - at avoids overflow.
    bool holds(std::uintptr_t at, std::size_t size, bool writable, bool executable) const {
        if (at == 0) {
            return false;
        }
        for (const ImageRange& range : image_) {
            if (at >= range.begin && at <= range.end && size <= range.end - at &&
                (!writable || range.writable) && (!executable || range.executable)) {
                return true;
            }
        }
        return false;
    }

    const std::vector<ImageRange>& image_;
    std::string file_;
};

std::string element_name(std::size_t index) {
    // Elements are numbered from 1 in messages, in the order they are visited.
    return "element " + std::to_string(index + 1);
}

// Checks the parameters of one element record of its kind.
void check_element_parameters(const ImageCheck& check, ELEMENT_HEADER* element,
                              const std::string& what) {
    switch (element->element_type) {
    case ELEMENT_TYPE_NEEDLE: {
        auto* needle = reinterpret_cast<ELEMENT_NEEDLE*>(element);
        // The count is bounded before it sizes the table check, so the span checked is at most
        // max_calibration_points entries.
        if (needle->NONLINEARITY_COUNT < 1 || needle->NONLINEARITY_COUNT > max_calibration_points) {
            check.fail(what + " has " + std::to_string(needle->NONLINEARITY_COUNT) +
                       " calibration points");
        }
        check.record(needle->NONLINEARITY_TABLE, what + "'s calibration table",
                     needle->NONLINEARITY_COUNT);
        break;
    }
    case ELEMENT_TYPE_STRING: {
        auto* text = reinterpret_cast<ELEMENT_STRING*>(element);
        // FONT_NAME is a fixed array, and the NUL has to fall inside it so that a read of the name
        // stops within the record.
        if (std::memchr(text->FONT_NAME, '\0', sizeof text->FONT_NAME) == nullptr) {
            check.fail(what + "'s font name is not closed by a NUL");
        }
        if (text->SIZE_X < 0 || text->SIZE_Y < 0) {
            check.fail(what + " has a text box of negative size");
        }
        break;
    }
    case ELEMENT_TYPE_ICON:
        if (reinterpret_cast<ELEMENT_ICON*>(element)->NUM_ICONS < 0) {
            check.fail(what + " has a negative number of pictures");
        }
        break;
    default:
        break;
    }
    for (UPDATE_CALLBACK callback : element_callbacks(element)) {
        // A null callback means the element has none and is allowed.
        if (callback != nullptr) {
            check.function(callback, what + "'s update callback");
        }
    }
}

// Reads an element's header and record, then its failure list.
ELEMENT_HEADER* checked_element(const ImageCheck& check, ELEMENT_HEADER* element,
                                const GAUGEHDR* gauge, const std::string& what) {
    // The header is checked before element_type is read from it. The full record, whose size
    // depends on that type, is then checked as bytes; alignment was already checked with the
    // header.
    check.record(element, what);
    const std::size_t size = element_record_size(element->element_type);
    if (size == 0) {
        check.fail(what + " has unknown element type " + std::to_string(element->element_type));
    }
    check.record(reinterpret_cast<char*>(element),
                 what + " of kind " + element_kind_name(element->element_type), size);
    // An element that points back to another gauge header is refused.
    if (element->gauge_header != gauge) {
        check.fail(what + " does not refer back to the gauge header");
    }
    FAILURE_RECORD* failure = check.record(element->failure_systems, what + "'s failure list");
    // The list ends with a record whose system and action are both 0, and each next record is
    // checked before the loop reads it. With max_failure_records of 4, the record at index 3 must
    // be the end record.
    for (std::size_t i = 0; failure->system != 0 || failure->action != 0; ++i, ++failure) {
        if (i + 1 >= max_failure_records) {
            check.fail(what + "'s failure list has no end record");
        }
        check.record(failure + 1, what + "'s failure list");
    }
    // Kind-specific fields are read only after the whole record is known to lie in the image.
    check_element_parameters(check, element, what);
    return element;
}

std::vector<ElementNode> walk_elements(const ImageCheck& check, GAUGEHDR* gauge) {
    ELEMENT_HEADER** root_slot = check.record(gauge->elements_list, "the gauge's element list");
    std::vector<ElementNode> nodes;
    std::set<ELEMENT_HEADER*> seen;
    // Depth first, each element before its children, children in list order.
    std::vector<ElementNode> pending{{*root_slot, -1, 0}};
    while (!pending.empty()) {
        ElementNode node = pending.back();
        pending.pop_back();
        const std::string what = element_name(nodes.size());
        if (nodes.size() >= max_elements) {
            check.fail("the element tree has more than " + std::to_string(max_elements) +
                       " elements");
        }
        // An element reached a second time fails, whether it is reached through a cycle or listed
        // as a child twice.
        if (!seen.insert(node.element).second) {
            check.fail("the element chain does not end: " + what + " is an element seen before");
        }
        checked_element(check, node.element, gauge, what);
        // The node's position in nodes is the parent index its children record.
        const int index = static_cast<int>(nodes.size());
        nodes.push_back(node);
        ELEMENT_HEADER** children = node.element->next_element;
        if (children == nullptr) {
            continue;
        }
        std::vector<ElementNode> listed;
        for (std::size_t i = 0;; ++i) {
            if (i >= max_children) {
                check.fail(what + "'s child list has no closing null entry");
            }
            // Each slot is checked before it is read, and a null entry closes the list.
            ELEMENT_HEADER* child = *check.record(children + i, what + "'s child list");
            if (child == nullptr) {
                break;
            }
            listed.push_back({child, index, node.depth + 1});
        }
        // Children are pushed in reverse so the first child is popped first. For a root R with
        // children A and B, where A has child C, the order is R, A, C, B.
        pending.insert(pending.end(), listed.rbegin(), listed.rend());
    }
    return nodes;
}

std::vector<MOUSERECT*> walk_mouse_rects(const ImageCheck& check, GAUGEHDR* gauge) {
    std::vector<MOUSERECT*> rects;
    // The rectangles form a contiguous array starting at gauge->mouse_rect. The end record is
    // included in the result.
    for (MOUSERECT* rect = gauge->mouse_rect;; ++rect) {
        const std::string what = "mouse rectangle " + std::to_string(rects.size() + 1);
        if (rects.size() >= max_mouse_rects) {
            check.fail("the mouse rectangle list has no end record");
        }
        check.record(rect, what);
        rects.push_back(rect);
        switch (rect->rect_type) {
        case MOUSE_RECT_EOL:
            return rects;
        case MOUSE_RECT_CHILD:
            if (rect->target.function != nullptr) {
                check.function(rect->target.function, what + "'s mouse function");
            }
            break;
        case MOUSE_RECT_USER:
            if (rect->target.tooltip_text != nullptr) {
                check.text(rect->target.tooltip_text, what + "'s tooltip text");
            }
            break;
        case MOUSE_RECT_PARENT:
        case MOUSE_RECT_END_PARENT:
            break;
        // Any kind not handled above is refused, so every rectangle returned has a known kind.
        default:
            check.fail(what + " has unknown kind " + std::to_string(rect->rect_type));
        }
    }
}

} // namespace

// Returns pointers into the record itself, so a caller can change the variables in place. Kinds
// without sources, such as static images, give an empty list.
std::vector<MODULE_VAR*> element_sources(ELEMENT_HEADER* element) {
    switch (element->element_type) {
    case ELEMENT_TYPE_NEEDLE:
        return {&reinterpret_cast<ELEMENT_NEEDLE*>(element)->SOURCE_VAR};
    case ELEMENT_TYPE_STRING: {
        auto* text = reinterpret_cast<ELEMENT_STRING*>(element);
        return {&text->SOURCE_VAR_1, &text->SOURCE_VAR_2, &text->SOURCE_VAR_3};
    }
    case ELEMENT_TYPE_SLIDER: {
        auto* slider = reinterpret_cast<ELEMENT_SLIDER*>(element);
        return {&slider->SOURCE_VAR_X, &slider->SOURCE_VAR_Y};
    }
    case ELEMENT_TYPE_ICON:
        return {&reinterpret_cast<ELEMENT_ICON*>(element)->SOURCE_VAR};
    case ELEMENT_TYPE_MOVING_IMAGE: {
        auto* moving = reinterpret_cast<ELEMENT_MOVING_IMAGE*>(element);
        return {&moving->SOURCE_VAR_X, &moving->SOURCE_VAR_Y};
    }
    case ELEMENT_TYPE_SPRITE: {
        auto* sprite = reinterpret_cast<ELEMENT_SPRITE*>(element);
        return {&sprite->SOURCE_VAR_X, &sprite->SOURCE_VAR_Y, &sprite->SOURCE_VAR_0};
    }
    default:
        return {};
    }
}

std::set<std::uint32_t> source_tokens(const std::vector<ElementNode>& elements) {
    std::set<std::uint32_t> tokens;
    for (const ElementNode& node : elements) {
        for (const MODULE_VAR* var : element_sources(node.element)) {
            // Token 0 stands for no variable and is left out. The set removes repeated tokens.
            if (var->token != 0) {
                tokens.insert(var->token);
            }
        }
    }
    return tokens;
}

// The list may contain null callbacks. An unknown type gives an empty list.
std::vector<UPDATE_CALLBACK> element_callbacks(const ELEMENT_HEADER* element) {
    switch (element->element_type) {
    case ELEMENT_TYPE_NEEDLE:
        return {reinterpret_cast<const ELEMENT_NEEDLE*>(element)->CALLBACK};
    case ELEMENT_TYPE_STRING:
        return {reinterpret_cast<const ELEMENT_STRING*>(element)->CALLBACK};
    case ELEMENT_TYPE_SLIDER: {
        const auto* slider = reinterpret_cast<const ELEMENT_SLIDER*>(element);
        return {slider->CALLBACK_X, slider->CALLBACK_Y};
    }
    case ELEMENT_TYPE_ICON:
        return {reinterpret_cast<const ELEMENT_ICON*>(element)->CALLBACK};
    case ELEMENT_TYPE_MOVING_IMAGE: {
        const auto* moving = reinterpret_cast<const ELEMENT_MOVING_IMAGE*>(element);
        return {moving->CALLBACK_X, moving->CALLBACK_Y};
    }
    case ELEMENT_TYPE_SPRITE: {
        const auto* sprite = reinterpret_cast<const ELEMENT_SPRITE*>(element);
        return {sprite->CALLBACK_X, sprite->CALLBACK_Y, sprite->CALLBACK_0};
    }
    default:
        return {};
    }
}

// Returns 0 for an unknown type, which checked_element takes as a reason to refuse the element.
std::size_t element_record_size(std::int32_t element_type) {
    switch (element_type) {
    case ELEMENT_TYPE_STATIC_IMAGE:
        return sizeof(ELEMENT_STATIC_IMAGE);
    case ELEMENT_TYPE_NEEDLE:
        return sizeof(ELEMENT_NEEDLE);
    case ELEMENT_TYPE_STRING:
        return sizeof(ELEMENT_STRING);
    case ELEMENT_TYPE_SLIDER:
        return sizeof(ELEMENT_SLIDER);
    case ELEMENT_TYPE_ICON:
        return sizeof(ELEMENT_ICON);
    case ELEMENT_TYPE_MOVING_IMAGE:
        return sizeof(ELEMENT_MOVING_IMAGE);
    case ELEMENT_TYPE_SPRITE:
        return sizeof(ELEMENT_SPRITE);
    default:
        return 0;
    }
}

const char* element_kind_name(std::int32_t element_type) {
    switch (element_type) {
    case ELEMENT_TYPE_STATIC_IMAGE:
        return "ELEMENT_STATIC_IMAGE";
    case ELEMENT_TYPE_NEEDLE:
        return "ELEMENT_NEEDLE";
    case ELEMENT_TYPE_STRING:
        return "ELEMENT_STRING";
    case ELEMENT_TYPE_SLIDER:
        return "ELEMENT_SLIDER";
    case ELEMENT_TYPE_ICON:
        return "ELEMENT_ICON";
    case ELEMENT_TYPE_MOVING_IMAGE:
        return "ELEMENT_MOVING_IMAGE";
    case ELEMENT_TYPE_SPRITE:
        return "ELEMENT_SPRITE";
    default:
        return "unknown";
    }
}

ModuleRecords check_module_records(const std::vector<ImageRange>& image, void* linkage_symbol,
                                   void* import_table_symbol, const std::string& file) {
    const ImageCheck check(image, file);
    auto* linkage = static_cast<MODULE_LINKAGE*>(linkage_symbol);
    auto* import_table = static_cast<IMPORT_TABLE*>(import_table_symbol);
    if (linkage == nullptr) {
        check.fail("the module does not export Linkage");
    }
    if (import_table == nullptr) {
        check.fail("the module does not export ImportTable");
    }
    check.record(linkage, "Linkage");
    check.record(import_table, "ImportTable");
    // The panels entry must carry IMPORT_ID_PANELS, because the host installs its service table
    // there.
    if (import_table->panels.id != IMPORT_ID_PANELS) {
        check.fail("ImportTable has no service-table entry");
    }
    if (linkage->module_init != nullptr) {
        check.function(linkage->module_init, "module init");
    }
    if (linkage->module_deinit != nullptr) {
        check.function(linkage->module_deinit, "module deinit");
    }
    if (linkage->gauges[0] == nullptr) {
        check.fail("Linkage lists no gauge header");
    }
    // Exactly one gauge header is accepted: gauges[0] must be set and gauges[1] must be null.
    if (linkage->gauges[1] != nullptr) {
        check.fail("Linkage lists more than one gauge header");
    }
    GAUGEHDR* header = check.record(linkage->gauges[0], "the gauge header");
    check.text(header->gauge_name, "the gauge name");
    if (header->gauge_callback != nullptr) {
        check.function(header->gauge_callback, "the gauge callback");
    }
    // Braced initializers are evaluated in order, so the element tree is walked and checked before
    // the mouse rectangles.
    return {.linkage = linkage,
            .import_table = import_table,
            .elements = walk_elements(check, header),
            .mouse_rects = walk_mouse_rects(check, header)};
}

} // namespace host
