#pragma once
// ProcessFailed, raised on a view as the runtime raises it: for the kinds
// the test chooses in $ORVELA_STANDIN_FAIL, each time a navigation has shown
// a page ("browser-exited", "render-exited", "render-unresponsive", each with
// ":once" for the first time only), or for a played `process KIND` step.

#include <string>

namespace standin {

class WebView;

// Queues the failures that $ORVELA_STANDIN_FAIL chose for a page just shown.
void fail_chosen_processes(WebView& view);
// Raises the failure named `kind` now; nothing for a name it does not know.
void fail_process(WebView& view, const std::string& kind);

} // namespace standin
