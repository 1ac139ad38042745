// Decodes the window icon's source image into a C++ header of straight RGBA
// bytes, so that nothing loads an image file at run time.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: embed_icon SOURCE.png OUTPUT.hpp\n";
        return 2;
    }
    GError* error = nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(argv[1], &error);
    if (!pixbuf) {
        std::cerr << argv[1] << ": " << error->message << "\n";
        g_error_free(error);
        return 1;
    }
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    if (!gdk_pixbuf_get_has_alpha(pixbuf) || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 ||
        gdk_pixbuf_get_n_channels(pixbuf) != 4) {
        std::cerr << argv[1] << ": expected 8-bit RGBA\n";
        return 1;
    }
    // GdkPixbuf keeps straight alpha, as the shell expects; rows may be padded.
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
    auto alpha_at = [&](int x, int y) { return pixels[y * stride + x * 4 + 3]; };
    if (alpha_at(0, 0) || alpha_at(width - 1, 0) || alpha_at(0, height - 1) || alpha_at(width - 1, height - 1)) {
        std::cerr << argv[1] << ": the four corner pixels must be fully transparent\n";
        return 1;
    }

    std::ofstream out(argv[2], std::ios::binary);
    out << "// Generated from " << argv[1] << "; do not edit.\n#pragma once\n\n#include <array>\n#include <cstdint>\n\n"
        << "namespace orvela::icons {\n\n"
        << "inline constexpr unsigned window_icon_width = " << width << ";\n"
        << "inline constexpr unsigned window_icon_height = " << height << ";\n"
        << "inline constexpr std::array<std::uint8_t, " << width * height * 4 << "> window_icon_rgba{\n";
    for (int y = 0; y < height; ++y) {
        out << "   ";
        for (int x = 0; x < width * 4; ++x)
            out << " " << static_cast<int>(pixels[y * stride + x]) << ",";
        out << "\n";
    }
    out << "};\n\n} // namespace orvela::icons\n";
    g_object_unref(pixbuf);
    return out ? 0 : 1;
}
