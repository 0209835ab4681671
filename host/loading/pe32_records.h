// The records of the host contract (host_contract.h) as a 32-bit module stores them: every
// pointer a 32-bit address, every other field where the 32-bit layout puts it. The host reads
// them from the memory of a module on the emulator; the offsets are those the contract pins
// for 32-bit targets.
#pragma once

#include "host_contract.h"

#include <cstddef>
#include <cstdint>

namespace host::pe32 {

using Address = std::uint32_t;

// Mirrors a module variable as a 32-bit module stores it. The first three fields fill bytes 0 to
// 11. alignas(8) on value pushes it to offset 16, after 4 bytes of padding, and previous_value
// sits at 24. The record is then 32 bytes and 8-aligned on any host compiler, including one that
// aligns a double to 4 bytes inside records.
struct MODULE_VAR32 {
    std::uint32_t token = 0;
    Address reference = 0;
    std::int32_t type = 0;
    alignas(8) double value = 0.0;
    double previous_value = 0.0;
};

// The common head of every element record: each element record below starts with it, so any of
// them can be read through it to find element_type. The three PIXPOINTs take bytes 8 to 31, which
// puts gauge_header at 32, and the whole header is 60 bytes. The Address fields are 32-bit
// addresses in the module's emulated memory, not host pointers.
struct ELEMENT_HEADER32 {
    std::int32_t element_type = 0;
    std::int32_t resource_id = 0;
    PIXPOINT position{};
    PIXPOINT previous_position{};
    PIXPOINT ofs{};
    Address gauge_header = 0;
    Address previous_element = 0;
    Address next_element = 0;
    Address failure_systems = 0;
    std::uint32_t image_flags = 0;
    std::uint32_t aircraft_special_instrumentation = 0;
    std::uint32_t reserved = 0;
};

// The header ends at 60, and MODULE_VAR32 is 8-aligned, so SOURCE_VAR lands at 64 and ends at 96.
// The reserved word fills 96 to 99. The table and its count take 100 and 104, TURNING_RATE_LIMIT
// is padded from 108 up to 112, CALLBACK sits at 120, and the size rounds up to 128.
struct ELEMENT_NEEDLE32 {
    ELEMENT_HEADER32 header{};
    MODULE_VAR32 SOURCE_VAR{};
    // Keeps the 4 bytes after the source variable in the record, so the fields after it start at
    // offset 100.
    std::uint32_t SOURCE_VAR_reserved = 0;
    Address NONLINEARITY_TABLE = 0;
    std::uint32_t NONLINEARITY_COUNT = 0;
    double TURNING_RATE_LIMIT = 0.0;
    Address CALLBACK = 0;
};

// Three source variables, each followed by a reserved word, at 64, 104 and 144. Each one after the
// first is padded from a 4-byte boundary up to the next 8-byte one: 100 to 104 and 140 to 144.
// That leaves the text pointer at 180.
struct ELEMENT_STRING32 {
    ELEMENT_HEADER32 header{};
    MODULE_VAR32 SOURCE_VAR_1{};
    std::uint32_t SOURCE_VAR_1_reserved = 0;
    MODULE_VAR32 SOURCE_VAR_2{};
    std::uint32_t SOURCE_VAR_2_reserved = 0;
    MODULE_VAR32 SOURCE_VAR_3{};
    std::uint32_t SOURCE_VAR_3_reserved = 0;
    // Address of the text buffer in emulated memory, with its capacity in bytes right after it.
    Address string = 0;
    std::uint32_t string_capacity = 0;
    std::int32_t SIZE_X = 0;
    std::int32_t SIZE_Y = 0;
    std::uint32_t reserved_1 = 0;
    std::uint32_t reserved_2 = 0;
    std::uint32_t FORECOLOR = 0;
    std::uint32_t BACKCOLOR = 0;
    std::uint32_t HILITECOLOR = 0;
    // A fixed 32-byte field at offset 216, so FONT_WEIGHT follows at 248.
    char FONT_NAME[32] = {};
    std::int32_t FONT_WEIGHT = 0;
    std::uint32_t FONT_CHARSET = 0;
    std::uint32_t reserved_3 = 0;
    std::uint32_t DRAW_TEXT_FLAGS = 0;
    // CALLBACK at 264 ends the fields at 268, and the record's 8-byte alignment rounds the size up
    // to 272.
    Address CALLBACK = 0;
};

// SCALE_X is padded from 100 to 104, and SCALE_Y from 148 to 152. The two callback addresses take
// 160 and 164, so the size is 168.
struct ELEMENT_SLIDER32 {
    ELEMENT_HEADER32 header{};
    MODULE_VAR32 SOURCE_VAR_X{};
    std::uint32_t SOURCE_VAR_X_reserved = 0;
    double SCALE_X = 0.0;
    MODULE_VAR32 SOURCE_VAR_Y{};
    std::uint32_t SOURCE_VAR_Y_reserved = 0;
    double SCALE_Y = 0.0;
    Address CALLBACK_X = 0;
    Address CALLBACK_Y = 0;
};

// No double follows the source variable, so SWITCH_TYPE, NUM_ICONS and CALLBACK pack at 100, 104
// and 108, for 112 bytes.
struct ELEMENT_ICON32 {
    ELEMENT_HEADER32 header{};
    MODULE_VAR32 SOURCE_VAR{};
    std::uint32_t SOURCE_VAR_reserved = 0;
    std::int32_t SWITCH_TYPE = 0;
    std::int32_t NUM_ICONS = 0;
    Address CALLBACK = 0;
};

// Each axis is a source variable, its reserved word and then a MIN/MAX pair. SOURCE_VAR_Y starts
// at 120 because MAX_X ends there, and MIN_Y is padded from 156 to 160.
struct ELEMENT_MOVING_IMAGE32 {
    ELEMENT_HEADER32 header{};
    MODULE_VAR32 SOURCE_VAR_X{};
    std::uint32_t SOURCE_VAR_X_reserved = 0;
    double MIN_X = 0.0;
    double MAX_X = 0.0;
    MODULE_VAR32 SOURCE_VAR_Y{};
    std::uint32_t SOURCE_VAR_Y_reserved = 0;
    double MIN_Y = 0.0;
    double MAX_Y = 0.0;
    Address CALLBACK_X = 0;
    Address CALLBACK_Y = 0;
};

// Three axes, each laid out like a slider's. SCALE_0 is padded from 196 to 200, the two floats
// take 208 and 212, and the size rounds from 228 up to 232.
struct ELEMENT_SPRITE32 {
    ELEMENT_HEADER32 header{};
    MODULE_VAR32 SOURCE_VAR_X{};
    std::uint32_t SOURCE_VAR_X_reserved = 0;
    double SCALE_X = 0.0;
    MODULE_VAR32 SOURCE_VAR_Y{};
    std::uint32_t SOURCE_VAR_Y_reserved = 0;
    double SCALE_Y = 0.0;
    MODULE_VAR32 SOURCE_VAR_0{};
    std::uint32_t SOURCE_VAR_0_reserved = 0;
    double SCALE_0 = 0.0;
    float TEXTURE_SCALE_X = 0.0f;
    float TEXTURE_SCALE_Y = 0.0f;
    Address CALLBACK_X = 0;
    Address CALLBACK_Y = 0;
    Address CALLBACK_0 = 0;
};

// PIXBOX takes bytes 4 to 19, so cursor lands at 20 and target at 36, as the asserts below check.
struct MOUSERECT32 {
    std::int32_t rect_type = 0;
    PIXBOX box{};
    std::int32_t cursor = 0;
    std::uint32_t help_id = 0;
    std::uint32_t mouse_flags = 0;
    std::uint32_t event_id = 0;
    // How target is read depends on rect_type. The report reads it as tooltip text only for
    // MOUSE_RECT_USER rectangles.
    Address target = 0; // the mouse function, or the tooltip text
    Address tooltip_args = 0;
};

// Nine 4-byte words, 36 bytes in all, with gauge_callback at 20.
struct GAUGEHDR32 {
    std::uint32_t header_version = 0;
    Address gauge_name = 0;
    Address elements_list = 0;
    std::uint32_t size_mm = 0;
    Address mouse_rect = 0;
    Address gauge_callback = 0;
    std::uint32_t flags = 0;
    Address user_data = 0;
    std::uint32_t reserved = 0;
};

// Six words, then two gauge addresses at 24, for 32 bytes.
struct MODULE_LINKAGE32 {
    std::uint32_t module_id = 0;
    Address module_init = 0;
    Address module_deinit = 0;
    std::uint32_t flags = 0;
    std::uint32_t priority = 0;
    std::uint32_t module_version = 0;
    Address gauges[2] = {};
};

// Five 4-byte words, 20 bytes in all.
struct PANELS32 {
    std::uint32_t size = 0;
    Address trigger_key_event = 0;
    Address register_var_by_name = 0;
    Address lookup_var = 0;
    Address unregister_var_by_name = 0;
};

struct IMPORT_ENTRY32 {
    std::uint32_t id = 0;
    Address services = 0;
};

// Exactly two 8-byte entries, the panels entry and the end entry, 16 bytes in all.
struct IMPORT_TABLE32 {
    IMPORT_ENTRY32 panels{};
    IMPORT_ENTRY32 end{};
};

// The 32-bit offsets of host_contract.h.
static_assert(offsetof(MODULE_VAR32, value) == 16 && sizeof(MODULE_VAR32) == 32);
// Each assert pins an offset that the fields after it depend on. A failure means a member or its
// alignment changed, and reading the module's memory through these records would then take the
// wrong bytes.
static_assert(offsetof(ELEMENT_HEADER32, gauge_header) == 32);
static_assert(offsetof(ELEMENT_HEADER32, next_element) == 40);
static_assert(offsetof(ELEMENT_HEADER32, image_flags) == 48 && sizeof(ELEMENT_HEADER32) == 60);
static_assert(offsetof(ELEMENT_NEEDLE32, SOURCE_VAR) == 64);
static_assert(offsetof(ELEMENT_NEEDLE32, NONLINEARITY_TABLE) == 100);
static_assert(offsetof(ELEMENT_NEEDLE32, NONLINEARITY_COUNT) == 104);
static_assert(offsetof(ELEMENT_NEEDLE32, TURNING_RATE_LIMIT) == 112);
static_assert(offsetof(ELEMENT_NEEDLE32, CALLBACK) == 120 && sizeof(ELEMENT_NEEDLE32) == 128);
static_assert(offsetof(ELEMENT_STRING32, SOURCE_VAR_1) == 64);
static_assert(offsetof(ELEMENT_STRING32, SOURCE_VAR_2) == 104);
static_assert(offsetof(ELEMENT_STRING32, SOURCE_VAR_3) == 144);
static_assert(offsetof(ELEMENT_STRING32, string) == 180);
static_assert(offsetof(ELEMENT_STRING32, string_capacity) == 184);
static_assert(offsetof(ELEMENT_STRING32, SIZE_X) == 188);
static_assert(offsetof(ELEMENT_STRING32, FORECOLOR) == 204);
static_assert(offsetof(ELEMENT_STRING32, FONT_NAME) == 216);
static_assert(offsetof(ELEMENT_STRING32, FONT_WEIGHT) == 248);
static_assert(offsetof(ELEMENT_STRING32, DRAW_TEXT_FLAGS) == 260);
static_assert(offsetof(ELEMENT_STRING32, CALLBACK) == 264 && sizeof(ELEMENT_STRING32) == 272);
static_assert(offsetof(ELEMENT_SLIDER32, SCALE_X) == 104);
static_assert(offsetof(ELEMENT_SLIDER32, SOURCE_VAR_Y) == 112);
static_assert(offsetof(ELEMENT_SLIDER32, SCALE_Y) == 152);
static_assert(offsetof(ELEMENT_SLIDER32, CALLBACK_X) == 160 && sizeof(ELEMENT_SLIDER32) == 168);
static_assert(offsetof(ELEMENT_ICON32, SWITCH_TYPE) == 100);
static_assert(offsetof(ELEMENT_ICON32, NUM_ICONS) == 104);
static_assert(offsetof(ELEMENT_ICON32, CALLBACK) == 108 && sizeof(ELEMENT_ICON32) == 112);
static_assert(offsetof(ELEMENT_MOVING_IMAGE32, MIN_X) == 104);
static_assert(offsetof(ELEMENT_MOVING_IMAGE32, MAX_X) == 112);
static_assert(offsetof(ELEMENT_MOVING_IMAGE32, SOURCE_VAR_Y) == 120);
static_assert(offsetof(ELEMENT_MOVING_IMAGE32, MIN_Y) == 160);
static_assert(offsetof(ELEMENT_MOVING_IMAGE32, MAX_Y) == 168);
static_assert(offsetof(ELEMENT_MOVING_IMAGE32, CALLBACK_X) == 176);
static_assert(sizeof(ELEMENT_MOVING_IMAGE32) == 184);
static_assert(offsetof(ELEMENT_SPRITE32, SCALE_X) == 104);
static_assert(offsetof(ELEMENT_SPRITE32, SOURCE_VAR_0) == 160);
static_assert(offsetof(ELEMENT_SPRITE32, SCALE_0) == 200);
static_assert(offsetof(ELEMENT_SPRITE32, TEXTURE_SCALE_X) == 208);
static_assert(offsetof(ELEMENT_SPRITE32, CALLBACK_X) == 216);
static_assert(offsetof(ELEMENT_SPRITE32, CALLBACK_0) == 224 && sizeof(ELEMENT_SPRITE32) == 232);
static_assert(offsetof(MOUSERECT32, target) == 36 && sizeof(MOUSERECT32) == 44);
static_assert(offsetof(GAUGEHDR32, gauge_callback) == 20 && sizeof(GAUGEHDR32) == 36);
static_assert(offsetof(MODULE_LINKAGE32, gauges) == 24 && sizeof(MODULE_LINKAGE32) == 32);
static_assert(sizeof(PANELS32) == 20 && sizeof(IMPORT_TABLE32) == 16);

} // namespace host::pe32
