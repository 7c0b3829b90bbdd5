/*
 * Finds the components that implement a handler interface and calls them with event data. Execute
 * gathers the handlers of one object through GetEventList, which filters with
 * ShouldSendToComponent, and runs the given function on each. ExecuteHierarchy repeats that along
 * the parent chain until an object has handlers, while CanHandleEvent and GetEventHandler do the
 * same search without calling anything. The list pools are the shared state, and each list taken
 * must be released after use.
 */
#pragma once
// ExecuteEvents: sends one event to the handler components of a game object, or up its hierarchy
// until some object handles it. Handler lists come from a pool and go back cleared, so dispatch
// allocates nothing; a handler's exception is logged and the next handler still runs. The
// hierarchy walk takes its transform chain from a pool per call: a walk started by a handler then
// leaves the outer walk's chain as it was.

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/Component.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/EventSystems/EventInterfaces.h"
#include "ScriptApi/UiLibrary/UI/ListPools.h"

#include <string>

namespace OrvexEngine
{
namespace EventSystems
{
struct ExecuteEvents
{
    // A plain function pointer, so it can carry no state; everything a handler needs must travel
    // in eventData.
    template <typename T>
    using EventFunction = void (*)(T* handler, BaseEventData* eventData);
    using HandlerList = Managed::List<IEventSystemHandler*>;
    using TransformList = Managed::List<Transform*>;

    // The data as T; anything else raises System.ArgumentException.
    template <typename T>
    static T* ValidateEventData(BaseEventData* data)
    {
        // Null fails as well, and the message then has an empty received type. Raised from within
        // a handler function, the exception is caught and logged by Execute.
        if (data != nullptr && Managed::ObjectIsInstance(data, Managed::ClassOf<T>()) != nullptr)
            return static_cast<T*>(data);
        std::string received, expected;
        if (data != nullptr)
            Managed::TypeGetFullName(&Managed::ObjectGetClass(data)->m_Type, received);
        Managed::TypeGetFullName(&Managed::ClassOf<T>()->m_Type, expected);
        const std::string message = "Invalid type: " + received + " passed to event expecting " + expected;
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_ArgumentException, message.c_str()));
    }

    // The component's class must implement T. A Behaviour must also be enabled and active, while
    // any other component has no such switch and passes on its class alone.
    template <typename T>
    static bool ShouldSendToComponent(Component* component)
    {
        if (component == nullptr || !Managed::ClassIsSubclassOf(Managed::ObjectGetClass(component), Managed::ClassOf<T>()))
            return false;
        if (Managed::ClassIsSubclassOf(Managed::ObjectGetClass(component), Managed::ClassOf<Behaviour>()))
        {
            auto* behaviour = static_cast<Behaviour*>(component);
            return behaviour->get_enabled() && behaviour->get_isActiveAndEnabled();
        }
        return true;
    }

    // Appends to results without clearing them, so the caller supplies an empty list. A null or
    // inactive object adds nothing.
    template <typename T>
    static void GetEventList(Ref<GameObject> go, HandlerList* results)
    {
        if (results == nullptr)
            Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_ArgumentException,
                                                 "Results array is null\nParameter name: results"));
        if (!go || !go->get_activeInHierarchy())
            return;
        UI::ComponentListPool::ListType* components = UI::ComponentListPool::Get();
        go->GetComponents<Component>(components);
        for (int32_t i = 0; i < components->m_Size; ++i)
        {
            Component* component = *static_cast<Component**>(Managed::ListElementAddress(components, i));
            // A Component pointer is stored in a list declared for IEventSystemHandler pointers.
            // Both are plain object pointers, and Execute reads the slot back as an ObjectHeader
            // pointer.
            if (ShouldSendToComponent<T>(component))
                Managed::ListAdd(results, &component);
        }
        // The borrowed component list goes back only after the matches have been copied to
        // results.
        UI::ComponentListPool::Release(components);
    }

    // Returns whether the object had handlers, not whether they succeeded: one handler that raises
    // still gives true, and so ends an ExecuteHierarchy walk.
    template <typename T>
    static bool Execute(Ref<GameObject> target, BaseEventData* eventData, EventFunction<T> functor)
    {
        // Every call takes its own list, so a handler that sends another event does not disturb
        // the loop below.
        HandlerList* internalHandlers = HandlerListPool().Get();
        GetEventList<T>(target, internalHandlers);
        // All handlers are collected before the first one runs. One that disables a sibling
        // component does not take it out of this round.
        const int32_t count = internalHandlers->m_Size;
        for (int32_t i = 0; i < count; ++i)
        {
            Managed::ObjectHeader* handler =
                *static_cast<Managed::ObjectHeader**>(Managed::ListElementAddress(internalHandlers, i));
            // Checks the class again before the static_cast, which would not check it. A mismatch
            // is logged with an inner InvalidCastException and the next handler is tried, though
            // the entry still counts in the result.
            if (Managed::ObjectIsInstance(handler, Managed::ClassOf<T>()) == nullptr)
            {
                std::string expected, received;
                Managed::TypeGetFullName(&Managed::ClassOf<T>()->m_Type, expected);
                Managed::TypeGetFullName(&Managed::ObjectGetClass(handler)->m_Type, received);
                const std::string message = "Type " + expected + " expected " + received + " received.";
                Managed::ExceptionObject* exception =
                    Managed::ExceptionNew(Managed::Corlib().m_Exception, message.c_str());
                exception->m_InnerException = Managed::ExceptionNew(Managed::Corlib().m_InvalidCastException, nullptr);
                Debug::LogException(exception);
                continue;
            }
            try
            {
                functor(static_cast<T*>(handler), eventData);
            }
            catch (const Managed::ManagedException& e)
            {
                // Only managed exceptions are caught; any other C++ exception passes through to
                // the caller.
                Debug::LogException(e.Get());
            }
        }
        HandlerListPool().Release(internalHandlers);
        return count > 0;
    }

    // Returns the object whose handlers ran, or null if none did. If only the panel of [button,
    // panel, canvas] has a handler, the button gives false, the panel runs and is returned, and
    // the canvas is not tried.
    template <typename T>
    static Ref<GameObject> ExecuteHierarchy(Ref<GameObject> root, BaseEventData* eventData,
                                            EventFunction<T> callbackFunction)
    {
        TransformList* chain = TransformListPool().Get();
        // The whole chain is recorded before any handler runs, so a handler that changes a parent
        // does not alter the path of this walk.
        GetEventChain(root, chain);
        Ref<GameObject> handled;
        for (int32_t i = 0; i < chain->m_Size; ++i)
        {
            Transform* transform = *static_cast<Transform**>(Managed::ListElementAddress(chain, i));
            Ref<GameObject> go = transform->get_gameObject();
            if (Execute<T>(go, eventData, callbackFunction))
            {
                handled = go;
                break;
            }
        }
        TransformListPool().Release(chain);
        return handled;
    }

    // Uses the same filter as Execute, so disabled handlers and inactive objects give false.
    template <typename T>
    static bool CanHandleEvent(Ref<GameObject> go)
    {
        HandlerList* internalHandlers = HandlerListPool().Get();
        GetEventList<T>(go, internalHandlers);
        const bool found = internalHandlers->m_Size != 0;
        HandlerListPool().Release(internalHandlers);
        return found;
    }

    // Answers which object would handle T, starting with root itself; null when root is null or no
    // object up to the top qualifies.
    template <typename T>
    static Ref<GameObject> GetEventHandler(Ref<GameObject> root)
    {
        if (!root)
            return nullptr;
        // Follows the parents directly without a recorded chain, because no handler runs during
        // the search that could change them.
        for (Ref<Transform> t = root->get_transform(); t; t = t->get_parent())
            if (CanHandleEvent<T>(t->get_gameObject()))
                return t->get_gameObject();
        return nullptr;
    }

    // Clears the list, then the root's transform and each parent up to the top.
    static void GetEventChain(Ref<GameObject> root, TransformList* eventChain);

    // The event functions, one per handler interface.
    static EventFunction<IPointerEnterHandler> get_pointerEnterHandler();
    static EventFunction<IPointerExitHandler> get_pointerExitHandler();
    static EventFunction<IPointerDownHandler> get_pointerDownHandler();
    static EventFunction<IPointerUpHandler> get_pointerUpHandler();
    static EventFunction<IPointerClickHandler> get_pointerClickHandler();
    static EventFunction<IInitializePotentialDragHandler> get_initializePotentialDrag();
    static EventFunction<IBeginDragHandler> get_beginDragHandler();
    static EventFunction<IDragHandler> get_dragHandler();
    static EventFunction<IEndDragHandler> get_endDragHandler();
    static EventFunction<IDropHandler> get_dropHandler();
    static EventFunction<IScrollHandler> get_scrollHandler();
    static EventFunction<IUpdateSelectedHandler> get_updateSelectedHandler();
    static EventFunction<ISelectHandler> get_selectHandler();
    static EventFunction<IDeselectHandler> get_deselectHandler();
    static EventFunction<IMoveHandler> get_moveHandler();
    static EventFunction<ISubmitHandler> get_submitHandler();
    static EventFunction<ICancelHandler> get_cancelHandler();

    // Returns a reference to the single shared pool; a list must go back to the pool it came from
    // and must not be used after its release.
    static UI::ObjectPool<HandlerList>& HandlerListPool();
    // Chains start with room for 30 transforms.
    static UI::ObjectPool<TransformList>& TransformListPool();
};
} // namespace EventSystems
} // namespace OrvexEngine
