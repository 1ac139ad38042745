#include "main/update_offer.hpp"

#include "shell/url.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iterator>

namespace orvela {
namespace {

using nlohmann::json;

const json* member(const json* object, const char* name) {
    if (!object || !object->is_object()) return nullptr;
    auto it = object->find(name);
    return it == object->end() ? nullptr : &*it;
}

std::string text_or_empty(const json* value) {
    return value && value->is_string() ? value->get<std::string>() : std::string{};
}

shell::Error refused(std::string reason) { return shell::Error{shell::ErrorKind::reply, std::move(reason)}; }

// Spaces, controls (C0, DEL, C1) and the marks that reorder text: the URL
// parser would drop some silently and encode others, and a link the service
// meant holds none of them.
bool holds_blank_or_control(std::string_view text) {
    constexpr std::string_view direction_marks[] = {
        "\u061C", "\u200E", "\u200F", "\u202A", "\u202B", "\u202C",
        "\u202D", "\u202E", "\u2066", "\u2067", "\u2068", "\u2069",
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte <= 0x20 || byte == 0x7F) return true;
        // U+0080..U+009F are C2 80..C2 9F.
        if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return true;
    }
    return std::any_of(std::begin(direction_marks), std::end(direction_marks),
                       [&](std::string_view mark) { return text.find(mark) != std::string_view::npos; });
}

bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The link in the form the browser gets: an absolute http or https URL with
// a host and no user name, in the URL parser's normal form (what may not
// stand in a URL percent-encoded), so that it goes to the browser as the
// one web address it is and not to whatever claims another scheme. A link
// without a scheme is a path from the root of the site's origin.
shell::Result<std::string> download_link(std::string_view link, std::string_view site_origin) {
    if (holds_blank_or_control(link)) return refused("data.url holds a space, a control or a direction mark");
    auto parsed = shell::parse_url(link);
    if (!parsed && link.starts_with('/') && !link.starts_with("//")) {
        parsed = shell::parse_url(std::string(site_origin) + std::string(link));
        if (parsed && parsed.value().origin() != site_origin) return refused("data.url leaves the update site");
    }
    if (!parsed) return refused("data.url is not an absolute URL nor a path on the update site");
    const shell::Url& url = parsed.value();
    if (url.scheme != "http" && url.scheme != "https") return refused("data.url is not an http or https link");
    // A host the parser keeps as sent, not as the browser would read it.
    if (url.host.empty() || !is_ascii(url.host)) return refused("data.url has no host of ASCII letters");
    // "https://www.tarvik.com@other.example/" is the classic disguise; a
    // download needs no credentials.
    if (!url.userinfo.empty()) return refused("data.url carries a user name");
    return url.to_string();
}

} // namespace

shell::Result<UpdateOffer> interpret_update_reply(std::string_view body, std::string_view site_origin) {
    // The JSON reader skips a leading byte-order mark and stops at a NUL as
    // if the input ended there; neither may stand in a valid reply.
    if (body.starts_with("\xEF\xBB\xBF")) return refused("the reply begins with a byte-order mark");
    if (body.find('\0') != std::string_view::npos) return refused("the reply holds a NUL byte");
    json document = json::parse(body.begin(), body.end(), nullptr, /*allow_exceptions=*/false,
                                /*ignore_comments=*/false);
    if (document.is_discarded()) return refused("the reply is not one JSON document");

    const json* data = member(&document, "data");
    const json* has_update = member(data, "has_update");
    if (!has_update || !has_update->is_boolean() || !has_update->get<bool>())
        return refused("data.has_update is not true");

    std::string url = text_or_empty(member(data, "url"));
    if (url.empty()) return refused("data.url is not a non-empty string");

    auto link = download_link(url, site_origin);
    if (!link) return link.error();

    UpdateOffer offer;
    offer.version = text_or_empty(member(data, "version"));
    offer.changelog = text_or_empty(member(data, "changelog"));
    offer.download_url = std::move(link).value();
    return offer;
}

std::string update_prompt_message(const UpdateOffer& offer) {
    std::string message = "发现新版本 v";
    message += offer.version;
    message += "，是否立即下载更新？\n\n更新说明：\n";
    message += offer.changelog;
    return message;
}

} // namespace orvela
