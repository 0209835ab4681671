/*
 * Builds native-layout copies of a 32-bit module's records, which live in emulator memory, so the
 * host can use them as it uses a native module's records. RecordMirror's constructor walks
 * Linkage, ImportTable, the gauge header, the element tree and the mouse rectangle list through
 * Walk, checking each, and keeps native records whose function pointers are host thunks. A
 * process-wide registry guarded by a mutex maps each mirrored element, the gauge header and each
 * pool slot back to its RecordMirror. The thunks look up there and forward to call_update,
 * call_gauge, call_mouse or call_plain, which run the module's code in the emulator. Registration
 * comes last in build, and unregister removes the entries.
 */
#include "pe32_mirror.h"
#include "errors.h"
#include "hex_text.h"
#include "pe32_module.h"

#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace host::pe32 {

namespace {

// What every thunk finds its call by. Modules are loaded and unloaded on any thread of the
// host, so the table is guarded; calls into one module never overlap (the host contract).
struct PoolSlot {
    // Null marks a free slot: pooled claims only slots whose mirror is null, and unregister resets
    // slots to {}.
    RecordMirror* mirror = nullptr;
    // The module's own 32-bit address of the function to call.
    Address function = 0;
    // The name the call is reported under.
    std::string what;
};

// Maps the records the host holds to the mirror that made them.
struct Registry {
    std::mutex mutex;
    // Keyed by the mirrored native element header, giving its mirror and the binding that says
    // where its 32-bit record lies.
    std::unordered_map<const ELEMENT_HEADER*,
                       std::pair<RecordMirror*, RecordMirror::ElementBinding*>>
        elements;
    // Keyed by the mirrored gauge header.
    std::unordered_map<const GAUGEHDR*, RecordMirror*> gauges;
    // Fixed count of pool_size slots, one per mouse or plain thunk.
    std::array<PoolSlot, pool_size> pool;
};

// A function-local static, built on first use by any thread.
Registry& registry() {
    static Registry table;
    return table;
}

// Reached when a thunk is called with a record that has no registry entry, as after its mirror has
// unregistered.
[[noreturn]] void unknown_record() {
    throw std::logic_error("a call through a record the host did not mirror");
}

// Slot selects the element's update callback: 0 for CALLBACK or CALLBACK_X, 1 for CALLBACK_Y, 2
// for CALLBACK_0, matching the slots mirror_element passes. The lock covers only the lookup, so
// the module's code runs without holding the mutex.
template <std::size_t Slot> double HOST_CALL update_thunk(ELEMENT_HEADER* element) {
    std::pair<RecordMirror*, RecordMirror::ElementBinding*> found;
    {
        const std::lock_guard lock(registry().mutex);
        const auto it = registry().elements.find(element);
        if (it == registry().elements.end()) {
            unknown_record();
        }
        found = it->second;
    }
    return found.first->call_update(*found.second, Slot, element);
}

// Three slots, the most callbacks any kind has (the sprite).
constexpr UPDATE_CALLBACK update_thunks[] = {update_thunk<0>, update_thunk<1>, update_thunk<2>};

// One thunk serves every gauge, since the gauge header pointer it receives finds the mirror.
void HOST_CALL gauge_thunk(GAUGEHDR* gauge, std::int32_t service_id, std::uint32_t extra) {
    RecordMirror* mirror = nullptr;
    {
        const std::lock_guard lock(registry().mutex);
        const auto it = registry().gauges.find(gauge);
        if (it == registry().gauges.end()) {
            unknown_record();
        }
        mirror = it->second;
    }
    mirror->call_gauge(service_id, extra);
}

// Returned by value, so the thunk keeps its own function and name after the lock is released.
PoolSlot pool_slot(std::size_t index) {
    const std::lock_guard lock(registry().mutex);
    return registry().pool[index];
}

// A mouse function gets no record that could identify its module, so each pool slot needs its own
// function; Index fixes the slot at compile time.
template <std::size_t Index>
std::int32_t HOST_CALL mouse_thunk(PIXPOINT* point, std::uint32_t flags) {
    const PoolSlot slot = pool_slot(Index);
    return slot.mirror->call_mouse(slot.function, slot.what, point, flags);
}

template <std::size_t Index> void HOST_CALL plain_thunk() {
    const PoolSlot slot = pool_slot(Index);
    slot.mirror->call_plain(slot.function, slot.what);
}

// Expands to pool_size distinct thunks, the one at position i reading slot i.
template <std::size_t... Index>
constexpr std::array<MOUSE_FUNCTION, pool_size> mouse_pool(std::index_sequence<Index...>) {
    return {&mouse_thunk<Index>...};
}
template <std::size_t... Index>
constexpr std::array<MODULE_INIT, pool_size> plain_pool(std::index_sequence<Index...>) {
    return {&plain_thunk<Index>...};
}
// pooled hands out mouse_thunks[slot] or plain_thunks[slot] for the slot it claims.
constexpr auto mouse_thunks = mouse_pool(std::make_index_sequence<pool_size>());
constexpr auto plain_thunks = plain_pool(std::make_index_sequence<pool_size>());

// Where each kind keeps its source variables and update callbacks, in the 32-bit layout and in
// the order of element_sources() and element_callbacks().
struct KindLayout {
    // The element type this entry describes.
    std::int32_t kind;
    // Size and alignment of the kind's 32-bit record, used to check the whole record once its kind
    // is known.
    std::uint32_t size;
    std::uint32_t alignment;
    // Byte offsets of each MODULE_VAR32 within the 32-bit record, in element_sources() order;
    // call_update writes values through them.
    std::vector<std::uint32_t> sources;
    std::vector<std::uint32_t> callbacks;
    // Labels for the callbacks in slot order, used in the names calls are reported under.
    std::vector<const char*> callback_names;
};

// Linear search over the seven kinds; null for any other kind, which build reports as unknown.
const KindLayout* kind_layout(std::int32_t kind) {
    static const KindLayout table[] = {
        {ELEMENT_TYPE_STATIC_IMAGE,
         sizeof(ELEMENT_HEADER32),
         alignof(ELEMENT_HEADER32),
         {},
         {},
         {}},
        {ELEMENT_TYPE_NEEDLE,
         sizeof(ELEMENT_NEEDLE32),
         alignof(ELEMENT_NEEDLE32),
         {offsetof(ELEMENT_NEEDLE32, SOURCE_VAR)},
         {offsetof(ELEMENT_NEEDLE32, CALLBACK)},
         {"CALLBACK"}},
        {ELEMENT_TYPE_STRING,
         sizeof(ELEMENT_STRING32),
         alignof(ELEMENT_STRING32),
         {offsetof(ELEMENT_STRING32, SOURCE_VAR_1), offsetof(ELEMENT_STRING32, SOURCE_VAR_2),
          offsetof(ELEMENT_STRING32, SOURCE_VAR_3)},
         {offsetof(ELEMENT_STRING32, CALLBACK)},
         {"CALLBACK"}},
        {ELEMENT_TYPE_SLIDER,
         sizeof(ELEMENT_SLIDER32),
         alignof(ELEMENT_SLIDER32),
         {offsetof(ELEMENT_SLIDER32, SOURCE_VAR_X), offsetof(ELEMENT_SLIDER32, SOURCE_VAR_Y)},
         {offsetof(ELEMENT_SLIDER32, CALLBACK_X), offsetof(ELEMENT_SLIDER32, CALLBACK_Y)},
         {"CALLBACK_X", "CALLBACK_Y"}},
        {ELEMENT_TYPE_ICON,
         sizeof(ELEMENT_ICON32),
         alignof(ELEMENT_ICON32),
         {offsetof(ELEMENT_ICON32, SOURCE_VAR)},
         {offsetof(ELEMENT_ICON32, CALLBACK)},
         {"CALLBACK"}},
        {ELEMENT_TYPE_MOVING_IMAGE,
         sizeof(ELEMENT_MOVING_IMAGE32),
         alignof(ELEMENT_MOVING_IMAGE32),
         {offsetof(ELEMENT_MOVING_IMAGE32, SOURCE_VAR_X),
          offsetof(ELEMENT_MOVING_IMAGE32, SOURCE_VAR_Y)},
         {offsetof(ELEMENT_MOVING_IMAGE32, CALLBACK_X),
          offsetof(ELEMENT_MOVING_IMAGE32, CALLBACK_Y)},
         {"CALLBACK_X", "CALLBACK_Y"}},
        {ELEMENT_TYPE_SPRITE,
         sizeof(ELEMENT_SPRITE32),
         alignof(ELEMENT_SPRITE32),
         {offsetof(ELEMENT_SPRITE32, SOURCE_VAR_X), offsetof(ELEMENT_SPRITE32, SOURCE_VAR_Y),
          offsetof(ELEMENT_SPRITE32, SOURCE_VAR_0)},
         {offsetof(ELEMENT_SPRITE32, CALLBACK_X), offsetof(ELEMENT_SPRITE32, CALLBACK_Y),
          offsetof(ELEMENT_SPRITE32, CALLBACK_0)},
         {"CALLBACK_X", "CALLBACK_Y", "CALLBACK_0"}},
    };
    for (const KindLayout& layout : table) {
        if (layout.kind == kind) {
            return &layout;
        }
    }
    return nullptr;
}

// Only the token, type and the two values are carried over; the native reference is left null.
MODULE_VAR native_var(const MODULE_VAR32& var) {
    return {.token = var.token,
            .reference = nullptr,
            .type = var.type,
            .value = var.value,
            .previous_value = var.previous_value};
}

} // namespace

// Reads the module's records from its memory, checked as check_module_records checks a native
// module's, in the same words.
struct RecordMirror::Walk {
    Pe32Module& module;
    std::string file;
    // Base plus image size, in 64 bits so the end of an image reaching the top of the 32-bit space
    // does not wrap.
    std::uint64_t image_end = 0;

    // One visited element: its module address, its parent's index in nodes, its depth and its
    // children's module addresses.
    struct Node {
        Address address = 0;
        int parent = -1;
        int depth = 0;
        std::vector<Address> children;
    };
    // Elements in visit order; index i here matches elements_[i] and bindings_[i].
    std::vector<Node> nodes;

    [[noreturn]] void fail(const std::string& fault) const { throw LoadError(file + ": " + fault); }

    // Refuses address 0 and anything before base; the size test fails for a record that runs past
    // the end, e.g. image_end 0x10005000, at 0x10004FF0, size 0x20: 0x20 > 0x10. The emulator then
    // checks the pages' access.
    bool holds(Address at, std::uint64_t size, unsigned access) const {
        return at != 0 && at >= module.base() && size <= image_end - at && at < image_end &&
               module.emulator().holds(at, static_cast<std::uint32_t>(size), access);
    }

    // Checks that `size` bytes at `at` lie in the module's writable data, aligned to
    // `alignment`.
    void record(Address at, const std::string& what, std::uint64_t size,
                std::uint32_t alignment) const {
        // Every record read through read() must lie in writable memory, not merely readable.
        if (!holds(at, size, x86::writable)) {
            fail(what + " lies outside the module's writable data");
        }
        // E.g. an 8-aligned record at an address ending in 4 is refused.
        if (at % alignment != 0) {
            fail(what + " is not aligned as its record must be");
        }
    }

    // The first of `count` records of type T at `at`, checked.
    template <class T> T read(Address at, const std::string& what, std::uint64_t count = 1) const {
        // Checks count records' worth of bytes, so a caller can vouch for a whole array while
        // getting the first element.
        record(at, what, sizeof(T) * count, alignof(T));
        T value;
        std::memcpy(&value, module.emulator().memory(at, sizeof(T)), sizeof(T));
        return value;
    }

    // Only the first byte is checked for executable memory.
    void function(Address at, const std::string& what) const {
        if (!holds(at, 1, x86::executable)) {
            fail(what + " does not point into the module's code");
        }
    }

    // Reads byte by byte, checking each, so the string may run across any readable pages of the
    // image.
    std::string text(Address at, const std::string& what) const {
        std::string value;
        // Lengths 0 through max_text_length, so the NUL may sit at most max_text_length bytes in;
        // a 4096-character string is accepted.
        for (std::size_t length = 0; length <= max_text_length; ++length) {
            const Address place = at + static_cast<Address>(length);
            // place < at catches a 32-bit address that wrapped past the top.
            if (place < at || !holds(place, 1, x86::readable)) {
                fail(what + " lies outside the module");
            }
            const char c = static_cast<char>(*module.emulator().memory(place, 1));
            if (c == '\0') {
                return value;
            }
            value.push_back(c);
        }
        // Reached when max_text_length + 1 bytes hold no NUL.
        fail(what + " is not closed by a NUL within " + std::to_string(max_text_length) +
             " characters");
    }
};

// point_ is module memory reserved for the point call_mouse passes to the module's mouse
// functions.
RecordMirror::RecordMirror(Pe32Module& module, Address linkage, Address import_table)
    : module_(module), point_(module.allocate(sizeof(PIXPOINT))) {
    Walk walk{.module = module,
              .file = module.file(),
              .image_end = std::uint64_t{module.base()} + module.image_size(),
              .nodes = {}};
    // A constructor that throws runs no destructor, so whatever build registered, such as claimed
    // pool slots, is released here before the error goes on.
    try {
        build(walk, linkage, import_table);
    } catch (...) {
        unregister();
        throw;
    }
}

// After this, thunks for this mirror's records find nothing and throw.
RecordMirror::~RecordMirror() {
    unregister();
}

// Erasing a key that was never added does nothing, so this works after a build that failed part
// way.
void RecordMirror::unregister() {
    const std::lock_guard lock(registry().mutex);
    for (const ElementRecord& record : elements_) {
        registry().elements.erase(std::visit([](const auto& r) { return &r.header; }, record));
    }
    registry().gauges.erase(&gauge_);
    for (const std::size_t slot : pool_slots_) {
        // Resetting the slot clears its mirror, marking it free for another module.
        registry().pool[slot] = {};
    }
    pool_slots_.clear();
}

// Claims the first free slot under the lock; F chooses whether the mouse or the plain thunk of
// that slot is returned.
template <class F> F RecordMirror::pooled(Address function, std::string what) {
    const std::lock_guard lock(registry().mutex);
    for (std::size_t slot = 0; slot < pool_size; ++slot) {
        PoolSlot& entry = registry().pool[slot];
        if (entry.mirror == nullptr) {
            entry = {.mirror = this, .function = function, .what = std::move(what)};
            pool_slots_.push_back(slot);
            if constexpr (std::is_same_v<F, MOUSE_FUNCTION>) {
                return mouse_thunks[slot];
            } else {
                return plain_thunks[slot];
            }
        }
    }
    // Reached when every slot is held by this or other loaded modules.
    throw LoadError(module_.file() + ": cannot load the module: all " + std::to_string(pool_size) +
                    " of the host's places for the mouse functions, inits and deinits of "
                    "loaded modules are taken");
}

// Steps run in order: exports, Linkage and ImportTable, gauge header, element tree, links between
// mirrored elements, mouse rectangles, the native gauge and linkage records, and last the registry
// entries.
void RecordMirror::build(Walk& walk, Address linkage_address, Address import_table_address) {
    if (linkage_address == 0) {
        walk.fail("the module does not export Linkage");
    }
    if (import_table_address == 0) {
        walk.fail("the module does not export ImportTable");
    }
    const auto linkage = walk.read<MODULE_LINKAGE32>(linkage_address, "Linkage");
    const auto import_table = walk.read<IMPORT_TABLE32>(import_table_address, "ImportTable");
    // The ImportTable's panels entry must carry IMPORT_ID_PANELS.
    if (import_table.panels.id != IMPORT_ID_PANELS) {
        walk.fail("ImportTable has no service-table entry");
    }
    if (linkage.module_init != 0) {
        walk.function(linkage.module_init, "module init");
    }
    if (linkage.module_deinit != 0) {
        walk.function(linkage.module_deinit, "module deinit");
    }
    // Exactly one gauge header is accepted: gauges[0] set and gauges[1] null.
    if (linkage.gauges[0] == 0) {
        walk.fail("Linkage lists no gauge header");
    }
    if (linkage.gauges[1] != 0) {
        walk.fail("Linkage lists more than one gauge header");
    }
    gauge_address_ = linkage.gauges[0];
    const auto header = walk.read<GAUGEHDR32>(gauge_address_, "the gauge header");
    // gauge_.gauge_name later points at this copy's characters.
    const std::string& name = texts_.emplace_back(walk.text(header.gauge_name, "the gauge name"));
    if (header.gauge_callback != 0) {
        walk.function(header.gauge_callback, "the gauge callback");
    }
    gauge_callback_ = header.gauge_callback;
    // The gauge callback's address as 8 hex digits names it in call reports.
    gauge_callback_name_ = "the gauge callback (" + hex(gauge_callback_, 8) + ")";

    // The element tree, depth first, each element before its children, children in list order.
    const Address root = walk.read<Address>(header.elements_list, "the gauge's element list");
    // A stack: each node is popped from the back and its children pushed in reverse, so the first
    // child comes next. E.g. root R with children A and B: after R, pending holds B then A; A is
    // visited, then A's children, then B.
    std::vector<Walk::Node> pending{{.address = root, .parent = -1, .depth = 0, .children = {}}};
    std::set<Address> seen;
    while (!pending.empty()) {
        Walk::Node node = pending.back();
        pending.pop_back();
        // Elements are numbered from 1 in visit order.
        const std::string what = "element " + std::to_string(walk.nodes.size() + 1);
        if (walk.nodes.size() >= max_elements) {
            walk.fail("the element tree has more than " + std::to_string(max_elements) +
                      " elements");
        }
        // An address met twice, from a cycle or a child listed twice, is refused.
        if (!seen.insert(node.address).second) {
            walk.fail("the element chain does not end: " + what + " is an element seen before");
        }
        const auto element = walk.read<ELEMENT_HEADER32>(node.address, what);
        const KindLayout* layout = kind_layout(element.element_type);
        if (layout == nullptr) {
            walk.fail(what + " has unknown element type " + std::to_string(element.element_type));
        }
        // The header alone was checked above; now the kind's full record must fit and be aligned.
        walk.record(node.address, what + " of kind " + element_kind_name(element.element_type),
                    layout->size, layout->alignment);
        // Every element must name the single gauge header as its own.
        if (element.gauge_header != gauge_address_) {
            walk.fail(what + " does not refer back to the gauge header");
        }
        // next_element points to an array of 4-byte child addresses ended by 0. At most
        // max_children entries are read: with 64, entries 0 to 63 may be read, so 63 children plus
        // the closing 0 fit.
        if (element.next_element != 0) {
            for (std::size_t i = 0;; ++i) {
                if (i >= max_children) {
                    walk.fail(what + "'s child list has no closing null entry");
                }
                const Address child = walk.read<Address>(
                    element.next_element + static_cast<Address>(4 * i), what + "'s child list");
                if (child == 0) {
                    break;
                }
                node.children.push_back(child);
            }
        }
        // mirror_element appends to elements_ and bindings_ before the node is pushed, keeping all
        // three indexed alike.
        const int index = static_cast<int>(walk.nodes.size());
        mirror_element(walk, node.address, index);
        walk.nodes.push_back(node);
        for (auto child = node.children.rbegin(); child != node.children.rend(); ++child) {
            pending.push_back(
                {.address = *child, .parent = index, .depth = node.depth + 1, .children = {}});
        }
    }

    // The mirror's own links: children, and the node list the host walks.
    std::map<Address, ELEMENT_HEADER*> mirrored;
    // Module addresses to mirrored headers, so child lists can be rebuilt with the host's
    // pointers.
    for (std::size_t i = 0; i < walk.nodes.size(); ++i) {
        mirrored[walk.nodes[i].address] =
            std::visit([](auto& r) { return &r.header; }, elements_[i]);
    }
    for (std::size_t i = 0; i < walk.nodes.size(); ++i) {
        const Walk::Node& node = walk.nodes[i];
        ELEMENT_HEADER* element = mirrored[node.address];
        // A module element that had a child list gets one, null-ended, even when it was empty; one
        // without keeps next_element null.
        if (!node.children.empty() || bindings_[i].has_child_list) {
            std::vector<ELEMENT_HEADER*>& list = child_lists_.emplace_back();
            for (const Address child : node.children) {
                list.push_back(mirrored[child]);
            }
            list.push_back(nullptr);
            element->next_element = list.data();
        }
        records_.elements.push_back(
            {.element = element, .parent = node.parent, .depth = node.depth});
    }
    // The first visited element is the root; elements_list points at root_.
    root_ = records_.elements.front().element;

    // Mouse rectangles come after the elements, as in the walk order of the checks.
    mirror_mouse_rects(walk, header.mouse_rect);

    // The gauge callback becomes the shared gauge thunk only when the module has one.
    gauge_ = {.header_version = header.header_version,
              .gauge_name = name.c_str(),
              .elements_list = &root_,
              .size_mm = header.size_mm,
              .mouse_rect = mouse_rects_.data(),
              .gauge_callback = header.gauge_callback != 0 ? gauge_thunk : nullptr,
              .flags = header.flags,
              .user_data = nullptr,
              .reserved = header.reserved};
    // Init and deinit take no arguments, so each needs a pool slot of its own to find this mirror.
    linkage_ = {.module_id = linkage.module_id,
                .module_init = linkage.module_init != 0
                                   ? pooled<MODULE_INIT>(linkage.module_init, "module init")
                                   : nullptr,
                .module_deinit = linkage.module_deinit != 0
                                     ? pooled<MODULE_INIT>(linkage.module_deinit, "module deinit")
                                     : nullptr,
                .flags = linkage.flags,
                .priority = linkage.priority,
                .module_version = linkage.module_version,
                .gauges = {&gauge_, nullptr}};
    // Only the entry ids are copied.
    import_table_.panels.id = import_table.panels.id;
    import_table_.end.id = import_table.end.id;
    records_.linkage = &linkage_;
    records_.import_table = &import_table_;
    // The list includes its end record.
    for (const MOUSERECT& rect : mouse_rects_) {
        records_.mouse_rects.push_back(const_cast<MOUSERECT*>(&rect));
    }

    // Registered only once every record is built, so a thunk cannot find a half-built mirror.
    const std::lock_guard lock(registry().mutex);
    registry().gauges[&gauge_] = this;
    for (std::size_t i = 0; i < elements_.size(); ++i) {
        // Each binding is found through the mirrored element the host will pass to the update
        // thunk.
        registry().elements[records_.elements[i].element] = {this, &bindings_[i]};
    }
}

// Reads the header again and mirrors one element; build has already checked its kind, so
// kind_layout finds it.
void RecordMirror::mirror_element(Walk& walk, Address address, int index) {
    const std::string what = "element " + std::to_string(index + 1);
    const auto element = walk.read<ELEMENT_HEADER32>(address, what);
    const KindLayout& layout = *kind_layout(element.element_type);
    ElementBinding& binding = bindings_.emplace_back();
    binding.address = address;
    binding.index = index;
    binding.kind = element.element_type;
    // Kept so build can give the mirror a child list exactly when the module's element had one.
    binding.has_child_list = element.next_element != 0;

    // The failure list, up to and including its end record.
    std::vector<FAILURE_RECORD>& failures = failure_lists_.emplace_back();
    // FAILURE_RECORDs follow each other until one with system and action both 0, which is kept; at
    // most max_failure_records including that end. A null failure_systems fails at once, since
    // holds refuses address 0.
    for (std::size_t i = 0;; ++i) {
        if (i >= max_failure_records) {
            walk.fail(what + "'s failure list has no end record");
        }
        const auto failure = walk.read<FAILURE_RECORD>(
            element.failure_systems + static_cast<Address>(i * sizeof(FAILURE_RECORD)),
            what + "'s failure list");
        failures.push_back(failure);
        if (failure.system == 0 && failure.action == 0) {
            break;
        }
    }

    // The header takes the 32-bit values; its pointers go to the mirrored gauge and failure list,
    // and next_element is set later by build.
    ELEMENT_HEADER header{.element_type = static_cast<ELEMENT_TYPE_ENUM>(element.element_type),
                          .resource_id = element.resource_id,
                          .position = element.position,
                          .previous_position = element.previous_position,
                          .ofs = element.ofs,
                          .gauge_header = &gauge_,
                          .previous_element = nullptr,
                          .next_element = nullptr,
                          .failure_systems = failures.data(),
                          .image_flags = element.image_flags,
                          .aircraft_special_instrumentation =
                              element.aircraft_special_instrumentation,
                          .reserved = element.reserved};
    // Every callback address is recorded, 0 included, so binding.callbacks[slot] lines up with the
    // slot; braced initializers evaluate in order, so X comes before Y and Y before 0.
    const auto callback = [&](Address function, std::size_t slot) -> UPDATE_CALLBACK {
        binding.callbacks.push_back(function);
        if (function == 0) {
            return nullptr;
        }
        walk.function(function, what + "'s update callback");
        return update_thunks[slot];
    };

    ElementRecord* record = nullptr;
    switch (element.element_type) {
    case ELEMENT_TYPE_STATIC_IMAGE:
        record = &elements_.emplace_back(ELEMENT_STATIC_IMAGE{.header = header});
        break;
    case ELEMENT_TYPE_NEEDLE: {
        const auto needle = walk.read<ELEMENT_NEEDLE32>(address, what);
        // A needle needs 1 to max_calibration_points calibration points.
        if (needle.NONLINEARITY_COUNT < 1 || needle.NONLINEARITY_COUNT > max_calibration_points) {
            walk.fail(what + " has " + std::to_string(needle.NONLINEARITY_COUNT) +
                      " calibration points");
        }
        // The size is computed in 64 bits before the table is checked and copied into
        // calibration_tables_.
        walk.record(needle.NONLINEARITY_TABLE, what + "'s calibration table",
                    std::uint64_t{sizeof(NONLINEARITY)} * needle.NONLINEARITY_COUNT,
                    alignof(NONLINEARITY));
        std::vector<NONLINEARITY>& table =
            calibration_tables_.emplace_back(needle.NONLINEARITY_COUNT);
        std::memcpy(table.data(),
                    module_.emulator().memory(
                        needle.NONLINEARITY_TABLE,
                        static_cast<std::uint32_t>(table.size() * sizeof(NONLINEARITY))),
                    table.size() * sizeof(NONLINEARITY));
        record = &elements_.emplace_back(
            ELEMENT_NEEDLE{.header = header,
                           .SOURCE_VAR = native_var(needle.SOURCE_VAR),
                           .SOURCE_VAR_reserved = needle.SOURCE_VAR_reserved,
                           .NONLINEARITY_TABLE = table.data(),
                           .NONLINEARITY_COUNT = needle.NONLINEARITY_COUNT,
                           .TURNING_RATE_LIMIT = needle.TURNING_RATE_LIMIT,
                           .CALLBACK = callback(needle.CALLBACK, 0)});
        break;
    }
    case ELEMENT_TYPE_STRING: {
        const auto text = walk.read<ELEMENT_STRING32>(address, what);
        // FONT_NAME is a fixed array that must hold a NUL somewhere within it.
        if (std::memchr(text.FONT_NAME, '\0', sizeof text.FONT_NAME) == nullptr) {
            walk.fail(what + "'s font name is not closed by a NUL");
        }
        if (text.SIZE_X < 0 || text.SIZE_Y < 0) {
            walk.fail(what + " has a text box of negative size");
        }
        // string starts null; call_update hands the host's text to the module in a buffer of its
        // own at each call.
        ELEMENT_STRING mirror{.header = header,
                              .SOURCE_VAR_1 = native_var(text.SOURCE_VAR_1),
                              .SOURCE_VAR_1_reserved = text.SOURCE_VAR_1_reserved,
                              .SOURCE_VAR_2 = native_var(text.SOURCE_VAR_2),
                              .SOURCE_VAR_2_reserved = text.SOURCE_VAR_2_reserved,
                              .SOURCE_VAR_3 = native_var(text.SOURCE_VAR_3),
                              .SOURCE_VAR_3_reserved = text.SOURCE_VAR_3_reserved,
                              .string = nullptr,
                              .string_capacity = text.string_capacity,
                              .SIZE_X = text.SIZE_X,
                              .SIZE_Y = text.SIZE_Y,
                              .reserved_1 = text.reserved_1,
                              .reserved_2 = text.reserved_2,
                              .FORECOLOR = text.FORECOLOR,
                              .BACKCOLOR = text.BACKCOLOR,
                              .HILITECOLOR = text.HILITECOLOR,
                              .FONT_NAME = {},
                              .FONT_WEIGHT = text.FONT_WEIGHT,
                              .FONT_CHARSET = text.FONT_CHARSET,
                              .reserved_3 = text.reserved_3,
                              .DRAW_TEXT_FLAGS = text.DRAW_TEXT_FLAGS,
                              .CALLBACK = callback(text.CALLBACK, 0)};
        std::memcpy(mirror.FONT_NAME, text.FONT_NAME, sizeof mirror.FONT_NAME);
        record = &elements_.emplace_back(mirror);
        break;
    }
    case ELEMENT_TYPE_SLIDER: {
        const auto slider = walk.read<ELEMENT_SLIDER32>(address, what);
        record = &elements_.emplace_back(
            ELEMENT_SLIDER{.header = header,
                           .SOURCE_VAR_X = native_var(slider.SOURCE_VAR_X),
                           .SOURCE_VAR_X_reserved = slider.SOURCE_VAR_X_reserved,
                           .SCALE_X = slider.SCALE_X,
                           .SOURCE_VAR_Y = native_var(slider.SOURCE_VAR_Y),
                           .SOURCE_VAR_Y_reserved = slider.SOURCE_VAR_Y_reserved,
                           .SCALE_Y = slider.SCALE_Y,
                           .CALLBACK_X = callback(slider.CALLBACK_X, 0),
                           .CALLBACK_Y = callback(slider.CALLBACK_Y, 1)});
        break;
    }
    case ELEMENT_TYPE_ICON: {
        const auto icon = walk.read<ELEMENT_ICON32>(address, what);
        // A negative picture count is refused.
        if (icon.NUM_ICONS < 0) {
            walk.fail(what + " has a negative number of pictures");
        }
        record =
            &elements_.emplace_back(ELEMENT_ICON{.header = header,
                                                 .SOURCE_VAR = native_var(icon.SOURCE_VAR),
                                                 .SOURCE_VAR_reserved = icon.SOURCE_VAR_reserved,
                                                 .SWITCH_TYPE = icon.SWITCH_TYPE,
                                                 .NUM_ICONS = icon.NUM_ICONS,
                                                 .CALLBACK = callback(icon.CALLBACK, 0)});
        break;
    }
    case ELEMENT_TYPE_MOVING_IMAGE: {
        const auto moving = walk.read<ELEMENT_MOVING_IMAGE32>(address, what);
        record = &elements_.emplace_back(
            ELEMENT_MOVING_IMAGE{.header = header,
                                 .SOURCE_VAR_X = native_var(moving.SOURCE_VAR_X),
                                 .SOURCE_VAR_X_reserved = moving.SOURCE_VAR_X_reserved,
                                 .MIN_X = moving.MIN_X,
                                 .MAX_X = moving.MAX_X,
                                 .SOURCE_VAR_Y = native_var(moving.SOURCE_VAR_Y),
                                 .SOURCE_VAR_Y_reserved = moving.SOURCE_VAR_Y_reserved,
                                 .MIN_Y = moving.MIN_Y,
                                 .MAX_Y = moving.MAX_Y,
                                 .CALLBACK_X = callback(moving.CALLBACK_X, 0),
                                 .CALLBACK_Y = callback(moving.CALLBACK_Y, 1)});
        break;
    }
    case ELEMENT_TYPE_SPRITE: {
        const auto sprite = walk.read<ELEMENT_SPRITE32>(address, what);
        record = &elements_.emplace_back(
            ELEMENT_SPRITE{.header = header,
                           .SOURCE_VAR_X = native_var(sprite.SOURCE_VAR_X),
                           .SOURCE_VAR_X_reserved = sprite.SOURCE_VAR_X_reserved,
                           .SCALE_X = sprite.SCALE_X,
                           .SOURCE_VAR_Y = native_var(sprite.SOURCE_VAR_Y),
                           .SOURCE_VAR_Y_reserved = sprite.SOURCE_VAR_Y_reserved,
                           .SCALE_Y = sprite.SCALE_Y,
                           .SOURCE_VAR_0 = native_var(sprite.SOURCE_VAR_0),
                           .SOURCE_VAR_0_reserved = sprite.SOURCE_VAR_0_reserved,
                           .SCALE_0 = sprite.SCALE_0,
                           .TEXTURE_SCALE_X = sprite.TEXTURE_SCALE_X,
                           .TEXTURE_SCALE_Y = sprite.TEXTURE_SCALE_Y,
                           .CALLBACK_X = callback(sprite.CALLBACK_X, 0),
                           .CALLBACK_Y = callback(sprite.CALLBACK_Y, 1),
                           .CALLBACK_0 = callback(sprite.CALLBACK_0, 2)});
        break;
    }
    default:
        walk.fail(what + " has unknown element type " + std::to_string(element.element_type));
    }
    // binding.sources come in element_sources() order and binding.offsets in layout.sources order,
    // so sources[i] and offsets[i] describe the same variable.
    ELEMENT_HEADER* mirror = std::visit([](auto& r) { return &r.header; }, *record);
    binding.sources = element_sources(mirror);
    binding.offsets = layout.sources;
    // One name per slot, e.g. the update callback CALLBACK_Y of element 3, followed by its address
    // in hex.
    for (std::size_t slot = 0; slot < binding.callbacks.size(); ++slot) {
        binding.callback_names.push_back("the update callback " +
                                         std::string(layout.callback_names[slot]) + " of " + what +
                                         " (" + hex(binding.callbacks[slot], 8) + ")");
    }
}

// A first pass reads and checks the whole list; only then does a second pass build mirrors and
// claim pool slots.
void RecordMirror::mirror_mouse_rects(Walk& walk, Address first) {
    std::vector<MOUSERECT32> rects;
    for (Address at = first;; at += sizeof(MOUSERECT32)) {
        const std::string what = "mouse rectangle " + std::to_string(rects.size() + 1);
        // At most max_mouse_rects records, the end record included.
        if (rects.size() >= max_mouse_rects) {
            walk.fail("the mouse rectangle list has no end record");
        }
        const auto rect = walk.read<MOUSERECT32>(at, what);
        rects.push_back(rect);
        // The end record is kept in the list.
        if (rect.rect_type == MOUSE_RECT_EOL) {
            break;
        }
        // A child rectangle's target is a function, a user rectangle's a tooltip text; parent and
        // end-parent rectangles take no target.
        switch (rect.rect_type) {
        case MOUSE_RECT_CHILD:
            if (rect.target != 0) {
                walk.function(rect.target, what + "'s mouse function");
            }
            break;
        case MOUSE_RECT_USER:
            if (rect.target != 0) {
                texts_.push_back(walk.text(rect.target, what + "'s tooltip text"));
            }
            break;
        case MOUSE_RECT_PARENT:
        case MOUSE_RECT_END_PARENT:
            break;
        default:
            walk.fail(what + " has unknown kind " + std::to_string(rect.rect_type));
        }
    }
    // The second pass, over records already checked.
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const MOUSERECT32& rect = rects[i];
        MOUSERECT mirror{.rect_type = static_cast<MOUSE_RECT_TYPE>(rect.rect_type),
                         .box = rect.box,
                         .cursor = rect.cursor,
                         .help_id = rect.help_id,
                         .mouse_flags = rect.mouse_flags,
                         .event_id = rect.event_id,
                         .target = {.function = nullptr},
                         .tooltip_args = nullptr};
        if (rect.rect_type == MOUSE_RECT_CHILD && rect.target != 0) {
            // The mouse function goes through a pool slot, named by its rectangle number from 1
            // and its address.
            mirror.target.function = pooled<MOUSE_FUNCTION>(
                rect.target, "the mouse function of mouse rectangle " + std::to_string(i + 1) +
                                 " (" + hex(rect.target, 8) + ")");
        } else if (rect.rect_type == MOUSE_RECT_USER && rect.target != 0) {
            mirror.target.tooltip_text =
                texts_.emplace_back(walk.text(rect.target, "a tooltip text")).c_str();
        }
        // Tooltip arguments are mirrored only when their record lies in readable module memory,
        // and only the count is copied; otherwise the mirror has none.
        if (rect.tooltip_args != 0 &&
            walk.holds(rect.tooltip_args, sizeof(TOOLTIP_ARGS), x86::readable)) {
            mirror.tooltip_args = &tooltip_args_.emplace_back(
                TOOLTIP_ARGS{.count = module_.emulator().read32(rect.tooltip_args)});
        }
        mouse_rects_.push_back(mirror);
    }
}

// Copies the host's values into the module's 32-bit record, runs the callback in the emulator,
// copies back what the module may change and returns the result from st0.
double RecordMirror::call_update(ElementBinding& binding, std::size_t slot,
                                 ELEMENT_HEADER* element) {
    x86::Emulator& emulator = module_.emulator();
    // In: the host's fields of the record, its source values and its text buffer.
    for (std::size_t i = 0; i < binding.sources.size(); ++i) {
        // Each source variable's value and previous value go into the MODULE_VAR32 at its offset
        // in the 32-bit record.
        const Address var = binding.address + binding.offsets[i];
        emulator.write_double(var + offsetof(MODULE_VAR32, value), binding.sources[i]->value);
        emulator.write_double(var + offsetof(MODULE_VAR32, previous_value),
                              binding.sources[i]->previous_value);
    }
    ELEMENT_STRING* text = nullptr;
    std::uint32_t text_size = 0;
    if (binding.kind == ELEMENT_TYPE_STRING) {
        text = reinterpret_cast<ELEMENT_STRING*>(element);
        Address buffer = 0;
        if (text->string != nullptr) {
            // The module's buffer holds the capacity plus text_buffer_guard_size bytes, and is
            // reallocated only when a larger one is needed, e.g. capacity 32 then 16 reuses the
            // first buffer.
            text_size = text->string_capacity + static_cast<std::uint32_t>(text_buffer_guard_size);
            if (binding.text_buffer_size < text_size) {
                if (binding.text_buffer != 0) {
                    module_.release(binding.text_buffer);
                }
                binding.text_buffer = module_.allocate(text_size);
                binding.text_buffer_size = text_size;
            }
            buffer = binding.text_buffer;
            std::memcpy(emulator.memory(buffer, text_size), text->string, text_size);
        }
        // The record's string field points at the module buffer, or 0 when the host has no string.
        emulator.write32(binding.address + offsetof(ELEMENT_STRING32, string), buffer);
        emulator.write32(binding.address + offsetof(ELEMENT_STRING32, string_capacity),
                         text->string_capacity);
    }

    // The callback's only argument is the element's 32-bit address.
    const std::uint32_t args[] = {binding.address};
    const x86::CallOutcome outcome =
        module_.call(binding.callbacks[slot], args, true, binding.callback_names[slot]);

    // Out: what the module may change.
    element->image_flags =
        emulator.read32(binding.address + offsetof(ELEMENT_HEADER32, image_flags));
    // Only when a buffer was passed does its text come back to the host's string.
    if (text != nullptr && text_size > 0) {
        std::memcpy(text->string, emulator.memory(binding.text_buffer, text_size), text_size);
    }
    return outcome.st0;
}

void RecordMirror::call_gauge(std::int32_t service_id, std::uint32_t extra) {
    // The module's gauge callback gets its own gauge header address, the service id and the extra
    // value.
    const std::uint32_t args[] = {gauge_address_, static_cast<std::uint32_t>(service_id), extra};
    module_.call(gauge_callback_, args, false, gauge_callback_name_);
}

std::int32_t RecordMirror::call_mouse(Address function, const std::string& what,
                                      const PIXPOINT* point, std::uint32_t flags) {
    if (point != nullptr) {
        // x then y, 4 bytes each, at point_; a null point passes address 0 instead.
        module_.emulator().write32(point_, static_cast<std::uint32_t>(point->x));
        module_.emulator().write32(point_ + 4, static_cast<std::uint32_t>(point->y));
    }
    const std::uint32_t args[] = {point != nullptr ? point_ : 0, flags};
    // The result is taken from eax as a signed 32-bit value.
    return static_cast<std::int32_t>(module_.call(function, args, false, what).eax);
}

void RecordMirror::call_plain(Address function, const std::string& what) {
    // Called with no arguments, reported under its name and address in hex.
    module_.call(function, {}, false, what + " (" + hex(function, 8) + ")");
}

} // namespace host::pe32
