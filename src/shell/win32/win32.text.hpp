#pragma once

#include <string>
#include <string_view>

// The shell speaks UTF-8; Windows' wide functions take UTF-16.
namespace shell::win32 {

std::wstring widen(std::string_view text);
std::string narrow(std::wstring_view text);

/// The system's own words for an error code (GetLastError or an HRESULT),
/// with the code in hex.
std::string system_message(unsigned long code);

} // namespace shell::win32
