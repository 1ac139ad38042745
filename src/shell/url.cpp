#include "shell/url.hpp"

#include <algorithm>
#include <array>
#include <charconv>

namespace shell {
namespace {

struct SpecialScheme {
    std::string_view name;
    std::optional<std::uint16_t> default_port;
};

// Schemes whose URLs always have a host and a path, as in browsers.
constexpr std::array special_schemes{
    SpecialScheme{"http", 80}, SpecialScheme{"https", 443}, SpecialScheme{"ws", 80},
    SpecialScheme{"wss", 443}, SpecialScheme{"ftp", 21},    SpecialScheme{"file", std::nullopt},
};

const SpecialScheme* find_special(std::string_view scheme) {
    auto it = std::find_if(special_schemes.begin(), special_schemes.end(),
                           [&](const SpecialScheme& s) { return s.name == scheme; });
    return it == special_schemes.end() ? nullptr : &*it;
}

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_c0_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), to_lower);
    return out;
}

// Controls, space, DEL and non-ASCII bytes are encoded; everything else
// keeps its meaning.
std::string percent_encode(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7f || c == '"' || c == '<' || c == '>' || c == '`') {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0x0f];
        } else {
            out += c;
        }
    }
    return out;
}

Error url_error(std::string message) { return Error{ErrorKind::url, std::move(message)}; }

Result<std::string> parse_host(std::string_view text, bool special) {
    if (text.empty()) {
        if (special) return url_error("empty host");
        return std::string{};
    }
    if (text.front() == '[') {
        if (text.back() != ']' || text.size() < 3) return url_error("invalid IPv6 address");
        for (char c : text.substr(1, text.size() - 2)) {
            bool hex = is_digit(c) || (to_lower(c) >= 'a' && to_lower(c) <= 'f');
            if (!hex && c != ':' && c != '.') return url_error("invalid IPv6 address");
        }
        return lower(text);
    }
    constexpr std::string_view forbidden = " #%/:<>?@[\\]^|";
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || forbidden.find(c) != std::string_view::npos)
            return url_error("invalid domain character");
    }
    return lower(text);
}

Result<std::optional<std::uint16_t>> parse_port(std::string_view text, const SpecialScheme* special) {
    if (text.empty()) return std::optional<std::uint16_t>{};
    unsigned value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value > 65535) return url_error("invalid port number");
    auto port = static_cast<std::uint16_t>(value);
    if (special && special->default_port == port) return std::optional<std::uint16_t>{};
    return std::optional<std::uint16_t>{port};
}

} // namespace

Result<Url> parse_url(std::string_view text) {
    while (!text.empty() && is_c0_or_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_c0_or_space(text.back()))
        text.remove_suffix(1);
    std::string input;
    std::copy_if(text.begin(), text.end(), std::back_inserter(input),
                 [](char c) { return c != '\t' && c != '\n' && c != '\r'; });
    std::string_view rest = input;

    auto colon = rest.find(':');
    bool scheme_ok = colon != std::string_view::npos && colon > 0 && is_alpha(rest[0]) &&
                     std::all_of(rest.begin() + 1, rest.begin() + colon,
                                 [](char c) { return is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.'; });
    if (!scheme_ok) return url_error("relative URL without a base");

    Url url;
    url.scheme = lower(rest.substr(0, colon));
    rest.remove_prefix(colon + 1);
    const SpecialScheme* special = find_special(url.scheme);

    if (auto hash = rest.find('#'); hash != std::string_view::npos) {
        url.fragment = percent_encode(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    if (auto question = rest.find('?'); question != std::string_view::npos) {
        url.query = percent_encode(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }

    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        auto authority_end = rest.find('/');
        std::string_view authority = rest.substr(0, authority_end);
        rest = authority_end == std::string_view::npos ? std::string_view{} : rest.substr(authority_end);

        if (auto at = authority.rfind('@'); at != std::string_view::npos) {
            url.userinfo = percent_encode(authority.substr(0, at));
            authority.remove_prefix(at + 1);
        }
        std::string_view host = authority;
        std::string_view port;
        // A colon inside an IPv6 literal is not a port separator.
        auto close = authority.rfind(']');
        auto port_colon = authority.rfind(':');
        if (port_colon != std::string_view::npos && (close == std::string_view::npos || port_colon > close)) {
            host = authority.substr(0, port_colon);
            port = authority.substr(port_colon + 1);
        }
        auto parsed_host = parse_host(host, special && url.scheme != "file");
        if (!parsed_host) return parsed_host.error();
        url.host = std::move(parsed_host).value();
        auto parsed_port = parse_port(port, special);
        if (!parsed_port) return parsed_port.error();
        url.port = parsed_port.value();
    } else if (special && url.scheme != "file") {
        return url_error("expected \"//\" after the scheme");
    }

    url.path = percent_encode(rest);
    // "file:x" has a path of "/x", or its normal form would read "x" as the host.
    if (special && !url.path.starts_with('/')) url.path.insert(0, 1, '/');
    return url;
}

std::string Url::origin() const {
    // As in browsers, a URL without a host has an opaque origin.
    if (host.empty()) return "null";
    std::string text = scheme + "://" + host;
    if (port) text += ":" + std::to_string(*port);
    return text;
}

std::string Url::to_string() const {
    std::string text = scheme + ":";
    // Without "//" an empty host would lose its user and port, and a path
    // beginning "//" would read back as a host.
    bool has_authority =
        !host.empty() || find_special(scheme) != nullptr || !userinfo.empty() || port || path.starts_with("//");
    if (has_authority) {
        text += "//";
        if (!userinfo.empty()) text += userinfo + "@";
        text += host;
        if (port) text += ":" + std::to_string(*port);
    }
    text += path;
    if (query) text += "?" + *query;
    if (fragment) text += "#" + *fragment;
    return text;
}

} // namespace shell
