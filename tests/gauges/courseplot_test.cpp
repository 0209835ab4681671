// The HSI as the stand-in host reads and drives it.
#include "module_resources.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using test_support::LoadedGauge;

namespace {

// A quiet NaN, for cases where a host variable is not a number.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Element indexes in the chain, root first.
enum : std::size_t {
    // Index i is both the element's place in elements() and its entry in results(), and i - 1 is
    // its parent.
    face,
    card,
    heading_bug,
    course_pointer,
    bearing_pointer,
    deviation_bar,
    dme1_readout,
    dme1_pattern,
    course_readout,
    vertical_pointer,
    dme2_readout,
    dme2_pattern,
    heading_readout,
    element_count
};

// Only the hidden bit decides this; all other flag bits are ignored.
bool shown(const host::ElementResult& result) {
    return (result.flags & DRAW_FLAG_HIDDEN) == 0;
}

// Doubles compared bit for bit in meaning: NaN equals NaN, and the sign of zero counts.
bool same(double a, double b) {
    // EXPECT_EQ would fail NaN against NaN and would pass 0.0 against -0.0. Here same(nan, nan) is
    // true and same(0.0, -0.0) is false, which the angle and pass-through cases depend on.
    if (std::isnan(a) || std::isnan(b)) {
        return std::isnan(a) && std::isnan(b);
    }
    return a == b && std::signbit(a) == std::signbit(b);
}

// The HSI installed and initialised, and killed when it goes, so that no test leaves the
// sound module loaded for the next.
struct RunningHsi : LoadedGauge {
    // The capacity sizes each text element's buffer. 64 fits every readout, and the small-buffer
    // test passes 4.
    explicit RunningHsi(std::uint32_t text_capacity = 64)
        : LoadedGauge(MODULE_QX_Heli_Courseplot, text_capacity) {
        instance.install();
        instance.initialize();
    }
    ~RunningHsi() { instance.kill(); }
};

// ---------------------------------------------------------------------------------------------
// Records

struct ElementRow {
    std::int32_t kind;
    std::int32_t bitmap;
    PIXPOINT position;
    PIXPOINT ofs;
    std::uint32_t flags;
    // Tokens in the order tokens_of reads them, with 0 where a parameter reads no variable.
    std::vector<std::uint32_t> tokens; // in parameter order
};

// Row i describes element i. The strings carry bitmap -1 and stored flags 0x83; every other
// element has 0x4083.
const ElementRow hsi_elements[] = {
    {ELEMENT_TYPE_STATIC_IMAGE, 0x1800, {0, 0}, {0, 0}, 0x4083, {}},
    {ELEMENT_TYPE_SPRITE, 0x2100, {0, 0}, {150, 138}, 0x4083, {0, 0, 81}},
    {ELEMENT_TYPE_NEEDLE, 0x1400, {148, 140}, {0, 12}, 0x4083, {107}},
    {ELEMENT_TYPE_SPRITE, 0x1200, {0, 0}, {150, 138}, 0x4083, {0, 0, 854}},
    {ELEMENT_TYPE_NEEDLE, 0x1900, {150, 138}, {82, 7}, 0x4083, {39}},
    {ELEMENT_TYPE_SPRITE, 0x1600, {0, 0}, {150, 138}, 0x4083, {40, 0, 0}},
    {ELEMENT_TYPE_STRING, -1, {27, 32}, {0, 0}, 0x83, {31, 0, 0}},
    {ELEMENT_TYPE_STRING, -1, {27, 32}, {0, 0}, 0x83, {31, 0, 0}},
    {ELEMENT_TYPE_STRING, -1, {188, 253}, {0, 0}, 0x83, {854, 0, 0}},
    {ELEMENT_TYPE_SLIDER, 0x1700, {270, 131}, {0, 0}, 0x4083, {0, 41}},
    {ELEMENT_TYPE_STRING, -1, {244, 32}, {0, 0}, 0x83, {35, 0, 0}},
    {ELEMENT_TYPE_STRING, -1, {244, 32}, {0, 0}, 0x83, {35, 0, 0}},
    {ELEMENT_TYPE_STRING, -1, {82, 253}, {0, 0}, 0x83, {107, 0, 0}},
};

std::vector<std::uint32_t> tokens_of(const ELEMENT_HEADER* element) {
    // Picks the source-variable fields by element kind: X, Y and 0 for sprites, X and Y for the
    // slider, the three sources of a string and the one of a needle. The static face and any other
    // kind give an empty list.
    switch (element->element_type) {
    case ELEMENT_TYPE_SPRITE: {
        const auto* sprite = reinterpret_cast<const ELEMENT_SPRITE*>(element);
        return {sprite->SOURCE_VAR_X.token, sprite->SOURCE_VAR_Y.token, sprite->SOURCE_VAR_0.token};
    }
    case ELEMENT_TYPE_NEEDLE:
        return {reinterpret_cast<const ELEMENT_NEEDLE*>(element)->SOURCE_VAR.token};
    case ELEMENT_TYPE_SLIDER: {
        const auto* slider = reinterpret_cast<const ELEMENT_SLIDER*>(element);
        return {slider->SOURCE_VAR_X.token, slider->SOURCE_VAR_Y.token};
    }
    case ELEMENT_TYPE_STRING: {
        const auto* text = reinterpret_cast<const ELEMENT_STRING*>(element);
        return {text->SOURCE_VAR_1.token, text->SOURCE_VAR_2.token, text->SOURCE_VAR_3.token};
    }
    default:
        return {};
    }
}

TEST(Courseplot, HeaderAndElementChainAreTheHsisAsTabulated) {
    LoadedGauge gauge(MODULE_QX_Heli_Courseplot);
    const GAUGEHDR* header = gauge.module.gauge();
    EXPECT_STREQ(header->gauge_name, "QX_Heli_Courseplot");
    EXPECT_EQ(header->header_version, 800u);
    EXPECT_EQ(header->size_mm, 100u);
    // The linkage holds only this gauge, and its second slot is null.
    EXPECT_EQ(gauge.module.linkage()->gauges[1], nullptr);

    const auto& elements = gauge.module.elements();
    ASSERT_EQ(elements.size(), std::size(hsi_elements));
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const ELEMENT_HEADER* element = elements[i].element;
        const ElementRow& row = hsi_elements[i];
        SCOPED_TRACE("element " + std::to_string(i + 1));
        EXPECT_EQ(elements[i].parent, static_cast<int>(i) - 1); // a single chain
        EXPECT_EQ(element->element_type, row.kind);
        EXPECT_EQ(element->resource_id, row.bitmap);
        EXPECT_EQ(element->position.x, row.position.x);
        EXPECT_EQ(element->position.y, row.position.y);
        EXPECT_EQ(element->ofs.x, row.ofs.x);
        EXPECT_EQ(element->ofs.y, row.ofs.y);
        EXPECT_EQ(gauge.module.stored_flags()[i], row.flags);
        EXPECT_EQ(element->failure_systems[0].system, 0);
        EXPECT_EQ(element->failure_systems[0].action, 0);
        EXPECT_EQ(element->aircraft_special_instrumentation, 0u);
        // Every source token is compared, the 0 slots included, so a variable moved to another
        // parameter fails.
        EXPECT_EQ(tokens_of(element), row.tokens);
    }
}

struct SpriteRow {
    std::size_t element;
    double scale_x, scale_y, scale_0;
};

TEST(Courseplot, SpritesNeedlesAndSliderCarryTheirScalesAndTables) {
    LoadedGauge gauge(MODULE_QX_Heli_Courseplot);
    const auto& elements = gauge.module.elements();
    const SpriteRow sprites[] = {
        {card, 0.0, 0.0, 1.0},
        {course_pointer, 0.0, 0.0, -1.0},
        {deviation_bar, -0.311023622047244, 0.0, -1.0},
    };
    for (const SpriteRow& row : sprites) {
        const auto* sprite = reinterpret_cast<const ELEMENT_SPRITE*>(elements[row.element].element);
        SCOPED_TRACE("element " + std::to_string(row.element + 1));
        EXPECT_EQ(sprite->SCALE_X, row.scale_x);
        EXPECT_EQ(sprite->SCALE_Y, row.scale_y);
        EXPECT_EQ(sprite->SCALE_0, row.scale_0);
        EXPECT_EQ(sprite->TEXTURE_SCALE_X, 1.0f);
        EXPECT_EQ(sprite->TEXTURE_SCALE_Y, 1.0f);
    }

    // Each needle's table maps the values 0, 90, 180, 270 and 359 to points. The rows must match
    // in both count and order.
    const std::pair<std::size_t, std::vector<std::pair<double, PIXPOINT>>> needles[] = {
        {heading_bug,
         {{0, {149, 33}}, {90, {254, 137}}, {180, {149, 237}}, {270, {48, 137}}, {359, {146, 31}}}},
        {bearing_pointer,
         {{0, {149, 37}}, {90, {258, 135}}, {180, {149, 238}}, {270, {51, 138}}, {359, {147, 35}}}},
    };
    for (const auto& [index, table] : needles) {
        const auto* needle = reinterpret_cast<const ELEMENT_NEEDLE*>(elements[index].element);
        SCOPED_TRACE("element " + std::to_string(index + 1));
        EXPECT_EQ(needle->TURNING_RATE_LIMIT, 0.0);
        // This is an ASSERT rather than an EXPECT because the loop below indexes the table up to
        // the expected size.
        ASSERT_EQ(needle->NONLINEARITY_COUNT, table.size());
        for (std::size_t r = 0; r < table.size(); ++r) {
            EXPECT_EQ(needle->NONLINEARITY_TABLE[r].value, table[r].first);
            EXPECT_EQ(needle->NONLINEARITY_TABLE[r].point.x, table[r].second.x);
            EXPECT_EQ(needle->NONLINEARITY_TABLE[r].point.y, table[r].second.y);
            EXPECT_EQ(needle->NONLINEARITY_TABLE[r].degrees, 0.0);
        }
    }

    const auto* slider =
        reinterpret_cast<const ELEMENT_SLIDER*>(elements[vertical_pointer].element);
    // The slider moves only vertically, since its SCALE_X is 0.
    EXPECT_EQ(slider->SCALE_X, 0.0);
    EXPECT_EQ(slider->SCALE_Y, 0.3);
}

struct TextRow {
    std::size_t element;
    std::int32_t size_x;
    std::uint32_t colour;
    const char* font;
};

TEST(Courseplot, TextElementsHaveTheirBoxesFontsAndColours) {
    LoadedGauge gauge(MODULE_QX_Heli_Courseplot);
    const TextRow texts[] = {
        {dme1_readout, 269, 0x00FFFFFF, "Times New Roman"},
        {dme1_pattern, 269, 0x000000FF, "Arial"},
        {course_readout, 108, 0x00FFFFFF, "Times New Roman"},
        {dme2_readout, 52, 0x00FFFFFF, "Times New Roman"},
        {dme2_pattern, 52, 0x000000FF, "Arial"},
        {heading_readout, 214, 0x00FFFFFF, "Times New Roman"},
    };
    for (const TextRow& row : texts) {
        const auto* text =
            reinterpret_cast<const ELEMENT_STRING*>(gauge.module.elements()[row.element].element);
        SCOPED_TRACE("element " + std::to_string(row.element + 1));
        // 296 is the face bitmap 0x1800's width of 294 plus two: 27 + 269, 188 + 108, 244 + 52 and
        // 82 + 214.
        EXPECT_EQ(text->header.position.x + text->SIZE_X, 296); // two pixels past the face
        EXPECT_EQ(text->SIZE_X, row.size_x);
        EXPECT_EQ(text->SIZE_Y, 23);
        EXPECT_EQ(text->FORECOLOR, row.colour);
        EXPECT_EQ(text->BACKCOLOR, 0u);
        EXPECT_EQ(text->HILITECOLOR, 0u);
        EXPECT_STREQ(text->FONT_NAME, row.font);
        // The name is zero-filled to its 32 characters.
        const char* after = text->FONT_NAME + std::strlen(row.font);
        // Compares the tail after the name with a run of zero bytes of the same length. For
        // "Arial", which has 5 characters, that is 27 zero bytes.
        EXPECT_EQ(std::string(after, text->FONT_NAME + sizeof text->FONT_NAME),
                  std::string(sizeof text->FONT_NAME - std::strlen(row.font), '\0'));
        EXPECT_EQ(text->FONT_WEIGHT, 400);
        EXPECT_EQ(text->FONT_CHARSET, 1u);
        EXPECT_EQ(text->DRAW_TEXT_FLAGS, 0x4240u);
    }
}

struct RectRow {
    std::int32_t kind;
    PIXBOX box;
    std::int32_t cursor;
    std::uint32_t flags;
};

TEST(Courseplot, MouseListHasTheTooltipAndTheKnobHalvesInStoredOrder) {
    LoadedGauge gauge(MODULE_QX_Heli_Courseplot);
    // The knob halves stay in the module's own order, not left to right: the heading knob's left
    // half comes first, but the course knob's right half comes before its left.
    const RectRow expected[] = {
        {MOUSE_RECT_PARENT, {0, 0, 0, 0}, -1, 0},
        {MOUSE_RECT_USER, {0, 0, 0, 0}, -1, 0},
        {MOUSE_RECT_CHILD, {8, 243, 24, 61}, 2, 0x20200000},
        {MOUSE_RECT_CHILD, {33, 246, 27, 56}, 1, 0x20200000},
        {MOUSE_RECT_CHILD, {267, 238, 24, 71}, 1, 0x20200000},
        {MOUSE_RECT_CHILD, {237, 241, 26, 65}, 2, 0x20200000},
        {MOUSE_RECT_END_PARENT, {0, 0, 0, 0}, -1, 0},
        {MOUSE_RECT_EOL, {0, 0, 0, 0}, -1, 0},
    };
    const auto& rects = gauge.module.mouse_rects();
    ASSERT_EQ(rects.size(), std::size(expected));
    for (std::size_t i = 0; i < rects.size(); ++i) {
        SCOPED_TRACE("rectangle " + std::to_string(i + 1));
        EXPECT_EQ(rects[i]->rect_type, expected[i].kind);
        EXPECT_EQ(rects[i]->box.x, expected[i].box.x);
        EXPECT_EQ(rects[i]->box.y, expected[i].box.y);
        EXPECT_EQ(rects[i]->box.width, expected[i].box.width);
        EXPECT_EQ(rects[i]->box.height, expected[i].box.height);
        EXPECT_EQ(rects[i]->cursor, expected[i].cursor);
        EXPECT_EQ(rects[i]->help_id, 0u);
        EXPECT_EQ(rects[i]->mouse_flags, expected[i].flags);
        EXPECT_EQ(rects[i]->event_id, 0u);
    }
    EXPECT_EQ(gauge.module.tooltip(), "HSI");
    // The tooltip's argument list is present and empty.
    EXPECT_EQ(rects[1]->tooltip_args->count, 0u);
}

TEST(Courseplot, CarriesExactlyItsTenBitmaps) {
    LoadedGauge gauge(MODULE_QX_Heli_Courseplot);
    const host::ModuleResources resources(gauge.module);
    // Listed by ascending id, the order that bitmap_ids is checked against below.
    const std::pair<std::int32_t, std::pair<int, int>> sizes[] = {
        {0x1200, {156, 156}}, {0x1201, {294, 314}}, {0x1400, {116, 22}},  {0x1600, {156, 156}},
        {0x1601, {294, 314}}, {0x1700, {13, 11}},   {0x1800, {294, 314}}, {0x1900, {177, 11}},
        {0x2100, {214, 215}}, {0x2101, {294, 314}},
    };
    std::vector<std::int32_t> ids;
    for (const auto& [id, size] : sizes) {
        ids.push_back(id);
        const host::Bitmap* bitmap = resources.bitmap(id);
        ASSERT_NE(bitmap, nullptr) << id;
        EXPECT_EQ(bitmap->width, size.first) << id;
        EXPECT_EQ(bitmap->height, size.second) << id;
    }
    EXPECT_EQ(resources.bitmap_ids(), ids);

    // The two pointer masks are one picture: the window disc alone, (1, 1, 1) at the compass
    // centre and black in the corners. The card's mask adds its marks on the same disc.
    EXPECT_EQ(*resources.bitmap_data(0x1201), *resources.bitmap_data(0x1601));
    for (const std::int32_t mask : {0x1201, 0x2101}) {
        EXPECT_EQ(resources.bitmap(mask)->at(150, 60), host::rgb(1, 1, 1)) << mask;
        EXPECT_EQ(resources.bitmap(mask)->at(0, 0), host::rgb(0, 0, 0)) << mask;
    }
    EXPECT_NE(resources.bitmap(0x2101)->at(150, 138), host::rgb(1, 1, 1)); // the aircraft
    // Textures lie on pure black, and the card is open in the middle.
    for (const std::int32_t texture : {0x1200, 0x1400, 0x1600, 0x1900, 0x2100}) {
        EXPECT_EQ(resources.bitmap(texture)->at(0, 0), host::rgb(0, 0, 0)) << texture;
    }
    // (107, 107) is the middle of the 214 by 215 card texture.
    EXPECT_EQ(resources.bitmap(0x2100)->at(107, 107), host::rgb(0, 0, 0));
}

// ---------------------------------------------------------------------------------------------
// Lifecycle and pointers

TEST(Courseplot, RefreshesItsThreeGlobalsInOrderAtEachUpdateAndNothingElse) {
    LoadedGauge gauge(MODULE_QX_Heli_Courseplot);
    // The gauge is neither installed nor initialised here, and none of these service ids makes a
    // host call.
    for (std::int32_t id : {2, 4, 10, 0, 1, 3, 5, 7, 8, 9, 11, 13, 100, -1}) {
        gauge.instance.send(id);
    }
    EXPECT_EQ(gauge.take_calls(), std::vector<std::string>{});
    // Each PRE_UPDATE looks up 107, 81 and 854 once, in that order, so two of them give the list
    // twice.
    gauge.instance.send(PANEL_SERVICE_PRE_UPDATE);
    gauge.instance.send(PANEL_SERVICE_PRE_UPDATE);
    EXPECT_EQ(gauge.take_calls(),
              (std::vector<std::string>{"lookup_var:107", "lookup_var:81", "lookup_var:854",
                                        "lookup_var:107", "lookup_var:81", "lookup_var:854"}));
    // Kill without a prior install makes no calls either.
    gauge.instance.kill();
    EXPECT_EQ(gauge.take_calls(), std::vector<std::string>{});
}

TEST(Courseplot, OneRunBindsTheSoundModuleButNeverPlaysOrStopsASound) {
    // Relies on every earlier test having killed its gauge; a module left loaded would throw off
    // the counts below.
    ASSERT_FALSE(test_support::sound_module_loaded());
    test_support::reset_sound_counts();
    {
        // The block's end destroys the gauge. Its destructor's kill is what terminates and
        // releases the sound module before the counts are read.
        RunningHsi gauge;
        for (int i = 0; i < 3; ++i) {
            gauge.instance.frame();
        }
    }
    const SOUND_DOUBLE_COUNTS& counts = test_support::sound_counts();
    EXPECT_EQ(counts.loads, 1);
    EXPECT_EQ(counts.terminate_calls, 1);
    EXPECT_EQ(counts.releases, 1);
    EXPECT_EQ(counts.play_calls, 0);
    EXPECT_EQ(counts.stop_calls, 0);
}

struct AngleCase {
    const char* name;
    double heading_set;
    double heading;
    double course;
    double bug;     // heading bug, threshold 359
    double pointer; // course pointer, threshold 359
    double bar;     // deviation bar, threshold 350
};

// Each value is a difference plus 360, less 360 again when above the element's threshold. The bug
// uses setting - heading; the pointer and bar use course - heading. Course 0 with heading 5 gives
// 355: the 359 threshold keeps it, but it is above 350, so the bar shows -5. Course 90 with
// heading 30 gives 420, which becomes 60. NaN fails every comparison and passes through. Setting
// 720 gives 1080 and then 720, since only one turn is taken off.
const AngleCase angle_cases[] = {
    {"setting and heading 0: 360 is above 359", 0, 0, 0, 0, 0, 0},
    {"course 0 heading 5: 355 between the thresholds", 0, 5, 0, 355, 355, -5},
    {"course 0 heading 1: exactly 359 stays", 0, 1, 0, 359, 359, -1},
    {"course 0 heading 10: exactly 350 stays", 0, 10, 0, 350, 350, 350},
    {"course 90 heading 30: 420 wraps once", 60, 30, 90, 30, 60, 60},
    {"heading 359.5: 0.5 stays", 0, 359.5, 0, 0.5, 0.5, 0.5},
    {"heading 400: -40 is not wrapped again", 30, 400, 0, -10, -40, -40},
    {"setting 720: 1080 comes back by one turn only", 720, 0, 359.5, 720, 359.5, 359.5},
    {"setting above the heading", 350, 10, 180, 340, 170, 170},
    {"NaN heading", 0, nan, 0, nan, nan, nan},
    {"NaN setting and course", nan, 30, nan, nan, nan, nan},
};

TEST(Courseplot, RelativeAngleRuleGivesTheBugPointerAndBar) {
    RunningHsi gauge;
    for (const AngleCase& test : angle_cases) {
        // The three tokens take the case's setting, heading and course.
        gauge.services.set_variable(107, test.heading_set);
        gauge.services.set_variable(81, test.heading);
        gauge.services.set_variable(854, test.course);
        // frame runs the PRE_UPDATE refresh before the element callbacks, so the rule sees this
        // case's values.
        gauge.instance.frame();
        const auto& results = gauge.instance.results();
        EXPECT_TRUE(same(results[heading_bug].values[0], test.bug))
            << test.name << ": bug " << results[heading_bug].values[0];
        EXPECT_TRUE(same(results[course_pointer].values[2], test.pointer))
            << test.name << ": pointer " << results[course_pointer].values[2];
        EXPECT_TRUE(same(results[deviation_bar].values[2], test.bar))
            << test.name << ": bar " << results[deviation_bar].values[2];
        // The card turns by its own copy of the heading, unchanged.
        EXPECT_TRUE(same(results[card].values[2], test.heading)) << test.name;
    }
}

TEST(Courseplot, BeforeTheFirstRefreshTheRuleWorksOnZeroes) {
    LoadedGauge gauge(MODULE_QX_Heli_Courseplot);
    gauge.services.set_variable(107, 90);
    gauge.services.set_variable(81, 45);
    gauge.services.set_variable(854, 180);
    // update_elements runs the callbacks without the refresh, so the rule's globals are still 0. 0
    // - 0 + 360 = 360 is above both thresholds, which gives 0 for all three.
    gauge.instance.update_elements();
    const auto& results = gauge.instance.results();
    EXPECT_EQ(results[heading_bug].values[0], 0.0);
    EXPECT_EQ(results[course_pointer].values[2], 0.0);
    EXPECT_EQ(results[deviation_bar].values[2], 0.0);
    EXPECT_EQ(results[card].values[2], 45.0); // the card's own copy is current
}

TEST(Courseplot, CardReadsItsOwnHeadingWhileTheRuleReadsTheGlobal) {
    RunningHsi gauge;
    gauge.services.set_variable(81, 30);
    gauge.services.set_variable(854, 90);
    // The refresh captures heading 30 and course 90.
    gauge.instance.send(PANEL_SERVICE_PRE_UPDATE);
    gauge.services.set_variable(81, 50); // changes between the refresh and the element update
    gauge.instance.update_elements();
    const auto& results = gauge.instance.results();
    // The card shows the 50 it reads directly. The pointer and bar use the refreshed 30: 90 - 30 +
    // 360 = 420, less 360, is 60.
    EXPECT_EQ(results[card].values[2], 50.0);
    EXPECT_EQ(results[course_pointer].values[2], 60.0);
    EXPECT_EQ(results[deviation_bar].values[2], 60.0);
}

TEST(Courseplot, PassThroughElementsReturnTheirOwnValuesUnchanged) {
    const struct {
        double bearing, lateral, vertical;
    } cases[] = {{45, 60, -50}, {359.9, 127, 100}, {-720, -127, -0.0}, {1e9, nan, 0.25}};
    RunningHsi gauge;
    for (const auto& values : cases) {
        gauge.services.set_variable(39, values.bearing);
        gauge.services.set_variable(40, values.lateral);
        gauge.services.set_variable(41, values.vertical);
        gauge.instance.frame();
        const auto& results = gauge.instance.results();
        EXPECT_TRUE(same(results[bearing_pointer].values[0], values.bearing)) << values.bearing;
        EXPECT_TRUE(same(results[deviation_bar].values[0], values.lateral)) << values.lateral;
        EXPECT_TRUE(same(results[vertical_pointer].values[1], values.vertical)) << values.vertical;
        // The token-0 slots stay 0.
        for (const std::size_t sprite : {card, course_pointer}) {
            EXPECT_EQ(results[sprite].values[0], 0.0);
            EXPECT_EQ(results[sprite].values[1], 0.0);
        }
        EXPECT_EQ(results[deviation_bar].values[1], 0.0);
        EXPECT_EQ(results[vertical_pointer].values[0], 0.0);
    }
}

TEST(Courseplot, EveryElementIsLitAndOnlyTheDmeElementsChangeTheirHiddenFlag) {
    RunningHsi gauge;
    // Every token gets the same value. At 0 and NaN the DME windows hide, and at 5 and -5 they
    // switch between readout and pattern.
    for (const double value : {5.0, -5.0, 0.0, nan}) {
        for (const std::uint32_t token : {81u, 107u, 854u, 39u, 40u, 41u, 31u, 35u}) {
            gauge.services.set_variable(token, value);
        }
        gauge.instance.frame();
        // Starts at 1, leaving out the face. Apart from the lit bit, and the hidden bit of the
        // four DME texts, each element's flags must equal its stored flags.
        for (std::size_t i = 1; i < element_count; ++i) {
            const std::uint32_t flags = gauge.instance.results()[i].flags;
            const bool dme =
                i == dme1_readout || i == dme1_pattern || i == dme2_readout || i == dme2_pattern;
            const std::uint32_t may_change = DRAW_FLAG_LIT | (dme ? DRAW_FLAG_HIDDEN : 0u);
            EXPECT_NE(flags & DRAW_FLAG_LIT, 0u) << "element " << i + 1;
            EXPECT_EQ(flags & ~may_change, gauge.module.stored_flags()[i]) << "element " << i + 1;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Readouts

struct DmeCase {
    const char* name;
    double value;
    const char* text;
    bool readout_shown;
    bool pattern_shown;
};

// Run in this order on one instance, so that each case follows another's flags.
const DmeCase dme_cases[] = {
    {"exactly 0: empty", 0.0, "00.0", false, false},
    {"5", 5.0, "05.0", true, false},
    {"-5: slashes in place of the readout", -5.0, "-5.0", false, true},
    {"5 again", 5.0, "05.0", true, false},
    {"1e-50 narrows to 0", 1e-50, "00.0", false, false},
    {"-2", -2.0, "-2.0", false, true},
    {"-1e-50 narrows to a negative zero", -1e-50, "-0.0", false, false},
    {"negative zero", -0.0, "-0.0", false, false},
    {"0.0001 stays above 0", 0.0001, "00.0", true, false},
    {"7", 7.0, "07.0", true, false},
    {"45.4", 45.4, "45.4", true, false},
    {"12.34", 12.34, "12.3", true, false},
    {"0.04", 0.04, "00.0", true, false},
    {"9.96", 9.96, "10.0", true, false},
    {"99.95 narrows below the rounding boundary", 99.95, "99.9", true, false},
    {"123.45 narrows below the rounding boundary", 123.45, "123.4", true, false},
    {"359.6", 359.6, "359.6", true, false},
    {"1234.6", 1234.6, "1234.6", true, false},
    {"-3", -3.0, "-3.0", false, true},
    {"-0.4", -0.4, "-0.4", false, true},
    {"NaN: empty", nan, nullptr, false, false},
};

TEST(Courseplot, DmeWindowsShowTheDistanceTheSlashesOrNothing) {
    const struct {
        std::uint32_t token;
        std::size_t readout, pattern;
    } windows[] = {{31, dme1_readout, dme1_pattern}, {35, dme2_readout, dme2_pattern}};
    // Each window gets a fresh gauge, so its case list starts from the initial flags.
    for (const auto& window : windows) {
        RunningHsi gauge;
        for (const DmeCase& test : dme_cases) {
            SCOPED_TRACE("token " + std::to_string(window.token) + ", " + test.name);
            gauge.services.set_variable(window.token, test.value);
            gauge.instance.frame();
            const auto& readout = gauge.instance.results()[window.readout];
            const auto& pattern = gauge.instance.results()[window.pattern];
            // NaN's text is not checked, only its flags.
            if (test.text != nullptr) {
                EXPECT_EQ(readout.text, test.text);
            }
            // The pattern text is the same in every case; only its hidden flag changes.
            EXPECT_EQ(pattern.text, "/ / / / /");
            EXPECT_EQ(shown(readout), test.readout_shown);
            EXPECT_EQ(shown(pattern), test.pattern_shown);
            EXPECT_EQ(readout.values[0], 0.0);
            EXPECT_EQ(pattern.values[0], 0.0);
        }
        EXPECT_TRUE(gauge.instance.text_faults().empty());
    }
}

struct AngleTextCase {
    double value;
    const char* text;
};

const AngleTextCase angle_text_cases[] = {
    {0, "000"},     {7, "007"},       {45.4, "045"},  {359.4, "359"},
    {359.6, "360"}, {1234.6, "1235"}, {12.34, "012"}, {0.04, "000"},
    {9.96, "010"},  {-3, "-03"},      {-0.4, "-00"},  {16777217, "16777216"},
};

TEST(Courseplot, HeadingAndCourseReadoutsShowWholeDegreesAndAreNeverHidden) {
    RunningHsi gauge;
    for (const AngleTextCase& test : angle_text_cases) {
        // 107 feeds the heading readout and 854 the course readout, as their rows in hsi_elements
        // show.
        gauge.services.set_variable(107, test.value);
        gauge.services.set_variable(854, test.value);
        gauge.instance.frame();
        for (const std::size_t readout : {heading_readout, course_readout}) {
            const host::ElementResult& result = gauge.instance.results()[readout];
            EXPECT_EQ(result.text, test.text) << "element " << readout + 1 << ", " << test.value;
            EXPECT_TRUE(shown(result)) << "element " << readout + 1 << ", " << test.value;
            EXPECT_EQ(result.values[0], 0.0);
        }
    }
}

TEST(Courseplot, TextsStayWithinASmallBuffer) {
    // A capacity of 4 holds three characters and the terminator. "1234.6" and "1235" both cut to
    // "123", and the slashes cut to "/ /".
    RunningHsi gauge(4);
    gauge.services.set_variable(31, 1234.6);
    gauge.services.set_variable(35, -1);
    gauge.services.set_variable(107, 1234.6);
    gauge.instance.frame();
    const auto& results = gauge.instance.results();
    EXPECT_EQ(results[dme1_readout].text, "123");
    EXPECT_EQ(results[dme2_pattern].text, "/ /");
    EXPECT_EQ(results[heading_readout].text, "123");
    // Cutting the texts short wrote nothing past any buffer.
    EXPECT_TRUE(gauge.instance.text_faults().empty());
}

// ---------------------------------------------------------------------------------------------
// Knobs

struct ClickCase {
    const char* name;
    int x, y;
    std::uint32_t event; // 0: no click area
};

// The heading knob's halves span x 8 to 31 and 33 to 59, so 32 is the gap, and (59, 301) is the
// right half's last pixel: 33 + 27 - 1 and 246 + 56 - 1. The course knob's halves span 237 to 262
// and 267 to 290, and its right half's bottom row is 238 + 71 - 1 = 308, so 309 misses.
const ClickCase click_cases[] = {
    {"heading knob, left half", 20, 270, 0x10158},
    {"heading knob, left half's last column", 31, 243, 0x10158},
    {"heading knob, gap between the halves", 32, 270, 0},
    {"heading knob, right half", 45, 270, 0x10157},
    {"heading knob, right half's last pixel", 59, 301, 0x10157},
    {"course knob, left half", 250, 270, 0x1007E},
    {"course knob, gap between the halves", 264, 270, 0},
    {"course knob, right half", 280, 270, 0x1007F},
    {"course knob, right half's bottom row", 267, 308, 0x1007F},
    {"below the course knob", 267, 309, 0},
    {"the compass", 150, 138, 0},
    {"the heading window", 90, 260, 0},
    {"the DME 2 window", 260, 40, 0},
};

TEST(Courseplot, KnobHalvesSendTheirKeyEventsAndRepeatWhileHeld) {
    for (const ClickCase& test : click_cases) {
        // A fresh gauge for each case, so events from one case never count in another.
        RunningHsi gauge;
        SCOPED_TRACE(test.name);
        const host::ClickResult single = gauge.instance.click(test.x, test.y);
        // Held for 4 steps, the click repeats and makes 5 calls. With the single click, that is 6
        // events in all, each the same event with parameter 0.
        const host::ClickResult held = gauge.instance.click(test.x, test.y, 4);
        const auto& events = gauge.services.key_events();
        if (test.event == 0) {
            // A miss reports rectangle -1 and sends no key event.
            EXPECT_EQ(single.rect, -1);
            EXPECT_TRUE(events.empty());
            continue;
        }
        EXPECT_EQ(single.calls, 1);
        EXPECT_EQ(held.calls, 5);
        EXPECT_EQ(events,
                  (std::vector<std::pair<std::uint32_t, std::uint32_t>>(6, {test.event, 0})));
        for (const std::int32_t returned : held.returned) {
            EXPECT_EQ(returned, 0);
        }
        // A click changes nothing in the gauge itself.
        gauge.instance.frame();
        // The heading readout's variable is untouched by the key events, so it is still 0 and
        // shows "000".
        EXPECT_EQ(gauge.instance.results()[heading_readout].text, "000");
    }
}

} // namespace
