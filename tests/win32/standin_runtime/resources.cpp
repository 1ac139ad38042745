#include "resources.hpp"

#include "pages.hpp"
#include "runtime.hpp"

#include <shlwapi.h>

#include <cwctype>
#include <memory>
#include <utility>

namespace standin {
namespace {

std::wstring lower(std::wstring text) {
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// `*` matches any run of characters; `?` one character, or at most one where
// `optional_one` (the allowed origins' reading); a backslash escapes either.
bool wildcard(const wchar_t* pattern, const wchar_t* text, bool optional_one) {
    if (*pattern == L'\0') return *text == L'\0';
    if (*pattern == L'*')
        return wildcard(pattern + 1, text, optional_one) || (*text && wildcard(pattern, text + 1, optional_one));
    if (*pattern == L'?') {
        if (optional_one && wildcard(pattern + 1, text, optional_one)) return true;
        return *text && wildcard(pattern + 1, text + 1, optional_one);
    }
    if (*pattern == L'\\' && (pattern[1] == L'*' || pattern[1] == L'?')) ++pattern;
    return *text == *pattern && wildcard(pattern + 1, text + 1, optional_one);
}

std::wstring scheme_of(const std::wstring& uri) {
    std::size_t colon = uri.find(L':');
    return colon == std::wstring::npos ? std::wstring() : lower(uri.substr(0, colon));
}

const CustomScheme* registered(const std::wstring& uri, const CustomSchemes& schemes) {
    std::wstring scheme = scheme_of(uri);
    for (const CustomScheme& entry : schemes) {
        if (lower(entry.name) == scheme) return &entry;
    }
    return nullptr;
}

// The headers of a response as the client wrote them: "Name: value" lines.
std::wstring header_value(const std::wstring& headers, const wchar_t* name) {
    std::wstring wanted = lower(name) + L":";
    std::size_t at = 0;
    while (at <= headers.size()) {
        std::size_t end = headers.find(L"\r\n", at);
        std::wstring line = headers.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at);
        if (lower(line.substr(0, wanted.size())) == wanted) {
            std::size_t start = line.find_first_not_of(L' ', wanted.size());
            return start == std::wstring::npos ? std::wstring() : line.substr(start);
        }
        if (end == std::wstring::npos) break;
        at = end + 2;
    }
    return {};
}

class RequestHeaders final : public ComObject<ICoreWebView2HttpRequestHeaders, IID_ICoreWebView2HttpRequestHeaders> {
public:
    explicit RequestHeaders(std::vector<std::pair<std::wstring, std::wstring>> headers)
        : ComObject("ICoreWebView2HttpRequestHeaders"), m_headers(std::move(headers)) {}

    HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) override {
        if (name == nullptr || value == nullptr) return E_POINTER;
        for (const auto& [key, text] : m_headers) {
            if (_wcsicmp(key.c_str(), name) == 0) {
                *value = task_string(text.c_str());
                return S_OK;
            }
        }
        *value = nullptr;
        return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    }
    HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* value) override {
        if (name == nullptr || value == nullptr) return E_POINTER;
        *value = FALSE;
        for (const auto& header : m_headers) {
            if (_wcsicmp(header.first.c_str(), name) == 0) *value = TRUE;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetHeaders(LPCWSTR, ICoreWebView2HttpHeadersCollectionIterator**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetHeader(LPCWSTR, LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RemoveHeader(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIterator(ICoreWebView2HttpHeadersCollectionIterator**) override { return E_NOTIMPL; }

private:
    std::vector<std::pair<std::wstring, std::wstring>> m_headers;
};

// The methods of request objects are the client's to call from its
// handlers; they need no log of their own, only the request's end does.
class Request final : public ComObject<ICoreWebView2WebResourceRequest, IID_ICoreWebView2WebResourceRequest> {
public:
    Request(std::wstring method, std::wstring uri, std::string body, ComRef<RequestHeaders> headers)
        : ComObject("ICoreWebView2WebResourceRequest"), m_method(std::move(method)), m_uri(std::move(uri)),
          m_body(std::move(body)), m_headers(std::move(headers)) {}

    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return text(m_uri, uri); }
    HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override { return text(m_method, method); }
    HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR) override { return E_NOTIMPL; }
    bool body_read() const { return m_body_read; }

    HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override {
        if (content == nullptr) return E_POINTER;
        m_body_read = true;
        *content = m_body.empty() ? nullptr
                                  : SHCreateMemStream(reinterpret_cast<const BYTE*>(m_body.data()),
                                                      static_cast<UINT>(m_body.size()));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Content(IStream*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** headers) override {
        if (headers == nullptr) return E_POINTER;
        m_headers->AddRef();
        *headers = m_headers.get();
        return S_OK;
    }

private:
    static HRESULT text(const std::wstring& value, LPWSTR* out) {
        if (out == nullptr) return E_POINTER;
        *out = task_string(value.c_str());
        return S_OK;
    }
    std::wstring m_method;
    std::wstring m_uri;
    std::string m_body;
    ComRef<RequestHeaders> m_headers;
    bool m_body_read = false;
};

// The request's end, reported once it is answered.
class Outcome {
public:
    Outcome(RequestEnd end, std::wstring page_origin, bool same_origin, bool cors,
            std::function<void(const RequestEnd&)> done)
        : m_end(std::move(end)), m_page_origin(std::move(page_origin)), m_same_origin(same_origin), m_cors(cors),
          m_done(std::move(done)) {}
    void finish(const Request& request, ICoreWebView2WebResourceResponse* response) {
        if (!m_done) return;
        m_end.body_read = request.body_read();
        if (response != nullptr) {
            auto* ours = static_cast<Response*>(response);
            m_end.status = ours->status();
            m_end.headers = ours->headers();
            m_end.body = ours->body();
            // "The registered custom schemes also participate in CORS ... The app
            // needs to set the appropriate access headers in its WebResourceRequested
            // event handler to allow CORS requests." No preflight: the bridge's
            // requests are simple ones (a text/plain POST).
            std::wstring allowed = header_value(m_end.headers, L"Access-Control-Allow-Origin");
            m_end.readable = !m_cors || m_same_origin || allowed == L"*" || allowed == m_page_origin;
        }
        std::exchange(m_done, nullptr)(m_end);
    }

private:
    RequestEnd m_end;
    std::wstring m_page_origin;
    bool m_same_origin;
    bool m_cors;
    std::function<void(const RequestEnd&)> m_done;
};

class ResourceArgs;

class Deferral final : public ComObject<ICoreWebView2Deferral, IID_ICoreWebView2Deferral> {
public:
    explicit Deferral(ResourceArgs* args);
    HRESULT STDMETHODCALLTYPE Complete() override;

private:
    ComRef<ResourceArgs> m_args;
};

class ResourceArgs final
    : public ComObject<ICoreWebView2WebResourceRequestedEventArgs, IID_ICoreWebView2WebResourceRequestedEventArgs> {
public:
    ResourceArgs(ComRef<Request> request, std::shared_ptr<Outcome> outcome, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context)
        : ComObject("ICoreWebView2WebResourceRequestedEventArgs"), m_request(std::move(request)),
          m_outcome(std::move(outcome)), m_context(context) {}
    void handlers_returned() {
        m_returned = true;
        if (m_deferrals == 0) m_outcome->finish(*m_request.get(), m_response.get());
    }
    void deferral_completed() {
        if (--m_deferrals == 0 && m_returned) m_outcome->finish(*m_request.get(), m_response.get());
    }

    HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override {
        if (request == nullptr) return E_POINTER;
        m_request->AddRef();
        *request = m_request.get();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** response) override {
        if (response == nullptr) return E_POINTER;
        *response = m_response.get();
        if (*response != nullptr) (*response)->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override {
        m_response = ComRef<ICoreWebView2WebResourceResponse>(response);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override {
        if (deferral == nullptr) return E_POINTER;
        ++m_deferrals;
        *deferral = new Deferral(this);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) override {
        if (context == nullptr) return E_POINTER;
        *context = m_context;
        return S_OK;
    }

private:
    ComRef<Request> m_request;
    std::shared_ptr<Outcome> m_outcome;
    ComRef<ICoreWebView2WebResourceResponse> m_response;
    COREWEBVIEW2_WEB_RESOURCE_CONTEXT m_context;
    int m_deferrals = 0;
    bool m_returned = false;
};

Deferral::Deferral(ResourceArgs* args) : ComObject("ICoreWebView2Deferral"), m_args(args) {}

HRESULT Deferral::Complete() {
    if (!m_args) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    m_args->deferral_completed();
    m_args = ComRef<ResourceArgs>();
    return S_OK;
}

bool sends_origin(const PageRequest& request, bool same_origin) {
    // "No-origin requests are requests that do not have an Origin header, such
    // as link navigations, embedded images ... Note: POST requests always
    // contain an Origin header". A fetch sends it across origins too.
    bool reads = request.method == L"GET" || request.method == L"HEAD";
    if (!reads) return true;
    return request.context == COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FETCH && !same_origin;
}

bool origin_allowed(const std::wstring& origin, const std::wstring& target_origin, const CustomScheme& scheme) {
    // "From any opaque origin (Origin header is null), no cross-origin requests
    // are allowed."
    if (origin == L"null" && target_origin != origin) return false;
    // "The origin of any request (requests that have the Origin header) to the
    // custom scheme URI needs to be in this list." "`?` (matches 0 or 1 character)"
    for (const std::wstring& pattern : scheme.allowed_origins) {
        if (wildcard(pattern.c_str(), origin.c_str(), true)) return true;
    }
    return false;
}

} // namespace

CustomSchemes custom_schemes(ICoreWebView2EnvironmentOptions* options) {
    CustomSchemes schemes;
    ICoreWebView2EnvironmentOptions4* found = nullptr;
    if (options == nullptr ||
        FAILED(options->QueryInterface(IID_ICoreWebView2EnvironmentOptions4, reinterpret_cast<void**>(&found))))
        return schemes;
    auto registrations = ComRef<ICoreWebView2EnvironmentOptions4>::adopt(found);
    UINT32 count = 0;
    ICoreWebView2CustomSchemeRegistration** list = nullptr;
    if (FAILED(registrations->GetCustomSchemeRegistrations(&count, &list))) return schemes;
    for (UINT32 i = 0; i < count; ++i) {
        CustomScheme scheme;
        LPWSTR name = nullptr;
        BOOL authority = FALSE;
        if (SUCCEEDED(list[i]->get_SchemeName(&name)) && name != nullptr) scheme.name = name;
        CoTaskMemFree(name);
        list[i]->get_HasAuthorityComponent(&authority);
        scheme.authority = authority != FALSE;
        UINT32 origin_count = 0;
        LPWSTR* origins = nullptr;
        if (SUCCEEDED(list[i]->GetAllowedOrigins(&origin_count, &origins))) {
            for (UINT32 j = 0; j < origin_count; ++j) {
                scheme.allowed_origins.emplace_back(origins[j]);
                CoTaskMemFree(origins[j]);
            }
            CoTaskMemFree(origins);
        }
        list[i]->Release();
        schemes.push_back(std::move(scheme));
    }
    CoTaskMemFree(list);
    return schemes;
}

std::wstring origin_of(const std::wstring& uri, const CustomSchemes& schemes) {
    std::wstring scheme = scheme_of(uri);
    const CustomScheme* custom = registered(uri, schemes);
    bool web = scheme == L"http" || scheme == L"https";
    // "They will have tuple origins for URIs with host and opaque origins for
    // URIs without host"; "the port and user information are never included in
    // the computation of origins for custom schemes".
    if ((!web && !(custom && custom->authority)) || uri.compare(scheme.size(), 3, L"://") != 0) return L"null";
    std::size_t start = scheme.size() + 3;
    std::size_t end = uri.find_first_of(L"/?#", start);
    std::wstring authority = lower(uri.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
    if (std::size_t at = authority.rfind(L'@'); at != std::wstring::npos) authority.erase(0, at + 1);
    std::size_t colon = authority.rfind(L':');
    if (colon != std::wstring::npos) {
        std::wstring port = authority.substr(colon + 1);
        bool default_port = (scheme == L"https" && port == L"443") || (scheme == L"http" && port == L"80");
        if (!web || default_port || port.empty()) authority.erase(colon);
    }
    return scheme + L"://" + authority;
}

HRESULT ResourceFilters::add(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context, std::optional<Kinds> kinds) {
    // "API returns E_INVALIDARG if requestSourceKinds equals to zero."
    if (kinds && *kinds == COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_NONE) return E_INVALIDARG;
    // "Specifying a nullptr for the uri is equivalent to an empty string which
    // matches no URIs."
    m_filters.push_back({uri != nullptr ? uri : L"", context, kinds});
    return S_OK;
}

HRESULT ResourceFilters::remove(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context, std::optional<Kinds> kinds) {
    std::wstring text = uri != nullptr ? uri : L"";
    for (auto filter = m_filters.begin(); filter != m_filters.end(); ++filter) {
        if (filter->uri != text || filter->context != context || filter->kinds.has_value() != kinds.has_value())
            continue;
        if (!kinds) {
            m_filters.erase(filter);
            return S_OK;
        }
        // "If the filter was added for multiple requestSourceKinds and removed
        // just for one of them the filter remains for the non-removed
        // requestSourceKinds."
        if ((*filter->kinds & *kinds) == 0) continue;
        filter->kinds = static_cast<Kinds>(*filter->kinds & ~*kinds);
        if (*filter->kinds == COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_NONE) m_filters.erase(filter);
        return S_OK;
    }
    // "Returns E_INVALIDARG for a filter that was never added."
    return E_INVALIDARG;
}

bool ResourceFilters::match(const std::wstring& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context, Kinds source,
                            bool main_frame_or_same_origin) const {
    // "The wildcard filter is compared to the URI after ... any URI fragment has
    // been removed".
    std::wstring compared = uri.substr(0, uri.find(L'#'));
    for (const Filter& filter : m_filters) {
        if (filter.context != COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL && filter.context != context) continue;
        if (!wildcard(filter.uri.c_str(), compared.c_str(), false)) continue;
        // The deprecated call: "It will cause the WebResourceRequested event to
        // fire only for the main frame and its same-origin iframes."
        if (!filter.kinds) {
            if (source == COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT && main_frame_or_same_origin)
                return true;
            continue;
        }
        if ((*filter.kinds & source) != 0) return true;
    }
    return false;
}

void send_request(WebView& view, const PageRequest& request, std::function<void(const RequestEnd&)> done) {
    const CustomSchemes& schemes = view.schemes();
    std::wstring top_origin = origin_of(view.source(), schemes);
    std::wstring page_origin = request.from.empty() ? top_origin : origin_of(request.from, schemes);
    std::wstring target_origin = origin_of(request.uri, schemes);
    bool same_origin = page_origin != L"null" && page_origin == target_origin;

    RequestEnd end;
    std::vector<std::pair<std::wstring, std::wstring>> headers;
    if (sends_origin(request, same_origin)) {
        end.origin = page_origin;
        headers.emplace_back(L"Origin", page_origin);
    }
    if (!request.body.empty() && !request.unsized)
        headers.emplace_back(L"Content-Length", std::to_wstring(request.body.size()));

    const CustomScheme* custom = registered(request.uri, schemes);
    if (custom && !end.origin.empty() && !origin_allowed(end.origin, target_origin, *custom)) {
        end.refused = "allowedOrigins";
        return done(end);
    }
    bool main_frame_or_same_origin = request.from.empty() || page_origin == top_origin;
    if (!view.filters().match(request.uri, request.context, request.source, main_frame_or_same_origin)) {
        end.refused = "filter";
        return done(end);
    }
    bool cors = request.context == COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FETCH;
    auto outcome = std::make_shared<Outcome>(end, page_origin, same_origin, cors, std::move(done));
    auto raw = ComRef<Request>::adopt(new Request(request.method, request.uri, request.body,
                                                  ComRef<RequestHeaders>::adopt(new RequestHeaders(headers))));
    auto args = ComRef<ResourceArgs>::adopt(new ResourceArgs(raw, outcome, request.context));
    for (const auto& handler :
         view.events().handlers<ICoreWebView2WebResourceRequestedEventHandler>("WebResourceRequested"))
        handler->Invoke(&view, args.get());
    args->handlers_returned();
}

} // namespace standin
