// Decodes the window icon's source image into a C++ header of straight RGBA
// bytes, so that nothing loads an image file at run time.
#include "toolkit.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Unref {
    void operator()(GdkPixbuf* pixbuf) const { g_object_unref(pixbuf); }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: embed_icon SOURCE.png OUTPUT.hpp\n";
        return 2;
    }
    constexpr std::string_view tool = "embed_icon";
    const std::string source = argv[1];
    GError* error = nullptr;
    std::unique_ptr<GdkPixbuf, Unref> pixbuf(gdk_pixbuf_new_from_file(argv[1], &error));
    if (!pixbuf) {
        std::string message = source + ": " + error->message;
        g_error_free(error);
        tools::fail(tool, message);
    }
    const int width = gdk_pixbuf_get_width(pixbuf.get());
    const int height = gdk_pixbuf_get_height(pixbuf.get());
    if (!gdk_pixbuf_get_has_alpha(pixbuf.get()) || gdk_pixbuf_get_bits_per_sample(pixbuf.get()) != 8 ||
        gdk_pixbuf_get_n_channels(pixbuf.get()) != 4)
        tools::fail(tool, source + ": expected 8-bit RGBA");
    // GdkPixbuf keeps straight alpha, as the shell expects; rows may be padded.
    const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf.get());
    auto alpha_at = [&](int x, int y) { return pixels[y * stride + x * 4 + 3]; };
    if (alpha_at(0, 0) || alpha_at(width - 1, 0) || alpha_at(0, height - 1) || alpha_at(width - 1, height - 1))
        tools::fail(tool, source + ": the four corner pixels must be fully transparent");

    std::vector<std::uint8_t> rgba;
    rgba.reserve(static_cast<std::size_t>(width) * height * 4);
    for (std::ptrdiff_t y = 0; y < height; ++y) {
        const guchar* row = pixels + y * stride;
        rgba.insert(rgba.end(), row, row + std::ptrdiff_t{width} * 4);
    }

    std::string out = "// Generated from " + source +
                      "; do not edit.\n#pragma once\n\n#include <array>\n#include <cstdint>\n\n"
                      "namespace orvela::icons {\n\n"
                      "inline constexpr unsigned window_icon_width = " +
                      std::to_string(width) +
                      ";\ninline constexpr unsigned window_icon_height = " + std::to_string(height) + ";\n" +
                      tools::byte_array("window_icon_rgba", rgba) + "\n} // namespace orvela::icons\n";
    tools::write_output(tool, argv[2], out);
    return 0;
}
