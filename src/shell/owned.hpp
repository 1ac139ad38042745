#pragma once

#include <memory>

namespace shell {

/// Frees a handle with its own release function.
template <typename T, auto release>
struct Release {
    void operator()(T* handle) const { release(handle); }
};

/// One owner for a handle of a C API: the backends' GLib objects, Windows
/// handles and task-memory strings alike.
template <typename T, auto release>
using Owned = std::unique_ptr<T, Release<T, release>>;

} // namespace shell
