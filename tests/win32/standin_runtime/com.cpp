#include "com.hpp"

#include <algorithm>

namespace standin {

HRESULT EventTable::add(Call& call, const char* event, IUnknown* handler, EventRegistrationToken* token) {
    if (handler == nullptr || token == nullptr) return call.result(E_POINTER);
    token->value = m_next_token++;
    m_entries.push_back({event, token->value, ComRef<IUnknown>(handler)});
    call.arg("token", static_cast<long long>(token->value));
    return call.result(S_OK);
}

HRESULT EventTable::remove(Call& call, EventRegistrationToken token) {
    call.arg("token", static_cast<long long>(token.value));
    // Removing an unknown token succeeds, as it does in the runtime.
    std::erase_if(m_entries, [&](const Entry& entry) { return entry.token == token.value; });
    return call.result(S_OK);
}

void EventTable::forget(const char* event) {
    std::erase_if(m_entries, [&](const Entry& entry) { return entry.event == event; });
}

} // namespace standin
