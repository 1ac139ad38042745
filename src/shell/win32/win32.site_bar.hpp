#pragma once

#include "shell/site_in_view.hpp"
#include "shell/win32/win32.handles.hpp"

#include <windows.h>

#include <optional>
#include <string>

namespace shell::win32 {

/// The strip above the page that names its site: a text and, where there
/// is a home to go back to, a button; both children of the window, so that
/// the button's clicks reach its procedure.
class SiteBarView {
public:
    /// The button's id in the window's WM_COMMAND.
    static constexpr int back_id = 101;

    /// `back_caption` names the button.
    SiteBarView(HWND parent, const std::string& back_caption);
    SiteBarView(const SiteBarView&) = delete;
    SiteBarView& operator=(const SiteBarView&) = delete;

    void show(const std::optional<SiteBar>& bar);
    /// Lays the strip out at the top of `client`; the height it takes, 0
    /// while hidden.
    int place(const RECT& client, UINT dpi);
    /// What the button loads; empty while it has nowhere to go.
    const std::string& back_to() const { return m_back_to; }

private:
    void use_font(UINT dpi);

    // Children of the window, which destroys them.
    HWND m_site = nullptr;
    HWND m_back = nullptr;
    FontHandle m_font;
    UINT m_font_dpi = 0;
    bool m_shown = false;
    std::string m_back_to;
};

} // namespace shell::win32
