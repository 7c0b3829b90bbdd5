#pragma once
// ObjectPool<T>: recycles managed objects (in practice lists) so that per-frame UI work does not
// allocate. Get pops the object released last or creates one; Release pushes it back. A release of
// the object that is already on top of the stack is logged and refused: pushing it again would hand
// one list to two later users. Main thread only.

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/UiLibrary/UI/TracedContainers.h"

#include <cstdint>

namespace OrvexEngine
{
namespace UI
{
namespace Detail
{
template <typename T>
T* PoolNewObject(int32_t capacity)
{
    if constexpr (Managed::Detail::IsListView<T>::value)
        return static_cast<T*>(Managed::ListNew(Managed::ClassOf<T>(), capacity));
    else
        return static_cast<T*>(Managed::ObjectNew(Managed::ClassOf<T>()));
}
} // namespace Detail

template <typename T>
class ObjectPool
{
public:
    using Action = void (*)(T*);

    // `initialCapacity`: of the lists the pool creates.
    explicit ObjectPool(Action actionOnGet = nullptr, Action actionOnRelease = nullptr, int32_t initialCapacity = 0)
        : m_ActionOnGet(actionOnGet), m_ActionOnRelease(actionOnRelease), m_InitialCapacity(initialCapacity)
    {
    }

    T* Get()
    {
        T* element;
        if (m_Stack.empty())
        {
            element = Detail::PoolNewObject<T>(m_InitialCapacity);
            ++m_CountAll;
        }
        else
        {
            element = m_Stack.back();
            m_Stack.pop_back();
        }
        if (m_ActionOnGet != nullptr)
            m_ActionOnGet(element);
        return element;
    }

    void Release(T* element)
    {
        if (!m_Stack.empty() && m_Stack.back() == element)
        {
            Debug::LogError(Managed::StringNew("Internal error. Trying to destroy object that is already released to pool."));
            return;
        }
        if (m_ActionOnRelease != nullptr)
            m_ActionOnRelease(element);
        m_Stack.push_back(element);
    }

    int32_t get_countAll() const { return m_CountAll; }
    int32_t get_countInactive() const { return static_cast<int32_t>(m_Stack.size()); }
    int32_t get_countActive() const { return get_countAll() - get_countInactive(); }

private:
    TracedVector<T*> m_Stack;
    Action m_ActionOnGet;
    Action m_ActionOnRelease;
    int32_t m_InitialCapacity;
    int32_t m_CountAll = 0;
};

// Release action of the list pools.
template <typename L>
void ClearPooledList(L* list)
{
    Managed::ListClear(list);
}
} // namespace UI
} // namespace OrvexEngine
