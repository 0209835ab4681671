// The records a module exports, checked before the host uses any of them: every record the
// host reads must lie inside the module's image and fit there, writable where the host writes,
// every function pointer must lead into the module's code, and every list must end.
#pragma once

#include "dynamic_library.h"
#include "host_contract.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace host {

// One element of the gauge's tree, in drawing order (each after its parent).
struct ElementNode {
    ELEMENT_HEADER* element = nullptr;
    int parent = -1; // index into the element list, -1 for the root
    int depth = 0;
};

struct ModuleRecords {
    MODULE_LINKAGE* linkage = nullptr;
    IMPORT_TABLE* import_table = nullptr;
    std::vector<ElementNode> elements;
    // The mouse rectangle list up to and including its end record.
    std::vector<MOUSERECT*> mouse_rects;
};

// Follows `linkage_symbol` and `import_table_symbol` (the module's two exports, null where the
// module lacks one) through every record they lead to, within the module's `image`. Throws
// LoadError naming `file` and the fault. Reads the records only; nothing is called.
ModuleRecords check_module_records(const std::vector<ImageRange>& image, void* linkage_symbol,
                                   void* import_table_symbol, const std::string& file);

// Limits that bound the walk over a module's records, so that a malformed module is refused
// rather than followed forever.
inline constexpr std::size_t max_elements = 1024;
inline constexpr std::size_t max_children = 64;
inline constexpr std::size_t max_mouse_rects = 1024;
inline constexpr std::size_t max_failure_records = 256;
inline constexpr std::size_t max_calibration_points = 1024;
inline constexpr std::size_t max_text_length = 4096;

// An element's own source variables, in stored order: the host variables it shows.
std::vector<MODULE_VAR*> element_sources(ELEMENT_HEADER* element);
// The tokens of every source variable the elements name, token 0 left out: the host variables
// the records show a gauge reading (its global variables are not among them).
std::set<std::uint32_t> source_tokens(const std::vector<ElementNode>& elements);
// An element's update callbacks, in stored order, null where a record has none.
std::vector<UPDATE_CALLBACK> element_callbacks(const ELEMENT_HEADER* element);

// The size of an element record of the given kind, 0 for an unknown kind.
std::size_t element_record_size(std::int32_t element_type);
const char* element_kind_name(std::int32_t element_type);

} // namespace host
