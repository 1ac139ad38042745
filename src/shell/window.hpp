#pragma once

#include "shell/app.hpp"
#include "shell/detail/platform.hpp"
#include "shell/geometry.hpp"
#include "shell/url.hpp"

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
};

/// Who asked for a window: the program, or a page (window.open).
enum class OpenedBy { program, page };

/// A top-level window whose whole content is a web view, labelled as its
/// web view. Owned by the App; UI thread only.
class Window {
public:
    Window(std::string label, detail::NativeWindowPtr native, OpenedBy opened_by = OpenedBy::program);
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const std::string& label() const { return m_label; }
    /// Windows that pages open do not keep the program running.
    OpenedBy opened_by() const { return m_opened_by; }
    /// The backend's side of the window.
    detail::NativeWindow& native() const { return *m_native; }

private:
    std::string m_label;
    detail::NativeWindowPtr m_native;
    OpenedBy m_opened_by;
};

/// Describes a web-view window step by step, then builds it. UI thread only.
class WindowBuilder {
public:
    WindowBuilder(App& app, std::string label, Url url);

    WindowBuilder& title(std::string title);
    WindowBuilder& inner_size(int width, int height);
    WindowBuilder& min_inner_size(int width, int height);
    WindowBuilder& maximized(bool maximized);
    /// Places the window (its restored size, when maximized) in the middle of
    /// the primary monitor's work area.
    WindowBuilder& centered();

    /// The window, shown, with its web view loading the URL. The App keeps
    /// the window; the pointer is valid until the window closes.
    Result<Window*> build();

private:
    App& m_app;
    WindowDescription m_description;
};

} // namespace shell
