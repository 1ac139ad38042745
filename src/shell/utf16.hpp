#pragma once

#include <string>
#include <string_view>

// The shell speaks UTF-8; Windows' wide strings are UTF-16. Plain C++, for
// the Windows backend and for the program's own Windows code alike.
namespace shell {

/// Ill-formed UTF-8 becomes U+FFFD, one for each maximal part that began
/// well (Unicode's recommended practice).
std::wstring widen(std::string_view text);
/// A lone surrogate becomes U+FFFD.
std::string narrow(std::wstring_view text);

} // namespace shell
