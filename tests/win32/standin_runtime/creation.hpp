#pragma once
// Controller creation as the runtime finishes it: later, through the
// calling thread's queue, or at once with E_ABORT when the parent window is
// destroyed first.

#include "com.hpp"

#include <functional>

namespace standin {

class Controller;

// Makes the controller: its error, or S_OK with `made` set.
using MakeController = std::function<HRESULT(ComRef<Controller>& made)>;

// Answers `handler` once: with what `make` gives, from the queue; or with
// E_ABORT if `parent` is destroyed before. False if nothing can be queued.
bool finish_creation(HWND parent, ComRef<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> handler,
                     MakeController make);

} // namespace standin
