#pragma once

#include "shell/context.hpp"
#include "shell/win32/win32.handles.hpp"

namespace shell::win32 {

/// A native icon of `image`'s straight RGBA pixels; none for an empty or
/// malformed image, or when the system refuses one.
IconHandle make_icon(const Image& image);

} // namespace shell::win32
