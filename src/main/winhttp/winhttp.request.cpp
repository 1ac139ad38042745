#include "main/winhttp/winhttp.request.hpp"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace orvela {

// What the callbacks hand the fetching thread. WinHTTP keeps a reference of
// its own as the request's context until the handle closes, so a callback
// that comes after the fetch gave up finds it still there; so does a read
// that completes into the buffer late.
struct AsyncRequest::Events {
    struct Completion {
        DWORD status;
        DWORD value; // bytes available or read, or the error
    };
    std::mutex mutex;
    std::condition_variable arrived;
    std::optional<Completion> completion;
    std::array<char, 16384> buffer{};
};

namespace {

using Events = AsyncRequest::Events;
using Holder = std::shared_ptr<Events>;

shell::Error failed(std::string what) { return shell::Error{shell::ErrorKind::network, std::move(what)}; }

shell::Error failed_call(const char* call, DWORD error) {
    return failed(std::string(call) + " failed with WinHTTP error " + std::to_string(error));
}

// The value of the completion `expected`, once it has come.
shell::Result<DWORD> await(Events& events, DWORD expected, AsyncRequest::Clock::time_point deadline) {
    std::unique_lock lock(events.mutex);
    if (!events.arrived.wait_until(lock, deadline, [&] { return events.completion.has_value(); }))
        return failed("the server did not answer in time");
    auto completion = *events.completion;
    events.completion.reset();
    if (completion.status == WINHTTP_CALLBACK_STATUS_REQUEST_ERROR)
        return failed("the exchange failed with WinHTTP error " + std::to_string(completion.value));
    if (completion.status != expected) return failed("WinHTTP reported an unexpected step");
    return completion.value;
}

} // namespace

void CALLBACK on_request_status(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD length) {
    // Connections and the session carry no context, nor a request before it has one.
    if (context == 0) return;
    // WinHTTP carries the context as an integer.
    auto* holder = reinterpret_cast<Holder*>(context); // NOLINT(performance-no-int-to-ptr)
    if (status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) {
        delete holder;
        return;
    }
    DWORD value = 0;
    switch (status) {
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE: break;
    case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE: value = *static_cast<const DWORD*>(info); break;
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE: value = length; break;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR: value = static_cast<const WINHTTP_ASYNC_RESULT*>(info)->dwError; break;
    default: return;
    }
    try {
        Events& events = **holder;
        {
            std::lock_guard lock(events.mutex);
            events.completion = Events::Completion{status, value};
        }
        events.arrived.notify_one();
    } catch (...) {
        // Nothing may cross into WinHTTP; the fetch then runs out of time.
    }
}

AsyncRequest::AsyncRequest(std::shared_ptr<Events> events, WinHttpHandle handle, DWORD_PTR context)
    : m_events(std::move(events)), m_handle(std::move(handle)), m_context(context) {}

shell::Result<AsyncRequest> AsyncRequest::open(HINTERNET connection, const std::wstring& object) {
    const wchar_t* accept[] = {L"*/*", nullptr};
    // The path is the one the query names: WinHTTP must not re-escape it.
    WinHttpHandle handle(WinHttpOpenRequest(connection, L"GET", object.c_str(), nullptr, WINHTTP_NO_REFERER, accept,
                                            WINHTTP_FLAG_SECURE | WINHTTP_FLAG_ESCAPE_DISABLE));
    if (!handle) return failed_call("WinHttpOpenRequest", GetLastError());
    // The transport follows redirects itself, to check and count them;
    // cookies and credentials are never sent.
    DWORD disabled = WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_AUTHENTICATION;
    if (!WinHttpSetOption(handle.get(), WINHTTP_OPTION_DISABLE_FEATURE, &disabled, sizeof disabled))
        return failed_call("WinHttpSetOption", GetLastError());
    auto events = std::make_shared<Events>();
    auto* holder = new Holder(events);
    auto context = reinterpret_cast<DWORD_PTR>(holder);
    if (!WinHttpSetOption(handle.get(), WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context)) {
        DWORD error = GetLastError();
        delete holder;
        return failed_call("WinHttpSetOption", error);
    }
    // From here the callback for the handle's closing frees the holder.
    return AsyncRequest(std::move(events), std::move(handle), context);
}

shell::Result<void> AsyncRequest::send(Clock::time_point deadline) {
    // The context passed here replaces the handle's own, so it is the same.
    if (!WinHttpSendRequest(handle(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, m_context))
        return failed_call("WinHttpSendRequest", GetLastError());
    auto sent = await(*m_events, WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE, deadline);
    if (!sent) return sent.error();
    return {};
}

shell::Result<void> AsyncRequest::receive(Clock::time_point deadline) {
    if (!WinHttpReceiveResponse(handle(), nullptr)) return failed_call("WinHttpReceiveResponse", GetLastError());
    auto received = await(*m_events, WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE, deadline);
    if (!received) return received.error();
    return {};
}

shell::Result<std::string_view> AsyncRequest::read(Clock::time_point deadline) {
    if (!WinHttpQueryDataAvailable(handle(), nullptr)) return failed_call("WinHttpQueryDataAvailable", GetLastError());
    auto available = await(*m_events, WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE, deadline);
    if (!available) return available.error();
    if (available.value() == 0) return std::string_view{};
    DWORD wanted = std::min<DWORD>(available.value(), static_cast<DWORD>(m_events->buffer.size()));
    if (!WinHttpReadData(handle(), m_events->buffer.data(), wanted, nullptr))
        return failed_call("WinHttpReadData", GetLastError());
    auto read = await(*m_events, WINHTTP_CALLBACK_STATUS_READ_COMPLETE, deadline);
    if (!read) return read.error();
    return std::string_view(m_events->buffer.data(), read.value());
}

} // namespace orvela
