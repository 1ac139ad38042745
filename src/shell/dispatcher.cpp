#include "shell/detail/app_core.hpp"
#include "shell/detail/platform.hpp"
#include "shell/exit.hpp"

#include <exception>
#include <string>

namespace shell::detail {

void Dispatcher::attach(NativeApp& app) {
    std::lock_guard lock(m_mutex);
    m_target = &app;
}

Result<void> Dispatcher::post(std::function<void()> task) {
    std::lock_guard lock(m_mutex);
    if (!m_target) return Error{ErrorKind::loop_ended, "the event loop has ended"};
    enqueue_native_task(*m_target, [task = std::move(task)]() {
        try {
            task();
        } catch (const std::exception& error) {
            exit_with_report(std::string("task on the UI thread failed: ") + error.what());
        }
    });
    return {};
}

void Dispatcher::close() {
    std::lock_guard lock(m_mutex);
    m_target = nullptr;
}

} // namespace shell::detail
