#include "shell/thread.hpp"

#include "shell/utf16.hpp"
#include "shell/win32/win32.text.hpp"

#include <windows.h>

namespace shell {
namespace {

DWORD WINAPI run_task(void* data) {
    // The task is noexcept by contract of the caller.
    (*static_cast<std::function<void()>*>(data))();
    return 0;
}

} // namespace

Result<void> run_on_thread_with_stack(std::size_t stack_size, std::function<void()> task) {
    // A reservation, so the stack is that size rather than the image's default.
    HANDLE thread = CreateThread(nullptr, stack_size, run_task, &task, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!thread) return Error{ErrorKind::thread, win32::system_message(GetLastError())};
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return {};
}

void name_this_thread(const char* name) {
    // Looked up, not linked: older systems and import libraries lack it.
    using Describe = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    auto* found = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription");
    if (!found) return;
    auto describe = reinterpret_cast<Describe>(reinterpret_cast<void*>(found));
    (void)describe(GetCurrentThread(), widen(name).c_str());
}

} // namespace shell
