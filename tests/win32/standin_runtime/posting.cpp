#include "posting.hpp"

#include <memory>

namespace standin {
namespace {

using Task = std::function<void()>;
constexpr UINT run_task = WM_APP + 1;
constexpr wchar_t poster_class[] = L"OrvelaStandinPoster";

LRESULT CALLBACK poster_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == run_task) {
        std::unique_ptr<Task> task(reinterpret_cast<Task*>(lparam));
        (*task)();
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

HWND poster_of_this_thread() {
    // One message-only window per thread that asked for a callback.
    thread_local HWND poster = nullptr;
    if (poster != nullptr) return poster;
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = poster_procedure;
    window_class.hInstance = this_module();
    window_class.lpszClassName = poster_class;
    RegisterClassW(&window_class); // fails harmlessly once registered
    poster = CreateWindowExW(0, poster_class, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, this_module(), nullptr);
    return poster;
}

} // namespace

HINSTANCE this_module() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&poster_procedure), &module);
    return module;
}

bool post_to_this_thread(std::function<void()> task) {
    HWND poster = poster_of_this_thread();
    if (poster == nullptr) return false;
    auto owned = std::make_unique<Task>(std::move(task));
    if (!PostMessageW(poster, run_task, 0, reinterpret_cast<LPARAM>(owned.get()))) return false;
    owned.release();
    return true;
}

} // namespace standin
