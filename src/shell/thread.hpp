#pragma once

#include "shell/result.hpp"

#include <cstddef>
#include <functional>

namespace shell {

/// Runs `task` on a new thread whose stack is exactly `stack_size` bytes and
/// waits for it to finish. Fails with kind thread, carrying the system's
/// error, when the thread cannot be created.
Result<void> run_on_thread_with_stack(std::size_t stack_size, std::function<void()> task);

/// Names the calling thread as debuggers and process listings show it; Linux
/// keeps the first 15 bytes. Where the system cannot, the thread stays unnamed.
void name_this_thread(const char* name);

} // namespace shell
