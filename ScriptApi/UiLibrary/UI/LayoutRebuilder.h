#pragma once
// LayoutRebuilder: one request for a layout pass over a layout root (the topmost rect of the
// unbroken chain of enabled layout groups above a changed rect), queued boxed in the canvas update
// registry. Requests are equal when they refer to the same rect and hash by the root's hash taken
// at construction, so the queue holds one request per root even once the root is destroyed. The
// pass runs in the registry's layout stage: horizontal inputs bottom-up, horizontal control
// top-down, then the same vertically, so a height may follow a width already set.

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/UI/CanvasUpdateRegistry.h"
#include "ScriptApi/UiLibrary/UI/ListPools.h"

#include <cstdint>

namespace OrvexEngine
{
namespace UI
{
struct LayoutRebuilder
{
    Ref<RectTransform> m_ToRebuild;
    int32_t m_CachedHasFromTrasnform = 0;

    static LayoutRebuilder Make(Ref<RectTransform> controller);

    bool Equals(LayoutRebuilder other) const { return m_ToRebuild == other.m_ToRebuild; }
    bool EqualsObject(Managed::ObjectHeader* other) const;
    int32_t GetHashCode() const { return m_CachedHasFromTrasnform; }
    Managed::StringObject* ToString() const;
    void Rebuild(CanvasUpdate executing) const;
    Ref<Transform> get_transform() const { return m_ToRebuild; }
    bool IsDestroyed() const { return !m_ToRebuild; }

    // The entry point of every layout participant; null or destroyed rects are ignored.
    static void MarkLayoutForRebuild(Ref<RectTransform> rect);
    static void MarkLayoutRootForRebuild(Ref<RectTransform> controller);
    static bool ValidLayoutGroup(Ref<RectTransform> parent);
    static bool ValidController(Ref<RectTransform> layoutRoot);
    // Removes the behaviours that are not enabled or not active and enabled; other components stay.
    static void StripDisabledBehavioursFromList(ComponentListPool::ListType* components);
    using Action = void (*)(Component*);
    // Children before the rect; a rect without an enabled layout element ends the descent.
    static void PerformLayoutCalculation(Ref<RectTransform> rect, Action action);
    // Self controllers, then the rect's other controllers, then the children; a rect without an
    // enabled controller ends the descent.
    static void PerformLayoutControl(Ref<RectTransform> rect, Action action);
    static void ReapplyDrivenProperties(RectTransform* driven);

    static void RegisterManagedClass();
};
} // namespace UI
} // namespace OrvexEngine
