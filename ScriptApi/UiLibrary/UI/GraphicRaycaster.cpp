/*
 * Finds the graphics of one canvas under a pointer and appends them as raycast results. The
 * instance Raycast drops pointers outside the viewport, measures how far away the nearest accepted
 * blocker is, lets the static overload collect and sort candidates by depth, and then filters
 * those by facing and distance. Candidates pass through two reused lists, a shared one for sorting
 * and one owned by the raycaster, and each must be emptied before it is filled again.
 */
#include "ScriptApi/UiLibrary/UI/GraphicRaycaster.h"
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransformUtility.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/UI/Graphic.h"
#include "ScriptApi/UiLibrary/UI/GraphicRegistry.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

#include <algorithm>
#include <limits>

namespace OrvexEngine
{
namespace UI
{
namespace
{
const Vector3 kForward(0.0f, 0.0f, 1.0f);

GraphicList* NewGraphicList()
{
    return static_cast<GraphicList*>(Managed::ListNew(Managed::ClassOf<GraphicList>(), 0));
}

// The list stores Graphic pointers, so the address of an element is a pointer to a pointer. The
// index is not checked here.
Graphic* ListedGraphic(GraphicList* list, int32_t i)
{
    return *static_cast<Graphic**>(Managed::ListElementAddress(list, i));
}

// Made on first use and then reused by all raycasters. ClassOf comes before the store so that the
// class declaring this static field is registered by the time the field holds a list.
GraphicList* SortedGraphics()
{
    if (GraphicRaycaster::s_SortedGraphics == nullptr)
    {
        Managed::ClassOf<GraphicRaycaster>();
        GraphicRaycaster::s_SortedGraphics = NewGraphicList();
    }
    return GraphicRaycaster::s_SortedGraphics;
}
} // namespace

void RegisterManagedClass(GraphicRaycaster::BlockingObjects*)
{
    Managed::ClassBuilder<GraphicRaycaster::BlockingObjects>(kUiAssemblyFileName, kUiNamespace, "BlockingObjects",
                                                              nullptr,
                                                              Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

GraphicRaycaster::GraphicRaycaster()
{
    m_RaycastResults = NewGraphicList();
}

// The component lookup is repeated until it finds a canvas; after that the cached reference
// answers for as long as it tests true.
Ref<Canvas> GraphicRaycaster::get_canvas()
{
    if (!m_Canvas)
        m_Canvas = GetComponent<Canvas>();
    return m_Canvas;
}

// Null means that screen coordinates are used directly: no canvas, an overlay canvas, or a camera
// canvas with no camera assigned. Only the remaining mode falls back to the main camera when the
// canvas names none.
Ref<Camera> GraphicRaycaster::get_eventCamera()
{
    Ref<Canvas> c = get_canvas();
    if (!c)
        return nullptr;
    const RenderMode mode = c->get_renderMode();
    Ref<Camera> worldCamera = c->get_worldCamera();
    if (mode == RenderMode::ScreenSpaceOverlay || (mode == RenderMode::ScreenSpaceCamera && !worldCamera))
        return nullptr;
    return worldCamera ? worldCamera : Ref<Camera>(Camera::get_main());
}

// Only overlay canvases report their real order. The others give the smallest int, so in a
// comparison of these numbers they never rank above an overlay canvas.
int32_t GraphicRaycaster::get_sortOrderPriority()
{
    Ref<Canvas> c = get_canvas();
    if (c && c->get_renderMode() == RenderMode::ScreenSpaceOverlay)
        return c->get_sortingOrder();
    return std::numeric_limits<int32_t>::min();
}

int32_t GraphicRaycaster::get_renderOrderPriority()
{
    Ref<Canvas> c = get_canvas();
    if (c && c->get_renderMode() == RenderMode::ScreenSpaceOverlay)
        return c->get_renderOrder();
    return std::numeric_limits<int32_t>::min();
}

void GraphicRaycaster::Raycast(EventSystems::PointerEventData* eventData,
                               EventSystems::RaycastResultList* resultAppendList)
{
    Ref<Canvas> c = get_canvas();
    if (!c)
        return;
    Ref<Camera> camera = EventSystems::BaseRaycaster::EventCamera(this);
    const Vector2 position = eventData->position;
    const Vector3 screenPosition(position.x, position.y, 0.0f);

    Vector2 viewport;
    if (camera)
    {
        const Vector3 p = camera->ScreenToViewportPoint(screenPosition);
        viewport = Vector2(p.x, p.y);
    }
    else
        viewport = Vector2(position.x / float(Screen::get_width()), position.y / float(Screen::get_height()));
    // Both edges count as inside. On a screen 1000 wide without a camera, x = 1000 gives 1.0 and
    // passes, while x = 1010 gives 1.01 and ends the raycast with nothing appended.
    if (viewport.x < 0.0f || viewport.x > 1.0f || viewport.y < 0.0f || viewport.y > 1.0f)
        return;

    // The largest float stands for "nothing blocks". It stays so on overlay canvases and without a
    // camera, because the block below is then skipped.
    float hitDistance = std::numeric_limits<float>::max();
    Ray ray{};
    if (camera)
        ray = camera->ScreenPointToRay(screenPosition);
    const bool overlay = c->get_renderMode() == RenderMode::ScreenSpaceOverlay;
    if (!overlay && m_BlockingObjects != BlockingObjects::None && camera)
    {
        // Length of the blocking queries: with clip planes at 1 and 101 they reach 100 units along
        // the ray.
        const float dist = camera->get_farClipPlane() - camera->get_nearClipPlane();
        if (m_BlockingObjects == BlockingObjects::ThreeD || m_BlockingObjects == BlockingObjects::All)
        {
            RaycastHit hit{};
            const bool hitSomething = s_Raycast3D != nullptr ? s_Raycast3D(ray, hit, dist, m_BlockingMask.m_Mask)
                                                             : Physics::Raycast(ray, hit, dist, m_BlockingMask.m_Mask);
            if (hitSomething)
                hitDistance = hit.m_Distance;
        }
        if (m_BlockingObjects == BlockingObjects::TwoD || m_BlockingObjects == BlockingObjects::All)
        {
            // The 2D query sees only the x and y parts of the camera ray.
            const Vector2 origin(ray.m_Origin.x, ray.m_Origin.y);
            const Vector2 direction(ray.m_Direction.x, ray.m_Direction.y);
            float fraction = 0.0f;
            bool hitSomething;
            if (s_Raycast2D != nullptr)
                hitSomething = s_Raycast2D(origin, direction, dist, m_BlockingMask.m_Mask, fraction);
            else
            {
                const RaycastHit2D hit = Physics2D::Raycast(origin, direction, dist, m_BlockingMask.m_Mask);
                hitSomething = static_cast<bool>(hit.m_Collider);
                fraction = hit.m_Fraction;
            }
            // With All this replaces the 3D distance, nearer or not.
            if (hitSomething)
                hitDistance = fraction * dist;
        }
    }

    // The static overload only appends, so hits from the previous raycast would come back without
    // this.
    Managed::ListClear(m_RaycastResults);
    Raycast(c, camera, position, m_RaycastResults);

    for (int32_t i = 0; i < m_RaycastResults->m_Size; ++i)
    {
        Graphic* graphic = ListedGraphic(m_RaycastResults, i);
        Ref<GameObject> go = graphic->get_gameObject();
        Ref<Transform> goTransform = go->get_transform();
        const Vector3 goForward = goTransform->get_rotation() * kForward;
        if (m_IgnoreReversedGraphics)
        {
            // The graphic is kept when its forward axis points broadly the same way as the
            // camera's. With the camera looking along (0, 0, 1), a graphic turned half round has
            // forward (0, 0, -1), the dot product is -1 and it is skipped.
            const Vector3 facing = camera ? camera->get_transform()->get_rotation() * kForward : kForward;
            // Edge-on fails too.
            if (!(Vector3::Dot(facing, goForward) > 0.0f))
                continue;
        }
        // Overlay canvases and raycasts without a camera keep 0, which is below the untouched
        // hitDistance, so distance never removes their graphics.
        float distance = 0.0f;
        if (camera && !overlay)
        {
            const Vector3 at = goTransform->get_position();
            const Vector3 toGraphic(at.x - ray.m_Origin.x, at.y - ray.m_Origin.y, at.z - ray.m_Origin.z);
            // Intersects the ray with the graphic's plane: normal goForward, through its position.
            // From z = -10 along (0, 0, 1) to an unrotated graphic at z = 0 this is 10 / 1 = 10. A
            // negative value puts the plane behind the ray's origin.
            distance = Vector3::Dot(goForward, toGraphic) / Vector3::Dot(goForward, ray.m_Direction);
            if (distance < 0.0f)
                continue;
        }
        // A graphic level with the blocker is blocked too. The negated form also drops the NaN or
        // infinity that comes from dividing by zero when the ray runs parallel to the plane.
        if (!(distance < hitDistance))
            continue;
        EventSystems::RaycastResult result{};
        result.m_GameObject = go;
        result.module = this;
        result.distance = distance;
        // The position in the combined list, which may already hold entries: with three present,
        // the first graphic added here gets 3 and the next 4.
        result.index = float(resultAppendList->m_Size);
        result.depth = graphic->get_depth();
        result.sortingLayer = c->get_sortingLayerID();
        result.sortingOrder = c->get_sortingOrder();
        Managed::ListAdd(resultAppendList, &result);
    }
}

// Works in the shared list and copies to results at the end, so entries already in results stay in
// front and are not sorted again. The class's own Raycast override is asked last, only for
// graphics that have a depth and whose rect contains the point.
void GraphicRaycaster::Raycast(Ref<Canvas> canvas, Ref<Camera> eventCamera, Vector2 pointerPosition,
                               GraphicList* results)
{
    const GraphicRegistry::GraphicSet& foundGraphics = GraphicRegistry::GetGraphicsForCanvas(canvas);
    GraphicList* sorted = SortedGraphics();
    Managed::ListClear(sorted);
    for (int32_t i = 0; i < foundGraphics.get_Count(); ++i)
    {
        Graphic* graphic = foundGraphics.get_Item(i);
        // Not drawn by its canvas yet.
        if (graphic->get_depth() == -1)
            continue;
        if (!RectTransformUtility::RectangleContainsScreenPoint(graphic->get_rectTransform(), pointerPosition,
                                                                eventCamera))
            continue;
        if (!Graphic::CallRaycast(graphic, pointerPosition, eventCamera))
            continue;
        Managed::ListAdd(sorted, &graphic);
    }
    if (sorted->m_Size > 1)
    {
        auto* first = static_cast<Graphic**>(Managed::ListElementAddress(sorted, 0));
        // Depths 2, 7, 5 come out as 7, 5, 2. The sort is not stable, so graphics of equal depth
        // may land in either order.
        std::sort(first, first + sorted->m_Size,
                  [](Graphic* a, Graphic* b) { return a->get_depth() > b->get_depth(); });
        // The sort writes the elements directly instead of through the list functions, so the
        // version that marks the list as changed has to be raised by hand.
        ++sorted->m_Version;
    }
    for (int32_t i = 0; i < sorted->m_Size; ++i)
    {
        Graphic* graphic = ListedGraphic(sorted, i);
        Managed::ListAdd(results, &graphic);
    }
}

void GraphicRaycaster::RegisterManagedClass()
{
    using namespace Managed;
    using R = GraphicRaycaster;
    // Raycast is overloaded, so the two pointer types below pick which one each registration
    // means: the public virtual instance method or the private static helper.
    ClassRecord* stored = ClassOf<SerializeField>();
    const uint16_t member = kMethodPublic | kMethodVirtual;
    using InstanceRaycast = void (R::*)(EventSystems::PointerEventData*, EventSystems::RaycastResultList*);
    using StaticRaycast = void (*)(Ref<Canvas>, Ref<Camera>, Vector2, GraphicList*);
    ClassRecord* record =
        ClassBuilder<R>(kUiAssemblyFileName, kUiNamespace, "GraphicRaycaster", ClassOf<EventSystems::BaseRaycaster>())
            .Field("m_IgnoreReversedGraphics", &R::m_IgnoreReversedGraphics, kFieldPrivate, {stored},
                   {"ignoreReversedGraphics"})
            .Field("m_BlockingObjects", &R::m_BlockingObjects, kFieldPrivate, {stored}, {"blockingObjects"})
            .Field("m_BlockingMask", &R::m_BlockingMask, kFieldPrivate, {stored})
            .Field("m_Canvas", &R::m_Canvas, kFieldPrivate | kFieldNotSerialized)
            .Field("m_RaycastResults", &R::m_RaycastResults, kFieldPrivate | kFieldNotSerialized)
            .StaticField("s_SortedGraphics", &R::s_SortedGraphics, kFieldPrivate)
            .Method<&R::get_ignoreReversedGraphics>("get_ignoreReversedGraphics")
            .Method<&R::set_ignoreReversedGraphics>("set_ignoreReversedGraphics")
            .Method<&R::get_blockingObjects>("get_blockingObjects")
            .Method<&R::set_blockingObjects>("set_blockingObjects")
            .Method<static_cast<InstanceRaycast>(&R::Raycast)>("Raycast", member)
            .Method<&R::get_eventCamera>("get_eventCamera", member)
            .Method<&R::get_sortOrderPriority>("get_sortOrderPriority", member)
            .Method<&R::get_renderOrderPriority>("get_renderOrderPriority", member)
            .Method<static_cast<StaticRaycast>(&R::Raycast)>("Raycast", kMethodPrivate)
            .Method<&R::get_canvas>("get_canvas", kMethodPrivate)
            .Done();
    // Names Canvas as a required component, the one get_canvas looks for. It needs the finished
    // class record and so follows Done.
    ClassAddAttributeInstance(record, RequireComponent::New(Binding::TypeOf<Canvas>()));
    RegisterDirectGetter<&R::get_sortOrderPriority>();
    RegisterDirectGetter<&R::get_renderOrderPriority>();
}
} // namespace UI
} // namespace OrvexEngine
