#pragma once

#include "shell/result.hpp"
#include "shell/url.hpp"
#include "shell/window.hpp"

#include <functional>
#include <string>

namespace shell {

class App;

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
    /// What to do once the window's web view exists, which may be after
    /// build() has returned (WindowDescription::when_view_exists).
    WindowBuilder& when_view_exists(std::function<void()> hook);

    /// The window, shown, with its web view loading the URL. The App keeps
    /// the window; the pointer is valid until the window closes.
    Result<Window*> build();

private:
    App& m_app;
    WindowDescription m_description;
};

} // namespace shell
