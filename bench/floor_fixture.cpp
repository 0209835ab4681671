// The floor of the panel-update benchmarks: a module whose update callbacks only return their
// source value and whose gauge callback does nothing. The benchmark makes as many calls into it
// as a gauge's panel update makes into the gauge, through the pointers in its records, so that
// the calls alone are timed.
#include "gauge_frame.h"

#include <array>
#include <cstddef>

namespace {

// More callbacks than any gauge's panel update calls.
constexpr std::size_t floor_needle_count = 48;

double HOST_CALL source_value(ELEMENT_HEADER* element) {
    return frame_element<ELEMENT_NEEDLE>(element)->SOURCE_VAR.value;
}

void HOST_CALL inert_gauge_callback(GAUGEHDR*, int32_t, uint32_t) {}

NONLINEARITY calibration[] = {
    {.point = {10, 0}, .value = 0.0},
    {.point = {0, 10}, .value = 1.0},
};

FAILURE_RECORD no_failures[] = {{}};

constexpr std::array<ELEMENT_NEEDLE, floor_needle_count> make_needles() {
    std::array<ELEMENT_NEEDLE, floor_needle_count> needles{};
    for (std::size_t i = 0; i < needles.size(); ++i) {
        needles[i] = {
            .header = {.element_type = ELEMENT_TYPE_NEEDLE,
                       .resource_id = -1,
                       .gauge_header = &gauge_header,
                       .failure_systems = no_failures},
            .SOURCE_VAR = {.token = static_cast<uint32_t>(i + 1)},
            .NONLINEARITY_TABLE = calibration,
            .NONLINEARITY_COUNT = std::size(calibration),
            .CALLBACK = source_value,
        };
    }
    return needles;
}

std::array<ELEMENT_NEEDLE, floor_needle_count> needles = make_needles();

// Every needle is a child of the face, in order.
constexpr std::array<ELEMENT_HEADER*, floor_needle_count + 1> make_face_children() {
    std::array<ELEMENT_HEADER*, floor_needle_count + 1> children{};
    for (std::size_t i = 0; i < needles.size(); ++i) {
        children[i] = &needles[i].header;
    }
    return children;
}

std::array<ELEMENT_HEADER*, floor_needle_count + 1> face_children = make_face_children();

ELEMENT_STATIC_IMAGE face = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .resource_id = -1,
               .gauge_header = &gauge_header,
               .next_element = face_children.data(),
               .failure_systems = no_failures},
};

ELEMENT_HEADER* root_element = &face.header;

MOUSERECT mouse_rects[] = {{.rect_type = MOUSE_RECT_EOL}};

} // namespace

GAUGEHDR gauge_header = {
    .header_version = GAUGE_HEADER_VERSION,
    .gauge_name = "floor_fixture",
    .elements_list = &root_element,
    .size_mm = GAUGE_SIZE_MM,
    .mouse_rect = mouse_rects,
    .gauge_callback = inert_gauge_callback,
};

const GAUGE_PLAN gauge_plan = {};
