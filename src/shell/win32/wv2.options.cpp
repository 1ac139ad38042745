#include "shell/win32/wv2.options.hpp"

#include "shell/utf16.hpp"

#include <atomic>
#include <string>
#include <vector>

namespace shell::wv2 {
namespace {

LPWSTR task_copy(const std::wstring& text) {
    auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
    if (!copy) return nullptr;
    text.copy(copy, text.size());
    copy[text.size()] = L'\0';
    return copy;
}

// Reference counting for objects that are deleted by their last Release.
class Counted {
protected:
    Counted() = default;
    virtual ~Counted() = default;
    ULONG add_ref() { return ++m_references; }
    ULONG release() {
        ULONG left = --m_references;
        if (left == 0) delete this;
        return left;
    }

private:
    std::atomic<ULONG> m_references{1};
};

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#endif
class SchemeRegistration final : public ICoreWebView2CustomSchemeRegistration, private Counted {
public:
    SchemeRegistration(std::wstring name, std::vector<std::wstring> allowed_origins)
        : m_name(std::move(name)), m_allowed(std::move(allowed_origins)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_ICoreWebView2CustomSchemeRegistration)) {
            *object = static_cast<ICoreWebView2CustomSchemeRegistration*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return add_ref(); }
    ULONG STDMETHODCALLTYPE Release() override { return release(); }

    HRESULT STDMETHODCALLTYPE get_SchemeName(LPWSTR* name) override { return copy_out(m_name, name); }
    HRESULT STDMETHODCALLTYPE get_TreatAsSecure(BOOL* secure) override { return flag_out(m_secure, secure); }
    HRESULT STDMETHODCALLTYPE put_TreatAsSecure(BOOL secure) override {
        m_secure = secure;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetAllowedOrigins(UINT32* count, LPWSTR** origins) override {
        if (!count || !origins) return E_POINTER;
        *count = 0;
        *origins = nullptr;
        if (m_allowed.empty()) return S_OK;
        auto* list = static_cast<LPWSTR*>(CoTaskMemAlloc(m_allowed.size() * sizeof(LPWSTR)));
        if (!list) return E_OUTOFMEMORY;
        for (std::size_t i = 0; i < m_allowed.size(); ++i)
            list[i] = task_copy(m_allowed[i]);
        *count = static_cast<UINT32>(m_allowed.size());
        *origins = list;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetAllowedOrigins(UINT32 count, LPCWSTR* origins) override {
        if (count && !origins) return E_POINTER;
        m_allowed.assign(origins, origins + count);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_HasAuthorityComponent(BOOL* authority) override {
        return flag_out(m_authority, authority);
    }
    HRESULT STDMETHODCALLTYPE put_HasAuthorityComponent(BOOL authority) override {
        m_authority = authority;
        return S_OK;
    }

private:
    static HRESULT copy_out(const std::wstring& text, LPWSTR* out) {
        if (!out) return E_POINTER;
        *out = task_copy(text);
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    static HRESULT flag_out(BOOL flag, BOOL* out) {
        if (!out) return E_POINTER;
        *out = flag;
        return S_OK;
    }

    std::wstring m_name;
    std::vector<std::wstring> m_allowed;
    // Pages of these schemes are secure contexts, and the address keeps
    // its host, as localhost is part of the app's origin.
    BOOL m_secure = TRUE;
    BOOL m_authority = TRUE;
};

// The options the runtime reads once, when it starts: the defaults, and the
// app's schemes.
class Options final : public ICoreWebView2EnvironmentOptions, public ICoreWebView2EnvironmentOptions4, private Counted {
public:
    explicit Options(std::vector<ComPtr<ICoreWebView2CustomSchemeRegistration>> schemes)
        : m_schemes(std::move(schemes)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_ICoreWebView2EnvironmentOptions)) {
            *object = static_cast<ICoreWebView2EnvironmentOptions*>(this);
        } else if (IsEqualIID(riid, IID_ICoreWebView2EnvironmentOptions4)) {
            *object = static_cast<ICoreWebView2EnvironmentOptions4*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        add_ref();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return add_ref(); }
    ULONG STDMETHODCALLTYPE Release() override { return release(); }

    HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override { return empty(value); }
    HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return empty(value); }
    HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR) override { return E_NOTIMPL; }
    // The runtime version the SDK was built against, as the SDK's own options give.
    HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
        if (!value) return E_POINTER;
        *value = task_copy(CORE_WEBVIEW_TARGET_PRODUCT_VERSION);
        return *value ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
        if (!allow) return E_POINTER;
        *allow = FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL) override { return E_NOTIMPL; }

    HRESULT STDMETHODCALLTYPE
    GetCustomSchemeRegistrations(UINT32* count, ICoreWebView2CustomSchemeRegistration*** registrations) override {
        if (!count || !registrations) return E_POINTER;
        auto* list = static_cast<ICoreWebView2CustomSchemeRegistration**>(
            CoTaskMemAlloc(m_schemes.size() * sizeof(ICoreWebView2CustomSchemeRegistration*)));
        if (!list) return E_OUTOFMEMORY;
        for (std::size_t i = 0; i < m_schemes.size(); ++i) {
            list[i] = m_schemes[i].get();
            list[i]->AddRef();
        }
        *count = static_cast<UINT32>(m_schemes.size());
        *registrations = list;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetCustomSchemeRegistrations(UINT32, ICoreWebView2CustomSchemeRegistration**) override {
        return E_NOTIMPL;
    }

private:
    static HRESULT empty(LPWSTR* value) {
        if (!value) return E_POINTER;
        *value = nullptr;
        return S_OK;
    }

    std::vector<ComPtr<ICoreWebView2CustomSchemeRegistration>> m_schemes;
};
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

ComPtr<ICoreWebView2CustomSchemeRegistration> scheme(const std::string& name, std::vector<std::wstring> origins) {
    ComPtr<ICoreWebView2CustomSchemeRegistration> made;
    *made.out() = new SchemeRegistration(widen(name), std::move(origins));
    return made;
}

} // namespace

ComPtr<ICoreWebView2EnvironmentOptions> environment_options(const BridgeNames& names) {
    std::vector<ComPtr<ICoreWebView2CustomSchemeRegistration>> schemes;
    // The app's scheme names no other origin: only its own pages reach it.
    schemes.push_back(scheme(names.app_scheme, {}));
    schemes.push_back(scheme(names.ipc_scheme, {L"*"}));
    ComPtr<ICoreWebView2EnvironmentOptions> options;
    *options.out() = new Options(std::move(schemes));
    return options;
}

} // namespace shell::wv2
