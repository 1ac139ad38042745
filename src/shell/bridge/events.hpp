#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace shell::bridge {

/// Event listeners of pages, and the messages queued for each web view
/// until its page fetches them on the response channel. UI thread only.
class EventHub {
public:
    /// Registers page callback `callback` of web view `webview` for `event`.
    /// With a `target`, only events emitted to that label reach it.
    std::uint64_t listen(std::string event, std::string webview, std::uint64_t callback,
                         std::optional<std::string> target);
    void unlisten(std::string_view event, std::uint64_t listener);

    /// Queues `payload` for every listener of `event` (only those whose
    /// target or web view is `target`, when given) and returns the web views
    /// that now have messages waiting.
    std::set<std::string> emit(std::string_view event, const nlohmann::json& payload,
                               const std::optional<std::string>& target);

    /// Takes the messages queued for `webview`, oldest first.
    nlohmann::json take(const std::string& webview);

    /// Forgets a closed web view's listeners and messages.
    void forget(const std::string& webview);

private:
    struct Listener {
        std::string event;
        std::string webview;
        std::uint64_t callback;
        std::optional<std::string> target;
    };
    std::map<std::uint64_t, Listener> m_listeners;
    std::map<std::string, nlohmann::json> m_queues;
    std::uint64_t m_next_id = 1;
};

/// Event names: letters, digits, '-', '/', ':' and '_'.
bool is_valid_event_name(std::string_view name);

} // namespace shell::bridge
