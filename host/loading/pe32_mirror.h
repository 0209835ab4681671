// The native mirror of the records of a module on the emulator: copies with the layout of the
// host contract, built from the module's 32-bit records after checking them as the host checks
// any module's records (module_records.h): every record inside the module's image, writable
// where the host writes and aligned as its type must be, every function pointer into the
// module's code, every list closed.
//
// Its function pointers lead to native thunks that call into the emulator. An update callback
// and the gauge callback receive their record, by which the thunk finds the emulated function;
// mouse functions and module init and deinit receive nothing that tells them apart, so each
// gets a thunk of its own from a fixed pool shared by every module loaded (pool_size).
#pragma once

#include "module_records.h"
#include "pe32_records.h"

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace host::pe32 {

class Pe32Module;

// The mouse functions, module inits and deinits of every module loaded at a time.
inline constexpr std::size_t pool_size = 512;

class RecordMirror {
  public:
    // Reads and checks the module's records from its exports `linkage` and `import_table` (0
    // where the module lacks one) and builds their mirror. Throws LoadError naming the module's
    // file and the fault.
    RecordMirror(Pe32Module& module, Address linkage, Address import_table);
    ~RecordMirror();
    RecordMirror(const RecordMirror&) = delete;
    RecordMirror& operator=(const RecordMirror&) = delete;

    const ModuleRecords& records() const { return records_; }

    // An element of the mirror and the emulated record it stands for.
    struct ElementBinding {
        Address address = 0;
        int index = 0;
        std::int32_t kind = 0;
        std::vector<Address> callbacks;          // emulated functions, in element_callbacks() order
        std::vector<MODULE_VAR*> sources;        // the mirror's source variables
        std::vector<std::uint32_t> offsets;      // where each lies in the emulated record
        std::vector<std::string> callback_names; // "the update callback CALLBACK_X of element 3
                                                 // (0x10001234)", for faults
        Address text_buffer = 0;                 // text elements: the emulated copy of the host's
        std::uint32_t text_buffer_size = 0;      // buffer
        bool has_child_list = false;
    };

    // The calls the thunks make.
    double call_update(ElementBinding& binding, std::size_t slot, ELEMENT_HEADER* element);
    void call_gauge(std::int32_t service_id, std::uint32_t extra);
    std::int32_t call_mouse(Address function, const std::string& what, const PIXPOINT* point,
                            std::uint32_t flags);
    void call_plain(Address function, const std::string& what);

  private:
    using ElementRecord =
        std::variant<ELEMENT_STATIC_IMAGE, ELEMENT_NEEDLE, ELEMENT_STRING, ELEMENT_SLIDER,
                     ELEMENT_ICON, ELEMENT_MOVING_IMAGE, ELEMENT_SPRITE>;
    struct Walk;

    void build(Walk& walk, Address linkage, Address import_table);
    void mirror_element(Walk& walk, Address address, int index);
    void mirror_mouse_rects(Walk& walk, Address first);
    // A thunk of the pool for a mouse function or a module init or deinit.
    template <class F> F pooled(Address function, std::string what);
    void unregister();

    Pe32Module& module_;
    Address point_; // where a mouse function's click point is passed
    ModuleRecords records_;
    MODULE_LINKAGE linkage_{};
    IMPORT_TABLE import_table_{};
    GAUGEHDR gauge_{};
    Address gauge_address_ = 0;
    Address gauge_callback_ = 0;
    std::string gauge_callback_name_;
    ELEMENT_HEADER* root_ = nullptr;
    std::deque<std::string> texts_;
    std::deque<ElementRecord> elements_;
    std::deque<ElementBinding> bindings_;
    std::deque<std::vector<ELEMENT_HEADER*>> child_lists_;
    std::deque<std::vector<FAILURE_RECORD>> failure_lists_;
    std::deque<std::vector<NONLINEARITY>> calibration_tables_;
    std::deque<TOOLTIP_ARGS> tooltip_args_;
    std::vector<MOUSERECT> mouse_rects_;
    std::vector<std::size_t> pool_slots_;
};

} // namespace host::pe32
