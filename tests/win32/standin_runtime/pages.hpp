#pragma once
// What pages do, played from a script the test writes: bridge requests and
// requests for the app's pages, navigations, frames and windows they ask
// for, and downloads. Each step's outcome is logged as a "play" entry; a
// request's says whether the client read its body and whether the page may
// read the answer.

#include "com.hpp"

#include <string>

namespace standin {

class WebView;

// The answer a WebResourceRequested handler gives, read back when the request ends.
class Response final : public ComObject<ICoreWebView2WebResourceResponse, IID_ICoreWebView2WebResourceResponse> {
public:
    Response(std::string body, int status, std::wstring reason, std::wstring headers);
    const std::string& body() const { return m_body; }
    int status() const { return m_status; }
    const std::wstring& headers() const { return m_headers; }

    HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override;
    HRESULT STDMETHODCALLTYPE put_Content(IStream*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpResponseHeaders**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_StatusCode(int* status) override;
    HRESULT STDMETHODCALLTYPE put_StatusCode(int) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR* reason) override;
    HRESULT STDMETHODCALLTYPE put_ReasonPhrase(LPCWSTR) override { return E_NOTIMPL; }

private:
    std::string m_body;
    int m_status;
    std::wstring m_reason;
    std::wstring m_headers;
};

// The body of `stream`, read to its end.
std::string read_stream(IStream* stream);

// Plays $ORVELA_STANDIN_PLAY (a Windows path), one step a line, fields split
// by tabs, once the first page has committed; nothing without it:
//   request METHOD URI FROM BODY [OPTIONS]
//                         a request from the document at FROM ("-": the main
//                         frame's); OPTIONS, comma-separated: "unsized" (a
//                         streamed body), "document" or "image" (what it loads;
//                         else a fetch), "shared-worker" or "service-worker"
//                         (FROM is the worker's script)
//   navigate URI          the main frame navigates, as a link would
//   frame URI             a frame in the page navigates
//   object URI            an <object> or <embed> loads a document: no navigation event
//   window URI [OPTIONS]  window.open (new_window.hpp); OPTIONS, comma-separated:
//                         "unprompted", "size=WxH", "at=LxT"
//   download URI          a download the page starts
//   permission KIND ORIGIN [user]
//                         the page asks for a permission (page_steps.hpp)
//   fullscreen-button     a click in the view takes an element full screen
//   close                 window.close()
// A step prefixed "in STEP" plays in the page of the window that step opened.
// Only the first view to show a page plays.
void play_pages(WebView& view);

} // namespace standin
