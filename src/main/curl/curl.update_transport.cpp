#include "main/curl/curl.api.hpp"
#include "main/curl/curl.proxy.hpp"
#include "main/update_headers.hpp"
#include "main/update_redirect.hpp"
#include "main/update_transport.hpp"

#include <exception>
#include <string_view>

namespace orvela {
namespace {

using Clock = std::chrono::steady_clock;

struct Exchange {
    ReplyBudget budget;
    ReplyHeaders headers{};
};

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    switch (exchange.headers.take(std::string_view(data, size * count))) {
    case ReplyHeaders::Step::response_begins: exchange.budget.response_begins(); break;
    case ReplyHeaders::Step::final_headers_in: exchange.budget.final_headers_in(Clock::now()); break;
    case ReplyHeaders::Step::none: break;
    }
    return size * count;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    try {
        // A short count makes curl end the transfer with a write error.
        bool taken = static_cast<Exchange*>(user)->budget.take_body(std::string_view(data, size * count));
        return taken ? size * count : 0;
    } catch (const std::exception&) {
        return 0; // curl ends the transfer with a write error
    }
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const Exchange*>(user)->budget.expired(Clock::now()) ? 1 : 0;
}

shell::Error failed(std::string reason) { return shell::Error{shell::ErrorKind::network, std::move(reason)}; }

} // namespace

shell::Result<UpdateReply> fetch_update_reply(UpdateRequest request) {
    auto api = load_curl();
    if (!api) return failed("libcurl cannot be loaded");
    if (api->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return failed("libcurl cannot be initialised");
    CurlEasyPtr curl(api->easy_init(), CurlEasyCleanup{api->easy_cleanup});
    // The accept header replaces curl's own; curl sends no user agent,
    // cookie or encoding header unless asked to.
    CurlSlistPtr headers(api->slist_append(nullptr, "Accept: */*"), CurlSlistFree{api->slist_free_all});
    if (!curl || !headers) return failed("the HTTP client cannot be made");

    std::optional<std::string> proxy = request.proxies ? curl_proxy(*request.proxies) : std::nullopt;
    const std::size_t reply_bytes = request.budget.limits().reply_bytes;
    Exchange exchange{std::move(request.budget)};
    CURL* h = curl.get();
    auto set = [&](CURLoption option, auto value) { return api->easy_setopt(h, option, value); };
    bool configured =
        set(CURLOPT_URL, request.url.c_str()) == CURLE_OK && set(CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK &&
        // A plain-text hop would let anyone on the path forge the offer.
        set(CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK && set(CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
        set(CURLOPT_MAXREDIRS, long{max_update_redirects}) == CURLE_OK && set(CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
        set(CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
        set(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2)) == CURLE_OK &&
        // A declared length above the limit fails before the body is read.
        set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(reply_bytes)) == CURLE_OK &&
        set(CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK && set(CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
        set(CURLOPT_HEADERFUNCTION, on_header) == CURLE_OK && set(CURLOPT_HEADERDATA, &exchange) == CURLE_OK &&
        set(CURLOPT_WRITEFUNCTION, on_body) == CURLE_OK && set(CURLOPT_WRITEDATA, &exchange) == CURLE_OK &&
        set(CURLOPT_NOPROGRESS, 0L) == CURLE_OK && set(CURLOPT_XFERINFOFUNCTION, on_progress) == CURLE_OK &&
        set(CURLOPT_XFERINFODATA, &exchange) == CURLE_OK;
    // The system's answer is final, "none" too: it has weighed its own
    // exceptions, and the environment must not overrule it.
    if (proxy)
        configured =
            configured && set(CURLOPT_PROXY, proxy->c_str()) == CURLE_OK && set(CURLOPT_NOPROXY, "") == CURLE_OK;
    if (!configured) return failed("the HTTP client does not take its settings");
    if (CURLcode code = api->easy_perform(h); code != CURLE_OK) return failed(api->easy_strerror(code));
    return std::move(exchange.budget).reply();
}

} // namespace orvela
