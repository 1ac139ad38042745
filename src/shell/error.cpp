#include "shell/error.hpp"

namespace shell {

std::string_view to_string(ErrorKind kind) {
    switch (kind) {
    case ErrorKind::display: return "display";
    case ErrorKind::window: return "window";
    case ErrorKind::thread: return "thread";
    case ErrorKind::url: return "url";
    case ErrorKind::version: return "version";
    case ErrorKind::loop_ended: return "loop ended";
    case ErrorKind::open: return "open";
    case ErrorKind::denied: return "denied";
    case ErrorKind::asset: return "asset";
    case ErrorKind::network: return "network";
    case ErrorKind::reply: return "reply";
    case ErrorKind::file: return "file";
    }
    return "unknown";
}

std::string to_string(const Error& error) {
    std::string text{to_string(error.kind)};
    text += ": ";
    text += error.message;
    return text;
}

} // namespace shell
