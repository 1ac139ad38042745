#pragma once
// Callbacks reach the client through the calling thread's message queue, as
// the runtime's do: never from inside the call that asked for them.

#include <windows.h>

#include <functional>

namespace standin {

// The stand-in's own module, which owns its window classes.
HINSTANCE this_module();

// Queues `task` for the calling thread's message loop; false if it cannot be queued.
bool post_to_this_thread(std::function<void()> task);

} // namespace standin
