#include "shell/win32/win32.app.hpp"

namespace shell::detail {

// Each start opens its own window: the runtime shares one profile between
// processes safely.
Instance claim_native_instance(NativeApp&) { return Instance::first; }

} // namespace shell::detail
