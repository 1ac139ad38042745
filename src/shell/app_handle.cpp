#include "shell/app.hpp"
#include "shell/detail/app_core.hpp"

namespace shell {

namespace detail {

Result<void> Dispatcher::post(std::function<void()> task) {
    std::lock_guard lock(m_mutex);
    if (!m_open) return Error{ErrorKind::loop_ended, "the event loop has ended"};
    enqueue_on_ui_thread(std::move(task));
    return {};
}

void Dispatcher::close() {
    std::lock_guard lock(m_mutex);
    m_open = false;
}

} // namespace detail

Result<void> AppHandle::post(std::function<void()> task) const { return m_core->dispatcher.post(std::move(task)); }

const Context& AppHandle::context() const { return m_core->context; }

const std::vector<std::unique_ptr<Plugin>>& AppHandle::plugins() const { return m_core->plugins; }

} // namespace shell
