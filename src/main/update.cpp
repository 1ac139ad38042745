#include "update.hpp"

#include "main/generated/build_constants.hpp"
#include "texts.hpp"
#include "update_fetch.hpp"
#include "update_offer.hpp"
#include "update_prompt.hpp"

#include <exception>
#include <string>

namespace orvela {
namespace {

constexpr std::string_view UPDATE_QUERY_PATH = "/api/desktop/releases/latest?app=orvela2&current=";

} // namespace

void check_for_update(shell::AppHandle app) {
    try {
        std::string url(UPDATE_SITE_ORIGIN);
        url += UPDATE_QUERY_PATH;
        url += texts::current_version;

        auto reply = fetch_update_reply(url);
        if (!reply) return;
        auto offer = interpret_update_reply(reply->body, UPDATE_SITE_ORIGIN);
        if (!offer || std::chrono::steady_clock::now() > reply->deadline) return;

        // Refused once the loop has ended: the offer is dropped with the task.
        (void)app.post([app, offer = std::move(*offer)]() { show_update_prompt(app, offer); });
    } catch (const std::exception&) {
        // The check is fire-and-forget: even running out of memory stays silent.
    }
}

} // namespace orvela
