/*
 * Names a start's window: 0 and 1 give "main", 3 gives "main-3".
 */
#include "main/start_label.hpp"

namespace orvela {

std::string start_window_label(std::uint64_t start) {
    if (start <= 1) return "main";
    return "main-" + std::to_string(start);
}

} // namespace orvela
