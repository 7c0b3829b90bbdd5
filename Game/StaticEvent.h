#pragma once
// cStaticEvent: a game class's static event ("OnGameDataSaved" and the like). A handler is a
// function and the object it runs on, held through a GC handle; raising an event without
// handlers does nothing, as the scripts' events start with an empty handler.

#include "Platform/ManagedRuntime/GCHandle.h"

#include <cstddef>
#include <utility>
#include <vector>

template <typename... A>
class cStaticEvent
{
public:
    using Handler = void (*)(Managed::ObjectHeader* target, A... args);

    void Add(Managed::ObjectHeader* target, Handler handler) { m_Handlers.push_back({Managed::GCHandleNew(target), handler}); }
    // Handlers added while it runs wait for the next raise.
    void Raise(A... args) const
    {
        const size_t count = m_Handlers.size();
        for (size_t i = 0; i < count && i < m_Handlers.size(); ++i)
            m_Handlers[i].second(Managed::GCHandleGetTarget(m_Handlers[i].first), args...);
    }
    // Takes out every handler that runs on `target` (an object going away must not be called after).
    void Remove(Managed::ObjectHeader* target)
    {
        for (size_t i = m_Handlers.size(); i-- > 0;)
            if (Managed::GCHandleGetTarget(m_Handlers[i].first) == target)
            {
                Managed::GCHandleFree(m_Handlers[i].first);
                m_Handlers.erase(m_Handlers.begin() + static_cast<std::ptrdiff_t>(i));
            }
    }
    size_t HandlerCount() const { return m_Handlers.size(); }
    void Clear()
    {
        for (auto& entry : m_Handlers)
            Managed::GCHandleFree(entry.first);
        m_Handlers.clear();
    }

private:
    std::vector<std::pair<Managed::GCHandle, Handler>> m_Handlers;
};
