/*
 * Wraps a cairo ARGB32 image surface of fixed size. The renderer draws through surface(). Readers
 * get the drawing back in three ways: one pixel at a time, as a packed row-major array, or as PNG
 * bytes. Pixel reads convert cairo's premultiplied storage to plain 0xAARRGGBB. Each pixel read
 * flushes the surface first, so drawing that cairo still holds pending is in the data read.
 */
#include "picture.h"

#include <stdexcept>

namespace host {

namespace {

// Cairo's PNG writer calls this once per chunk of output, with `closure` being the std::string
// that png() passes. Chunks are appended in order, so the string ends up holding the whole file.
cairo_status_t append_png_bytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Most pixels of a gauge are opaque or clear, and stay as they are.
std::uint32_t unpremultiplied(std::uint32_t pixel) {
    // Cairo stores each colour channel already multiplied by alpha, so each is divided back by
    // alpha and rounded to nearest by adding half of alpha first. For alpha 0x80 and a stored red
    // of 0x40: (64 * 255 + 64) / 128 = 128, so red reads 0x80.
    const std::uint32_t alpha = pixel >> 24;
    // Returning early at alpha 0 also keeps channel() from dividing by zero.
    if (alpha == 0xFF || alpha == 0) {
        return pixel;
    }
    const auto channel = [&](int shift) {
        return (((pixel >> shift) & 0xFF) * 255 + alpha / 2) / alpha;
    };
    return alpha << 24 | channel(16) << 16 | channel(8) << 8 | channel(0);
}

} // namespace

Picture::Picture(int width, int height)
    : width_(width), height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)) {
    // cairo_image_surface_create gives an error surface rather than null when it fails, so the
    // surface's status is what tells whether the size was accepted.
    if (cairo_surface_status(surface_.get()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error(
            "cannot make a picture of " + std::to_string(width) + " x " + std::to_string(height) +
            " pixels: " + cairo_status_to_string(cairo_surface_status(surface_.get())));
    }
}

void Picture::clear() {
    // A fresh context for each call. The CLEAR operator paints transparency over the whole
    // surface, whatever it held.
    const ContextHandle cr(cairo_create(surface_.get()));
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr.get());
}

std::uint32_t Picture::argb(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                ") lies outside the picture");
    }
    cairo_surface_flush(surface_.get());
    // Rows lie `stride` bytes apart, which may be more than 4 * width. So the row is found by
    // stride and the pixel within it by x.
    const unsigned char* row =
        cairo_image_surface_get_data(surface_.get()) +
        static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface_.get());
    return unpremultiplied(reinterpret_cast<const std::uint32_t*>(row)[x]);
}

std::vector<std::uint32_t> Picture::argb_pixels() const {
    std::vector<std::uint32_t> pixels;
    argb_pixels(pixels);
    return pixels;
}

void Picture::argb_pixels(std::vector<std::uint32_t>& pixels) const {
    cairo_surface_flush(surface_.get());
    const unsigned char* data = cairo_image_surface_get_data(surface_.get());
    const int stride = cairo_image_surface_get_stride(surface_.get());
    // The output is packed without padding: row y starts at y * width, whatever cairo's stride is.
    pixels.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    for (int y = 0; y < height_; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        std::uint32_t* out = pixels.data() + static_cast<std::ptrdiff_t>(y) * width_;
        for (int x = 0; x < width_; ++x) {
            out[x] = unpremultiplied(row[x]);
        }
    }
}

std::string Picture::png() const {
    std::string bytes;
    const cairo_status_t status =
        cairo_surface_write_to_png_stream(surface_.get(), append_png_bytes, &bytes);
    if (status != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error(std::string("cannot encode the picture as PNG: ") +
                                 cairo_status_to_string(status));
    }
    return bytes;
}

} // namespace host
