#pragma once

#include <glib-object.h>

#include <memory>

namespace shell::gtk {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

/// One owned reference to a GObject.
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

/// Takes a reference that the caller already owns (a "transfer full" return).
template <typename T>
GObjectPtr<T> adopt(T* object) {
    return GObjectPtr<T>(object);
}

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFree>;

} // namespace shell::gtk
