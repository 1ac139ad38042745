// The loader's entry points. The stand-in is the runtime itself, so the
// version query always finds one, and the environment is made in-process.

#include "posting.hpp"
#include "runtime.hpp"
#include "switches.hpp"

#include <string>
#include <vector>

using standin::Call;
using standin::ComRef;

namespace {

// Each registered scheme as "name secure=B authority=B origins=A,B".
void log_schemes(Call& call, ICoreWebView2EnvironmentOptions* options) {
    ComRef<ICoreWebView2EnvironmentOptions4> schemes;
    ICoreWebView2EnvironmentOptions4* found = nullptr;
    if (FAILED(options->QueryInterface(IID_ICoreWebView2EnvironmentOptions4, reinterpret_cast<void**>(&found)))) return;
    schemes = ComRef<ICoreWebView2EnvironmentOptions4>::adopt(found);
    UINT32 count = 0;
    ICoreWebView2CustomSchemeRegistration** list = nullptr;
    if (FAILED(schemes->GetCustomSchemeRegistrations(&count, &list))) return;
    std::string text;
    for (UINT32 i = 0; i < count; ++i) {
        LPWSTR name = nullptr;
        BOOL secure = FALSE;
        BOOL authority = FALSE;
        list[i]->get_SchemeName(&name);
        list[i]->get_TreatAsSecure(&secure);
        list[i]->get_HasAuthorityComponent(&authority);
        if (!text.empty()) text += ";";
        text += standin::utf8(name) + " secure=" + (secure ? "true" : "false") +
                " authority=" + (authority ? "true" : "false") + " origins=";
        CoTaskMemFree(name);
        UINT32 origin_count = 0;
        LPWSTR* origins = nullptr;
        if (SUCCEEDED(list[i]->GetAllowedOrigins(&origin_count, &origins))) {
            for (UINT32 j = 0; j < origin_count; ++j) {
                text += (j ? "," : "") + standin::utf8(origins[j]);
                CoTaskMemFree(origins[j]);
            }
            CoTaskMemFree(origins);
        }
        list[i]->Release();
    }
    CoTaskMemFree(list);
    call.arg("customSchemes", std::string_view(text));
}

void log_options(Call& call, ICoreWebView2EnvironmentOptions* options) {
    if (options == nullptr) {
        call.arg("options", static_cast<const wchar_t*>(nullptr));
        return;
    }
    LPWSTR text = nullptr;
    if (SUCCEEDED(options->get_AdditionalBrowserArguments(&text))) call.arg("additionalBrowserArguments", text);
    CoTaskMemFree(text);
    text = nullptr;
    if (SUCCEEDED(options->get_Language(&text))) call.arg("language", text);
    CoTaskMemFree(text);
    text = nullptr;
    if (SUCCEEDED(options->get_TargetCompatibleBrowserVersion(&text))) call.arg("targetCompatibleBrowserVersion", text);
    CoTaskMemFree(text);
    BOOL allow = FALSE;
    if (SUCCEEDED(options->get_AllowSingleSignOnUsingOSPrimaryAccount(&allow))) {
        call.arg("allowSingleSignOnUsingOSPrimaryAccount", allow != FALSE);
    }
    log_schemes(call, options);
}

// The runtime's objects need a single-threaded apartment.
HRESULT apartment_error() {
    APTTYPE type;
    APTTYPEQUALIFIER qualifier;
    if (FAILED(CoGetApartmentType(&type, &qualifier))) return CO_E_NOTINITIALIZED;
    if (type != APTTYPE_STA && type != APTTYPE_MAINSTA) return RPC_E_CHANGED_MODE;
    return S_OK;
}

HRESULT create_environment(Call& call, ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler,
                           standin::CustomSchemes schemes) {
    if (HRESULT error = apartment_error(); FAILED(error)) return call.result(error);
    if (handler == nullptr) return call.result(E_POINTER);
    ComRef<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> keep(handler);
    DWORD thread = GetCurrentThreadId();
    bool posted = standin::post_to_this_thread([keep, thread, schemes = std::move(schemes)] {
        // Unless the test names another, the runtime's answer when the user-data folder cannot be used.
        HRESULT outcome = standin::failure_now(L"environment", E_ACCESSDENIED).value_or(S_OK);
        ComRef<standin::Environment> environment;
        if (SUCCEEDED(outcome)) environment = ComRef<standin::Environment>::adopt(new standin::Environment(thread, schemes));
        Call("ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler::Invoke", "callback")
            .hresult("errorCode", outcome)
            .arg("environment", static_cast<bool>(environment))
            .write();
        keep->Invoke(outcome, environment.get());
    });
    return call.result(posted ? S_OK : E_UNEXPECTED);
}

HRESULT version_string(Call& call, LPWSTR* version) {
    if (version == nullptr) return call.result(E_POINTER);
    *version = standin::task_string(standin::browser_version());
    return call.result(*version != nullptr ? S_OK : E_OUTOFMEMORY);
}

std::vector<long> version_parts(const wchar_t* text) {
    std::vector<long> parts;
    while (text != nullptr && *text != L'\0') {
        wchar_t* end = nullptr;
        parts.push_back(std::wcstol(text, &end, 10));
        if (end == text || *end != L'.') break;
        text = end + 1;
    }
    parts.resize(4);
    return parts;
}

} // namespace

STDAPI CreateCoreWebView2EnvironmentWithOptions(PCWSTR browserExecutableFolder, PCWSTR userDataFolder,
                                                ICoreWebView2EnvironmentOptions* environmentOptions,
                                                ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    Call call("CreateCoreWebView2EnvironmentWithOptions");
    call.arg("browserExecutableFolder", browserExecutableFolder).arg("userDataFolder", userDataFolder);
    log_options(call, environmentOptions);
    return create_environment(call, handler, standin::custom_schemes(environmentOptions));
}

STDAPI CreateCoreWebView2Environment(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    Call call("CreateCoreWebView2Environment");
    return create_environment(call, handler, {});
}

STDAPI GetAvailableCoreWebView2BrowserVersionString(PCWSTR browserExecutableFolder, LPWSTR* versionInfo) {
    Call call("GetAvailableCoreWebView2BrowserVersionString");
    call.arg("browserExecutableFolder", browserExecutableFolder);
    return version_string(call, versionInfo);
}

STDAPI GetAvailableCoreWebView2BrowserVersionStringWithOptions(PCWSTR browserExecutableFolder,
                                                               ICoreWebView2EnvironmentOptions* environmentOptions,
                                                               LPWSTR* versionInfo) {
    Call call("GetAvailableCoreWebView2BrowserVersionStringWithOptions");
    call.arg("browserExecutableFolder", browserExecutableFolder);
    log_options(call, environmentOptions);
    return version_string(call, versionInfo);
}

STDAPI CompareBrowserVersions(PCWSTR version1, PCWSTR version2, int* result) {
    Call call("CompareBrowserVersions");
    call.arg("version1", version1).arg("version2", version2);
    if (version1 == nullptr || version2 == nullptr || result == nullptr) return call.result(E_INVALIDARG);
    std::vector<long> first = version_parts(version1);
    std::vector<long> second = version_parts(version2);
    *result = first < second ? -1 : (second < first ? 1 : 0);
    return call.result(S_OK);
}
