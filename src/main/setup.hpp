#pragma once

#include "shell/app.hpp"

namespace orvela {

/// Opens the main window on the service, then starts the update check on a
/// thread of its own. Fails when the service origin does not parse, the
/// window cannot be made or the thread cannot be started.
shell::Result<void> setup_application(shell::App& app);

/// What each later start, handed over to this process, does: as the first
/// start, another window on the service and another update check. Its
/// windows are labelled after the start they belong to (start_window_label).
shell::SetupHook later_start_handler();

} // namespace orvela
