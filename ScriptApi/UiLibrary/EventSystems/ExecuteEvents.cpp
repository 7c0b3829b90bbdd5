/*
 * Supplies the parts of event dispatch that need no template in the header: the parent chain, the
 * two list pools, and one function per handler interface that converts the event data and calls
 * the handler.
 */
#include "ScriptApi/UiLibrary/EventSystems/ExecuteEvents.h"

namespace OrvexEngine
{
namespace EventSystems
{
namespace
{
// The handler's operation with the data its interface expects.
template <typename T>
void Forward(T* handler, BaseEventData* eventData)
{
    using Data = typename T::EventData;
    // Interfaces that take plain BaseEventData accept the data unchecked, null included; the
    // others go through ValidateEventData, which raises on null or a wrong class.
    if constexpr (std::is_same_v<Data, BaseEventData>)
        T::Call(handler, eventData);
    else
        T::Call(handler, ExecuteEvents::ValidateEventData<Data>(eventData));
}

void ClearHandlers(ExecuteEvents::HandlerList* list)
{
    Managed::ListClear(list);
}

void ClearTransforms(ExecuteEvents::TransformList* list)
{
    Managed::ListClear(list);
}
} // namespace

void ExecuteEvents::GetEventChain(Ref<GameObject> root, TransformList* eventChain)
{
    // Cleared before the root is tested, so a null root yields an empty chain and not the previous
    // one.
    Managed::ListClear(eventChain);
    if (!root)
        return;
    // Child first: a button in a panel in a canvas gives [button, panel, canvas].
    for (Ref<Transform> t = root->get_transform(); t; t = t->get_parent())
    {
        // ListAdd reads the element through its address, so the pointer needs a variable of its
        // own.
        Transform* entry = t.Get();
        Managed::ListAdd(eventChain, &entry);
    }
}

UI::ObjectPool<ExecuteEvents::HandlerList>& ExecuteEvents::HandlerListPool()
{
    // Built on the first call and shared by all handler types, since every list has the same
    // element type.
    static UI::ObjectPool<HandlerList> s_HandlerListPool(nullptr, &ClearHandlers);
    return s_HandlerListPool;
}

UI::ObjectPool<ExecuteEvents::TransformList>& ExecuteEvents::TransformListPool()
{
    static UI::ObjectPool<TransformList> s_TransformListPool(nullptr, &ClearTransforms, 30);
    return s_TransformListPool;
}

// Each getter returns the address of a Forward instantiation, so getting one creates no object.
#define ORVEX_UI_EVENT_FUNCTION(getter, Interface)                                                                 \
    ExecuteEvents::EventFunction<Interface> ExecuteEvents::getter() { return &Forward<Interface>; }

ORVEX_UI_EVENT_FUNCTION(get_pointerEnterHandler, IPointerEnterHandler)
ORVEX_UI_EVENT_FUNCTION(get_pointerExitHandler, IPointerExitHandler)
ORVEX_UI_EVENT_FUNCTION(get_pointerDownHandler, IPointerDownHandler)
ORVEX_UI_EVENT_FUNCTION(get_pointerUpHandler, IPointerUpHandler)
ORVEX_UI_EVENT_FUNCTION(get_pointerClickHandler, IPointerClickHandler)
ORVEX_UI_EVENT_FUNCTION(get_initializePotentialDrag, IInitializePotentialDragHandler)
ORVEX_UI_EVENT_FUNCTION(get_beginDragHandler, IBeginDragHandler)
ORVEX_UI_EVENT_FUNCTION(get_dragHandler, IDragHandler)
ORVEX_UI_EVENT_FUNCTION(get_endDragHandler, IEndDragHandler)
ORVEX_UI_EVENT_FUNCTION(get_dropHandler, IDropHandler)
ORVEX_UI_EVENT_FUNCTION(get_scrollHandler, IScrollHandler)
ORVEX_UI_EVENT_FUNCTION(get_updateSelectedHandler, IUpdateSelectedHandler)
ORVEX_UI_EVENT_FUNCTION(get_selectHandler, ISelectHandler)
ORVEX_UI_EVENT_FUNCTION(get_deselectHandler, IDeselectHandler)
ORVEX_UI_EVENT_FUNCTION(get_moveHandler, IMoveHandler)
ORVEX_UI_EVENT_FUNCTION(get_submitHandler, ISubmitHandler)
ORVEX_UI_EVENT_FUNCTION(get_cancelHandler, ICancelHandler)

#undef ORVEX_UI_EVENT_FUNCTION
} // namespace EventSystems
} // namespace OrvexEngine
