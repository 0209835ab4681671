/*
 * Turns a module's bitmaps into cairo images on demand and keeps each one for the life of the
 * object. picture, window and detail all go through cached, which looks up the pair of id and
 * kind. On a miss, it fetches the bitmap from the resources and converts it with a per-kind lambda
 * through convert_bitmap. A missing bitmap, or a mask with no detail, is stored as a null handle,
 * so later calls return null without converting again. drawn_box finds the padded box of pixels
 * that are not transparent, and drawn_part copies that box into an image of its own.
 */
#include "bitmap_surfaces.h"

#include <algorithm>
#include <stdexcept>

namespace host {

namespace {

// Setting the alpha byte to 0xFF makes the pixel fully opaque, and at full alpha cairo's
// premultiplied word equals the plain colour, so the RGB bits pass through unchanged.
constexpr std::uint32_t opaque = 0xFF000000;

// Writes every pixel of `bitmap` through `convert` into a new image of `format`. `convert`
// returns the stored value of one pixel: a premultiplied 0xAARRGGBB word for ARGB32, an
// alpha byte for A8.
template <class Convert>
SurfaceHandle convert_bitmap(const Bitmap& bitmap, cairo_format_t format, Convert convert) {
    // cairo returns an error surface rather than null when it cannot make an image, so only the
    // status shows a failure.
    SurfaceHandle image(cairo_image_surface_create(format, bitmap.width, bitmap.height));
    if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error(std::string("cannot make an image for a bitmap: ") +
                                 cairo_status_to_string(cairo_surface_status(image.get())));
    }
    // cairo requires a flush before its pixels are touched directly, and the mark_dirty below
    // after they are written, so that it drops any copies it holds.
    cairo_surface_flush(image.get());
    unsigned char* data = cairo_image_surface_get_data(image.get());
    // Rows are addressed by stride, not by width, because cairo pads each row; an A8 image 5
    // pixels wide has rows of 8 bytes.
    const int stride = cairo_image_surface_get_stride(image.get());
    for (int y = 0; y < bitmap.height; ++y) {
        // The offset is computed in ptrdiff_t so that y * stride cannot overflow int on a tall
        // image.
        unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < bitmap.width; ++x) {
            // An A8 image stores one byte per pixel, so only the low byte of the lambda's result
            // is kept; the window lambda returns 0xFF or 0.
            if (format == CAIRO_FORMAT_A8) {
                row[x] = static_cast<unsigned char>(convert(bitmap.at(x, y)));
            } else {
                reinterpret_cast<std::uint32_t*>(row)[x] = convert(bitmap.at(x, y));
            }
        }
    }
    cairo_surface_mark_dirty(image.get());
    return image;
}

// True as soon as any pixel is neither the outside colour nor the window colour; a mask with no
// pixels has no detail.
bool has_detail(const Bitmap& mask) {
    for (const std::uint32_t colour : mask.pixels) {
        if (colour != mask_outside && colour != mask_window) {
            return true;
        }
    }
    return false;
}

// Whether the pixel at column x of an image row is not fully transparent.
bool drawn_pixel(const unsigned char* row, int x, cairo_format_t format) {
    if (format == CAIRO_FORMAT_A8) {
        return row[x] != 0;
    }
    // The top byte of an ARGB32 word is its alpha.
    return (reinterpret_cast<const std::uint32_t*>(row)[x] >> 24) != 0;
}

// The pixels of `box` in `image` as an image of their own.
SurfaceHandle copy_box(cairo_surface_t* image, const PixelBox& box) {
    // The box is copied by painting the whole image shifted by -x and -y, so the box's top left
    // lands at the part's origin. SOURCE replaces the part's pixels instead of blending over them.
    SurfaceHandle part(
        cairo_image_surface_create(cairo_image_surface_get_format(image), box.width, box.height));
    const ContextHandle cr(cairo_create(part.get()));
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr.get(), image, -box.x, -box.y);
    cairo_paint(cr.get());
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error(std::string("cannot copy part of a bitmap: ") +
                                 cairo_status_to_string(cairo_status(cr.get())));
    }
    return part;
}

} // namespace

cairo_surface_t* BitmapSurfaces::picture(std::int32_t id, bool black_transparent) {
    return cached(id, black_transparent ? Kind::transparent : Kind::opaque);
}

cairo_surface_t* BitmapSurfaces::window(std::int32_t id) {
    return cached(id, Kind::window);
}

cairo_surface_t* BitmapSurfaces::detail(std::int32_t id) {
    return cached(id, Kind::detail);
}

// The key includes the kind, so one bitmap can be cached as several images: opaque, transparent,
// window and detail each have their own entry.
cairo_surface_t* BitmapSurfaces::cached(std::int32_t id, Kind kind) {
    const auto key = std::make_pair(id, kind);
    if (const auto found = surfaces_.find(key); found != surfaces_.end()) {
        return found->second.get();
    }
    // When there is no such bitmap, image stays null and that null is cached, so the lookup is not
    // repeated.
    const Bitmap* bitmap = resources_.bitmap(id);
    SurfaceHandle image;
    if (bitmap != nullptr) {
        switch (kind) {
        case Kind::opaque:
            image = convert_bitmap(*bitmap, CAIRO_FORMAT_ARGB32,
                                   [](std::uint32_t colour) { return opaque | colour; });
            break;
        case Kind::transparent:
            // Pure black in an element's bitmap is not drawn.
            image = convert_bitmap(*bitmap, CAIRO_FORMAT_ARGB32, [](std::uint32_t colour) {
                // Black becomes 0, which is fully transparent with premultiplied colour zero.
                return colour == rgb(0, 0, 0) ? 0u : opaque | colour;
            });
            break;
        case Kind::window:
            image = convert_bitmap(*bitmap, CAIRO_FORMAT_A8, [](std::uint32_t colour) {
                return colour == mask_window ? 0xFFu : 0u;
            });
            break;
        case Kind::detail:
            // When the mask is only outside and window, no image is made, and null is cached.
            if (has_detail(*bitmap)) {
                image = convert_bitmap(*bitmap, CAIRO_FORMAT_ARGB32, [](std::uint32_t colour) {
                    return colour == mask_outside || colour == mask_window ? 0u : opaque | colour;
                });
            }
            break;
        }
    }
    // std::map nodes never move, so the pointer returned stays valid until this object is
    // destroyed.
    return surfaces_.emplace(key, std::move(image)).first->second.get();
}

PixelBox drawn_box(cairo_surface_t* image) {
    if (image == nullptr) {
        return {};
    }
    cairo_surface_flush(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    const cairo_format_t format = cairo_image_surface_get_format(image);
    const int width = image_width(image);
    const int height = image_height(image);
    // The bounds start inverted: any drawn pixel pulls left and top down and pushes right and
    // bottom up, so right still at -1 means no pixel was drawn.
    int left = width;
    int top = height;
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            if (drawn_pixel(row, x, format)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0) {
        return {};
    }
    // For example, with only pixel (0, 4) drawn in a 10 x 10 image, the bounds grow to left 0
    // (clamped), top 3, right 1 and bottom 5. That gives the box {0, 3, 2, 3}.
    left = std::max(left - 1, 0);
    top = std::max(top - 1, 0);
    right = std::min(right + 1, width - 1);
    bottom = std::min(bottom + 1, height - 1);
    return {left, top, right - left + 1, bottom - top + 1};
}

ImagePart drawn_part(cairo_surface_t* image) {
    const PixelBox box = drawn_box(image);
    // An empty box, from a null or wholly transparent image, gives a part with a null image at (0,
    // 0).
    if (box.empty()) {
        return {};
    }
    return {copy_box(image, box), box.x, box.y};
}

int image_width(cairo_surface_t* image) {
    return cairo_image_surface_get_width(image);
}

int image_height(cairo_surface_t* image) {
    return cairo_image_surface_get_height(image);
}

} // namespace host
