/*
 * Fetches the update reply over WinHTTP, blocking the calling thread while an asynchronous session
 * does the work. One session, with its proxy and TLS settings, serves the whole fetch; each hop
 * opens its own connection and request on it. The loop asks for a URL, reads status and location,
 * and either moves on to the redirect's target or reads the body. A single ReplyBudget travels
 * through all of it and supplies the deadlines and the size limit.
 */
#include "main/update_redirect.hpp"
#include "main/update_transport.hpp"
#include "main/winhttp/winhttp.handles.hpp"
#include "main/winhttp/winhttp.proxy.hpp"
#include "main/winhttp/winhttp.request.hpp"

#include "shell/url.hpp"
#include "shell/utf16.hpp"

#include <charconv>
#include <cstdint>
#include <optional>

namespace orvela {
namespace {

using shell::narrow;
using shell::widen;

using Clock = std::chrono::steady_clock;

shell::Error failed(std::string what) { return shell::Error{shell::ErrorKind::network, std::move(what)}; }

// Call this directly after the call that failed: GetLastError holds only the thread's latest
// error, and a WinHTTP call in between may replace it.
shell::Error failed_call(const char* call) {
    return failed(std::string(call) + " failed with WinHTTP error " + std::to_string(GetLastError()));
}

// No agent: the query carries no user-agent text.
WinHttpHandle open_session(const std::optional<std::string>& proxy) {
    // The argument has three states: an empty string means no proxy at all, other text names the
    // proxy, and nullopt leaves the lookup to WinHTTP.
    if (proxy && proxy->empty())
        return WinHttpHandle(WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                         WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
    // The system has weighed its own exceptions: none are added.
    if (proxy)
        return WinHttpHandle(WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NAMED_PROXY, widen(*proxy).c_str(),
                                         WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
    HINTERNET session = WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                                    WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC);
    // Before Windows 8.1 WinHTTP cannot find the proxy itself: the machine's
    // WinHTTP proxy setting serves.
    if (!session && GetLastError() == ERROR_INVALID_PARAMETER)
        session = WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                              WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC);
    // May hold null; the caller checks for it and reports the error.
    return WinHttpHandle(session);
}

shell::Result<void> configure(HINTERNET session, const UpdateLimits& limits) {
    // Set on the session before any request is opened, because handles inherit the callback when
    // they are created. The HANDLES flag is needed as well: the notice of a handle's closing is
    // what frees the request's context.
    if (WinHttpSetStatusCallback(session, on_request_status,
                                 WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES,
                                 0) == WINHTTP_INVALID_STATUS_CALLBACK)
        return failed_call("WinHttpSetStatusCallback");
    DWORD protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3;
    // Systems that predate TLS 1.3 refuse its flag.
    if (!WinHttpSetOption(session, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols)) {
        // If this fails too, the fetch ends rather than run with the system's default protocols.
        protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
        if (!WinHttpSetOption(session, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols))
            return failed_call("WinHttpSetOption");
    }
    // The phases are kept by the waits below; WinHTTP's own limits only let
    // an abandoned exchange wind down.
    auto phase = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(limits.phase).count());
    if (!WinHttpSetTimeouts(session, phase, phase, phase, phase)) return failed_call("WinHttpSetTimeouts");
    return {};
}

// Asks twice: the first call has no buffer and is expected to fail, leaving the needed size in
// bytes. Any other outcome, such as an absent header, gives nullopt.
std::optional<std::wstring> header_text(HINTERNET request, DWORD query) {
    DWORD size = 0;
    WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                        WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return std::nullopt;
    std::wstring value(size / sizeof(wchar_t), L'\0');
    if (!WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &size,
                             WINHTTP_NO_HEADER_INDEX))
        return std::nullopt;
    // The first size counts the terminating null, the second does not. "12345" needs 12 bytes, so
    // the string starts with 6 characters; the second call reports 10 bytes and the string shrinks
    // to 5.
    value.resize(size / sizeof(wchar_t));
    return value;
}

shell::Result<DWORD> status_of(HINTERNET request) {
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
        return failed_call("WinHttpQueryHeaders");
    return status;
}

// The body's length as the headers declare it; nothing when they do not,
// or the most a number holds when it is too large for one.
std::optional<std::uint64_t> declared_length(HINTERNET request) {
    auto text = header_text(request, WINHTTP_QUERY_CONTENT_LENGTH);
    if (!text) return std::nullopt;
    std::string digits = narrow(*text);
    std::uint64_t length = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), length);
    // A number too large to hold must still count as declared, so that it fails the size check
    // instead of passing for a missing length.
    if (error == std::errc::result_out_of_range) return UINT64_MAX;
    if (error != std::errc{}) return std::nullopt;
    return length;
}

// The members' order matters: the request is destroyed first, so its handle closes before that of
// the connection it was opened on.
struct Hop {
    WinHttpHandle connection;
    AsyncRequest request;
};

// Sends the GET of `url` and waits for its response's headers.
shell::Result<Hop> ask(HINTERNET session, const std::string& url, Clock::time_point deadline) {
    auto parsed = shell::parse_url(url);
    if (!parsed || parsed.value().scheme != "https") return failed("not an https URL");
    const shell::Url& target = parsed.value();
    std::string object = target.path.empty() ? "/" : target.path;
    if (target.query) object += "?" + *target.query;
    WinHttpHandle connection(WinHttpConnect(session, widen(target.host).c_str(), target.port.value_or(443), 0));
    if (!connection) return failed_call("WinHttpConnect");
    auto request = AsyncRequest::open(connection.get(), widen(object));
    if (!request) return request.error();
    // Both steps share one deadline, so time spent on sending is taken from the wait for the
    // headers.
    if (auto sent = request.value().send(deadline); !sent) return sent.error();
    if (auto received = request.value().receive(deadline); !received) return received.error();
    // Moving the request is harmless to pending callbacks: their context points to a separately
    // allocated holder, not to the AsyncRequest.
    return Hop{std::move(connection), std::move(request).value()};
}

// The final response's body, within the budget's phase.
shell::Result<UpdateReply> read_body(AsyncRequest& request, ReplyBudget budget) {
    // A declared length above the limit fails before the body is read.
    auto declared = declared_length(request.handle());
    if (declared && *declared > budget.limits().reply_bytes) return failed("the reply is too large");
    std::uint64_t received = 0;
    for (;;) {
        // The deadline is for the body as a whole and is not extended by a piece that arrives. The
        // piece is a view into the request's buffer, so it goes to the budget before the next read
        // overwrites it.
        auto piece = request.read(budget.deadline());
        if (!piece) return piece.error();
        if (piece.value().empty()) break;
        if (!budget.take_body(piece.value())) return failed("the reply is too large");
        received += piece.value().size();
    }
    // WinHTTP takes a connection that closes early for the body's end.
    if (declared && received < *declared) return failed("the reply ended early");
    return std::move(budget).reply();
}

} // namespace

shell::Result<UpdateReply> fetch_update_reply(UpdateRequest request) {
    // A list without a usable entry ends up like no list: WinHTTP looks the proxy up. The choice
    // is made once, for the first URL, and holds for the redirects too.
    std::optional<std::string> proxy = request.proxies ? winhttp_proxy(*request.proxies) : std::nullopt;
    WinHttpHandle session = open_session(proxy);
    if (!session) return failed_call("WinHttpOpen");
    // Reads the limits from request.budget, so it has to come before the move below.
    if (auto configured = configure(session.get(), request.budget.limits()); !configured) return configured.error();

    ReplyBudget budget = std::move(request.budget);
    std::string url = std::move(request.url);
    // Counts the redirects already followed. With a maximum of 10, the tenth is followed while the
    // count is 9, and an eleventh finds it at 10 and fails.
    for (int redirects = 0;; ++redirects) {
        auto hop = ask(session.get(), url, budget.deadline());
        if (!hop) return hop.error();
        HINTERNET response = hop.value().request.handle();
        budget.response_begins();
        auto status = status_of(response);
        if (!status) return status.error();
        // Both are required: a redirect status without a location is a final response, and so is a
        // location with another status.
        if (auto location = header_text(response, WINHTTP_QUERY_LOCATION);
            location && follows_redirect(static_cast<long>(status.value()))) {
            if (redirects == max_update_redirects) return failed("too many redirects");
            auto next = redirect_target(url, narrow(*location));
            if (!next) return next.error();
            url = std::move(next).value();
            continue;
        }
        // Reached only by the response that is kept, so a redirect does not start the body's
        // phase.
        budget.final_headers_in(Clock::now());
        return read_body(hop.value().request, std::move(budget));
    }
}

} // namespace orvela
