#include "update.hpp"

namespace orvela {

void check_for_update(shell::AppHandle) {}

} // namespace orvela
