#pragma once
// ICoreWebView2_5 to ICoreWebView2_21, which the web view of a current
// runtime answers but whose methods the client does not need: each is
// logged and refused. ICoreWebView2_22's filters are resources.cpp's.

// Inside the WebView class, after STANDIN_UNIMPLEMENTED is defined (com.hpp).
#define STANDIN_WEB_VIEW_5_TO_21 \
    /* ICoreWebView2_5 */ \
    STANDIN_UNIMPLEMENTED(add_ClientCertificateRequested, (ICoreWebView2ClientCertificateRequestedEventHandler*, EventRegistrationToken*)) \
    STANDIN_UNIMPLEMENTED(remove_ClientCertificateRequested, (EventRegistrationToken)) \
    /* ICoreWebView2_6 */ \
    STANDIN_UNIMPLEMENTED(OpenTaskManagerWindow, ()) \
    /* ICoreWebView2_7 */ \
    STANDIN_UNIMPLEMENTED(PrintToPdf, (LPCWSTR, ICoreWebView2PrintSettings*, ICoreWebView2PrintToPdfCompletedHandler*)) \
    /* ICoreWebView2_8 */ \
    STANDIN_UNIMPLEMENTED(add_IsMutedChanged, (ICoreWebView2IsMutedChangedEventHandler*, EventRegistrationToken*)) \
    STANDIN_UNIMPLEMENTED(remove_IsMutedChanged, (EventRegistrationToken)) \
    STANDIN_UNIMPLEMENTED(get_IsMuted, (BOOL*)) \
    STANDIN_UNIMPLEMENTED(put_IsMuted, (BOOL)) \
    STANDIN_UNIMPLEMENTED(add_IsDocumentPlayingAudioChanged, (ICoreWebView2IsDocumentPlayingAudioChangedEventHandler*, EventRegistrationToken*)) \
    STANDIN_UNIMPLEMENTED(remove_IsDocumentPlayingAudioChanged, (EventRegistrationToken)) \
    STANDIN_UNIMPLEMENTED(get_IsDocumentPlayingAudio, (BOOL*)) \
    /* ICoreWebView2_9 */ \
    STANDIN_UNIMPLEMENTED(add_IsDefaultDownloadDialogOpenChanged, (ICoreWebView2IsDefaultDownloadDialogOpenChangedEventHandler*, EventRegistrationToken*)) \
    STANDIN_UNIMPLEMENTED(remove_IsDefaultDownloadDialogOpenChanged, (EventRegistrationToken)) \
    STANDIN_UNIMPLEMENTED(get_IsDefaultDownloadDialogOpen, (BOOL*)) \
    STANDIN_UNIMPLEMENTED(OpenDefaultDownloadDialog, ()) \
    STANDIN_UNIMPLEMENTED(CloseDefaultDownloadDialog, ()) \
    STANDIN_UNIMPLEMENTED(get_DefaultDownloadDialogCornerAlignment, (COREWEBVIEW2_DEFAULT_DOWNLOAD_DIALOG_CORNER_ALIGNMENT*)) \
    STANDIN_UNIMPLEMENTED(put_DefaultDownloadDialogCornerAlignment, (COREWEBVIEW2_DEFAULT_DOWNLOAD_DIALOG_CORNER_ALIGNMENT)) \
    STANDIN_UNIMPLEMENTED(get_DefaultDownloadDialogMargin, (POINT*)) \
    STANDIN_UNIMPLEMENTED(put_DefaultDownloadDialogMargin, (POINT)) \
    /* ICoreWebView2_10 */ \
    STANDIN_UNIMPLEMENTED(add_BasicAuthenticationRequested, (ICoreWebView2BasicAuthenticationRequestedEventHandler*, EventRegistrationToken*)) \
    STANDIN_UNIMPLEMENTED(remove_BasicAuthenticationRequested, (EventRegistrationToken)) \
    /* ICoreWebView2_11 */ \
    STANDIN_UNIMPLEMENTED(CallDevToolsProtocolMethodForSession, (LPCWSTR, LPCWSTR, LPCWSTR, ICoreWebView2CallDevToolsProtocolMethodCompletedHandler*)) \
    STANDIN_UNIMPLEMENTED(add_ContextMenuRequested, (ICoreWebView2ContextMenuRequestedEventHandler*, EventRegistrationToken*)) \
    STANDIN_UNIMPLEMENTED(remove_ContextMenuRequested, (EventRegistrationToken)) \
    /* ICoreWebView2_12 */ \
    STANDIN_UNIMPLEMENTED(add_StatusBarTextChanged, (ICoreWebView2StatusBarTextChangedEventHandler*, EventRegistrationToken*)) \
    STANDIN_UNIMPLEMENTED(remove_StatusBarTextChanged, (EventRegistrationToken)) \
    STANDIN_UNIMPLEMENTED(get_StatusBarText, (LPWSTR*)) \
    /* ICoreWebView2_13 */ \
    STANDIN_UNIMPLEMENTED(get_Profile, (ICoreWebView2Profile**)) \
    /* ICoreWebView2_14 */ \
    STANDIN_UNIMPLEMENTED(add_ServerCertificateErrorDetected, (ICoreWebView2ServerCertificateErrorDetectedEventHandler*, EventRegistrationToken*)) \
    STANDIN_UNIMPLEMENTED(remove_ServerCertificateErrorDetected, (EventRegistrationToken)) \
    STANDIN_UNIMPLEMENTED(ClearServerCertificateErrorActions, (ICoreWebView2ClearServerCertificateErrorActionsCompletedHandler*)) \
    /* ICoreWebView2_15 */ \
    STANDIN_UNIMPLEMENTED(add_FaviconChanged, (ICoreWebView2FaviconChangedEventHandler*, EventRegistrationToken*)) \
    STANDIN_UNIMPLEMENTED(remove_FaviconChanged, (EventRegistrationToken)) \
    STANDIN_UNIMPLEMENTED(get_FaviconUri, (LPWSTR*)) \
    STANDIN_UNIMPLEMENTED(GetFavicon, (COREWEBVIEW2_FAVICON_IMAGE_FORMAT, ICoreWebView2GetFaviconCompletedHandler*)) \
    /* ICoreWebView2_16 */ \
    STANDIN_UNIMPLEMENTED(Print, (ICoreWebView2PrintSettings*, ICoreWebView2PrintCompletedHandler*)) \
    STANDIN_UNIMPLEMENTED(ShowPrintUI, (COREWEBVIEW2_PRINT_DIALOG_KIND)) \
    STANDIN_UNIMPLEMENTED(PrintToPdfStream, (ICoreWebView2PrintSettings*, ICoreWebView2PrintToPdfStreamCompletedHandler*)) \
    /* ICoreWebView2_17 */ \
    STANDIN_UNIMPLEMENTED(PostSharedBufferToScript, (ICoreWebView2SharedBuffer*, COREWEBVIEW2_SHARED_BUFFER_ACCESS, LPCWSTR)) \
    /* ICoreWebView2_18 */ \
    STANDIN_UNIMPLEMENTED(add_LaunchingExternalUriScheme, (ICoreWebView2LaunchingExternalUriSchemeEventHandler*, EventRegistrationToken*)) \
    STANDIN_UNIMPLEMENTED(remove_LaunchingExternalUriScheme, (EventRegistrationToken)) \
    /* ICoreWebView2_19 */ \
    STANDIN_UNIMPLEMENTED(get_MemoryUsageTargetLevel, (COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL*)) \
    STANDIN_UNIMPLEMENTED(put_MemoryUsageTargetLevel, (COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL)) \
    /* ICoreWebView2_20 */ \
    STANDIN_UNIMPLEMENTED(get_FrameId, (UINT32*)) \
    /* ICoreWebView2_21 */ \
    STANDIN_UNIMPLEMENTED(ExecuteScriptWithResult, (LPCWSTR, ICoreWebView2ExecuteScriptWithResultCompletedHandler*))
