#include "main/update_offer.hpp"

#include <nlohmann/json.hpp>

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

    UpdateOffer offer;
    offer.version = text_or_empty(member(data, "version"));
    offer.changelog = text_or_empty(member(data, "changelog"));
    offer.download_url = url.starts_with("http") ? std::move(url) : std::string(site_origin) + url;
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
