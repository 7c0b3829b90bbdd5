/*
 * Registers the trigger component with its entry and event id types, and runs the entries that
 * match an incoming event. Each handler method in the class passes its own EventTriggerType to
 * Execute, which walks the delegates list and invokes the callbacks with that id. The class record
 * declares all the handler interfaces, which is how ExecuteEvents finds the component.
 */
#include "ScriptApi/UiLibrary/EventSystems/EventTrigger.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

namespace OrvexEngine
{
namespace EventSystems
{
// An enum cannot have a static member function, so registration is an overload picked by the
// pointer's type; the pointer itself is not used.
void RegisterManagedClass(EventTriggerType*)
{
    Managed::ClassBuilder<EventTriggerType>(kUiAssemblyFileName, kEventSystemsNamespace, "EventTriggerType", nullptr,
                                            Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

// TriggerEvent's C++ argument type is just ObjectHeader*, so the real argument class,
// BaseEventData, is supplied here at run time.
TriggerEvent* NewTriggerEvent()
{
    return TriggerEvent::New(Managed::ClassOf<BaseEventData>());
}

void EventTriggerEntry::RegisterManagedClass()
{
    using namespace Managed;
    // Registered under the name "EventTrigger/Entry", although the C++ struct stands beside
    // EventTrigger and not inside it.
    ClassBuilder<EventTriggerEntry>(kUiAssemblyFileName, kEventSystemsNamespace, "EventTrigger/Entry", nullptr,
                                    kTypeAttrPublic | kTypeAttrSerializable)
        .Field("eventID", &EventTriggerEntry::eventID)
        .Field("callback", &EventTriggerEntry::callback)
        .Done();
}

// Entries with another id, no callback, or a null slot are passed over.
void EventTrigger::Execute(EventTriggerType id, BaseEventData* eventData)
{
    if (delegates == nullptr)
        return;
    // The count is fixed first, so entries appended by a callback wait for the next event. The
    // second bound covers removal: if the first of three callbacks shrinks the list to one, the
    // loop ends at i = 1.
    const int32_t count = delegates->m_Size;
    for (int32_t i = 0; i < count && i < delegates->m_Size; ++i)
    {
        EventTriggerEntry* entry = *static_cast<EventTriggerEntry**>(Managed::ListElementAddress(delegates, i));
        if (entry != nullptr && entry->eventID == id && entry->callback != nullptr)
            entry->callback->Invoke(eventData);
    }
}

// Because every interface is declared, an active, enabled trigger counts as a handler for every
// event, even without a matching entry. ExecuteHierarchy therefore stops at its object and does
// not reach the parents.
void EventTrigger::RegisterManagedClass()
{
    using namespace Managed;
    using T = EventTrigger;
    const uint16_t v = kMethodPublic | kMethodVirtual;
    ClassBuilder<T>(kUiAssemblyFileName, kEventSystemsNamespace, "EventTrigger", ClassOf<MonoBehaviour>())
        .Interface(ClassOf<IPointerEnterHandler>())
        .Interface(ClassOf<IPointerExitHandler>())
        .Interface(ClassOf<IDragHandler>())
        .Interface(ClassOf<IDropHandler>())
        .Interface(ClassOf<IPointerDownHandler>())
        .Interface(ClassOf<IPointerUpHandler>())
        .Interface(ClassOf<IPointerClickHandler>())
        .Interface(ClassOf<ISelectHandler>())
        .Interface(ClassOf<IDeselectHandler>())
        .Interface(ClassOf<IScrollHandler>())
        .Interface(ClassOf<IMoveHandler>())
        .Interface(ClassOf<IUpdateSelectedHandler>())
        .Interface(ClassOf<IInitializePotentialDragHandler>())
        .Interface(ClassOf<IBeginDragHandler>())
        .Interface(ClassOf<IEndDragHandler>())
        .Interface(ClassOf<ISubmitHandler>())
        .Interface(ClassOf<ICancelHandler>())
        .Field("delegates", &T::delegates)
        .Method<&T::OnPointerEnter>("OnPointerEnter", v)
        .Method<&T::OnPointerExit>("OnPointerExit", v)
        .Method<&T::OnDrag>("OnDrag", v)
        .Method<&T::OnDrop>("OnDrop", v)
        .Method<&T::OnPointerDown>("OnPointerDown", v)
        .Method<&T::OnPointerUp>("OnPointerUp", v)
        .Method<&T::OnPointerClick>("OnPointerClick", v)
        .Method<&T::OnSelect>("OnSelect", v)
        .Method<&T::OnDeselect>("OnDeselect", v)
        .Method<&T::OnScroll>("OnScroll", v)
        .Method<&T::OnMove>("OnMove", v)
        .Method<&T::OnUpdateSelected>("OnUpdateSelected", v)
        .Method<&T::OnInitializePotentialDrag>("OnInitializePotentialDrag", v)
        .Method<&T::OnBeginDrag>("OnBeginDrag", v)
        .Method<&T::OnEndDrag>("OnEndDrag", v)
        .Method<&T::OnSubmit>("OnSubmit", v)
        .Method<&T::OnCancel>("OnCancel", v)
        .Method<&T::Execute>("Execute", kMethodPrivate)
        .Done();
}
} // namespace EventSystems
} // namespace OrvexEngine
