#pragma once

#include <string>
#include <string_view>

namespace orvela {

/// UTF-8 to the UTF-16 that WinHTTP takes, and back.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

} // namespace orvela
