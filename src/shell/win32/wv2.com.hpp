#pragma once

#include <unknwn.h>

#include <atomic>
#include <functional>
#include <utility>

// The little of COM the web view's SDK needs: an owning pointer, and
// completion handlers made from lambdas.
namespace shell::wv2 {

template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        reset();
        m_ptr = std::exchange(other.m_ptr, nullptr);
        return *this;
    }
    ~ComPtr() { reset(); }

    /// Keeps a reference of its own to `ptr`.
    static ComPtr share(T* ptr) {
        ComPtr result;
        result.m_ptr = ptr;
        if (ptr) ptr->AddRef();
        return result;
    }
    void reset() {
        if (m_ptr) std::exchange(m_ptr, nullptr)->Release();
    }
    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    /// For the functions that hand out a new reference.
    T** out() {
        reset();
        return &m_ptr;
    }

private:
    T* m_ptr = nullptr;
};

// COM objects are deleted by Release, never through the interface.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#endif
/// A handler of the interface `I` (IID `iid`) whose Invoke calls a function.
template <typename I, const IID& iid, typename... Args>
class Handler final : public I {
public:
    using Function = std::function<HRESULT(Args...)>;
    /// A new handler with one reference, for the caller to hand on and drop.
    static ComPtr<I> make(Function function) {
        ComPtr<I> handler;
        *handler.out() = new Handler(std::move(function));
        return handler;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, iid)) {
            *object = static_cast<I*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = --m_references;
        if (left == 0) delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
        // No exception may cross into the runtime's code.
        try {
            return m_function(args...);
        } catch (...) {
            return E_UNEXPECTED;
        }
    }

private:
    explicit Handler(Function function) : m_function(std::move(function)) {}
    ~Handler() = default;

    std::atomic<ULONG> m_references{1};
    Function m_function;
};
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

} // namespace shell::wv2
