#pragma once

#include <memory>

namespace shell {

/// What a late callback holds of an object: the object while it lives,
/// nullptr once it has gone. UI thread only.
template <typename T>
class Lease {
public:
    T* get() const { return *m_target; }

private:
    template <typename>
    friend class Lifetime;
    explicit Lease(std::shared_ptr<T*> target) : m_target(std::move(target)) {}
    std::shared_ptr<T*> m_target;
};

/// Kept by an object whose callbacks may outlive it: every lease it gave
/// finds nothing once it ends, whether by end() or with the object.
template <typename T>
class Lifetime {
public:
    explicit Lifetime(T& self) : m_self(std::make_shared<T*>(&self)) {}
    ~Lifetime() { end(); }
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    Lease<T> lease() const { return Lease<T>(m_self); }
    void end() { *m_self = nullptr; }

private:
    std::shared_ptr<T*> m_self;
};

} // namespace shell
