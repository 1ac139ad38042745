#include "main/update.hpp"

#include "main/generated/build_constants.hpp"
#include "main/texts.hpp"
#include "main/update_offer.hpp"
#include "main/update_prompt.hpp"
#include "main/update_transport.hpp"

#include "shell/system_proxy.hpp"
#include "shell/thread.hpp"

#include <exception>
#include <optional>
#include <string>

namespace orvela {
namespace {

constexpr std::string_view UPDATE_QUERY_PATH = "/api/desktop/releases/latest?app=orvela2&current=";

shell::Result<UpdateOffer> query_update_service() {
    std::string url(UPDATE_SITE_ORIGIN);
    url += UPDATE_QUERY_PATH;
    url += texts::current_version;

    // The proxies the web view would take. Reading them may mean running a
    // configuration script, so it counts in the headers' phase.
    UpdateRequest request{url, ReplyBudget(update_check_limits, std::chrono::steady_clock::now()), std::nullopt};
    if (auto proxies = shell::system_proxies(url, request.budget.deadline()))
        request.proxies = std::move(proxies).value();
    if (request.budget.expired(std::chrono::steady_clock::now()))
        return shell::Error{shell::ErrorKind::network, "no time left after reading the proxy settings"};
    auto reply = fetch_update_reply(std::move(request));
    if (!reply) return reply.error();
    auto offer = interpret_update_reply(reply.value().body, UPDATE_SITE_ORIGIN);
    if (offer && std::chrono::steady_clock::now() > reply.value().deadline)
        return shell::Error{shell::ErrorKind::network, "the reply took longer than its time limit to read"};
    return offer;
}

} // namespace

// The worker thread owns its copy of the handle, so it takes it by value.
void check_for_update(shell::AppHandle app) { // NOLINT(performance-unnecessary-value-param)
    // Named so that a process listing shows whether the check still runs.
    shell::name_this_thread("update-check");
    try {
        auto offer = query_update_service();
        // The check is fire-and-forget: why it found no offer is nobody's concern.
        if (!offer) return;
        // Refused once the loop has ended: the offer is dropped with the task.
        (void)app.post(
            [app, offer = std::move(offer).value()]() mutable { show_update_prompt(app, std::move(offer)); });
    } catch (const std::exception&) {
        // Even running out of memory stays silent.
    }
}

} // namespace orvela
