#pragma once
// Typed events: persistent calls stored with the scene, then runtime listeners, raised in the order
// each group was added. The game's pages, popups and buttons fire through the event without
// argument (its listeners are persistent calls); the UI library uses the one-argument form.
//
//   OrvexEngine::Events::OrvexEvent* clicked = OrvexEngine::Events::OrvexEvent::New();
//   clicked->Invoke(); // binds the persistent calls once, then calls everything
//
// Each raise walks its own range of the executing list, which a scope guard removes on every exit,
// so a listener that raises the same event or throws leaves the list as it found it; the list's
// storage is kept, so a warm raise of the event without argument allocates nothing.
// Abstract operations dispatch through the method records (FindMethod_Impl, GetDelegate).

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Events/InvokableCall.h"
#include "ScriptApi/Events/PersistentCall.h"

#include <cstdint>

namespace OrvexEngine::Events
{
struct InvokableCallList : Managed::ObjectHeader
{
    Managed::List<BaseInvokableCall*>* m_PersistentCalls;
    Managed::List<BaseInvokableCall*>* m_RuntimeCalls;
    Managed::List<BaseInvokableCall*>* m_ExecutingCalls;

    InvokableCallList();
    void AddPersistentInvokableCall(BaseInvokableCall* call);
    void AddListener(BaseInvokableCall* call);
    // Removes every runtime entry whose Find (targetObj, method) is true; persistent ones stay.
    void RemoveListener(Managed::ObjectHeader* targetObj, const Managed::MethodRecord* method);
    void ClearPersistent();
    // Persistent entries, then runtime ones, as they stood when the raise began.
    void Invoke(ObjectArray* parameters);

    int PersistentCount() const { return m_PersistentCalls->m_Size; }
    int RuntimeCount() const { return m_RuntimeCalls->m_Size; }
    int ExecutingCount() const { return m_ExecutingCalls->m_Size; }

    static void RegisterManagedClass();
};

struct OrvexEventBase : Managed::ObjectHeader
{
    InvokableCallList* m_Calls;
    PersistentCallGroup* m_PersistentCalls;
    Managed::StringObject* m_TypeName = nullptr;
    bool m_CallsDirty = true;

    OrvexEventBase();

    void AddCall(BaseInvokableCall* call);
    void RemoveListener(Managed::ObjectHeader* targetObj, const Managed::MethodRecord* method);
    // Binds the persistent calls when dirty, then runs the listener list.
    void Invoke(ObjectArray* parameters);
    const Managed::MethodRecord* FindMethod(PersistentCall* call);
    const Managed::MethodRecord* FindMethod(Managed::StringObject* name, Managed::ObjectHeader* listener,
                                            PersistentListenerMode mode, Managed::ClassRecord* argumentType);
    // The instance method of obj's class chain (below System.Object) named functionName that takes
    // the argument classes, each parameter agreeing with its class in being primitive; null when
    // none. A null obj raises System.NullReferenceException.
    static const Managed::MethodRecord* GetValidMethodInfo(Managed::ObjectHeader* obj, Managed::StringObject* functionName,
                                                           Managed::ClassRecord* const* argumentTypes, int count);
    void DirtyPersistentCalls();
    void RebuildPersistentCallsIfNeeded();
    void OnBeforeSerialize() {}
    void OnAfterDeserialize();
    // The root object's text of the event, a blank, the full name of its runtime type.
    Managed::StringObject* ToString();

    // The overrides of this event's class.
    const Managed::MethodRecord* DispatchFindMethodImpl(Managed::StringObject* name, Managed::ObjectHeader* targetObj);
    BaseInvokableCall* DispatchGetDelegate(Managed::ObjectHeader* target, const Managed::MethodRecord* method);

    // m_TypeName from the runtime class.
    void SetTypeName();

    static void RegisterManagedClass();
};

// Hooks an event class's constructor (m_TypeName set after it runs) and registers the former names
// of the stored fields under its name; every event class, the UI library's subclasses included,
// calls it once after its registration.
void RegisterEventClass(Managed::ClassRecord* eventClass);

// No argument.
struct OrvexEvent : OrvexEventBase
{
    ObjectArray* m_InvokeArray;

    OrvexEvent();
    // A constructed event.
    static OrvexEvent* New();
    void Invoke();
    void* FindMethod_Impl(Managed::StringObject* name, Managed::ObjectHeader* targetObj);
    BaseInvokableCall* GetDelegate(Managed::ObjectHeader* target, void* method);

    static void RegisterManagedClass();
};

// One argument of T (a value type, or Managed::ObjectHeader* for every reference type).
template <typename T>
struct OrvexEvent1 : OrvexEventBase
{
    ObjectArray* m_InvokeArray;

    OrvexEvent1();
    // A constructed event of argument class `argument` (value types: their own class).
    static OrvexEvent1* New(Managed::ClassRecord* argument = nullptr);
    static Managed::ClassRecord* ClassFor(Managed::ClassRecord* argument);
    // The event's argument class.
    Managed::ClassRecord* ArgumentClass() const;

    void AddListener(Managed::DelegateObject* call);
    // A null callback raises System.NullReferenceException.
    void RemoveListener(Managed::DelegateObject* call);
    void Invoke(T value);
    void* FindMethod_Impl(Managed::StringObject* name, Managed::ObjectHeader* targetObj);
    BaseInvokableCall* GetDelegate(Managed::ObjectHeader* target, void* method);
    static BaseInvokableCall* GetDelegateOfAction(Managed::DelegateObject* action);

    static void RegisterManagedClass();
};

// Two to four arguments, reference types only.
template <int N>
struct OrvexEventN : OrvexEventBase
{
    ObjectArray* m_InvokeArray;

    OrvexEventN();
    void* FindMethod_Impl(Managed::StringObject* name, Managed::ObjectHeader* targetObj);
    BaseInvokableCall* GetDelegate(Managed::ObjectHeader* target, void* method);

    static void RegisterManagedClass();
};

// Registers every class of the typed events (the engine assembly's registration calls it).
void RegisterEventClasses();

extern template struct OrvexEvent1<Managed::ObjectHeader*>;
extern template struct OrvexEvent1<float>;
extern template struct OrvexEvent1<bool>;
extern template struct OrvexEvent1<uint8_t>;
extern template struct OrvexEventN<2>;
extern template struct OrvexEventN<3>;
extern template struct OrvexEventN<4>;
} // namespace OrvexEngine::Events
