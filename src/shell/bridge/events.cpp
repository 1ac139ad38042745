/*
 * Emitting an event makes one message per matching listener and queues it under that listener's
 * web view. Nothing is delivered here: emit names the web views to wake, and a later take hands
 * over a web view's queue and removes it. The listeners and the queues are tied only by the web
 * view's label, so forgetting a web view must clear both.
 */
#include "shell/bridge/events.hpp"

#include <algorithm>

namespace shell::bridge {

bool is_valid_event_name(std::string_view name) {
    // The empty name needs its own test, because all_of holds for an empty range.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
               c == ':' || c == '_';
    });
}

std::uint64_t EventHub::listen(std::string event, std::string webview, std::uint64_t callback,
                               std::optional<std::string> target) {
    // Ids are not reused after an unlisten, so a stale id cannot remove a newer listener.
    std::uint64_t id = m_next_id++;
    m_listeners.emplace(id, Listener{std::move(event), std::move(webview), callback, std::move(target)});
    return id;
}

void EventHub::unlisten(std::string_view event, std::uint64_t listener) {
    auto it = m_listeners.find(listener);
    // An unknown id, or one registered for another event, changes nothing.
    if (it != m_listeners.end() && it->second.event == event) m_listeners.erase(it);
}

std::set<std::string> EventHub::emit(std::string_view event, const nlohmann::json& payload,
                                     const std::optional<std::string>& target) {
    std::set<std::string> woken;
    // The map is ordered by id, so messages queue in the order the listeners registered.
    for (const auto& [id, listener] : m_listeners) {
        if (listener.event != event) continue;
        // A listener that names a target hears only events sent to it; one
        // that does not hears those sent to its own web view.
        if (target && listener.target.value_or(listener.webview) != *target) continue;
        auto& queue = m_queues[listener.webview];
        if (!queue.is_array()) queue = nlohmann::json::array();
        queue.push_back({{"callback", listener.callback},
                         {"payload", {{"event", listener.event}, {"id", id}, {"payload", payload}}}});
        woken.insert(listener.webview);
    }
    return woken;
}

nlohmann::json EventHub::take(const std::string& webview) {
    auto it = m_queues.find(webview);
    if (it == m_queues.end()) return nlohmann::json::array();
    auto messages = std::move(it->second);
    m_queues.erase(it);
    return messages;
}

void EventHub::forget(const std::string& webview) {
    std::erase_if(m_listeners, [&](const auto& entry) { return entry.second.webview == webview; });
    m_queues.erase(webview);
}

} // namespace shell::bridge
