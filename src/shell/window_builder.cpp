#include "shell/window_builder.hpp"

#include "shell/app.hpp"
#include "shell/detail/app_state.hpp"

#include <cassert>

namespace shell {

WindowBuilder::WindowBuilder(App& app, std::string label, Url url) : m_app(app) {
    m_description.label = std::move(label);
    m_description.url = std::move(url);
}

WindowBuilder& WindowBuilder::title(std::string title) {
    m_description.title = std::move(title);
    return *this;
}

WindowBuilder& WindowBuilder::inner_size(int width, int height) {
    m_description.inner_size = {width, height};
    return *this;
}

WindowBuilder& WindowBuilder::min_inner_size(int width, int height) {
    m_description.min_inner_size = Size{width, height};
    return *this;
}

WindowBuilder& WindowBuilder::maximized(bool maximized) {
    m_description.maximized = maximized;
    return *this;
}

WindowBuilder& WindowBuilder::centered() {
    m_description.centered = true;
    return *this;
}

WindowBuilder& WindowBuilder::when_view_exists(std::function<void()> hook) {
    m_description.when_view_exists = std::move(hook);
    return *this;
}

Result<Window*> WindowBuilder::build() {
    detail::AppState& state = *m_app.m_state;
    assert(state.on_ui_thread());
    const std::string& label = m_description.label;
    if (state.windows.contains(label))
        return Error{ErrorKind::window, "a window labelled \"" + label + "\" already exists"};
    auto native = detail::create_native_window(*state.native, m_description);
    if (!native) return native.error();
    return &state.add_window(std::make_unique<Window>(label, std::move(native).value(), m_description.url));
}

} // namespace shell
