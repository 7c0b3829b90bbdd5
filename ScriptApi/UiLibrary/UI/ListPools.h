#pragma once
// The two list pools through which layout and graphics code borrow temporary component and canvas
// lists: a released list is cleared.

#include "ScriptApi/Canvas.h"
#include "ScriptApi/Component.h"
#include "ScriptApi/UiLibrary/UI/ObjectPool.h"

namespace OrvexEngine
{
namespace UI
{
struct ComponentListPool
{
    using ListType = Managed::List<Component*>;
    static ListType* Get() { return Pool().Get(); }
    static void Release(ListType* toRelease) { Pool().Release(toRelease); }
    static ObjectPool<ListType>& Pool()
    {
        static ObjectPool<ListType> s_ComponentListPool(nullptr, &ClearPooledList<ListType>);
        return s_ComponentListPool;
    }
};

struct CanvasListPool
{
    using ListType = Managed::List<Canvas*>;
    static ListType* Get() { return Pool().Get(); }
    static void Release(ListType* toRelease) { Pool().Release(toRelease); }
    static ObjectPool<ListType>& Pool()
    {
        static ObjectPool<ListType> s_CanvasListPool(nullptr, &ClearPooledList<ListType>);
        return s_CanvasListPool;
    }
};
} // namespace UI
} // namespace OrvexEngine
