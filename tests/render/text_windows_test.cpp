// Every text the altimeter and the HSI write in normal running, drawn by the host's text rule,
// stands on the glass of the window painted for it: not on its frame, the face beside it or
// past the gauge's edge.
#include "render_harness.h"
#include "text_box.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The texts of one text element: a format applied to values from `first` to `last` in steps
// of `step`, each narrowed to single precision as the gauges do, or one literal text.
struct Texts {
    const char* what;
    const char* format; // null: `literal`
    double first;
    double last;
    double step;
    const char* literal;
};

struct GaugeTexts {
    const char* module;
    std::int32_t face_bitmap;
    std::vector<Texts> elements; // the gauge's text elements in drawing order
};

const GaugeTexts gauges[] = {
    {MODULE_QX_Heli_Baroheight,
     0x2200,
     {{"HP readout, 940 to 1060 hPa", "%.0f", 940, 1060, 1, nullptr},
      {"IN readout, 27.76 to 31.30 inHg", "%05.2f", 27.76, 31.30, 0.01, nullptr}}},
    {MODULE_QX_Heli_Courseplot,
     0x1800,
     {{"DME 1 distance, 00.0 to 999.9", "%04.1f", 0, 999.9, 0.1, nullptr},
      {"DME 1 slash pattern", nullptr, 0, 0, 0, "/ / / / /"},
      {"course, 000 to 360", "%03.0f", 0, 360, 1, nullptr},
      {"DME 2 distance, 00.0 to 999.9", "%04.1f", 0, 999.9, 0.1, nullptr},
      {"DME 2 slash pattern", nullptr, 0, 0, 0, "/ / / / /"},
      {"heading setting, 000 to 360", "%03.0f", 0, 360, 1, nullptr}}},
};

std::vector<std::string> texts_of(const Texts& t) {
    if (t.format == nullptr) {
        return {t.literal};
    }
    std::vector<std::string> texts;
    const int count = static_cast<int>((t.last - t.first) / t.step + 0.5);
    for (int i = 0; i <= count; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, t.format,
                      static_cast<double>(static_cast<float>(t.first + i * t.step)));
        if (texts.empty() || texts.back() != text) {
            texts.emplace_back(text);
        }
    }
    return texts;
}

} // namespace

TEST(TextWindows, EveryTextOfNormalRunningStandsOnItsWindowsGlass) {
    for (const GaugeTexts& gauge : gauges) {
        render_test::RenderHarness harness(gauge.module);
        const host::Bitmap& face = *harness.resources().bitmap(gauge.face_bitmap);
        std::size_t next = 0;
        for (const host::ElementNode& node : harness.module().elements()) {
            if (node.element->element_type != ELEMENT_TYPE_STRING) {
                continue;
            }
            ASSERT_LT(next, gauge.elements.size()) << gauge.module;
            const Texts& t = gauge.elements[next++];
            const auto& element = *reinterpret_cast<const ELEMENT_STRING*>(node.element);
            const host::FontFace& font =
                render_test::fonts().face(element.FONT_NAME, element.FONT_WEIGHT);
            const PIXPOINT at = element.header.position;
            // The glass is the colour where the text starts, half way down its box.
            const std::uint32_t glass = face.at(at.x + 1, at.y + element.SIZE_Y / 2);
            // As wide as the box, which reaches past the gauge's edge.
            host::Picture picture(at.x + element.SIZE_X, at.y + element.SIZE_Y);
            int texts = 0;
            for (const std::string& text : texts_of(t)) {
                ++texts;
                picture.clear();
                {
                    const host::ContextHandle cr(cairo_create(picture.surface()));
                    host::draw_text_box(cr.get(), element, font, render_test::fonts().options(),
                                        text);
                }
                int ink = 0;
                for (int y = at.y; y < picture.height(); ++y) {
                    for (int x = at.x; x < picture.width(); ++x) {
                        if ((picture.argb(x, y) >> 24) == 0) {
                            continue;
                        }
                        ++ink;
                        ASSERT_TRUE(x < face.width && face.at(x, y) == glass)
                            << t.what << ": \"" << text << "\" off its window at (" << x << ", "
                            << y << ")";
                    }
                }
                ASSERT_GT(ink, 20) << t.what << ": \"" << text << "\" drawn";
            }
            EXPECT_GT(texts, 0) << t.what;
        }
        EXPECT_EQ(next, gauge.elements.size()) << gauge.module;
    }
}
