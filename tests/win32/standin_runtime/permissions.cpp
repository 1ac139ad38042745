// A page asking for a permission: PermissionRequested with the IDL's args.
// Its outcome, once decided, is a "permission" play entry with the state the
// client left: "default" is the runtime's own prompt to the user.
#include "page_steps.hpp"
#include "runtime.hpp"

#include <array>
#include <string_view>
#include <utility>

namespace standin {
namespace {

constexpr std::array<std::pair<std::string_view, COREWEBVIEW2_PERMISSION_KIND>, 13> kinds{{
    {"unknown", COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION},
    {"microphone", COREWEBVIEW2_PERMISSION_KIND_MICROPHONE},
    {"camera", COREWEBVIEW2_PERMISSION_KIND_CAMERA},
    {"geolocation", COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION},
    {"notifications", COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS},
    {"other-sensors", COREWEBVIEW2_PERMISSION_KIND_OTHER_SENSORS},
    {"clipboard-read", COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ},
    {"multiple-automatic-downloads", COREWEBVIEW2_PERMISSION_KIND_MULTIPLE_AUTOMATIC_DOWNLOADS},
    {"file-read-write", COREWEBVIEW2_PERMISSION_KIND_FILE_READ_WRITE},
    {"autoplay", COREWEBVIEW2_PERMISSION_KIND_AUTOPLAY},
    {"local-fonts", COREWEBVIEW2_PERMISSION_KIND_LOCAL_FONTS},
    {"midi-system-exclusive-messages", COREWEBVIEW2_PERMISSION_KIND_MIDI_SYSTEM_EXCLUSIVE_MESSAGES},
    {"window-management", COREWEBVIEW2_PERMISSION_KIND_WINDOW_MANAGEMENT},
}};

const char* state_name(COREWEBVIEW2_PERMISSION_STATE state) {
    switch (state) {
    case COREWEBVIEW2_PERMISSION_STATE_ALLOW: return "allow";
    case COREWEBVIEW2_PERMISSION_STATE_DENY: return "deny";
    default: return "default";
    }
}

std::wstring wide(std::string_view text) {
    if (text.empty()) return {};
    int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length);
    return result;
}

class PermissionArgs final
    : public ComObject<ICoreWebView2PermissionRequestedEventArgs, IID_ICoreWebView2PermissionRequestedEventArgs> {
public:
    PermissionArgs(int step, std::string_view kind_name, COREWEBVIEW2_PERMISSION_KIND kind, std::wstring origin,
                   bool user_initiated)
        : ComObject("ICoreWebView2PermissionRequestedEventArgs"), m_step(step), m_kind_name(kind_name), m_kind(kind),
          m_origin(std::move(origin)), m_user_initiated(user_initiated) {}

    // "If a deferral is not taken on the event args, the subsequent scripts are
    // blocked until the event handler returns. If a deferral is taken, the
    // scripts are blocked until the deferral is completed."
    void handlers_returned() {
        m_returned = true;
        if (m_deferrals == 0) decided();
    }
    void deferral_completed() {
        if (--m_deferrals == 0 && m_returned) decided();
    }

    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
        // "The origin of the web content that requests the permission."
        if (uri == nullptr) return E_POINTER;
        *uri = task_string(m_origin.c_str());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* kind) override {
        if (kind == nullptr) return E_POINTER;
        *kind = m_kind;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override {
        if (value == nullptr) return E_POINTER;
        *value = m_user_initiated ? TRUE : FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_PERMISSION_STATE* state) override {
        // "The default value is COREWEBVIEW2_PERMISSION_STATE_DEFAULT."
        if (state == nullptr) return E_POINTER;
        *state = m_state;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_State(COREWEBVIEW2_PERMISSION_STATE state) override {
        if (state != COREWEBVIEW2_PERMISSION_STATE_DEFAULT && state != COREWEBVIEW2_PERMISSION_STATE_ALLOW &&
            state != COREWEBVIEW2_PERMISSION_STATE_DENY)
            return E_INVALIDARG;
        m_state = state;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override;

private:
    void decided() {
        if (m_decided) return;
        m_decided = true;
        Call("permission", "play")
            .arg("step", static_cast<long long>(m_step))
            .arg("kind", m_kind_name)
            .arg("uri", m_origin.c_str())
            .arg("state", std::string_view(state_name(m_state)))
            .arg("deferred", m_deferred)
            .write();
    }

    int m_step;
    std::string_view m_kind_name;
    COREWEBVIEW2_PERMISSION_KIND m_kind;
    std::wstring m_origin;
    bool m_user_initiated;
    COREWEBVIEW2_PERMISSION_STATE m_state = COREWEBVIEW2_PERMISSION_STATE_DEFAULT;
    int m_deferrals = 0;
    bool m_returned = false;
    bool m_deferred = false;
    bool m_decided = false;
};

class PermissionDeferral final : public ComObject<ICoreWebView2Deferral, IID_ICoreWebView2Deferral> {
public:
    explicit PermissionDeferral(PermissionArgs* args) : ComObject("ICoreWebView2Deferral"), m_args(args) {}
    HRESULT STDMETHODCALLTYPE Complete() override {
        if (!m_args) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
        m_args->deferral_completed();
        m_args = ComRef<PermissionArgs>();
        return S_OK;
    }

private:
    ComRef<PermissionArgs> m_args;
};

HRESULT PermissionArgs::GetDeferral(ICoreWebView2Deferral** deferral) {
    // "Use the deferral object to make the permission decision at a later time."
    if (deferral == nullptr) return E_POINTER;
    ++m_deferrals;
    m_deferred = true;
    *deferral = new PermissionDeferral(this);
    return S_OK;
}

} // namespace

void play_permission(WebView& view, int step, const std::vector<std::string>& fields) {
    if (fields.size() < 3) return;
    for (const auto& [name, kind] : kinds) {
        if (name != fields[1]) continue;
        bool user_initiated = fields.size() > 3 && fields[3] == "user";
        auto args =
            ComRef<PermissionArgs>::adopt(new PermissionArgs(step, name, kind, wide(fields[2]), user_initiated));
        for (const auto& handler :
             view.events().handlers<ICoreWebView2PermissionRequestedEventHandler>("PermissionRequested")) {
            Call("ICoreWebView2PermissionRequestedEventHandler::Invoke", "callback")
                .arg("kind", name)
                .arg("uri", fields[2])
                .arg("isUserInitiated", user_initiated)
                .write();
            handler->Invoke(&view, args.get());
        }
        args->handlers_returned();
        return;
    }
}

} // namespace standin
