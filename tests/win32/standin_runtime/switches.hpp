#pragma once
// What the test chose for this run, through the variables it sets
// (tests/win32/README.md): which steps fail and how, and which runtime is
// installed.

#include <windows.h>

#include <optional>

namespace standin {

// The error `step` fails with this time, as $ORVELA_STANDIN_FAIL lists it
// ("step[:error][:once]", comma-separated; `usual` when it names no error);
// nothing when the step goes well. Each call is one attempt at the step.
std::optional<HRESULT> failure_now(const wchar_t* step, HRESULT usual);
// Whether $ORVELA_STANDIN_FAIL holds `step:mode` ("controller:pending").
bool chosen_mode(const wchar_t* step, const wchar_t* mode);

// The runtime installed, in its format: $ORVELA_STANDIN_VERSION (e.g.
// "120.0.2210.91"), else the current one.
const wchar_t* browser_version();
// The newest ICoreWebView2_N that its web views answer, by that version.
int newest_web_view();

} // namespace standin
