/*
 * Turns a stored target, method name and mode into a call record that an event can raise.
 * PersistentCallGroup::Initialize walks the stored calls in order, skips those that fail IsValid,
 * and hands the event to GetRuntimeCall. That asks the event for the method, then picks the kind
 * of record by mode, taking a stored argument from ArgumentCache where the mode has one. A null at
 * any stage means the call is left out of the InvokableCallList. The registration functions
 * describe the stored fields and getters to the managed runtime.
 */
#include "ScriptApi/Events/PersistentCall.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/Events/InvokableCall.h"
#include "ScriptApi/Events/OrvexEvent.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <string>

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

constexpr uint32_t kStoredClass = Managed::kTypeAttrPublic | Managed::kTypeAttrSerializable;

// Goes through Ref rather than a plain pointer test, because a destroyed engine object can still
// be held by a non-null pointer.
bool IsAlive(OrvexEngine::Object* object)
{
    return static_cast<bool>(Ref<OrvexEngine::Object>(object));
}

template <typename T>
BaseInvokableCall* Cached(OrvexEngine::Object* target, const MethodRecord* method, T value)
{
    return CachedInvokableCall<T>::New(target, method, value);
}
} // namespace

// The pointer parameter only selects the overload for its enum; it is not read.
void RegisterManagedClass(PersistentListenerMode*)
{
    ClassBuilder<PersistentListenerMode>(kEngineAssemblyFileName, kEventsNamespace, "PersistentListenerMode", nullptr,
                                         kSealed)
        .Done();
}

void RegisterManagedClass(OrvexEventCallState*)
{
    ClassBuilder<OrvexEventCallState>(kEngineAssemblyFileName, kEventsNamespace, "OrvexEventCallState", nullptr,
                                      kSealed)
        .Done();
}

void ArgumentCache::RegisterManagedClass()
{
    using namespace Managed;
    ClassRecord* stored = ClassOf<SerializeField>();
    // Where a field has a second braced list, it gives further names for that field, so renaming a
    // field means keeping these entries in step with stored scenes.
    ClassBuilder<ArgumentCache>(kEngineAssemblyFileName, kEventsNamespace, "ArgumentCache", nullptr, kStoredClass)
        .Field("m_ObjectArgument", &ArgumentCache::m_ObjectArgument, kFieldPublic, {stored}, {"objectArgument"})
        .Field("m_ObjectArgumentAssemblyTypeName", &ArgumentCache::m_ObjectArgumentAssemblyTypeName, kFieldPrivate,
               {stored}, {"objectArgumentAssemblyTypeName"})
        .Field("m_IntArgument", &ArgumentCache::m_IntArgument, kFieldPublic, {stored}, {"intArgument"})
        .Field("m_FloatArgument", &ArgumentCache::m_FloatArgument, kFieldPublic, {stored}, {"floatArgument"})
        .Field("m_StringArgument", &ArgumentCache::m_StringArgument, kFieldPublic, {stored}, {"stringArgument"})
        .Field("m_BoolArgument", &ArgumentCache::m_BoolArgument, kFieldPublic, {stored})
        .Method<&ArgumentCache::get_orvexObjectArgument>("get_orvexObjectArgument")
        .Method<&ArgumentCache::get_orvexObjectArgumentAssemblyTypeName>("get_orvexObjectArgumentAssemblyTypeName")
        .Method<&ArgumentCache::get_intArgument>("get_intArgument")
        .Method<&ArgumentCache::get_floatArgument>("get_floatArgument")
        .Method<&ArgumentCache::get_stringArgument>("get_stringArgument")
        .Method<&ArgumentCache::get_boolArgument>("get_boolArgument")
        .Done();
}

// A new call starts with its own ArgumentCache. The modes Int, Float, String and Bool read through
// m_Arguments directly in GetRuntimeCall, so they need it to be non-null.
PersistentCall::PersistentCall()
    : m_Arguments(static_cast<ArgumentCache*>(Managed::ObjectNewConstructed(ClassOf<ArgumentCache>())))
{
}

bool PersistentCall::IsValid() const
{
    // The null test must precede the length test. An empty name counts the same as a null one.
    return IsAlive(m_Target) && m_MethodName != nullptr && m_MethodName->m_Length > 0;
}

// Null arguments, a null or empty type name and a name that does not resolve all give the engine's
// base object class, so the caller gets a non-null class to build on.
ClassRecord* PersistentCall::ObjectArgumentType(const ArgumentCache* arguments)
{
    ClassRecord* engineObject = ClassOf<OrvexEngine::Object>();
    if (arguments == nullptr || arguments->m_ObjectArgumentAssemblyTypeName == nullptr ||
        arguments->m_ObjectArgumentAssemblyTypeName->m_Length == 0)
        return engineObject;
    const std::string name = Managed::StringToUTF8(arguments->m_ObjectArgumentAssemblyTypeName);
    ClassRecord* resolved = Managed::ClassFromAssemblyQualifiedName(name.c_str());
    return resolved != nullptr ? resolved : engineObject;
}

// The argument class is known only at run time, so the record's class and its constructor are
// looked up through the method records instead of being named as a template type.
BaseInvokableCall* PersistentCall::GetObjectCall(OrvexEngine::Object* target, const MethodRecord* method,
                                                 ArgumentCache* arguments)
{
    ClassRecord* argumentType = ObjectArgumentType(arguments);
    ClassRecord* klass = CachedInvokableCall<ObjectHeader*>::ClassFor(argumentType);
    // The order must match the constructor's parameters: target, method as IntPtr, stored value.
    // With a type name that resolves to a class C, the look-up asks for (Object, IntPtr, C).
    ClassRecord* const parameters[] = {ClassOf<OrvexEngine::Object>(), Corlib().m_IntPtr, argumentType};
    const MethodRecord* constructor = Managed::ClassFindInstanceMethod(klass, ".ctor", parameters, 3);
    if (constructor == nullptr || !Managed::ClassIsSubclassOf(klass, ClassOf<BaseInvokableCall>()))
        return nullptr;
    // The check below tests IsAlive first, so ObjectGetClass is not reached with a null value.
    ObjectHeader* value = arguments != nullptr ? arguments->m_ObjectArgument : nullptr;
    // A stored object the parameter cannot take arrives as null; a destroyed one goes on as it is.
    if (IsAlive(static_cast<OrvexEngine::Object*>(value)) &&
        !Managed::ClassIsAssignableFrom(argumentType, Managed::ObjectGetClass(value)))
        value = nullptr;
    ObjectHeader* call = Managed::ObjectNewConstructed(klass);
    // IntPtr is a value type, so its slot holds the address of the value, while the two references
    // go into the slots directly. Passing the method pointer itself would make the invoker read
    // the method record's bytes as the pointer.
    void* methodSlot = const_cast<MethodRecord*>(method);
    void* slots[] = {target, &methodSlot, value};
    constructor->m_Invoker(*constructor, call, slots);
    return static_cast<BaseInvokableCall*>(call);
}

BaseInvokableCall* PersistentCall::GetRuntimeCall(OrvexEventBase* theEvent)
{
    // Only Off stops the binding; EditorAndRuntime and RuntimeOnly are treated alike here.
    if (m_CallState == OrvexEventCallState::Off || theEvent == nullptr)
        return nullptr;
    const MethodRecord* method = theEvent->FindMethod(this);
    if (method == nullptr)
        return nullptr;
    switch (m_Mode)
    {
    // No stored argument is used in this mode, so the event's own class chooses the record that
    // suits its argument types.
    case PersistentListenerMode::EventDefined:
        return theEvent->DispatchGetDelegate(m_Target, method);
    case PersistentListenerMode::Void:
        return InvokableCall::New(m_Target, method);
    case PersistentListenerMode::Object:
        return GetObjectCall(m_Target, method, m_Arguments);
    case PersistentListenerMode::Int:
        // The value is copied when the call is bound. If m_IntArgument is 7 now and is set to 9
        // later, this record keeps 7 until the event binds again.
        return Cached<int32_t>(m_Target, method, m_Arguments->m_IntArgument);
    case PersistentListenerMode::Float:
        return Cached<float>(m_Target, method, m_Arguments->m_FloatArgument);
    case PersistentListenerMode::String:
    {
        // The string call's record is of String, whatever the stored value.
        ClassRecord* klass = CachedInvokableCall<ObjectHeader*>::ClassFor(Corlib().m_String);
        // All reference types share the ObjectHeader* instantiation, so the String class has to be
        // picked explicitly. The C++ type is fixed here, which lets Construct be called directly,
        // without the constructor look-up GetObjectCall needs.
        auto* call = static_cast<CachedInvokableCall<ObjectHeader*>*>(Managed::ObjectNewConstructed(klass));
        call->Construct(m_Target, const_cast<MethodRecord*>(method), m_Arguments->m_StringArgument);
        return call;
    }
    case PersistentListenerMode::Bool:
        return Cached<bool>(m_Target, method, m_Arguments->m_BoolArgument);
    // The mode is a stored integer, so a value such as 7 can arrive and yields no record.
    default:
        return nullptr;
    }
}

void PersistentCall::RegisterManagedClass()
{
    using namespace Managed;
    ClassRecord* stored = ClassOf<SerializeField>();
    ClassBuilder<PersistentCall>(kEngineAssemblyFileName, kEventsNamespace, "PersistentCall", nullptr, kStoredClass)
        .Field("m_Target", &PersistentCall::m_Target, kFieldPublic, {stored}, {"instance"})
        .Field("m_MethodName", &PersistentCall::m_MethodName, kFieldPublic, {stored}, {"methodName"})
        .Field("m_Mode", &PersistentCall::m_Mode, kFieldPublic, {stored}, {"mode"})
        .Field("m_Arguments", &PersistentCall::m_Arguments, kFieldPublic, {stored}, {"arguments"})
        .Field("m_CallState", &PersistentCall::m_CallState, kFieldPublic, {stored}, {"enabled", "m_Enabled"})
        .Method<&PersistentCall::get_target>("get_target")
        .Method<&PersistentCall::get_methodName>("get_methodName")
        .Method<&PersistentCall::get_mode>("get_mode")
        .Method<&PersistentCall::get_arguments>("get_arguments")
        .Method<&PersistentCall::IsValid>("IsValid")
        .Done();
}

PersistentCallGroup::PersistentCallGroup()
    : m_Calls(static_cast<Managed::List<PersistentCall*>*>(
          Managed::ListNew(Managed::ListClassOf(ClassOf<PersistentCall>()), 0)))
{
}

// Nothing is cleared here, so a rebuild must empty the list's persistent calls beforehand. With
// three stored calls whose second has a null target, the first and third are bound, in that order.
void PersistentCallGroup::Initialize(InvokableCallList* invokableList, OrvexEventBase* orvexEventBase)
{
    if (m_Calls == nullptr)
        return;
    for (int i = 0; i < m_Calls->m_Size; ++i)
    {
        // ListElementAddress gives the address of the slot, hence the extra dereference to reach
        // the call.
        PersistentCall* call = *static_cast<PersistentCall**>(Managed::ListElementAddress(m_Calls, i));
        if (call == nullptr || !call->IsValid())
            continue;
        // A valid call can still give null, for example when its state is Off or the method is not
        // found.
        if (BaseInvokableCall* runtimeCall = call->GetRuntimeCall(orvexEventBase))
            invokableList->AddPersistentInvokableCall(runtimeCall);
    }
}

void PersistentCallGroup::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<PersistentCallGroup>(kEngineAssemblyFileName, kEventsNamespace, "PersistentCallGroup", nullptr,
                                      kStoredClass)
        .Field("m_Calls", &PersistentCallGroup::m_Calls, kFieldPublic, {ClassOf<SerializeField>()}, {"m_Listeners"})
        .Done();
}
} // namespace OrvexEngine::Events
