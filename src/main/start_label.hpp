#pragma once

#include <cstdint>
#include <string>

namespace orvela {

/// The label of the window that the `start`-th start of this process opens,
/// counting from 1: "main" for the first, then "main-2", "main-3", ... Never
/// reused, so a task that finds its window by label never reaches a later
/// one, and never a label that the shell gives popups ("popup-N").
std::string start_window_label(std::uint64_t start);

} // namespace orvela
