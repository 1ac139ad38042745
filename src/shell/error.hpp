#pragma once

#include <string>
#include <string_view>

namespace shell {

enum class ErrorKind {
    display,    // the windowing system cannot be reached
    window,     // a window or its web view cannot be made
    thread,     // a thread cannot be started
    url,        // text that does not parse as an absolute URL
    version,    // text that does not parse as a semantic version
    loop_ended, // the event loop has ended and takes no more work
    open,       // no application could open a URL
    denied,     // the permission set refuses a command or its argument
    asset,      // a compiled-in file cannot be served
    network,    // an exchange with a server failed or ran out of time
    reply,      // a server's reply does not say what is needed
    file,       // a file or folder cannot be made, moved or named
};

std::string_view to_string(ErrorKind kind);

/// An error that a caller can handle: what failed, and the details.
struct Error {
    ErrorKind kind;
    std::string message;
};

/// "kind: message", the form used in failure reports.
std::string to_string(const Error& error);

} // namespace shell
