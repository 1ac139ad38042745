#include "shell/win32/win32.handles.hpp"

#include "shell/utf16.hpp"
#include "shell/win32/win32.text.hpp"

#include <utility>

namespace shell::win32 {

std::string take_utf8(LPWSTR text) {
    TaskString owned(text);
    return text ? narrow(text) : std::string();
}

Result<ComApartment> ComApartment::enter() {
    // S_FALSE, an apartment entered before, is left as often as entered.
    if (HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); FAILED(hr))
        return Error{ErrorKind::display, "cannot initialise COM: " + system_message(static_cast<DWORD>(hr))};
    return ComApartment();
}

ComApartment::ComApartment(ComApartment&& other) noexcept : m_entered(std::exchange(other.m_entered, false)) {}

ComApartment::~ComApartment() {
    if (m_entered) CoUninitialize();
}

Result<WindowClass> WindowClass::register_class(const WNDCLASSEXW& description, ErrorKind kind) {
    IconHandle icon(description.hIcon);
    IconHandle small_icon(description.hIconSm);
    ATOM atom = RegisterClassExW(&description);
    if (!atom) return Error{kind, "cannot register the window class: " + system_message(GetLastError())};
    return WindowClass(atom, description.hInstance, std::move(icon), std::move(small_icon));
}

WindowClass::WindowClass(ATOM atom, HINSTANCE instance, IconHandle icon, IconHandle small_icon)
    : m_atom(atom), m_instance(instance), m_icon(std::move(icon)), m_small_icon(std::move(small_icon)) {}

WindowClass::WindowClass(WindowClass&& other) noexcept
    : m_atom(std::exchange(other.m_atom, 0)), m_instance(other.m_instance), m_icon(std::move(other.m_icon)),
      m_small_icon(std::move(other.m_small_icon)) {}

WindowClass::~WindowClass() {
    if (m_atom) UnregisterClassW(MAKEINTATOM(m_atom), m_instance);
}

} // namespace shell::win32
