#pragma once

#include "shell/site_in_view.hpp"
#include "shell/win32/win32.handles.hpp"

#include <windows.h>

#include <functional>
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

    /// `back_caption` names the button; `tab_out` runs when Tab
    /// (`backwards`: Shift+Tab) is pressed on it.
    SiteBarView(HWND parent, const std::string& back_caption, std::function<void(bool backwards)> tab_out);
    ~SiteBarView();
    SiteBarView(const SiteBarView&) = delete;
    SiteBarView& operator=(const SiteBarView&) = delete;

    void show(const std::optional<SiteBar>& bar);
    /// Lays the strip out at the top of `client`; the height it takes, 0
    /// while hidden.
    int place(const RECT& client, UINT dpi);
    /// The height the strip takes at `dpi`, 0 while hidden.
    int height(UINT dpi) const;
    /// Gives the button the keyboard; false while it is hidden.
    bool focus_button();
    /// What the button loads; empty while it has nowhere to go.
    const std::string& back_to() const { return m_back_to; }

private:
    static LRESULT CALLBACK button_proc(HWND button, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                        DWORD_PTR self);
    void use_font(UINT dpi);

    std::function<void(bool backwards)> m_tab_out;

    // Children of the window, which destroys them.
    HWND m_site = nullptr;
    HWND m_back = nullptr;
    FontHandle m_font;
    UINT m_font_dpi = 0;
    bool m_shown = false;
    std::string m_back_to;
};

} // namespace shell::win32
