#pragma once

#include "shell/app.hpp"

namespace orvela {

/// Opens the main window on the service, then starts the update check on a
/// thread of its own. Fails when the service origin does not parse, the
/// window cannot be made or the thread cannot be started.
shell::Result<void> setup_application(shell::App& app);

} // namespace orvela
