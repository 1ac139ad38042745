#pragma once

#include <windows.h>
#include <winhttp.h>

#include <memory>

namespace orvela {

struct WinHttpClose {
    void operator()(HINTERNET handle) const { WinHttpCloseHandle(handle); }
};
/// A session, connection or request handle; closing a request cancels what
/// it has pending.
using WinHttpHandle = std::unique_ptr<void, WinHttpClose>;

} // namespace orvela
