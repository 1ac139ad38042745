#pragma once

#include "shell/owned.hpp"
#include "shell/result.hpp"

#include <windows.h>

#include <objbase.h>

#include <memory>
#include <string>
#include <type_traits>

// One owner for every Windows handle (shell::Owned), or a small class where a
// pair of calls opens and closes something.
namespace shell::win32 {

using shell::Owned;

/// A window of ours. One that the system destroys first (WM_DESTROY) is
/// released from its owner, not destroyed again.
using WindowHandle = Owned<std::remove_pointer_t<HWND>, DestroyWindow>;
using FontHandle = Owned<std::remove_pointer_t<HFONT>, DeleteObject>;
using IconHandle = Owned<std::remove_pointer_t<HICON>, DestroyIcon>;
/// A string from COM's task allocator, as the runtime and the shell's
/// folder functions return them.
using TaskString = Owned<wchar_t, CoTaskMemFree>;

/// Takes a string that its caller was to free with CoTaskMemFree and gives
/// it as UTF-8; empty for null.
std::string take_utf8(LPWSTR text);

/// The calling thread's single-threaded COM apartment, left as the object
/// goes.
class ComApartment {
public:
    static Result<ComApartment> enter();
    ComApartment(ComApartment&& other) noexcept;
    ComApartment& operator=(ComApartment&&) = delete;
    ~ComApartment();

private:
    ComApartment() = default;
    bool m_entered = true;
};

/// A window class of the module, unregistered as the object goes, after
/// its windows; its icons, if any, are its own and go with it.
class WindowClass {
public:
    /// Fails with `kind`, the kind of what the class is for.
    static Result<WindowClass> register_class(const WNDCLASSEXW& description, ErrorKind kind);
    WindowClass(WindowClass&& other) noexcept;
    WindowClass& operator=(WindowClass&&) = delete;
    ~WindowClass();

    /// For CreateWindowExW.
    LPCWSTR name() const { return MAKEINTATOM(m_atom); }

private:
    WindowClass(ATOM atom, HINSTANCE instance, IconHandle icon, IconHandle small_icon);

    ATOM m_atom = 0;
    HINSTANCE m_instance = nullptr;
    IconHandle m_icon;
    IconHandle m_small_icon;
};

} // namespace shell::win32
