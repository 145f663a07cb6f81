/*
 * Turns a Raster into PNG bytes held in memory, with no file involved. EncodePng copies the pixels
 * into one packed 8-bit RGB buffer and builds a table of row pointers into it. Encode then runs
 * libpng over that table, and Append collects the output in a Sink. On an error, OnError saves
 * libpng's message in the same Sink and jumps back to Encode's setjmp. Encode returns false, and
 * EncodePng turns that into an exception.
 */
#include "src/formats/png_writer.hpp"

#include <csetjmp>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include <png.h>

namespace dsview {

namespace {

// Serves as both libpng's I/O pointer and its error pointer, so the encoded bytes and any error
// message end up in one place.
struct Sink {
    std::string bytes;
    char message[256] = "";
};

// Each chunk libpng produces is added to the end of the string, so the finished PNG is the
// concatenation of every call.
void Append(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    sink->bytes.append(reinterpret_cast<const char*>(data), length);
}

// There is nothing to flush, because the output only exists in memory.
void Flush(png_structp) {}

// The message is copied before png_longjmp. snprintf cuts anything longer than 255 characters and
// always ends the copy with a terminator.
void OnError(png_structp png, png_const_charp message) {
    auto* sink = static_cast<Sink*>(png_get_error_ptr(png));
    std::snprintf(sink->message, sizeof sink->message, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are dropped and the encoding goes on.
void OnWarning(png_structp, png_const_charp) {}

// Only plain data lives across setjmp here; libpng jumps back on errors.
bool Encode(Sink& sink, const std::vector<png_bytep>& rows, int width, int height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnError, OnWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng jumps back here after an error that happens at any point from this line on. Once the
    // structures are freed, Encode reports failure without writing a message of its own.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    // Output goes to Sink through Append instead of to a FILE*.
    png_set_write_fn(png, &sink, Append, Flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::string EncodePng(const Raster& raster) {
    const int width = raster.width();
    const int height = raster.height();
    // Each pixel takes 3 bytes. The size_t cast keeps width * height * 3 from overflowing int.
    std::vector<png_byte> pixels(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgb c = raster.at(x, y);
            // For example, with width 4 the pixel (1, 2) starts at byte (2 * 4 + 1) * 3 = 27.
            png_byte* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    // Every row pointer points into `pixels`, so `pixels` has to stay alive until Encode has
    // returned.
    std::vector<png_bytep> rows(height);
    for (int y = 0; y < height; ++y) rows[y] = &pixels[static_cast<std::size_t>(y) * width * 3];

    Sink sink;
    // A failure with no message comes from png_create_write_struct or png_create_info_struct
    // returning null, which happens before any error callback could run. That case is reported as
    // "out of memory".
    if (!Encode(sink, rows, width, height))
        throw std::runtime_error(std::string("PNG encoding failed: ") + (sink.message[0] ? sink.message : "out of memory"));
    return std::move(sink.bytes);
}

}  // namespace dsview
