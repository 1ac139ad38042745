#pragma once
// What the user does in a view's window, taken as the runtime takes it: the
// DevTools keys, Tab out of the page, Escape from full screen, and clicks.
// Each is logged as an "input" entry with what came of it.

#include <windows.h>

namespace standin {

// Whether the view's window procedure is done with `message`.
bool handle_view_input(HWND view, UINT message, WPARAM wparam);

} // namespace standin
