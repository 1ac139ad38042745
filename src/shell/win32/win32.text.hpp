#pragma once

#include <string>

namespace shell::win32 {

/// The system's own words for an error code (GetLastError or an HRESULT),
/// with the code in hex.
std::string system_message(unsigned long code);

} // namespace shell::win32
