#pragma once

#include "shell/app.hpp"

namespace orvela {

/// Asks the update service once whether a newer release exists. Runs on a
/// thread of its own; every failure is silent.
void check_for_update(shell::AppHandle app);

} // namespace orvela
