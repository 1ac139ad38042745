/*
 * Decides whether a response is a redirect and turns its location header into the next URL to ask
 * for. The location is sorted into absolute, scheme-relative or relative and joined with the URL
 * that answered. The joined text is then parsed again, so all three forms meet the same https
 * check and lose their fragment and dot segments before they are returned.
 */
#include "main/update_redirect.hpp"

#include "shell/url.hpp"

#include <algorithm>

namespace orvela {
namespace {

// A colon counts only when what stands before it could be a scheme: "a/b:c" stays a relative path
// because of its slash.
bool has_scheme(std::string_view reference) {
    auto colon = reference.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    return alpha(reference[0]) && std::all_of(reference.begin(), reference.begin() + colon, [&](char c) {
               return alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
           });
}

// "." and ".." segments go, so that the server sees the path a browser would ask for.
std::string remove_dot_segments(std::string_view path) {
    std::string out;
    while (!path.empty()) {
        if (path.starts_with("../")) {
            path.remove_prefix(3);
        } else if (path.starts_with("./") || path.starts_with("/./")) {
            path.remove_prefix(2);
        } else if (path == "/.") {
            path = "/";
        } else if (path.starts_with("/../") || path == "/..") {
            // Takes back the segment written last: for "/a/b/../c", out goes from "/a/b" to "/a"
            // and the rest is "/c", giving "/a/c". At the root out is already empty and stays so.
            path = path.size() == 3 ? std::string_view("/") : path.substr(3);
            auto last = out.rfind('/');
            out.erase(last == std::string::npos ? 0 : last);
        } else if (path == "." || path == "..") {
            path = {};
        } else {
            auto next = path.find('/', 1);
            auto segment = path.substr(0, next);
            out += segment;
            path.remove_prefix(segment.size());
        }
    }
    return out;
}

} // namespace

bool follows_redirect(long status) {
    switch (status) {
    case 300:
    case 301:
    case 302:
    case 303:
    case 307:
    case 308: return true;
    default: return false;
    }
}

shell::Result<std::string> redirect_target(const std::string& from, std::string_view location) {
    auto base = shell::parse_url(from);
    if (!base) return shell::Error{shell::ErrorKind::network, "the redirected URL does not parse"};
    const shell::Url& b = base.value();
    std::string joined;
    if (has_scheme(location)) {
        joined = location;
    } else if (location.starts_with("//")) {
        joined = b.scheme + ":" + std::string(location);
    } else {
        // The fragment is cut off first, so that a '?' inside it is not taken for the start of a
        // query.
        std::string_view rest = location.substr(0, location.find('#'));
        std::string_view path = rest.substr(0, rest.find('?'));
        std::string_view query = rest.substr(path.size());
        std::string merged;
        // Without a path the base's path stays, and its query too unless the location brings one:
        // "?y=2" against "/a/b?x=1" gives "/a/b?y=2".
        if (path.empty())
            merged = b.path;
        else if (path.starts_with('/'))
            merged = path;
        else
            merged = b.path.substr(0, b.path.rfind('/') + 1) + std::string(path);
        joined = b.origin() + remove_dot_segments(merged);
        if (!query.empty())
            joined += query;
        else if (path.empty() && b.query)
            joined += "?" + *b.query;
    }
    auto target = shell::parse_url(joined);
    if (!target) return shell::Error{shell::ErrorKind::network, "the redirect's location does not parse"};
    if (target.value().scheme != "https") return shell::Error{shell::ErrorKind::network, "a redirect leaves https"};
    target.value().fragment.reset();
    // Absolute and scheme-relative locations have not been through the removal above.
    target.value().path = remove_dot_segments(target.value().path);
    return target.value().to_string();
}

} // namespace orvela
