#pragma once
// CanvasUpdateRegistry: UI elements that changed during the frame queue themselves for the layout
// pass or the graphic pass; once a frame, inside Canvas.willRenderCanvases, every queued layout
// element is rebuilt in three stages (root first) and then every queued graphic in two, each at most
// once per stage, and both queues empty. The two "performing" flags refuse graphic registration and
// removals while the matching pass walks its queue. Main thread only.

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/UiLibrary/UI/IndexedSet.h"

#include <cstdint>

namespace OrvexEngine
{
struct Transform;

namespace UI
{
enum class CanvasUpdate : int32_t
{
    Prelayout = 0,
    Layout = 1,
    PostLayout = 2,
    PreRender = 3,
    LatePreRender = 4,
    MaxUpdateValue = 5,
};
void RegisterManagedClass(CanvasUpdate*);

// The managed interface OrvexEngine.UI.ICanvasElement (Rebuild, transform, IsDestroyed); the
// statics call an implementing object's methods.
struct ICanvasElement : Managed::ObjectHeader
{
    // A managed exception of the rebuild is returned, not raised.
    static Managed::ExceptionObject* Rebuild(ICanvasElement* element, CanvasUpdate executing);
    static Ref<Transform> GetTransform(ICanvasElement* element);
    static bool IsDestroyed(ICanvasElement* element);

    static void RegisterManagedClass();
};

struct CanvasUpdateRegistry : Managed::ObjectHeader
{
    bool m_PerformingLayoutUpdate = false;
    bool m_PerformingGraphicUpdate = false;
    Collections::IndexedSet<ICanvasElement> m_LayoutRebuildQueue;
    Collections::IndexedSet<ICanvasElement> m_GraphicRebuildQueue;

    static inline CanvasUpdateRegistry* s_Instance = nullptr;

    // Made on first use; it then subscribes its PerformUpdate to Canvas.willRenderCanvases for good.
    static CanvasUpdateRegistry* get_instance();

    static void RegisterCanvasElementForLayoutRebuild(ICanvasElement* element);
    static void RegisterCanvasElementForGraphicRebuild(ICanvasElement* element);
    static void UnRegisterCanvasElementForRebuild(ICanvasElement* element);
    static bool IsRebuildingLayout();
    static bool IsRebuildingGraphics();

    void PerformUpdate();

    static bool ObjectValidForUpdate(ICanvasElement* element);
    static int32_t ParentCount(Ref<Transform> child);
    static int32_t SortLayoutList(ICanvasElement* x, ICanvasElement* y);

    static void RegisterManagedClass();

private:
    void InternalRegisterCanvasElementForLayoutRebuild(ICanvasElement* element);
    void InternalRegisterCanvasElementForGraphicRebuild(ICanvasElement* element);
    void InternalUnRegisterCanvasElementForLayoutRebuild(ICanvasElement* element);
    void InternalUnRegisterCanvasElementForGraphicRebuild(ICanvasElement* element);
};
} // namespace UI
} // namespace OrvexEngine
