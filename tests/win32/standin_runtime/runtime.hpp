#pragma once
// The stand-in's objects: the environment, its controllers, their web views
// and settings. Each is bound to the thread that created the environment.

#include "com.hpp"
#include "resources.hpp"
#include "web_view_chain.hpp"

#include <functional>
#include <string>

namespace standin {

// What every object shares: the owning thread and the interface name it logs under.
class Bound {
protected:
    Bound(const char* interface_name, DWORD thread) : m_interface(interface_name), m_thread(thread) {}
    std::string qualified(const char* method) const { return std::string(m_interface) + "::" + method; }
    HRESULT refuse(const char* method) const { return Call(qualified(method)).result(E_NOTIMPL); }

    const char* m_interface;
    DWORD m_thread;
};

class Settings final : public ComObject<ICoreWebView2Settings, IID_ICoreWebView2Settings>, private Bound {
public:
    explicit Settings(DWORD thread);
    bool dev_tools_enabled() const { return m_AreDevToolsEnabled != FALSE; }

#define STANDIN_FLAG(name)                                                                                           \
    HRESULT STDMETHODCALLTYPE get_##name(BOOL* value) override { return get(#name, m_##name, value); }             \
    HRESULT STDMETHODCALLTYPE put_##name(BOOL value) override { return put(#name, m_##name, value); }

    STANDIN_FLAG(IsScriptEnabled)
    STANDIN_FLAG(IsWebMessageEnabled)
    STANDIN_FLAG(AreDefaultScriptDialogsEnabled)
    STANDIN_FLAG(IsStatusBarEnabled)
    STANDIN_FLAG(AreDevToolsEnabled)
    STANDIN_FLAG(AreDefaultContextMenusEnabled)
    STANDIN_FLAG(AreHostObjectsAllowed)
    STANDIN_FLAG(IsZoomControlEnabled)
    STANDIN_FLAG(IsBuiltInErrorPageEnabled)
#undef STANDIN_FLAG

private:
    HRESULT get(const char* name, BOOL flag, BOOL* value) const;
    HRESULT put(const char* name, BOOL& flag, BOOL value);

    // The runtime's defaults: everything on.
    BOOL m_IsScriptEnabled = TRUE;
    BOOL m_IsWebMessageEnabled = TRUE;
    BOOL m_AreDefaultScriptDialogsEnabled = TRUE;
    BOOL m_IsStatusBarEnabled = TRUE;
    BOOL m_AreDevToolsEnabled = TRUE;
    BOOL m_AreDefaultContextMenusEnabled = TRUE;
    BOOL m_AreHostObjectsAllowed = TRUE;
    BOOL m_IsZoomControlEnabled = TRUE;
    BOOL m_IsBuiltInErrorPageEnabled = TRUE;
};

// What a NavigationStarting handler sees of one navigation; put_Cancel is logged.
class NavigationStartingArgs final
    : public ComObject<ICoreWebView2NavigationStartingEventArgs, IID_ICoreWebView2NavigationStartingEventArgs>,
      private Bound {
public:
    NavigationStartingArgs(DWORD thread, std::wstring uri, UINT64 id);
    bool cancelled() const { return m_cancel != FALSE; }

    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override;
    HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override;
    HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* value) override;
    HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override;
    HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override;
    HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override;
    STANDIN_UNIMPLEMENTED(get_RequestHeaders, (ICoreWebView2HttpRequestHeaders**))

private:
    std::wstring m_uri;
    UINT64 m_id;
    BOOL m_cancel = FALSE;
};

// How a navigation of the main frame ended.
struct NavigationEnd {
    bool cancelled = false; // by a NavigationStarting handler
    int status = 0;         // the document's, from the client's handlers; 0 when none came
};

class WebView final : public ComObject<ICoreWebView2_22, IID_ICoreWebView2_22>, private Bound {
public:
    WebView(DWORD thread, HWND view, ICoreWebView2Environment* environment, CustomSchemes schemes);
    // The controller closed: the view's window is gone.
    void detach();
    // What a page's requests and navigations need (pages.cpp, resources.cpp).
    const EventTable& events() const { return m_events; }
    const ResourceFilters& filters() const { return m_filters; }
    const CustomSchemes& schemes() const { return m_schemes; }
    const std::wstring& source() const { return m_source; }
    // The main frame navigates to `uri`, as Navigate or the page asks (navigation.cpp).
    void start_navigation(const std::wstring& uri, std::function<void(const NavigationEnd&)> ended = {});
    // What the user and the page do in the view (view_input.cpp, full_screen.cpp, dev_tools.cpp).
    const Settings& settings() const { return *m_settings.get(); }
    bool open_dev_tools();
    bool contains_full_screen_element() const { return m_full_screen != FALSE; }
    void set_full_screen(bool full_screen);
    // A page whose button takes an element full screen: a click in the view presses it.
    void add_full_screen_button() { m_full_screen_button = true; }
    bool has_full_screen_button() const { return m_full_screen_button; }
    // What a page's new window needs of the view (new_window.cpp).
    ICoreWebView2Environment* environment() const { return m_environment.get(); }
    HWND view_window() const { return m_view; } // null once closed
    bool navigated() const { return m_navigations > 0; }
    int scripts_added() const { return m_scripts; }
    int scripts_completed() const { return m_scripts_completed; }
    // Handed over as a page's new window: its contents are replaced.
    void replace_contents();
    // The runtime navigates the new window; `done` runs once that navigation has ended.
    void navigate_new_window(const std::wstring& uri, std::function<void()> done);

    // ICoreWebView2 to the runtime's newest ICoreWebView2_N are one object.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;

    HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override;
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override;
    HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override;
    HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
        LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override;
    HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) override;
    HRESULT STDMETHODCALLTYPE Reload() override;
    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) override;
    HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR text) override;
    HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(const LPCWSTR uri,
                                                            const COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override;
    HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilter(
        const LPCWSTR uri, const COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override;
    HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* title) override;
    HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* value) override;
    HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL* value) override;
    HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL* value) override;
    HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL* value) override;
    HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) override;
    HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() override;
    HRESULT STDMETHODCALLTYPE get_Environment(ICoreWebView2Environment** environment) override;

    STANDIN_EVENT(NavigationStarting, ICoreWebView2NavigationStartingEventHandler)
    STANDIN_EVENT(ContentLoading, ICoreWebView2ContentLoadingEventHandler)
    STANDIN_EVENT(SourceChanged, ICoreWebView2SourceChangedEventHandler)
    STANDIN_EVENT(HistoryChanged, ICoreWebView2HistoryChangedEventHandler)
    STANDIN_EVENT(NavigationCompleted, ICoreWebView2NavigationCompletedEventHandler)
    STANDIN_EVENT(FrameNavigationStarting, ICoreWebView2NavigationStartingEventHandler)
    STANDIN_EVENT(FrameNavigationCompleted, ICoreWebView2NavigationCompletedEventHandler)
    STANDIN_EVENT(ScriptDialogOpening, ICoreWebView2ScriptDialogOpeningEventHandler)
    STANDIN_EVENT(PermissionRequested, ICoreWebView2PermissionRequestedEventHandler)
    STANDIN_EVENT(ProcessFailed, ICoreWebView2ProcessFailedEventHandler)
    STANDIN_EVENT(WebMessageReceived, ICoreWebView2WebMessageReceivedEventHandler)
    STANDIN_EVENT(NewWindowRequested, ICoreWebView2NewWindowRequestedEventHandler)
    STANDIN_EVENT(DocumentTitleChanged, ICoreWebView2DocumentTitleChangedEventHandler)
    STANDIN_EVENT(ContainsFullScreenElementChanged, ICoreWebView2ContainsFullScreenElementChangedEventHandler)
    STANDIN_EVENT(WebResourceRequested, ICoreWebView2WebResourceRequestedEventHandler)
    STANDIN_EVENT(WindowCloseRequested, ICoreWebView2WindowCloseRequestedEventHandler)
    STANDIN_EVENT(WebResourceResponseReceived, ICoreWebView2WebResourceResponseReceivedEventHandler)
    STANDIN_EVENT(DOMContentLoaded, ICoreWebView2DOMContentLoadedEventHandler)
    STANDIN_EVENT(FrameCreated, ICoreWebView2FrameCreatedEventHandler)
    STANDIN_EVENT(DownloadStarting, ICoreWebView2DownloadStartingEventHandler)

    STANDIN_UNIMPLEMENTED(NavigateWithWebResourceRequest, (ICoreWebView2WebResourceRequest*))
    STANDIN_UNIMPLEMENTED(get_CookieManager, (ICoreWebView2CookieManager**))
    STANDIN_UNIMPLEMENTED(TrySuspend, (ICoreWebView2TrySuspendCompletedHandler*))
    STANDIN_UNIMPLEMENTED(Resume, ())
    STANDIN_UNIMPLEMENTED(get_IsSuspended, (BOOL*))
    STANDIN_UNIMPLEMENTED(SetVirtualHostNameToFolderMapping, (LPCWSTR, LPCWSTR, COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND))
    STANDIN_UNIMPLEMENTED(ClearVirtualHostNameToFolderMapping, (LPCWSTR))

    STANDIN_UNIMPLEMENTED(NavigateToString, (LPCWSTR))
    STANDIN_UNIMPLEMENTED(CapturePreview, (COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT, IStream*,
                                           ICoreWebView2CapturePreviewCompletedHandler*))
    STANDIN_UNIMPLEMENTED(CallDevToolsProtocolMethod,
                          (LPCWSTR, LPCWSTR, ICoreWebView2CallDevToolsProtocolMethodCompletedHandler*))
    STANDIN_UNIMPLEMENTED(GoBack, ())
    STANDIN_UNIMPLEMENTED(GoForward, ())
    STANDIN_UNIMPLEMENTED(GetDevToolsProtocolEventReceiver, (LPCWSTR, ICoreWebView2DevToolsProtocolEventReceiver**))
    STANDIN_UNIMPLEMENTED(AddHostObjectToScript, (LPCWSTR, VARIANT*))
    STANDIN_UNIMPLEMENTED(RemoveHostObjectFromScript, (LPCWSTR))

    STANDIN_WEB_VIEW_5_TO_21
    HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilterWithRequestSourceKinds(
        LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
        COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) override;
    HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilterWithRequestSourceKinds(
        LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
        COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) override;

private:
    HRESULT closed(Call& call) const;
    // The document at `uri` is the view's, answered with `status` (0: the
    // runtime's error page): SourceChanged, ContentLoading, NavigationCompleted.
    void commit(const std::wstring& uri, UINT64 id, int status);
    void close_dev_tools();

    HWND m_view;
    ComRef<ICoreWebView2Environment> m_environment;
    ComRef<Settings> m_settings;
    HWND m_dev_tools = nullptr;
    BOOL m_full_screen = FALSE;
    bool m_full_screen_button = false;
    UINT64 m_navigations = 0;
    bool m_played = false;
    std::wstring m_source = L"about:blank";
    int m_scripts = 0;
    int m_scripts_completed = 0;
    EventTable m_events;
    CustomSchemes m_schemes;
    ResourceFilters m_filters;
};

class Controller final : public ComObject<ICoreWebView2Controller, IID_ICoreWebView2Controller>, private Bound {
public:
    Controller(DWORD thread, HWND parent, HWND view, ICoreWebView2Environment* environment, CustomSchemes schemes);
    // The controller of a view's window (view_input.cpp), null once closed.
    static Controller* of(HWND view);
    const EventTable& events() const { return m_events; }
    HWND parent() const { return m_parent; }
    // The runtime's own hold of the view, for a window of its own (new_window.cpp).
    WebView& web_view() const { return *m_web_view.get(); }

    HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* visible) override;
    HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override;
    HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override;
    HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override;
    HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* zoom) override;
    HRESULT STDMETHODCALLTYPE put_ZoomFactor(double zoom) override;
    HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT bounds, double zoom) override;
    HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override;
    HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parent) override;
    HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND parent) override;
    HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override;
    HRESULT STDMETHODCALLTYPE Close() override;
    HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** web_view) override;

    STANDIN_EVENT(ZoomFactorChanged, ICoreWebView2ZoomFactorChangedEventHandler)
    STANDIN_EVENT(MoveFocusRequested, ICoreWebView2MoveFocusRequestedEventHandler)
    STANDIN_EVENT(GotFocus, ICoreWebView2FocusChangedEventHandler)
    STANDIN_EVENT(LostFocus, ICoreWebView2FocusChangedEventHandler)
    STANDIN_EVENT(AcceleratorKeyPressed, ICoreWebView2AcceleratorKeyPressedEventHandler)

private:
    ~Controller() override;
    HRESULT closed(Call& call) const;

    HWND m_parent;
    HWND m_view;
    ComRef<WebView> m_web_view;
    RECT m_bounds{};
    BOOL m_visible = TRUE;
    double m_zoom = 1.0;
    EventTable m_events;
};

class Environment final : public ComObject<ICoreWebView2Environment, IID_ICoreWebView2Environment>, private Bound {
public:
    Environment(DWORD thread, CustomSchemes schemes);

    HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override;
    HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* version) override;

    STANDIN_EVENT(NewBrowserVersionAvailable, ICoreWebView2NewBrowserVersionAvailableEventHandler)

    HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                                                        ICoreWebView2WebResourceResponse** response) override;

private:
    EventTable m_events;
    CustomSchemes m_schemes;
};

// The view's child window, filling `parent`'s client area.
HWND create_view(HWND parent);
// A copy the caller frees with CoTaskMemFree, as the runtime's strings are.
LPWSTR task_string(const wchar_t* text);

} // namespace standin
