#pragma once
// GraphicRaycaster: the raycaster of one canvas's graphics. A pointer inside the viewport hits the
// canvas's drawn graphics whose rect contains it and whose raycast filters agree, topmost (greatest
// depth) first; graphics facing away from the event camera can be skipped, and on camera and world
// canvases 2D or 3D colliders nearer than a graphic can block it. The physics queries go through
// replaceable function pointers so that blocking can be checked against a stand-in scene.

#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/LayerMask.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/Ray.h"
#include "ScriptApi/RaycastHit.h"
#include "ScriptApi/UiLibrary/EventSystems/BaseRaycaster.h"

#include <cstdint>

namespace OrvexEngine
{
struct Canvas;

namespace UI
{
struct Graphic;
using GraphicList = Managed::List<Graphic*>;

struct GraphicRaycaster : EventSystems::BaseRaycaster
{
    static constexpr int32_t kNoEventMaskSet = -1;

    enum class BlockingObjects : int32_t
    {
        None = 0,
        TwoD = 1,
        ThreeD = 2,
        All = 3,
    };

    using Query3D = bool (*)(Ray ray, RaycastHit& hit, float maxDistance, int32_t layerMask);
    static inline Query3D s_Raycast3D = nullptr; // null: Physics.Raycast
    // True when a collider is hit; `fraction` is the hit's fraction of `distance`.
    using Query2D = bool (*)(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float& fraction);
    static inline Query2D s_Raycast2D = nullptr; // null: Physics2D.Raycast

    bool m_IgnoreReversedGraphics = true;
    BlockingObjects m_BlockingObjects = BlockingObjects::None;
    LayerMask m_BlockingMask = LayerMask(kNoEventMaskSet);
    Ref<Canvas> m_Canvas;
    GraphicList* m_RaycastResults = nullptr;

    // Shared by every graphic raycaster: raycasts do not run concurrently.
    static inline GraphicList* s_SortedGraphics = nullptr;

    GraphicRaycaster();

    bool get_ignoreReversedGraphics() const { return m_IgnoreReversedGraphics; }
    void set_ignoreReversedGraphics(bool value) { m_IgnoreReversedGraphics = value; }
    BlockingObjects get_blockingObjects() const { return m_BlockingObjects; }
    void set_blockingObjects(BlockingObjects value) { m_BlockingObjects = value; }

    // BaseRaycaster overrides.
    void Raycast(EventSystems::PointerEventData* eventData, EventSystems::RaycastResultList* resultAppendList);
    Ref<Camera> get_eventCamera();
    int32_t get_sortOrderPriority();
    int32_t get_renderOrderPriority();

    // Appends the canvas's graphics under pointerPosition to results, greatest depth first.
    static void Raycast(Ref<Canvas> canvas, Ref<Camera> eventCamera, Vector2 pointerPosition, GraphicList* results);

    static void RegisterManagedClass();

private:
    Ref<Canvas> get_canvas();
};
void RegisterManagedClass(GraphicRaycaster::BlockingObjects*);
} // namespace UI
} // namespace OrvexEngine
