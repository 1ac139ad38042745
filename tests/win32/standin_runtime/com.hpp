#pragma once
// Reference counting, interface lookup and event registration shared by the
// stand-in's objects.

#include "call_log.hpp"

#include <WebView2.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace standin {

// An owned reference to a COM object.
template <typename T>
class ComRef {
public:
    ComRef() = default;
    explicit ComRef(T* object) : m_object(object) {
        if (m_object != nullptr) m_object->AddRef();
    }
    ComRef(const ComRef& other) : ComRef(other.m_object) {}
    ComRef(ComRef&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    ComRef& operator=(ComRef other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }
    // Takes over the reference that `new` gave the object.
    static ComRef adopt(T* object) {
        ComRef ref;
        ref.m_object = object;
        return ref;
    }
    ~ComRef() {
        if (m_object != nullptr) m_object->Release();
    }
    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

// Implements IUnknown for one interface; every other interface asked for is logged.
// The interfaces have no virtual destructor: an object ends through its own Release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
template <typename Interface, const IID& interface_id>
class ComObject : public Interface {
public:
    explicit ComObject(const char* name) : m_name(name) {}
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, interface_id)) {
            *out = static_cast<Interface*>(this);
            this->AddRef();
            return S_OK;
        }
        *out = nullptr;
        // A newer interface the client wants: the log says which.
        return Call(std::string(m_name) + "::QueryInterface").arg("iid", iid_text(iid)).result(E_NOINTERFACE);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = --m_references;
        if (left == 0) delete this;
        return left;
    }

protected:
    virtual ~ComObject() = default;
    const char* name() const { return m_name; }

private:
    const char* m_name;
    std::atomic<ULONG> m_references{1};
};
#pragma GCC diagnostic pop

// Handlers the client registered through add_<Event>, by event name.
class EventTable {
public:
    HRESULT add(Call& call, const char* event, IUnknown* handler, EventRegistrationToken* token);
    HRESULT remove(Call& call, EventRegistrationToken token);
    // Drops every handler of `event`, as if each had been removed.
    void forget(const char* event);

    template <typename Handler>
    std::vector<ComRef<Handler>> handlers(const char* event) const {
        std::vector<ComRef<Handler>> found;
        for (const auto& entry : m_entries) {
            if (entry.event == event) found.emplace_back(static_cast<Handler*>(entry.handler.get()));
        }
        return found;
    }

private:
    struct Entry {
        std::string event;
        INT64 token;
        ComRef<IUnknown> handler;
    };
    std::vector<Entry> m_entries;
    INT64 m_next_token = 1;
};

} // namespace standin

// A method the stand-in does not provide: logged, then refused.
#define STANDIN_UNIMPLEMENTED(method, params)                                                                        \
    HRESULT STDMETHODCALLTYPE method params override { return refuse(#method); }

// add_<Event> and remove_<Event>, recorded in m_events.
#define STANDIN_EVENT(event, handler_type)                                                                           \
    HRESULT STDMETHODCALLTYPE add_##event(handler_type* handler, EventRegistrationToken* token) override {         \
        Call call(qualified("add_" #event));                                                                         \
        if (HRESULT refused = wrong_thread(call, m_thread); FAILED(refused)) return refused;                         \
        return m_events.add(call, #event, handler, token);                                                           \
    }                                                                                                                \
    HRESULT STDMETHODCALLTYPE remove_##event(EventRegistrationToken token) override {                               \
        Call call(qualified("remove_" #event));                                                                      \
        if (HRESULT refused = wrong_thread(call, m_thread); FAILED(refused)) return refused;                         \
        return m_events.remove(call, token);                                                                         \
    }
