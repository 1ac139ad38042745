#pragma once

#include "shell/detail/platform.hpp"
#include "shell/download_rules.hpp"
#include "shell/geometry.hpp"
#include "shell/page_recovery.hpp"
#include "shell/result.hpp"
#include "shell/url.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace shell {

struct WindowDescription {
    std::string label;
    Url url;
    std::string title;
    Size inner_size{800, 600};
    std::optional<Size> min_inner_size;
    bool maximized = false;
    bool centered = false;
    /// Runs once, on the UI thread, when the web view exists and has been
    /// asked for the URL; never when it cannot be made.
    std::function<void()> when_view_exists;
};

/// Who asked for a window: the program, or a page (window.open).
enum class OpenedBy { program, page };

/// A top-level window whose whole content is a web view, labelled as its
/// web view. Owned by the App; UI thread only.
class Window {
public:
    /// A window that the program opened at `home`; it saves downloads only
    /// from pages of the origin of `home`.
    Window(std::string label, detail::NativeWindowPtr native, const Url& home);
    /// A window that the page of window `opener` opened; it saves nothing.
    Window(std::string label, detail::NativeWindowPtr native, std::string opener);
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const std::string& label() const { return m_label; }
    /// Windows that pages open do not keep the program running.
    OpenedBy opened_by() const { return m_opener ? OpenedBy::page : OpenedBy::program; }
    /// The label of the window whose page opened this one, if a page did.
    const std::optional<std::string>& opener() const { return m_opener; }
    /// Where the program opened the window; none for windows that pages open.
    const std::optional<Url>& home() const { return m_home; }
    /// The backend's side of the window.
    detail::NativeWindow& native() const { return *m_native; }
    /// What decides which downloads its page may start.
    PageDownloads& downloads() { return m_downloads; }
    const PageDownloads& downloads() const { return m_downloads; }
    /// How often its page's process has died of late.
    PageDeaths& page_deaths() { return m_page_deaths; }

private:
    std::string m_label;
    detail::NativeWindowPtr m_native;
    std::optional<std::string> m_opener;
    std::optional<Url> m_home;
    PageDownloads m_downloads;
    PageDeaths m_page_deaths;
};

} // namespace shell
