#include "shell/win32/win32.icon.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace shell::win32 {
namespace {

using BitmapHandle = Owned<std::remove_pointer_t<HBITMAP>, DeleteObject>;

} // namespace

IconHandle make_icon(const Image& image) {
    const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
    if (pixels == 0 || image.rgba.size() != pixels * 4) return {};

    // A top-down 32-bit DIB: an icon's alpha is straight, as the image's is.
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = static_cast<LONG>(image.width);
    header.bV5Height = -static_cast<LONG>(image.height);
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    BitmapHandle colour(
        CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0));
    ReleaseDC(nullptr, screen);
    if (!colour) return {};
    auto* bgra = static_cast<std::uint8_t*>(bits);
    for (std::size_t i = 0; i < pixels; ++i) {
        bgra[i * 4 + 0] = image.rgba[i * 4 + 2];
        bgra[i * 4 + 1] = image.rgba[i * 4 + 1];
        bgra[i * 4 + 2] = image.rgba[i * 4 + 0];
        bgra[i * 4 + 3] = image.rgba[i * 4 + 3];
    }
    // An empty mask: the colour bitmap's alpha alone says what shows.
    std::vector<std::uint8_t> nothing(static_cast<std::size_t>((image.width + 15) / 16) * 2 * image.height, 0);
    BitmapHandle mask(
        CreateBitmap(static_cast<int>(image.width), static_cast<int>(image.height), 1, 1, nothing.data()));
    if (!mask) return {};
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmMask = mask.get();
    info.hbmColor = colour.get();
    // The icon copies both bitmaps.
    return IconHandle(CreateIconIndirect(&info));
}

} // namespace shell::win32
