/*
 * Implements typed events, which call persistent calls kept in serialized data first and listeners
 * added at run time after them. An event's Invoke puts its values into a reusable argument array,
 * rebuilds the persistent calls if they are marked dirty, and hands the array to
 * InvokableCallList, which walks a snapshot of both lists. Binding by name goes through FindMethod
 * and GetValidMethodInfo, and each event class supplies its own signature through FindMethod_Impl
 * and its own call record through GetDelegate. Registration wraps the event constructors so that a
 * new event knows its type name, and records former field names for stored data.
 */
#include "ScriptApi/Events/OrvexEvent.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Runtime/PlayerAndLoading/Serialize/FieldRenameRegistry.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/Vector2.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace OrvexEngine::Events
{
namespace
{
using Managed::ClassBuilder;
using Managed::ClassOf;
using Managed::ClassRecord;
using Managed::Corlib;
using Managed::MethodRecord;
using Managed::ObjectHeader;

constexpr uint16_t kEventOverride = Managed::kMethodPublic | Managed::kMethodVirtual;
constexpr uint32_t kEventClassFlags = Managed::kTypeAttrPublic | Managed::kTypeAttrSerializable;

// Set by OrvexEventBase::RegisterManagedClass and used by the two Dispatch methods to find the
// override of an event's own class.
const MethodRecord* s_FindMethodImplDeclaration = nullptr;
const MethodRecord* s_GetDelegateDeclaration = nullptr;

using CallList = Managed::List<BaseInvokableCall*>;

CallList* NewCallList()
{
    return static_cast<CallList*>(Managed::ListNew(Managed::ListClassOf(ClassOf<BaseInvokableCall>()), 0));
}

// The list hands out the address of the element's slot, hence the extra dereference. The index
// must lie below m_Size.
BaseInvokableCall* CallAt(Managed::ListObject* list, int index)
{
    return *static_cast<BaseInvokableCall**>(Managed::ListElementAddress(list, index));
}

ObjectArray* NewInvokeArray(int length)
{
    return static_cast<ObjectArray*>(Managed::ArrayNew(Corlib().m_Object, length));
}

// Drops the entries a raise appended, however the raise ends.
class ExecutingRange
{
public:
    // The begin index must be the list's size before this raise appends anything; what lies below
    // it belongs to outer raises.
    ExecutingRange(Managed::ListObject* list, int begin) : m_List(list), m_Begin(begin) {}
    // A copy would cut the list a second time when it is destroyed.
    ExecutingRange(const ExecutingRange&) = delete;
    ExecutingRange& operator=(const ExecutingRange&) = delete;
    ~ExecutingRange()
    {
        // Slots are cleared before the list shrinks, so that the backing array does not keep
        // finished calls reachable. With begin 2 and size 5, slots 2, 3 and 4 become null and the
        // size returns to 2.
        for (int i = m_Begin; i < m_List->m_Size; ++i)
            *static_cast<BaseInvokableCall**>(Managed::ListElementAddress(m_List, i)) = nullptr;
        m_List->m_Size = m_Begin;
        ++m_List->m_Version;
    }

private:
    Managed::ListObject* m_List;
    int m_Begin;
};

// The ".ctor" that the class builder made, per event class, and the hook around it.
std::map<const MethodRecord*, Managed::InvokerFunction>& BuiltConstructors()
{
    // Created on first use and not destroyed, so it does not depend on the order in which static
    // objects are set up or torn down.
    static auto* const s_Constructors = new std::map<const MethodRecord*, Managed::InvokerFunction>();
    return *s_Constructors;
}

ObjectHeader* ConstructEvent(const MethodRecord& method, ObjectHeader* target, void** args)
{
    // The method record's address is the key under which RegisterEventClass saved the original
    // invoker. That one runs first, because the type name is written into the object it sets up.
    auto found = BuiltConstructors().find(&method);
    if (found != BuiltConstructors().end())
        found->second(method, target, args);
    static_cast<OrvexEventBase*>(target)->SetTypeName();
    return nullptr;
}

void RegisterFormerNames(const char* storedName, const ClassRecord* klass)
{
    // Inherited fields are entered under the name of the class given, not of the class that
    // declares them. For OrvexEvent, the base class field m_PersistentCalls is thus also known by
    // its former name m_PersistentListeners.
    for (const ClassRecord* c = klass; c != nullptr; c = c->m_Parent)
        for (const Managed::FieldRecord* field : c->m_Fields)
            for (const char* former : field->m_FormerNames)
                RegisterFieldRename(storedName, former, field->m_Name);
}

template <typename T>
T* NewEvent(ClassRecord* klass)
{
    return static_cast<T*>(Managed::ObjectNewConstructed(klass));
}

void* AsSlot(const MethodRecord* method)
{
    // Method records travel as a plain pointer where the managed signature has an IntPtr; the
    // const is only dropped for that trip, and the receiving side casts it back.
    return const_cast<MethodRecord*>(method);
}

// Indexed by the number of arguments, 0 to 4.
const char* const kEventNames[] = {"OrvexEvent", "OrvexEvent`1", "OrvexEvent`2", "OrvexEvent`3", "OrvexEvent`4"};
} // namespace

// --- InvokableCallList ---------------------------------------------------------------------------

InvokableCallList::InvokableCallList()
    : m_PersistentCalls(NewCallList()), m_RuntimeCalls(NewCallList()), m_ExecutingCalls(NewCallList())
{
}

void InvokableCallList::AddPersistentInvokableCall(BaseInvokableCall* call)
{
    Managed::ListAdd(m_PersistentCalls, &call);
}

void InvokableCallList::AddListener(BaseInvokableCall* call)
{
    // There is no test for duplicates: a callback added twice is called twice, and one
    // RemoveListener takes out both entries.
    Managed::ListAdd(m_RuntimeCalls, &call);
}

void InvokableCallList::RemoveListener(ObjectHeader* targetObj, const MethodRecord* method)
{
    // Every matching runtime entry goes, not only the first; the entries stay referenced by the list
    // while they are collected here.
    std::vector<BaseInvokableCall*> matches;
    // Matches are collected before anything is moved, because Find can raise; in that case the
    // list is still unchanged. A raise already under way walks its own snapshot, so a listener
    // removed during it can still be called once more.
    for (int i = 0; i < m_RuntimeCalls->m_Size; ++i)
    {
        BaseInvokableCall* call = CallAt(m_RuntimeCalls, i);
        if (call != nullptr && call->DispatchFind(targetObj, method))
            matches.push_back(call);
    }
    if (matches.empty())
        return;
    // Closes the gaps in place. From [A, B, C] with B matched, A stays at 0, C moves to 1 and kept
    // ends at 2. The write index never passes the read index, so no entry is overwritten before it
    // is read.
    int kept = 0;
    for (int i = 0; i < m_RuntimeCalls->m_Size; ++i)
    {
        BaseInvokableCall* call = CallAt(m_RuntimeCalls, i);
        bool matched = false;
        // Compared by address. Null entries are never among the matches and therefore stay in the
        // list.
        for (BaseInvokableCall* m : matches)
            matched = matched || m == call;
        if (!matched)
            *static_cast<BaseInvokableCall**>(Managed::ListElementAddress(m_RuntimeCalls, kept++)) = call;
    }
    // The slots left over at the end still hold moved or removed calls and are cleared so that the
    // list does not keep them alive.
    for (int i = kept; i < m_RuntimeCalls->m_Size; ++i)
        *static_cast<BaseInvokableCall**>(Managed::ListElementAddress(m_RuntimeCalls, i)) = nullptr;
    m_RuntimeCalls->m_Size = kept;
    // The fields were changed directly, so the version has to be advanced by hand for enumerators
    // to notice the change.
    ++m_RuntimeCalls->m_Version;
}

void InvokableCallList::ClearPersistent()
{
    Managed::ListClear(m_PersistentCalls);
}

void InvokableCallList::Invoke(ObjectArray* parameters)
{
    // This raise's range of the executing list: a raise from inside a listener appends its own
    // range after it and removes it again before this walk goes on.
    Managed::ListObject* executing = m_ExecutingCalls;
    // Not zero when a listener raises the same event again. If the outer raise holds 0 to 2, the
    // inner one begins at 3, appends its own entries and cuts the list back to 3 when it ends.
    const int begin = executing->m_Size;
    // Set up before the first append, so a failure while the list is being filled is undone as
    // well.
    ExecutingRange range(executing, begin);
    // Persistent calls are copied first, which is what puts them ahead of the runtime listeners in
    // each raise.
    for (int i = 0; i < m_PersistentCalls->m_Size; ++i)
    {
        BaseInvokableCall* call = CallAt(m_PersistentCalls, i);
        Managed::ListAdd(executing, &call);
    }
    for (int i = 0; i < m_RuntimeCalls->m_Size; ++i)
    {
        BaseInvokableCall* call = CallAt(m_RuntimeCalls, i);
        Managed::ListAdd(executing, &call);
    }
    // The range is fixed before the first call. Listeners added from inside a callback go to the
    // runtime list and wait for the next raise.
    const int end = executing->m_Size;
    // Each entry is fetched by index again, because a nested raise can grow the list and move its
    // storage. If a call raises an exception, the rest of the range is not called.
    for (int i = begin; i < end; ++i)
    {
        if (BaseInvokableCall* call = CallAt(executing, i))
            call->DispatchInvoke(parameters);
    }
}

void InvokableCallList::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<InvokableCallList>(kEngineAssemblyFileName, kEventsNamespace, "InvokableCallList", nullptr, kSealed)
        .Field("m_PersistentCalls", &InvokableCallList::m_PersistentCalls, kFieldPrivate)
        .Field("m_RuntimeCalls", &InvokableCallList::m_RuntimeCalls, kFieldPrivate)
        .Field("m_ExecutingCalls", &InvokableCallList::m_ExecutingCalls, kFieldPrivate)
        .Done();
}

// --- OrvexEventBase ------------------------------------------------------------------------------

OrvexEventBase::OrvexEventBase()
    : m_Calls(static_cast<InvokableCallList*>(Managed::ObjectNewConstructed(ClassOf<InvokableCallList>()))),
      m_PersistentCalls(static_cast<PersistentCallGroup*>(Managed::ObjectNewConstructed(ClassOf<PersistentCallGroup>())))
{
}

void OrvexEventBase::SetTypeName()
{
    // Taken from the object's real class, so a derived event class stores its own name and not
    // that of its base.
    std::string name;
    Managed::ClassGetAssemblyQualifiedName(Managed::ObjectGetClass(this), name);
    m_TypeName = Managed::StringNew(name.c_str());
}

void OrvexEventBase::AddCall(BaseInvokableCall* call)
{
    m_Calls->AddListener(call);
}

void OrvexEventBase::RemoveListener(ObjectHeader* targetObj, const MethodRecord* method)
{
    m_Calls->RemoveListener(targetObj, method);
}

void OrvexEventBase::Invoke(ObjectArray* parameters)
{
    // Must come before the list is invoked, since marking the event dirty has emptied the list of
    // persistent calls.
    RebuildPersistentCallsIfNeeded();
    m_Calls->Invoke(parameters);
}

const MethodRecord* OrvexEventBase::FindMethod(PersistentCall* call)
{
    // Only the Object mode uses this type; the other modes take their parameter class from the
    // mode itself.
    ClassRecord* argumentType = PersistentCall::ObjectArgumentType(call->m_Arguments);
    return FindMethod(call->m_MethodName, call->m_Target, call->m_Mode, argumentType);
}

const MethodRecord* OrvexEventBase::FindMethod(Managed::StringObject* name, ObjectHeader* listener,
                                               PersistentListenerMode mode, ClassRecord* argumentType)
{
    // The mode selects the parameter list to search for. With Float and the name "SetLevel", the
    // search is for a SetLevel method that takes one Single.
    ClassRecord* wanted = nullptr;
    switch (mode)
    {
    case PersistentListenerMode::EventDefined:
        // The signature is that of the event itself, which only the event's class knows, so its
        // override is asked.
        return DispatchFindMethodImpl(name, listener);
    case PersistentListenerMode::Void:
        return GetValidMethodInfo(listener, name, nullptr, 0);
    case PersistentListenerMode::Object:
        // Without a stored argument type, the method must be one that fits the engine's own Object
        // class.
        wanted = argumentType != nullptr ? argumentType : ClassOf<OrvexEngine::Object>();
        break;
    case PersistentListenerMode::Int: wanted = Corlib().m_Int32; break;
    case PersistentListenerMode::Float: wanted = Corlib().m_Single; break;
    case PersistentListenerMode::String: wanted = Corlib().m_String; break;
    case PersistentListenerMode::Bool: wanted = Corlib().m_Boolean; break;
    default:
        return nullptr;
    }
    // The address of the single class serves as an array of one.
    return GetValidMethodInfo(listener, name, &wanted, 1);
}

const MethodRecord* OrvexEventBase::GetValidMethodInfo(ObjectHeader* obj, Managed::StringObject* functionName,
                                                       ClassRecord* const* argumentTypes, int count)
{
    if (obj == nullptr)
        Managed::Raise(Managed::ExceptionNew(Corlib().m_NullReferenceException, nullptr));
    const std::string name = Managed::StringToUTF8(functionName);
    // Starts at the listener's own class, so a method declared there is considered before one of a
    // parent, and the walk stops short of System.Object.
    for (const ClassRecord* type = Managed::ObjectGetClass(obj); type != nullptr && type != Corlib().m_Object;
         type = type->m_Parent)
    {
        const MethodRecord* method = Managed::ClassFindInstanceMethod(type, name.c_str(), argumentTypes, count);
        if (method == nullptr)
            continue;
        // A second test on top of the lookup: the parameter and the wanted class must both be
        // primitive or both not. A method taking Object is refused when Int32 is wanted, and the
        // search goes on in the parent class.
        bool agree = true;
        for (int i = 0; i < count && agree; ++i)
            agree = Managed::ClassIsPrimitive(method->m_ParamTypes[size_t(i)]->m_Class) ==
                    Managed::ClassIsPrimitive(argumentTypes[i]);
        if (agree)
            return method;
    }
    return nullptr;
}

void OrvexEventBase::DirtyPersistentCalls()
{
    // Only the built calls are dropped; the group in m_PersistentCalls is kept, and the next
    // Invoke builds from it again.
    m_Calls->ClearPersistent();
    m_CallsDirty = true;
}

void OrvexEventBase::RebuildPersistentCallsIfNeeded()
{
    if (!m_CallsDirty)
        return;
    // Without a group there is nothing to build, and the event counts as up to date.
    if (m_PersistentCalls != nullptr)
        m_PersistentCalls->Initialize(m_Calls, this);
    // Cleared only after Initialize has returned, so an exception in it leaves the event dirty.
    m_CallsDirty = false;
}

void OrvexEventBase::OnAfterDeserialize()
{
    // Calls built before loading may not agree with the data just read, so they are dropped. The
    // type name is then set from the actual class, over whatever was stored.
    DirtyPersistentCalls();
    SetTypeName();
}

Managed::StringObject* OrvexEventBase::ToString()
{
    std::string name;
    Managed::TypeGetFullName(&Managed::ObjectGetClass(this)->m_Type, name);
    // The full class name appears twice, separated by a space.
    return Managed::StringNew((name + " " + name).c_str());
}

const MethodRecord* OrvexEventBase::DispatchFindMethodImpl(Managed::StringObject* name, ObjectHeader* targetObj)
{
    const MethodRecord* m = Managed::ClassResolveVirtual(Managed::ObjectGetClass(this), s_FindMethodImplDeclaration);
    // A method record without an invoker has no body to run, so the search ends with no method
    // instead of a call through null.
    if (m->m_Invoker == nullptr)
        return nullptr;
    void* slots[] = {name, targetObj};
    ObjectHeader* result = m->m_Invoker(*m, this, slots);
    // The override returns its method record as a boxed IntPtr; no box, or a null pointer inside
    // it, both mean that nothing was found.
    return result != nullptr ? static_cast<const MethodRecord*>(Managed::UnboxAs<void*>(result)) : nullptr;
}

BaseInvokableCall* OrvexEventBase::DispatchGetDelegate(ObjectHeader* target, const MethodRecord* method)
{
    const MethodRecord* m = Managed::ClassResolveVirtual(Managed::ObjectGetClass(this), s_GetDelegateDeclaration);
    if (m->m_Invoker == nullptr)
        return nullptr;
    // As the IntPtr parameter is a value, the slot holds the address of this local, which must
    // live until the invoker returns.
    void* methodSlot = AsSlot(method);
    void* slots[] = {target, &methodSlot};
    return static_cast<BaseInvokableCall*>(m->m_Invoker(*m, this, slots));
}

void OrvexEventBase::RegisterManagedClass()
{
    using namespace Managed;
    // The callback interface is a shell of the engine assembly's registration, which registers
    // this class in turn.
    ClassRecord* receiver = ClassFromName(ImageFind(kEngineAssemblyFileName), kEngine, "ISerializationCallbackReceiver");
    // The interface is absent while the engine assembly has not been registered. Registering it
    // can come back into this function and complete the class, so the outer call then leaves;
    // going on would register the class a second time.
    if (receiver == nullptr)
    {
        RegisterScriptApiClasses();
        if (ManagedClassSlot<OrvexEventBase>::s_Record != nullptr)
            return;
        receiver = ClassFromName(ImageFind(kEngineAssemblyFileName), kEngine, "ISerializationCallbackReceiver");
    }
    // Marks the fields that are stored, the persistent group and the type name. The list of built
    // calls and the dirty flag are registered without it, as both are run-time state.
    ClassRecord* stored = ClassOf<SerializeField>();
    const uint16_t abstractMethod = kMethodPublic | kMethodVirtual | kMethodAbstract;
    ClassBuilder<OrvexEventBase> builder(kEngineAssemblyFileName, kEventsNamespace, "OrvexEventBase", nullptr,
                                         kEventClassFlags | kTypeAttrAbstract);
    if (receiver != nullptr)
        builder.Interface(receiver);
    builder.Field("m_Calls", &OrvexEventBase::m_Calls, kFieldPrivate)
        .Field("m_PersistentCalls", &OrvexEventBase::m_PersistentCalls, kFieldPublic, {stored}, {"m_PersistentListeners"})
        .Field("m_TypeName", &OrvexEventBase::m_TypeName, kFieldPublic, {stored})
        .Field("m_CallsDirty", &OrvexEventBase::m_CallsDirty, kFieldPrivate)
        .Method<&OrvexEventBase::ToString>("ToString", kEventOverride)
        .Method<&OrvexEventBase::OnBeforeSerialize>("OnBeforeSerialize", kEventOverride)
        .Method<&OrvexEventBase::OnAfterDeserialize>("OnAfterDeserialize", kEventOverride)
        .MethodDeclaration("FindMethod_Impl", abstractMethod, false,
                           {&Corlib().m_String->m_Type, &Corlib().m_Object->m_Type}, &Corlib().m_IntPtr->m_Type)
        .MethodDeclaration("GetDelegate", abstractMethod, false,
                           {&Corlib().m_Object->m_Type, &Corlib().m_IntPtr->m_Type},
                           &ClassOf<BaseInvokableCall>()->m_Type)
        .Method<&OrvexEventBase::DirtyPersistentCalls>("DirtyPersistentCalls", kMethodPrivate)
        .Method<&OrvexEventBase::RebuildPersistentCallsIfNeeded>("RebuildPersistentCallsIfNeeded", kMethodPrivate);
    ClassRecord* record = builder.Done();
    // Remembers the two abstract declarations; event objects can only be dispatched on once these
    // are set.
    for (const MethodRecord* m : record->m_Methods)
    {
        if (std::strcmp(m->m_Name, "FindMethod_Impl") == 0)
            s_FindMethodImplDeclaration = m;
        else if (std::strcmp(m->m_Name, "GetDelegate") == 0)
            s_GetDelegateDeclaration = m;
    }
}

void RegisterEventClass(ClassRecord* eventClass)
{
    for (MethodRecord* m : eventClass->m_Methods)
    {
        // Only a constructor without parameters is wrapped. One that already has the hook is
        // skipped, since saving the hook as the original would make ConstructEvent call itself
        // without end.
        if (std::strcmp(m->m_Name, ".ctor") != 0 || !m->m_ParamTypes.empty() || m->m_Invoker == &ConstructEvent)
            continue;
        // The original invoker has to be saved before it is replaced, because ConstructEvent finds
        // it through this table.
        BuiltConstructors()[m] = m->m_Invoker;
        m->m_Invoker = &ConstructEvent;
    }
    RegisterFormerNames(eventClass->m_Name, eventClass);
}

// --- No argument ---------------------------------------------------------------------------------

OrvexEvent::OrvexEvent() : m_InvokeArray(NewInvokeArray(0)) {}

OrvexEvent* OrvexEvent::New()
{
    return NewEvent<OrvexEvent>(ClassOf<OrvexEvent>());
}

void OrvexEvent::Invoke()
{
    // The array has length zero and is reused for every raise, so raising this event needs no new
    // array.
    OrvexEventBase::Invoke(m_InvokeArray);
}

void* OrvexEvent::FindMethod_Impl(Managed::StringObject* name, ObjectHeader* targetObj)
{
    return AsSlot(GetValidMethodInfo(targetObj, name, nullptr, 0));
}

BaseInvokableCall* OrvexEvent::GetDelegate(ObjectHeader* target, void* method)
{
    // InvokableCall::New raises an ArgumentNullException if the target or the method is null.
    return InvokableCall::New(target, static_cast<const MethodRecord*>(method));
}

void OrvexEvent::RegisterManagedClass()
{
    using namespace Managed;
    ClassRecord* record =
        ClassBuilder<OrvexEvent>(kEngineAssemblyFileName, kEventsNamespace, kEventNames[0], ClassOf<OrvexEventBase>(),
                                 kEventClassFlags)
            .Field("m_InvokeArray", &OrvexEvent::m_InvokeArray, kFieldPrivate)
            .Method<static_cast<void (OrvexEvent::*)()>(&OrvexEvent::Invoke)>("Invoke")
            .Method<&OrvexEvent::FindMethod_Impl>("FindMethod_Impl", kEventOverride)
            .Method<&OrvexEvent::GetDelegate>("GetDelegate", kEventOverride)
            .Done();
    // Comes after Done because it needs the finished constructor record.
    RegisterEventClass(record);
}

// --- One argument --------------------------------------------------------------------------------

template <typename T>
OrvexEvent1<T>::OrvexEvent1() : m_InvokeArray(NewInvokeArray(1))
{
}

template <typename T>
ClassRecord* OrvexEvent1<T>::ClassFor(ClassRecord* argument)
{
    if constexpr (std::is_same_v<T, ObjectHeader*>)
    {
        ClassRecord* body = ClassOf<OrvexEvent1<ObjectHeader*>>();
        // With no argument class, or Object, the shared body already is the right class and no
        // closed one is needed.
        if (argument == nullptr || argument == Corlib().m_Object)
            return body;
        ClassRecord* closed = Managed::GenericClassOf(body, argument);
        // A closed class made here is an event class of its own name.
        static std::vector<ClassRecord*> s_Hooked;
        // Former names are registered once for each closed class; the list remembers by address
        // which ones have been done.
        bool hooked = false;
        for (ClassRecord* c : s_Hooked)
            hooked = hooked || c == closed;
        if (!hooked)
        {
            s_Hooked.push_back(closed);
            RegisterFormerNames(closed->m_Name, closed);
        }
        return closed;
    }
    else
        return ClassOf<OrvexEvent1<T>>();
}

template <typename T>
OrvexEvent1<T>* OrvexEvent1<T>::New(ClassRecord* argument)
{
    return NewEvent<OrvexEvent1>(ClassFor(argument));
}

template <typename T>
ClassRecord* OrvexEvent1<T>::ArgumentClass() const
{
    // Searches the chain upwards: a script class derived from the event closed over String does
    // not match itself, but its parent does and yields String. The open body yields Object. For a
    // value type the result is simply the class of T.
    const std::vector<ClassRecord*>* arguments = GenericArgumentsOf(this, ClassOf<OrvexEvent1<ObjectHeader*>>());
    if constexpr (std::is_same_v<T, ObjectHeader*>)
        return arguments != nullptr && !arguments->empty() ? (*arguments)[0] : Corlib().m_Object;
    else
        return ClassOf<T>();
}

template <typename T>
void OrvexEvent1<T>::AddListener(Managed::DelegateObject* call)
{
    // A null callback is not refused here; its record is added and raises a NullReferenceException
    // when the event is invoked.
    AddCall(InvokableCall1<T>::FromAction(ArgumentClass(), call));
}

template <typename T>
void OrvexEvent1<T>::RemoveListener(Managed::DelegateObject* call)
{
    if (call == nullptr)
        Managed::Raise(Managed::ExceptionNew(Corlib().m_NullReferenceException, nullptr));
    // The match is by target and method, so a newly made delegate for the same pair removes the
    // listener too.
    OrvexEventBase::RemoveListener(call->m_Target, call->m_Method);
}

template <typename T>
void OrvexEvent1<T>::Invoke(T value)
{
    // The array keeps a reference argument after the raise, until the next raise replaces it. A
    // bool must not be written in place, because its boxes are shared and the change would show
    // wherever they are used.
    if constexpr (std::is_same_v<T, ObjectHeader*>)
        *m_InvokeArray->ReferenceAt(0) = value;
    else if constexpr (std::is_same_v<T, bool>)
        *m_InvokeArray->ReferenceAt(0) = Managed::Box(ClassOf<T>(), &value); // the two shared boxes
    else
    {
        // The listeners take the value unboxed, so one box of the event serves every raise (a
        // control raising once a frame allocates nothing). Only a box this event made is written.
        ObjectHeader*& slot = *m_InvokeArray->ReferenceAt(0);
        // The slot is null before the first raise, which makes the box. Raising with 0.5 and then
        // 0.75 writes both into that same box.
        if (slot != nullptr && Managed::ObjectGetClass(slot) == ClassOf<T>())
            *static_cast<T*>(Managed::Unbox(slot)) = value;
        else
            slot = Managed::Box(ClassOf<T>(), &value);
    }
    OrvexEventBase::Invoke(m_InvokeArray);
}

template <typename T>
void* OrvexEvent1<T>::FindMethod_Impl(Managed::StringObject* name, ObjectHeader* targetObj)
{
    ClassRecord* argument = ArgumentClass();
    // The local variable serves as the array of one parameter class.
    return AsSlot(GetValidMethodInfo(targetObj, name, &argument, 1));
}

template <typename T>
BaseInvokableCall* OrvexEvent1<T>::GetDelegate(ObjectHeader* target, void* method)
{
    return InvokableCall1<T>::New(ArgumentClass(), target, static_cast<const MethodRecord*>(method));
}

template <typename T>
BaseInvokableCall* OrvexEvent1<T>::GetDelegateOfAction(Managed::DelegateObject* action)
{
    // For reference types the record expects Object and not this event's argument class, so
    // InvokeChecked lets any object through to the action.
    if constexpr (std::is_same_v<T, ObjectHeader*>)
        return InvokableCall1<T>::FromAction(Corlib().m_Object, action);
    else
        return InvokableCall1<T>::FromAction(ClassOf<T>(), action);
}

template <typename T>
void OrvexEvent1<T>::RegisterManagedClass()
{
    using namespace Managed;
    ClassRecord* record =
        ClassBuilder<OrvexEvent1>(kEngineAssemblyFileName, kEventsNamespace, kEventNames[1], ClassOf<OrvexEventBase>(),
                                  kEventClassFlags)
            .Field("m_InvokeArray", &OrvexEvent1::m_InvokeArray, kFieldPrivate)
            .template Method<&OrvexEvent1::AddListener>("AddListener")
            .template Method<static_cast<void (OrvexEvent1::*)(DelegateObject*)>(&OrvexEvent1::RemoveListener)>(
                "RemoveListener")
            .template Method<static_cast<void (OrvexEvent1::*)(T)>(&OrvexEvent1::Invoke)>("Invoke")
            .template Method<&OrvexEvent1::FindMethod_Impl>("FindMethod_Impl", kEventOverride)
            .template Method<&OrvexEvent1::GetDelegate>("GetDelegate", kEventOverride)
            .Done();
    // The body for reference types is the generic definition with Object as its argument; a
    // value-type event is attached to it as the instance for T.
    if constexpr (std::is_same_v<T, ObjectHeader*>)
        record->m_GenericArguments = {Corlib().m_Object};
    else
        Managed::RegisterGenericInstance(ClassOf<OrvexEvent1<ObjectHeader*>>(), ClassOf<T>(), record);
    RegisterEventClass(record);
}

// --- Two to four arguments -----------------------------------------------------------------------

template <int N>
OrvexEventN<N>::OrvexEventN() : m_InvokeArray(NewInvokeArray(N))
{
}

template <int N>
void* OrvexEventN<N>::FindMethod_Impl(Managed::StringObject* name, ObjectHeader* targetObj)
{
    const std::vector<ClassRecord*>* arguments = GenericArgumentsOf(this, ClassOf<OrvexEventN>());
    // Without exactly N argument classes there is no signature to search for, and the result is no
    // method.
    if (arguments == nullptr || arguments->size() != size_t(N))
        return nullptr;
    return AsSlot(GetValidMethodInfo(targetObj, name, arguments->data(), N));
}

template <int N>
BaseInvokableCall* OrvexEventN<N>::GetDelegate(ObjectHeader* target, void* method)
{
    const std::vector<ClassRecord*>* arguments = GenericArgumentsOf(this, ClassOf<OrvexEventN>());
    // New reads N classes from this pointer to find or make the closed call record, so the order
    // of the event's arguments carries over to the call.
    return InvokableCallN<N>::New(arguments->data(), target, static_cast<const MethodRecord*>(method));
}

template <int N>
void OrvexEventN<N>::RegisterManagedClass()
{
    using namespace Managed;
    // Abstract: scripts derive their event classes, whose records name the arguments.
    ClassRecord* record =
        ClassBuilder<OrvexEventN>(kEngineAssemblyFileName, kEventsNamespace, kEventNames[N], ClassOf<OrvexEventBase>(),
                                  kEventClassFlags | kTypeAttrAbstract)
            .Field("m_InvokeArray", &OrvexEventN::m_InvokeArray, kFieldPrivate)
            .template Method<&OrvexEventN::FindMethod_Impl>("FindMethod_Impl", kEventOverride)
            .template Method<&OrvexEventN::GetDelegate>("GetDelegate", kEventOverride)
            .Done();
    // Placeholders for the open class. An event class derived from a closed one reaches that
    // record first on the way up and so gets the real arguments.
    record->m_GenericArguments.assign(size_t(N), Corlib().m_Object);
    RegisterEventClass(record);
}

// Instantiated here because the members are defined in this source file; a further argument type
// needs a line here and also an entry in RegisterEventClasses.
template struct OrvexEvent1<ObjectHeader*>;
template struct OrvexEvent1<float>;
template struct OrvexEvent1<bool>;
template struct OrvexEvent1<uint8_t>;
template struct OrvexEvent1<Color>;
template struct OrvexEvent1<Vector2>;
template struct OrvexEventN<2>;
template struct OrvexEventN<3>;
template struct OrvexEventN<4>;

void RegisterEventClasses()
{
    // The results are dropped on purpose: each ClassOf is called so that the class is registered
    // before scripts or stored data ask for it by name.
    ClassOf<PersistentListenerMode>();
    ClassOf<OrvexEventCallState>();
    ClassOf<ArgumentCache>();
    ClassOf<PersistentCall>();
    ClassOf<PersistentCallGroup>();
    ClassOf<BaseInvokableCall>();
    ClassOf<InvokableCall>();
    ClassOf<InvokableCall1<ObjectHeader*>>();
    ClassOf<InvokableCall1<float>>();
    ClassOf<InvokableCall1<int32_t>>();
    ClassOf<InvokableCall1<bool>>();
    ClassOf<InvokableCall1<uint8_t>>();
    ClassOf<InvokableCall1<Color>>();
    ClassOf<InvokableCall1<Vector2>>();
    ClassOf<InvokableCallN<2>>();
    ClassOf<InvokableCallN<3>>();
    ClassOf<InvokableCallN<4>>();
    ClassOf<CachedInvokableCall<ObjectHeader*>>();
    ClassOf<CachedInvokableCall<float>>();
    ClassOf<CachedInvokableCall<int32_t>>();
    ClassOf<CachedInvokableCall<bool>>();
    // Covers the callback classes of every supported arity, 0 to 4.
    for (int arity = 0; arity <= 4; ++arity)
        OrvexActionClass(arity);
    ClassOf<InvokableCallList>();
    ClassOf<OrvexEventBase>();
    ClassOf<OrvexEvent>();
    ClassOf<OrvexEvent1<ObjectHeader*>>();
    ClassOf<OrvexEvent1<float>>();
    ClassOf<OrvexEvent1<bool>>();
    ClassOf<OrvexEvent1<uint8_t>>();
    ClassOf<OrvexEvent1<Color>>();
    ClassOf<OrvexEvent1<Vector2>>();
    ClassOf<OrvexEventN<2>>();
    ClassOf<OrvexEventN<3>>();
    ClassOf<OrvexEventN<4>>();
    // These three are not event classes and never pass through RegisterEventClass, so the former
    // names of their fields are registered directly.
    RegisterFormerNames("PersistentCallGroup", ClassOf<PersistentCallGroup>());
    RegisterFormerNames("PersistentCall", ClassOf<PersistentCall>());
    RegisterFormerNames("ArgumentCache", ClassOf<ArgumentCache>());
}
} // namespace OrvexEngine::Events
