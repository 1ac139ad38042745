#include "shell/error_page.hpp"

#include "shell/url.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace shell {
namespace {

// Safe in text and in quoted attribute values alike.
void append_escaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
}

} // namespace

std::string_view failure_keyword(LoadFailure failure) {
    switch (failure) {
    case LoadFailure::offline: return "offline";
    case LoadFailure::unanswered: return "unanswered";
    case LoadFailure::certificate: return "certificate";
    case LoadFailure::crashed: return "crashed";
    }
    return "unanswered";
}

std::optional<std::string> render_error_page(std::string_view page, LoadFailure failure, std::string_view address) {
    auto url = parse_url(address);
    if (!url || (url.value().scheme != "http" && url.value().scheme != "https")) return std::nullopt;
    // The host alone: the rest of an address may carry credentials or tokens.
    std::string host = url.value().host;
    if (url.value().port) host += ":" + std::to_string(*url.value().port);
    const std::array<std::pair<std::string_view, std::string_view>, 3> values{{
        {"failure", failure_keyword(failure)},
        {"host", host},
        {"address", address},
    }};

    // One pass, so that nothing filled in is read as a placeholder again.
    std::string out;
    out.reserve(page.size() + 2 * address.size());
    std::size_t done = 0;
    for (auto open = page.find("{{"); open != std::string_view::npos; open = page.find("{{", done)) {
        auto close = page.find("}}", open + 2);
        if (close == std::string_view::npos) break;
        std::string_view name = page.substr(open + 2, close - open - 2);
        auto value = std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == name; });
        if (value == values.end()) {
            out.append(page.substr(done, open + 2 - done));
            done = open + 2;
            continue;
        }
        out.append(page.substr(done, open - done));
        append_escaped(out, value->second);
        done = close + 2;
    }
    out.append(page.substr(done));
    return out;
}

} // namespace shell
