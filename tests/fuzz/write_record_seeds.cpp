// Writes the seeds of the record fuzzer: the records of small gauges laid out in the fuzzer's
// fixed image (record_image.h), each in a file of its own in the directory given.
//
//   write_record_seeds DIRECTORY
#include "record_image.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>

namespace {

// Places records one after another in the image, each aligned for its type.
class Layout {
  public:
    // Zeroes the whole image, not just the part a seed writes, so every field and padding byte
    // left unset is 0. It also means a second Layout over the same memory starts with nothing left
    // from the first gauge.
    explicit Layout(std::uint8_t* image) : image_(image) {
        std::memset(image_, 0, record_image::size);
    }

    // Constructs a value-initialised T at a fixed offset without moving the cursor. It is used for
    // the linkage and the import table, which lie below the point where add begins.
    template <class T> T* at(std::size_t offset) { return new (image_ + offset) T{}; }

    template <class T> T* add(std::size_t count = 1) {
        // Rounds the cursor up to T's alignment: with used_ at 0x45 and an alignment of 8, (0x45 +
        // 7) / 8 * 8 gives 0x48.
        used_ = (used_ + alignof(T) - 1) / alignof(T) * alignof(T);
        T* first = reinterpret_cast<T*>(image_ + used_);
        for (std::size_t i = 0; i < count; ++i) {
            // Value-initialising leaves pointers null and numbers 0, so a caller only sets the
            // fields its seed needs.
            new (first + i) T{};
        }
        // The cursor marks the end of the seed, and write emits exactly used_ bytes.
        used_ += sizeof(T) * count;
        return first;
    }

    const char* text(const char* value) {
        // The copy keeps its terminating zero. The pointer returned is an address inside the
        // image, and it keeps its meaning in the fuzzer because the fuzzer maps the image at the
        // same fixed base.
        char* copy = add<char>(std::strlen(value) + 1);
        std::strcpy(copy, value);
        return copy;
    }

    void write(const std::filesystem::path& file) const {
        // Only the used bytes go into the file. The record fuzzer zero-fills the rest of its
        // image, which matches the zeroed tail here.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(image_), static_cast<std::streamsize>(used_));
    }

  private:
    std::uint8_t* image_;
    // Starting behind the ImportTable keeps every record placed by add clear of the two records
    // placed by at.
    std::size_t used_ = record_image::import_table_at + sizeof(IMPORT_TABLE);
};

template <class Element> Element* element(Layout& layout, GAUGEHDR* gauge, ELEMENT_TYPE_ENUM type) {
    // Each element gets a zeroed FAILURE_RECORD of its own, and its gauge_header points back at
    // the gauge it belongs to.
    Element* record = layout.add<Element>();
    record->header.element_type = type;
    record->header.resource_id = 0x100;
    record->header.gauge_header = gauge;
    record->header.failure_systems = layout.add<FAILURE_RECORD>();
    record->header.image_flags = 0x83;
    return record;
}

// Links each element to the next as its only child.
void chain(Layout& layout, std::initializer_list<ELEMENT_HEADER*> elements) {
    ELEMENT_HEADER* parent = nullptr;
    for (ELEMENT_HEADER* child : elements) {
        if (parent != nullptr) {
            // Each parent gets two pointer slots: the child, and a second slot that add leaves
            // null. Seven elements give six such arrays.
            ELEMENT_HEADER** children = layout.add<ELEMENT_HEADER*>(2);
            children[0] = child;
            parent->next_element = children;
        }
        parent = child;
    }
}

// A gauge with one element of every kind and a tooltip and click area, or with its face alone.
void lay_out_gauge(Layout& layout, bool every_kind) {
    // The linkage and the import table go to the offsets that the fuzzer passes to the record
    // check, so the check finds them where it looks.
    auto* linkage = layout.at<MODULE_LINKAGE>(record_image::linkage_at);
    auto* import_table = layout.at<IMPORT_TABLE>(record_image::import_table_at);
    import_table->panels.id = IMPORT_ID_PANELS;
    auto* gauge = layout.add<GAUGEHDR>();
    linkage->module_id = LINKAGE_MODULE_ID;
    linkage->module_version = LINKAGE_MODULE_VERSION;
    linkage->gauges[0] = gauge;
    gauge->header_version = GAUGE_HEADER_VERSION;
    gauge->gauge_name = layout.text("seed_gauge");
    gauge->size_mm = GAUGE_SIZE_MM;

    auto* face = element<ELEMENT_STATIC_IMAGE>(layout, gauge, ELEMENT_TYPE_STATIC_IMAGE);
    auto** root = layout.add<ELEMENT_HEADER*>();
    *root = &face->header;
    gauge->elements_list = root;

    // The list always opens with a parent and closes with END_PARENT and then EOL. With five
    // rectangles, USER and CHILD take slots 1 and 2; with three, only the frame remains.
    const std::size_t rect_count = every_kind ? 5 : 3;
    MOUSERECT* rects = layout.add<MOUSERECT>(rect_count);
    gauge->mouse_rect = rects;
    rects[0].rect_type = MOUSE_RECT_PARENT;
    rects[rect_count - 2].rect_type = MOUSE_RECT_END_PARENT;
    rects[rect_count - 1].rect_type = MOUSE_RECT_EOL;
    // The face-only seed ends here, with a single static image and its three rectangles.
    if (!every_kind) {
        return;
    }
    rects[1].rect_type = MOUSE_RECT_USER;
    rects[1].target.tooltip_text = layout.text("Seed");
    rects[2].rect_type = MOUSE_RECT_CHILD;
    rects[2].box = {10, 10, 20, 20};
    rects[2].mouse_flags = MOUSE_LEFTSINGLE;

    auto* needle = element<ELEMENT_NEEDLE>(layout, gauge, ELEMENT_TYPE_NEEDLE);
    needle->SOURCE_VAR.token = 74;
    needle->NONLINEARITY_TABLE = layout.add<NONLINEARITY>(2);
    needle->NONLINEARITY_TABLE[1] = {.point = {50, 90}, .value = 500.0};
    needle->NONLINEARITY_COUNT = 2;
    auto* text = element<ELEMENT_STRING>(layout, gauge, ELEMENT_TYPE_STRING);
    // String elements carry -1 instead of a bitmap id.
    text->header.resource_id = -1;
    text->SIZE_X = 52;
    text->SIZE_Y = 23;
    std::strcpy(text->FONT_NAME, "Arial");
    auto* slider = element<ELEMENT_SLIDER>(layout, gauge, ELEMENT_TYPE_SLIDER);
    auto* icon = element<ELEMENT_ICON>(layout, gauge, ELEMENT_TYPE_ICON);
    icon->SWITCH_TYPE = 3;
    icon->NUM_ICONS = 2;
    auto* moving = element<ELEMENT_MOVING_IMAGE>(layout, gauge, ELEMENT_TYPE_MOVING_IMAGE);
    moving->MIN_Y = 5640.0;
    auto* sprite = element<ELEMENT_SPRITE>(layout, gauge, ELEMENT_TYPE_SPRITE);
    sprite->SCALE_0 = 1.0;
    chain(layout, {&face->header, &needle->header, &text->header, &slider->header, &icon->header,
                   &moving->header, &sprite->header});
}

} // namespace

int main(int argc, char** argv) {
    // Exit code 2 reports a usage error.
    if (argc != 2) {
        std::cerr << "usage: write_record_seeds DIRECTORY\n";
        return 2;
    }
    const std::filesystem::path directory = argv[1];
    std::filesystem::create_directories(directory);
    // map claims the fixed base once. A second call would fail under MAP_FIXED_NOREPLACE and
    // abort, so the second layout reaches the same memory by its address instead.
    Layout layout(record_image::map());
    lay_out_gauge(layout, true);
    layout.write(directory / "every_kind");
    Layout face_only(reinterpret_cast<std::uint8_t*>(record_image::base));
    // The Layout constructor has already zeroed the image, so this seed holds nothing of the
    // every-kind gauge.
    lay_out_gauge(face_only, false);
    face_only.write(directory / "face_only");
    return 0;
}
