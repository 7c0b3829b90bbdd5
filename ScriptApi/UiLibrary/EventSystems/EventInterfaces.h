#pragma once
// The handler interfaces of UI events (OrvexEngine.EventSystems): IEventSystemHandler and the
// seventeen one-operation interfaces under it. A component handles an event by implementing the
// interface in its class record and declaring the operation; Call runs the implementing method.

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/UiLibrary/EventSystems/EventData.h"

namespace OrvexEngine
{
namespace EventSystems
{
struct IEventSystemHandler : Managed::ObjectHeader
{
    static void RegisterManagedClass();
};

namespace Detail
{
// Calls the handler's implementation of `declaration` with the data (a managed exception raises).
void CallHandler(Managed::ObjectHeader* handler, const Managed::MethodRecord* declaration, BaseEventData* data);
} // namespace Detail

#define ORVEX_UI_HANDLER_INTERFACE(Name, Operation, Data)                                                          \
    struct Name : Managed::ObjectHeader                                                                            \
    {                                                                                                              \
        using EventData = Data;                                                                                    \
        static inline const Managed::MethodRecord* s_Operation = nullptr;                                          \
        static constexpr const char* kOperation = #Operation;                                                      \
        static void Call(Name* handler, Data* data);                                                               \
        static void RegisterManagedClass();                                                                        \
    };

ORVEX_UI_HANDLER_INTERFACE(IPointerEnterHandler, OnPointerEnter, PointerEventData)
ORVEX_UI_HANDLER_INTERFACE(IPointerExitHandler, OnPointerExit, PointerEventData)
ORVEX_UI_HANDLER_INTERFACE(IPointerDownHandler, OnPointerDown, PointerEventData)
ORVEX_UI_HANDLER_INTERFACE(IPointerUpHandler, OnPointerUp, PointerEventData)
ORVEX_UI_HANDLER_INTERFACE(IPointerClickHandler, OnPointerClick, PointerEventData)
ORVEX_UI_HANDLER_INTERFACE(IInitializePotentialDragHandler, OnInitializePotentialDrag, PointerEventData)
ORVEX_UI_HANDLER_INTERFACE(IBeginDragHandler, OnBeginDrag, PointerEventData)
ORVEX_UI_HANDLER_INTERFACE(IDragHandler, OnDrag, PointerEventData)
ORVEX_UI_HANDLER_INTERFACE(IEndDragHandler, OnEndDrag, PointerEventData)
ORVEX_UI_HANDLER_INTERFACE(IDropHandler, OnDrop, PointerEventData)
ORVEX_UI_HANDLER_INTERFACE(IScrollHandler, OnScroll, PointerEventData)
ORVEX_UI_HANDLER_INTERFACE(IUpdateSelectedHandler, OnUpdateSelected, BaseEventData)
ORVEX_UI_HANDLER_INTERFACE(ISelectHandler, OnSelect, BaseEventData)
ORVEX_UI_HANDLER_INTERFACE(IDeselectHandler, OnDeselect, BaseEventData)
ORVEX_UI_HANDLER_INTERFACE(IMoveHandler, OnMove, AxisEventData)
ORVEX_UI_HANDLER_INTERFACE(ISubmitHandler, OnSubmit, BaseEventData)
ORVEX_UI_HANDLER_INTERFACE(ICancelHandler, OnCancel, BaseEventData)

#undef ORVEX_UI_HANDLER_INTERFACE
} // namespace EventSystems
} // namespace OrvexEngine
