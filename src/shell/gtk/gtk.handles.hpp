#pragma once

#include "shell/owned.hpp"

#include <glib-object.h>

#include <memory>

// One owner for every GLib handle (shell::Owned).
namespace shell::gtk {

using shell::Owned;

/// One owned reference to a GObject.
template <typename T>
using GObjectPtr = Owned<T, g_object_unref>;

/// Takes a reference that the caller already owns (a "transfer full" return).
template <typename T>
GObjectPtr<T> adopt(T* object) {
    return GObjectPtr<T>(object);
}

/// Adds an owned reference to a borrowed object ("transfer none").
template <typename T>
GObjectPtr<T> retain(T* object) {
    if (object) g_object_ref(object);
    return GObjectPtr<T>(object);
}

using GBytesPtr = Owned<GBytes, g_bytes_unref>;
using GVariantPtr = Owned<GVariant, g_variant_unref>;
using GErrorPtr = Owned<GError, g_error_free>;
using GSourcePtr = Owned<GSource, g_source_unref>;
using GMainContextPtr = Owned<GMainContext, g_main_context_unref>;
using GCharPtr = Owned<gchar, g_free>;
/// A NULL-terminated array of strings, freed with its strings.
using GStrvPtr = Owned<gchar*, g_strfreev>;

/// Hands a GError** out-parameter to a call and gives what it stored to
/// `owner` when the call's full expression ends:
/// `if (!g_file_delete(file, nullptr, out(error))) use(error->message);`
class OutError {
public:
    explicit OutError(GErrorPtr& owner) : m_owner(owner) {}
    OutError(const OutError&) = delete;
    OutError& operator=(const OutError&) = delete;
    ~OutError() { m_owner.reset(m_error); }
    operator GError**() { return &m_error; }

private:
    GErrorPtr& m_owner;
    GError* m_error = nullptr;
};

inline OutError out(GErrorPtr& owner) { return OutError(owner); }

} // namespace shell::gtk
