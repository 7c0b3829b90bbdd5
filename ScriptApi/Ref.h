#pragma once
// Ref<T>: how scripts hold an engine object. One managed pointer (a field of this type serializes
// and is scanned as a reference of T's class), with the engine's null rule, which a raw pointer
// cannot have: a reference whose engine object was destroyed compares equal to null and converts
// to false. `==`, `!=` and the conversion to bool go through Object::CompareBaseObjects and never
// enter the engine; `->` on a null reference raises System.NullReferenceException (a destroyed
// object's members raise from their natives instead).

#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstddef>
#include <type_traits>

namespace OrvexEngine
{
namespace Binding
{
bool CompareWrappers(const Managed::WrapperObject* lhs, const Managed::WrapperObject* rhs);
bool WrapperIsAlive(const Managed::WrapperObject* wrapper);
[[noreturn]] void RaiseNullReference();
} // namespace Binding

template <typename T> class Ref
{
public:
    using ManagedRefTarget = T;

    constexpr Ref() = default;
    constexpr Ref(std::nullptr_t) {}
    constexpr Ref(T* pointer) : m_Ptr(pointer) {}
    template <typename U>
        requires std::is_convertible_v<U*, T*>
    constexpr Ref(Ref<U> other) : m_Ptr(other.Get())
    {
    }

    // The managed reference itself (null only for a null reference, not for a destroyed object).
    T* Get() const { return m_Ptr; }
    T* operator->() const
    {
        if (m_Ptr == nullptr)
            Binding::RaiseNullReference();
        return m_Ptr;
    }
    T& operator*() const { return *operator->(); }
    // False for a null reference and for a destroyed object.
    explicit operator bool() const { return m_Ptr != nullptr && Binding::WrapperIsAlive(m_Ptr); }

    template <typename U> friend bool operator==(Ref lhs, Ref<U> rhs)
    {
        return Binding::CompareWrappers(lhs.m_Ptr, rhs.Get());
    }
    friend bool operator==(Ref lhs, std::nullptr_t) { return Binding::CompareWrappers(lhs.m_Ptr, nullptr); }

private:
    T* m_Ptr = nullptr;
};

static_assert(sizeof(Ref<Managed::WrapperObject>) == sizeof(void*), "one managed pointer");
} // namespace OrvexEngine
