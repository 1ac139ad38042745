#pragma once

#include "shell/win32/win32.handles.hpp"
#include "shell/win32/win32.window.hpp"

#include <optional>
#include <string>

// What the shell decides about where a web view goes: its loads and its
// frames'.
namespace shell::wv2 {

/// Asks the shell before every load of the page or of a frame, cancelling
/// what it refuses, and tells it when the page commits a document. The
/// window's web view is set.
void guard_navigations(detail::NativeWindow& window);

/// The address a navigation or a new window's request asks for.
template <typename Args>
std::optional<std::string> requested_uri(Args* args) {
    LPWSTR uri = nullptr;
    if (FAILED(args->get_Uri(&uri))) return std::nullopt;
    return win32::take_utf8(uri);
}

} // namespace shell::wv2
