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

// The installed runtime's version, in the runtime's format:
// $ORVELA_STANDIN_VERSION=old is one from before ICoreWebView2_4.
const wchar_t* browser_version();
// Whether the installed runtime lacks the web view interface `iid`: the old
// one has none from ICoreWebView2_4 on.
bool lacks_interface(REFIID iid);

} // namespace standin
