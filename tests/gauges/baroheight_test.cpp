// The altimeter as the stand-in host reads and drives it.
#include "module_resources.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

using test_support::LoadedGauge;

namespace {

// Host variable tokens read by the altimeter's elements. The record test below checks each one
// against the SOURCE_VAR fields of the records.
constexpr std::uint32_t altitude_token = 74;
constexpr std::uint32_t hp_setting_token = 75;
constexpr std::uint32_t in_setting_token = 76;
constexpr std::uint32_t rim_marker_token = 109;

// Drawing order.
enum Element : std::size_t {
    // Each enumerator indexes both the module's element list and the instance's results, and the
    // tables below share these indexes.
    face,
    lit_face,
    tens_drum,
    hundreds_drum,
    thousands_drum,
    ten_thousands_drum,
    long_needle,
    left_readout,
    right_readout,
    rim_marker,
    element_count
};

// The altimeter installed and initialised, and killed at the end, so that the sound module it
// bound is released before the next test.
struct RunningAltimeter : LoadedGauge {
    // Install comes before initialize. Initialize is the step that loads the sound module, as the
    // lifecycle test at the end shows, which is why the destructor has to kill.
    RunningAltimeter() : LoadedGauge(MODULE_QX_Heli_Baroheight) {
        instance.install();
        instance.initialize();
    }
    ~RunningAltimeter() { instance.kill(); }

    // One panel update with the host variable `token` at `value`.
    const std::vector<host::ElementResult>& update(std::uint32_t token, double value) {
        // The variable is set first because the frame reads it during this same update. The
        // reference returned is to the instance's results, so callers read it before the next
        // update.
        services.set_variable(token, value);
        instance.frame();
        return instance.results();
    }
};

template <class Record> const Record& record(const LoadedGauge& gauge, Element element) {
    // Reinterprets the element header as its full record. Record must match the kind that
    // altimeter_elements gives for that element, or the fields read are not that record's fields.
    return *reinterpret_cast<const Record*>(gauge.module.elements()[element].element);
}

struct ElementRow {
    const char* role;
    std::int32_t kind;
    std::int32_t bitmap;
    PIXPOINT position;
    PIXPOINT ofs;
};

// One row per element, in chain order. The strings carry bitmap -1, and only the two needles have
// a nonzero offset.
const ElementRow altimeter_elements[] = {
    {"face", ELEMENT_TYPE_STATIC_IMAGE, 0x2200, {0, 0}, {0, 0}},
    {"lit face", ELEMENT_TYPE_ICON, 0x2200, {0, 0}, {0, 0}},
    {"tens drum", ELEMENT_TYPE_MOVING_IMAGE, 0x1400, {155, 88}, {0, 0}},
    {"hundreds drum", ELEMENT_TYPE_MOVING_IMAGE, 0x1200, {134, 86}, {0, 0}},
    {"thousands drum", ELEMENT_TYPE_MOVING_IMAGE, 0x1600, {118, 92}, {0, 0}},
    {"ten-thousands drum", ELEMENT_TYPE_MOVING_IMAGE, 0x2400, {90, 90}, {0, 0}},
    {"long needle", ELEMENT_TYPE_NEEDLE, 0x2000, {132, 136}, {8, 7}},
    {"left readout", ELEMENT_TYPE_STRING, -1, {71, 163}, {0, 0}},
    {"right readout", ELEMENT_TYPE_STRING, -1, {141, 163}, {0, 0}},
    {"rim marker", ELEMENT_TYPE_NEEDLE, 0x1800, {132, 136}, {11, 11}},
};

// first_bound is the drum's MIN_Y; MIN_X, MAX_X and MAX_Y are expected to be 0.
struct DrumRow {
    Element element;
    double first_bound;
};

const DrumRow drums[] = {
    {tens_drum, 99.0},
    {hundreds_drum, 999.0},
    {thousands_drum, 9.9},
    {ten_thousands_drum, 5.0},
};

struct NeedleRow {
    Element element;
    std::uint32_t token;
    PIXPOINT zero_at;
    PIXPOINT five_hundred_at;
};

// zero_at and five_hundred_at are the needle's two nonlinearity points, for the values 0 and 500.
const NeedleRow needles[] = {
    {long_needle, altitude_token, {136, 30}, {136, 249}},
    {rim_marker, rim_marker_token, {133, 24}, {134, 252}},
};

struct ReadoutRow {
    Element element;
    std::uint32_t token;
    std::int32_t size_x;
};

// Each readout's x position plus its size_x reaches 274: 71 + 203 on the left and 141 + 133 on the
// right.
const ReadoutRow readouts[] = {
    {left_readout, hp_setting_token, 203},
    {right_readout, in_setting_token, 133},
};

TEST(Altimeter, HeaderAndElementChainAreTheAltimetersAsTabulated) {
    LoadedGauge gauge(MODULE_QX_Heli_Baroheight);
    const GAUGEHDR* header = gauge.module.gauge();
    EXPECT_STREQ(header->gauge_name, "QX_Heli_Baroheight");
    EXPECT_EQ(header->header_version, 800u);
    EXPECT_EQ(header->size_mm, 100u);

    const auto& elements = gauge.module.elements();
    ASSERT_EQ(elements.size(), std::size(altimeter_elements));
    // Each element is checked against its row in order, so a missing or reordered element fails at
    // the first index it shifts.
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const ELEMENT_HEADER* element = elements[i].element;
        const ElementRow& row = altimeter_elements[i];
        SCOPED_TRACE(row.role);
        EXPECT_EQ(elements[i].parent, static_cast<int>(i) - 1); // a single chain
        EXPECT_EQ(element->element_type, row.kind);
        EXPECT_EQ(element->resource_id, row.bitmap);
        EXPECT_EQ(element->position.x, row.position.x);
        EXPECT_EQ(element->position.y, row.position.y);
        EXPECT_EQ(element->ofs.x, row.ofs.x);
        EXPECT_EQ(element->ofs.y, row.ofs.y);
        // Every element's stored draw flags are 0x83. The lit-flag test below expects this same
        // value with only the lit bit added.
        EXPECT_EQ(gauge.module.stored_flags()[i], 0x83u);
        EXPECT_EQ(element->aircraft_special_instrumentation, 0u);
        EXPECT_EQ(element->failure_systems[0].system, 0);
        EXPECT_EQ(element->failure_systems[0].action, 0);
    }

    // The lit face is an icon with no source variable. SWITCH_TYPE and NUM_ICONS are checked as
    // stored.
    const auto& icon = record<ELEMENT_ICON>(gauge, lit_face);
    EXPECT_EQ(icon.SOURCE_VAR.token, 0u);
    EXPECT_EQ(icon.SWITCH_TYPE, 3);
    EXPECT_EQ(icon.NUM_ICONS, 2);

    for (const DrumRow& row : drums) {
        SCOPED_TRACE(altimeter_elements[row.element].role);
        const auto& drum = record<ELEMENT_MOVING_IMAGE>(gauge, row.element);
        EXPECT_EQ(drum.SOURCE_VAR_X.token, 0u);
        EXPECT_EQ(drum.MIN_X, 0.0);
        EXPECT_EQ(drum.MAX_X, 0.0);
        EXPECT_EQ(drum.SOURCE_VAR_Y.token, altitude_token);
        EXPECT_EQ(drum.MIN_Y, row.first_bound);
        EXPECT_EQ(drum.MAX_Y, 0.0);
    }

    for (const NeedleRow& row : needles) {
        SCOPED_TRACE(altimeter_elements[row.element].role);
        const auto& needle = record<ELEMENT_NEEDLE>(gauge, row.element);
        EXPECT_EQ(needle.SOURCE_VAR.token, row.token);
        EXPECT_EQ(needle.TURNING_RATE_LIMIT, 0.0);
        ASSERT_EQ(needle.NONLINEARITY_COUNT, 2u);
        const NONLINEARITY* table = needle.NONLINEARITY_TABLE;
        EXPECT_EQ(table[0].value, 0.0);
        EXPECT_EQ(table[0].point.x, row.zero_at.x);
        EXPECT_EQ(table[0].point.y, row.zero_at.y);
        EXPECT_EQ(table[1].value, 500.0);
        EXPECT_EQ(table[1].point.x, row.five_hundred_at.x);
        EXPECT_EQ(table[1].point.y, row.five_hundred_at.y);
        EXPECT_EQ(table[0].degrees, 0.0);
        EXPECT_EQ(table[1].degrees, 0.0);
    }

    for (const ReadoutRow& row : readouts) {
        SCOPED_TRACE(altimeter_elements[row.element].role);
        const auto& text = record<ELEMENT_STRING>(gauge, row.element);
        EXPECT_EQ(text.SOURCE_VAR_1.token, row.token);
        EXPECT_EQ(text.SOURCE_VAR_2.token, 0u);
        EXPECT_EQ(text.SOURCE_VAR_3.token, 0u);
        EXPECT_EQ(text.SIZE_X, row.size_x);
        // 274 is the face bitmap 0x2200's width of 272 plus two.
        EXPECT_EQ(text.header.position.x + text.SIZE_X, 272 + 2); // to beyond the right edge
        EXPECT_EQ(text.SIZE_Y, 38);
        EXPECT_EQ(text.FORECOLOR, 0x00ffffffu);
        EXPECT_EQ(text.BACKCOLOR, 0u);
        EXPECT_EQ(text.HILITECOLOR, 0u);
        EXPECT_STREQ(text.FONT_NAME, "Quartz");
        EXPECT_EQ(text.FONT_WEIGHT, 100);
        EXPECT_EQ(text.FONT_CHARSET, 1u);
        EXPECT_EQ(text.DRAW_TEXT_FLAGS, 0x4240u);
    }
}

struct RectRow {
    MOUSE_RECT_TYPE type;
    PIXBOX box;
    std::int32_t cursor;
    std::uint32_t flags;
};

TEST(Altimeter, MouseListHasTheTooltipAndTheFourKnobHalvesInOrder) {
    // Rows follow the stored order: the parent frame, the tooltip entry, two halves for each knob,
    // then END_PARENT and EOL. The frame and tooltip entries have zero boxes and cursor -1.
    const RectRow rows[] = {
        {MOUSE_RECT_PARENT, {0, 0, 0, 0}, -1, 0},
        {MOUSE_RECT_USER, {0, 0, 0, 0}, -1, 0},
        {MOUSE_RECT_CHILD, {29, 227, 32, 44}, 1, 0x20000000},
        {MOUSE_RECT_CHILD, {0, 225, 25, 45}, 2, 0x20000000},
        {MOUSE_RECT_CHILD, {240, 220, 29, 49}, 1, 0x20000000},
        {MOUSE_RECT_CHILD, {216, 217, 22, 52}, 2, 0x20000000},
        {MOUSE_RECT_END_PARENT, {0, 0, 0, 0}, -1, 0},
        {MOUSE_RECT_EOL, {0, 0, 0, 0}, -1, 0},
    };
    LoadedGauge gauge(MODULE_QX_Heli_Baroheight);
    const auto& rects = gauge.module.mouse_rects();
    ASSERT_EQ(rects.size(), std::size(rows));
    for (std::size_t i = 0; i < rects.size(); ++i) {
        SCOPED_TRACE("rectangle " + std::to_string(i + 1));
        const MOUSERECT& rect = *rects[i];
        EXPECT_EQ(rect.rect_type, rows[i].type);
        EXPECT_EQ(rect.box.x, rows[i].box.x);
        EXPECT_EQ(rect.box.y, rows[i].box.y);
        EXPECT_EQ(rect.box.width, rows[i].box.width);
        EXPECT_EQ(rect.box.height, rows[i].box.height);
        EXPECT_EQ(rect.cursor, rows[i].cursor);
        EXPECT_EQ(rect.mouse_flags, rows[i].flags);
        EXPECT_EQ(rect.help_id, 0u);
        EXPECT_EQ(rect.event_id, 0u);
    }
    EXPECT_EQ(gauge.module.tooltip(), "Altimeter");
    // The tooltip rectangle carries an argument list, and that list is empty.
    ASSERT_NE(rects[1]->tooltip_args, nullptr);
    EXPECT_EQ(rects[1]->tooltip_args->count, 0u);
}

TEST(Altimeter, CarriesExactlyItsElevenBitmaps) {
    struct BitmapRow {
        std::int32_t id;
        int width;
        int height;
    };
    // Listed in ascending id order, which is the order bitmap_ids must return.
    const BitmapRow rows[] = {
        {0x1200, 14, 245},  {0x1201, 14, 22},  {0x1400, 25, 245}, {0x1401, 25, 21},
        {0x1600, 14, 245},  {0x1601, 14, 22},  {0x1800, 136, 19}, {0x2000, 115, 14},
        {0x2200, 272, 274}, {0x2400, 14, 140}, {0x2401, 14, 21},
    };
    LoadedGauge gauge(MODULE_QX_Heli_Baroheight);
    const host::ModuleResources resources(gauge.module);
    std::vector<std::int32_t> ids;
    for (const BitmapRow& row : rows) {
        ids.push_back(row.id);
        const host::Bitmap* bitmap = resources.bitmap(row.id);
        ASSERT_NE(bitmap, nullptr) << row.id;
        EXPECT_EQ(bitmap->width, row.width) << row.id;
        EXPECT_EQ(bitmap->height, row.height) << row.id;
    }
    EXPECT_EQ(resources.bitmap_ids(), ids); // no 0x2201 for the icon's unused picture

    // The drum windows show their whole strip: (1, 1, 1) throughout.
    for (const std::int32_t mask : {0x1201, 0x1401, 0x1601, 0x2401}) {
        const host::Bitmap* bitmap = resources.bitmap(mask);
        // The first pixel in a mask that is not (1, 1, 1) stops the whole test, since this is an
        // ASSERT.
        for (const std::uint32_t pixel : bitmap->pixels) {
            ASSERT_EQ(pixel, host::rgb(1, 1, 1)) << mask;
        }
    }
    // The thousands drum shows the hundreds picture.
    EXPECT_EQ(resources.bitmap(0x1600)->pixels, resources.bitmap(0x1200)->pixels);
}

// The values of the drums' vertical callbacks: tens, hundreds, thousands, ten-thousands.
struct DrumCase {
    const char* name;
    double altitude;
    double tens, hundreds, thousands, ten_thousands;
};

TEST(Altimeter, DrumsShowTheAltitudeByRemainders) {
    // Tens is the altitude modulo 100 and hundreds is modulo 1000. Thousands is the whole
    // thousands modulo 10 and ten-thousands the whole ten-thousands modulo 10, all truncated
    // toward zero. 12345.5 gives 45.5, 345.5, 12 % 10 = 2 and 1. -1250 gives -50, -250, -1 and 0.
    const DrumCase cases[] = {
        {"zero", 0, 0, 0, 0, 0},
        {"1234", 1234, 34, 234, 1, 0},
        {"12345.5 rolls the tens and hundreds", 12345.5, 45.5, 345.5, 2, 1},
        {"59999", 59999, 99, 999, 9, 5},
        {"exactly 1000", 1000, 0, 0, 1, 0},
        {"60000 goes beyond the ten-thousands bound", 60000, 0, 0, 0, 6},
        {"123456 starts the ten-thousands again", 123456, 56, 456, 3, 2},
        {"-250", -250, -50, -250, 0, 0},
        {"-1250 takes the thousands negative", -1250, -50, -250, -1, 0},
        {"-10000 takes the ten-thousands negative", -10000, 0, 0, 0, -1},
    };
    // One instance runs every case in turn, with the altitude reset before each update.
    RunningAltimeter gauge;
    for (const DrumCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& results = gauge.update(altitude_token, c.altitude);
        const double expected[] = {c.tens, c.hundreds, c.thousands, c.ten_thousands};
        for (std::size_t d = 0; d < std::size(drums); ++d) {
            const host::ElementResult& drum = results[drums[d].element];
            // values[0] is the horizontal callback's result. It is 0 for every drum, since no drum
            // reads an X variable.
            EXPECT_EQ(drum.values[0], 0.0) << altimeter_elements[drums[d].element].role;
            EXPECT_EQ(drum.values[1], expected[d]) << altimeter_elements[drums[d].element].role;
        }
    }
}

TEST(Altimeter, NeedlesReceiveTheirValuesUnreduced) {
    // Values past the table's 500 point, negative values and values over 100000 all come back as
    // given: the callback neither clamps nor wraps them.
    const double values[] = {0, 250, 500, 1500, 12345.5, -250, 123456};
    RunningAltimeter gauge;
    for (const NeedleRow& row : needles) {
        for (const double value : values) {
            const auto& results = gauge.update(row.token, value);
            EXPECT_EQ(results[row.element].values[0], value)
                << altimeter_elements[row.element].role << " at " << value;
        }
    }
}

struct ReadoutCase {
    double setting;
    const char* left;  // "%.0f"
    const char* right; // "%05.2f"
};

TEST(Altimeter, ReadoutsNarrowToSinglePrecisionBeforeFormatting) {
    // Left uses "%.0f" and right "%05.2f", both applied to the value narrowed to float. 16777217
    // has no float and becomes 2^24 = 16777216. 29.925 narrows to just below itself and so rounds
    // to 29.92. "%05.2f" pads to five characters, so 5 gives "05.00", while -1.25 is already five
    // characters wide.
    const ReadoutCase cases[] = {
        {1013.25, "1013", "1013.25"},
        {1013.2, "1013", "1013.20"},
        {29.92, "30", "29.92"},
        {29.925, "30", "29.92"},
        {30.015, "30", "30.01"},
        {5, "5", "05.00"},
        {0, "0", "00.00"},
        {-1.25, "-1", "-1.25"},
        {100, "100", "100.00"},
        {16777217, "16777216", "16777216.00"},
        // In double precision this would show 29.93; its nearest float lies below 29.925.
        {29.9250001, "30", "29.92"},
    };
    RunningAltimeter gauge;
    for (const ReadoutCase& c : cases) {
        SCOPED_TRACE(c.setting);
        // Both settings take the same value through their own tokens. update then sets the second
        // token and runs the frame.
        gauge.services.set_variable(hp_setting_token, c.setting);
        const auto& results = gauge.update(in_setting_token, c.setting);
        EXPECT_EQ(results[left_readout].text, c.left);
        EXPECT_EQ(results[right_readout].text, c.right);
        // The readouts' value callbacks return 0; the setting reaches them only as text.
        EXPECT_EQ(results[left_readout].values[0], 0.0);
        EXPECT_EQ(results[right_readout].values[0], 0.0);
    }
    // No case wrote text past the instance's buffer.
    EXPECT_TRUE(gauge.instance.text_faults().empty());
}

TEST(Altimeter, EveryCallbackLightsItsElementAndChangesNoOtherFlag) {
    RunningAltimeter gauge;
    const auto& results = gauge.update(altitude_token, 1234);
    // The loop starts at lit_face, so the static face is skipped. Every other element must show
    // exactly the stored 0x83 with DRAW_FLAG_LIT added.
    for (std::size_t i = lit_face; i < element_count; ++i) {
        EXPECT_EQ(results[i].flags, 0x83u | DRAW_FLAG_LIT) << altimeter_elements[i].role;
    }
}

struct ClickCase {
    const char* name;
    int x;
    int y;
    std::vector<std::string> sent;
};

TEST(Altimeter, EachKnobHalfSendsItsOneEventPerClick) {
    const std::vector<std::string> none;
    // The left knob's halves cover x 0 to 24 and 29 to 60, which leaves 25 to 28 as the gap. The
    // right knob's halves cover 216 to 237 and 240 to 268, which leaves 238 and 239. y 224 is one
    // row above the left half's top at 225.
    const ClickCase cases[] = {
        {"left knob, left half: decrease", 12, 248, {"trigger_key_event:65884,0"}},
        {"left knob, right half: increase", 45, 248, {"trigger_key_event:65883,0"}},
        {"right knob, left half: decrease", 226, 243, {"trigger_key_event:65893,0"}},
        {"right knob, right half: increase", 254, 243, {"trigger_key_event:65892,0"}},
        {"left knob's first gap column", 25, 248, none},
        {"left knob's last gap column", 28, 248, none},
        {"right knob's first gap column", 238, 243, none},
        {"right knob's last gap column", 239, 243, none},
        {"the dial", 132, 100, none},
        {"above the left knob", 12, 224, none},
    };
    RunningAltimeter gauge;
    // Discards the calls made while installing and initialising, so each case sees only what its
    // own click sent.
    gauge.take_calls();
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        const host::ClickResult click = gauge.instance.click(c.x, c.y);
        EXPECT_EQ(gauge.take_calls(), c.sent);
        // One returned value per event sent, and each one is 0.
        EXPECT_EQ(click.returned, std::vector<std::int32_t>(c.sent.size(), 0));
        // Holding the button down sends nothing more: no rectangle repeats.
        gauge.instance.click(c.x, c.y, 5);
        // take_calls emptied the list at 801, so an equal list here means the click held over five
        // steps sent one event, not one per step.
        EXPECT_EQ(gauge.take_calls(), c.sent);
    }
}

TEST(Altimeter, BindsTheSoundModuleThroughItsOwnLifecycleAndCallsNothingElse) {
    // The counters persist across tests in the process, so they are cleared before counting.
    test_support::reset_sound_counts();
    LoadedGauge gauge(MODULE_QX_Heli_Baroheight);
    // Loading the gauge binds nothing, and neither does install; the sound module loads only at
    // initialize.
    EXPECT_FALSE(test_support::sound_module_loaded());
    gauge.instance.install();
    EXPECT_FALSE(test_support::sound_module_loaded());
    gauge.instance.initialize();
    EXPECT_TRUE(test_support::sound_module_loaded());
    for (int update = 0; update < 3; ++update) {
        gauge.instance.frame();
    }
    // Other service ids, including 100 and -1, must neither load the sound module again nor
    // release it.
    for (const std::int32_t id : {0, 1, 3, 5, 7, 8, 9, 11, 13, 100, -1}) {
        gauge.instance.send(id);
    }
    EXPECT_EQ(test_support::sound_counts().loads, 1);
    EXPECT_EQ(test_support::sound_counts().terminate_calls, 0);
    // Kill terminates and releases the one binding. Play and stop are never called at any step.
    gauge.instance.kill();
    EXPECT_EQ(test_support::sound_counts().loads, 1);
    EXPECT_EQ(test_support::sound_counts().terminate_calls, 1);
    EXPECT_EQ(test_support::sound_counts().releases, 1);
    EXPECT_EQ(test_support::sound_counts().play_calls, 0);
    EXPECT_EQ(test_support::sound_counts().stop_calls, 0);
    EXPECT_FALSE(test_support::sound_module_loaded());
    // No global variables to refresh and no names to publish.
    EXPECT_EQ(gauge.take_calls(), std::vector<std::string>{});
}

} // namespace
