#pragma once
// What the engine does with a page's request before and after the client's
// WebResourceRequested handlers see it: the filters that decide whether they
// see it at all, the Origin and Content-Length headers it sets, the custom
// schemes' allowed origins, and CORS on the answer.

#include "com.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace standin {

class WebView;

struct CustomScheme {
    std::wstring name;
    bool authority = false;
    std::vector<std::wstring> allowed_origins;
};
using CustomSchemes = std::vector<CustomScheme>;

// The registrations in the environment's options; none without ICoreWebView2EnvironmentOptions4.
CustomSchemes custom_schemes(ICoreWebView2EnvironmentOptions* options);

// The origin of `uri` as the engine computes it, "null" for an opaque one.
std::wstring origin_of(const std::wstring& uri, const CustomSchemes& schemes);

// The filters added through AddWebResourceRequestedFilter (no source kinds)
// and AddWebResourceRequestedFilterWithRequestSourceKinds.
class ResourceFilters {
public:
    using Kinds = COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS;
    HRESULT add(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context, std::optional<Kinds> kinds);
    HRESULT remove(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context, std::optional<Kinds> kinds);
    // `main_frame_or_same_origin`: from the main frame's document, or one of its origin.
    bool match(const std::wstring& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context, Kinds source,
               bool main_frame_or_same_origin) const;

private:
    struct Filter {
        std::wstring uri;
        COREWEBVIEW2_WEB_RESOURCE_CONTEXT context;
        std::optional<Kinds> kinds; // none: the deprecated call's
    };
    std::vector<Filter> m_filters;
};

// A request a page makes.
struct PageRequest {
    std::wstring method = L"GET";
    std::wstring uri;
    // The address of the document (or worker script) that asks; empty: the main frame's document.
    std::wstring from;
    COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS source = COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT;
    COREWEBVIEW2_WEB_RESOURCE_CONTEXT context = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FETCH;
    std::string body;
    bool unsized = false; // a streamed body: no Content-Length
};

// How a request ended, as the page meets it.
struct RequestEnd {
    // Why the engine kept it from the client's handlers ("filter",
    // "allowedOrigins"); empty when they saw it.
    std::string refused;
    std::wstring origin; // the Origin header the engine sent; empty for none
    bool body_read = false;
    int status = 0; // 0: no response was set
    std::wstring headers;
    std::string body;
    bool readable = false; // whether CORS lets the page read the answer
};

// Sends `request` from the view's page; `done` runs once it is answered:
// when the handlers return, or when the last deferral completes.
void send_request(WebView& view, const PageRequest& request, std::function<void(const RequestEnd&)> done);

} // namespace standin
