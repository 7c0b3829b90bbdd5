/*
 * Registers the UI event handler interfaces with the managed runtime and gives C++ a Call function
 * for each event. A macro writes both parts: registration stores the method record of the
 * interface's operation, and Call sends a handler and its event data to that record through
 * CallHandler. The event interfaces extend IEventSystemHandler, which declares no method and
 * serves as their common type.
 */
#include "ScriptApi/UiLibrary/EventSystems/EventInterfaces.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

namespace OrvexEngine
{
namespace EventSystems
{
namespace
{
constexpr uint32_t kInterfaceFlags = Managed::kTypeAttrPublic | Managed::kTypeAttrInterface | Managed::kTypeAttrAbstract;
}

void IEventSystemHandler::RegisterManagedClass()
{
    Managed::ClassBuilder<IEventSystemHandler>(kUiAssemblyFileName, kEventSystemsNamespace, "IEventSystemHandler",
                                               nullptr, kInterfaceFlags)
        .Done();
}

namespace Detail
{
// Takes the base types, so the interfaces share one function whatever their event data type.
void CallHandler(Managed::ObjectHeader* handler, const Managed::MethodRecord* declaration, BaseEventData* data)
{
    void* args[] = {data};
    UI::CallOverrideOrRaise(handler, declaration, args);
}
} // namespace Detail

// EventData, kOperation and s_Operation are looked up in the interface's own class, so one text
// fits interfaces with different data types. Call runs ClassOf first because registration sets
// s_Operation, which is read on the next line. The struct's name is turned into the managed name,
// so renaming the struct renames what scripts see.
#define ORVEX_UI_HANDLER_INTERFACE_BODY(Name)                                                                      \
    void Name::Call(Name* handler, EventData* data)                                                                \
    {                                                                                                              \
        Managed::ClassOf<Name>();                                                                                  \
        Detail::CallHandler(handler, s_Operation, data);                                                           \
    }                                                                                                              \
    void Name::RegisterManagedClass()                                                                              \
    {                                                                                                              \
        using namespace Managed;                                                                                   \
        ClassBuilder<Name> builder(kUiAssemblyFileName, kEventSystemsNamespace, #Name, nullptr, kInterfaceFlags);  \
        builder.Interface(ClassOf<IEventSystemHandler>())                                                          \
            .MethodDeclaration(kOperation, kMethodPublic | kMethodVirtual | kMethodAbstract, false,                \
                               {TypeOf<EventData*>()}, TypeOf<void>());                                            \
        s_Operation = UI::DeclaredMethod(builder.Done(), kOperation);                                              \
    }

// An interface declared without a line here has no body for Call or RegisterManagedClass, and
// using them fails at link time.
ORVEX_UI_HANDLER_INTERFACE_BODY(IPointerEnterHandler)
ORVEX_UI_HANDLER_INTERFACE_BODY(IPointerExitHandler)
ORVEX_UI_HANDLER_INTERFACE_BODY(IPointerDownHandler)
ORVEX_UI_HANDLER_INTERFACE_BODY(IPointerUpHandler)
ORVEX_UI_HANDLER_INTERFACE_BODY(IPointerClickHandler)
ORVEX_UI_HANDLER_INTERFACE_BODY(IInitializePotentialDragHandler)
ORVEX_UI_HANDLER_INTERFACE_BODY(IBeginDragHandler)
ORVEX_UI_HANDLER_INTERFACE_BODY(IDragHandler)
ORVEX_UI_HANDLER_INTERFACE_BODY(IEndDragHandler)
ORVEX_UI_HANDLER_INTERFACE_BODY(IDropHandler)
ORVEX_UI_HANDLER_INTERFACE_BODY(IScrollHandler)
ORVEX_UI_HANDLER_INTERFACE_BODY(IUpdateSelectedHandler)
ORVEX_UI_HANDLER_INTERFACE_BODY(ISelectHandler)
ORVEX_UI_HANDLER_INTERFACE_BODY(IDeselectHandler)
ORVEX_UI_HANDLER_INTERFACE_BODY(IMoveHandler)
ORVEX_UI_HANDLER_INTERFACE_BODY(ISubmitHandler)
ORVEX_UI_HANDLER_INTERFACE_BODY(ICancelHandler)

#undef ORVEX_UI_HANDLER_INTERFACE_BODY
} // namespace EventSystems
} // namespace OrvexEngine
