// The drawn box of an image, the box of its pixels that are not fully transparent grown by one
// pixel within the image, and the drawn part that the renderer composites in place of a moving
// image's or sprite's whole image.
#include "bitmap_surfaces.h"
#include "picture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Pixel {
    int x, y;
};

// An image of the format, 20 x 10 pixels, with the given pixels opaque white and the rest
// transparent.
host::SurfaceHandle image_with(cairo_format_t format, const std::vector<Pixel>& drawn) {
    host::SurfaceHandle image(cairo_image_surface_create(format, 20, 10));
    cairo_surface_flush(image.get());
    unsigned char* data = cairo_image_surface_get_data(image.get());
    const int stride = cairo_image_surface_get_stride(image.get());
    for (const Pixel& pixel : drawn) {
        unsigned char* row = data + pixel.y * stride;
        if (format == CAIRO_FORMAT_A8) {
            row[pixel.x] = 0xFF;
        } else {
            reinterpret_cast<std::uint32_t*>(row)[pixel.x] = 0xFFFFFFFF;
        }
    }
    cairo_surface_mark_dirty(image.get());
    return image;
}

// The image drawn over a transparent picture of its size, at (x, y).
host::Picture painted(cairo_surface_t* image, int width, int height, int x, int y) {
    host::Picture picture(width, height);
    const host::ContextHandle cr(cairo_create(picture.surface()));
    cairo_set_source_surface(cr.get(), image, x, y);
    cairo_paint(cr.get());
    return picture;
}

bool same_pixels(const host::Picture& a, const host::Picture& b) {
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.argb(x, y) != b.argb(x, y)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

TEST(DrawnBox, HoldsTheDrawnPixelsGrownByOnePixelWithinTheImage) {
    struct Case {
        const char* name;
        cairo_format_t format;
        std::vector<Pixel> drawn;
        host::PixelBox expected;
    } cases[] = {
        {"one pixel inside", CAIRO_FORMAT_ARGB32, {{5, 4}}, {4, 3, 3, 3}},
        {"pixels far apart", CAIRO_FORMAT_ARGB32, {{3, 8}, {12, 2}}, {2, 1, 12, 9}},
        {"a corner pixel is not grown past the edges", CAIRO_FORMAT_ARGB32, {{0, 0}}, {0, 0, 2, 2}},
        {"opposite corners keep the whole image",
         CAIRO_FORMAT_ARGB32,
         {{0, 0}, {19, 9}},
         {0, 0, 20, 10}},
        {"a mask's window", CAIRO_FORMAT_A8, {{7, 6}, {9, 6}}, {6, 5, 5, 3}},
        {"nothing drawn", CAIRO_FORMAT_ARGB32, {}, {0, 0, 0, 0}},
    };
    for (const Case& test : cases) {
        const host::SurfaceHandle image = image_with(test.format, test.drawn);
        const host::PixelBox box = host::drawn_box(image.get());
        EXPECT_EQ(box.x, test.expected.x) << test.name;
        EXPECT_EQ(box.y, test.expected.y) << test.name;
        EXPECT_EQ(box.width, test.expected.width) << test.name;
        EXPECT_EQ(box.height, test.expected.height) << test.name;
    }
    EXPECT_TRUE(host::drawn_box(nullptr).empty());
}

TEST(DrawnPart, PaintedAtItsPlaceDrawsWhatTheWholeImageDraws) {
    for (const cairo_format_t format : {CAIRO_FORMAT_ARGB32, CAIRO_FORMAT_A8}) {
        const host::SurfaceHandle image = image_with(format, {{3, 8}, {12, 2}, {13, 2}});
        const host::ImagePart part = host::drawn_part(image.get());
        ASSERT_NE(part.image, nullptr);
        EXPECT_EQ(cairo_image_surface_get_format(part.image.get()), format);
        EXPECT_EQ(host::image_width(part.image.get()), 13);
        EXPECT_TRUE(same_pixels(painted(image.get(), 20, 10, 0, 0),
                                painted(part.image.get(), 20, 10, part.x, part.y)));
    }
    EXPECT_EQ(host::drawn_part(image_with(CAIRO_FORMAT_ARGB32, {}).get()).image, nullptr);
    EXPECT_EQ(host::drawn_part(nullptr).image, nullptr);
}
