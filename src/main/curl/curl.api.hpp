#pragma once

#include <curl/curl.h>

#include <memory>
#include <optional>

namespace orvela {

/// The few libcurl functions the update check calls.
struct CurlApi {
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_perform) easy_perform;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
};

/// Loads libcurl on the calling thread. The program does not link it: its
/// TLS and directory libraries take a tenth of the window's start-up to load,
/// and only the update check needs them. Once loaded it stays loaded, as its
/// global state requires. Nothing when it cannot be loaded.
std::optional<CurlApi> load_curl();

struct CurlEasyCleanup {
    decltype(&curl_easy_cleanup) cleanup;
    void operator()(CURL* handle) const { cleanup(handle); }
};
using CurlEasyPtr = std::unique_ptr<CURL, CurlEasyCleanup>;

struct CurlSlistFree {
    decltype(&curl_slist_free_all) free_all;
    void operator()(curl_slist* list) const { free_all(list); }
};
using CurlSlistPtr = std::unique_ptr<curl_slist, CurlSlistFree>;

} // namespace orvela
