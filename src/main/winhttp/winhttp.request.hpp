#pragma once

#include "main/winhttp/winhttp.handles.hpp"

#include "shell/result.hpp"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace orvela {

/// One request of an asynchronous WinHTTP session, driven one step at a
/// time from the fetching thread. Each step waits for its completion until
/// a deadline at most; dropping the request closes its handle, which
/// abandons whatever is still pending. Errors have kind network.
class AsyncRequest {
public:
    using Clock = std::chrono::steady_clock;

    /// Opens an https GET of `object` (path and query, sent as they are) on
    /// `connection`, accepting "*/*".
    static shell::Result<AsyncRequest> open(HINTERNET connection, const std::wstring& object);

    shell::Result<void> send(Clock::time_point deadline);
    /// Until the response's status line and headers are in.
    shell::Result<void> receive(Clock::time_point deadline);
    /// The next piece of the body; empty at its end. Valid until the next call.
    shell::Result<std::string_view> read(Clock::time_point deadline);

    HINTERNET handle() const { return m_handle.get(); }

    struct Events;

private:
    AsyncRequest(std::shared_ptr<Events> events, WinHttpHandle handle, DWORD_PTR context);

    // Declared first so that it outlives the handle's closing.
    std::shared_ptr<Events> m_events;
    WinHttpHandle m_handle;
    DWORD_PTR m_context;
};

/// The status callback that an asynchronous session must carry before it
/// opens a request (WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS and _HANDLES).
void CALLBACK on_request_status(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID info, DWORD length);

} // namespace orvela
