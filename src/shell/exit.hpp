#pragma once

#include <string_view>

namespace shell {

/// Writes `report` as one line to standard error.
void write_report(std::string_view report);

/// Writes `report` as one line to standard error and ends the process with
/// status 101 at once. No static destructor runs, so threads still blocked
/// elsewhere keep what they use until the process is gone.
[[noreturn]] void exit_with_report(std::string_view report);

/// Ends the process with `status` at once, after flushing standard streams.
[[noreturn]] void exit_now(int status);

} // namespace shell
