/*
 * Builds and runs the call records behind typed events: each record holds a delegate, and invoking
 * it checks an object array against the expected argument classes before the delegate runs. New
 * binds a target and a method through Bind, while FromAction wraps a delegate that already exists.
 * A raise enters through DispatchInvoke, which resolves the record's own Invoke; the families that
 * take arguments go on to InvokeChecked, which turns array entries into argument slots. The
 * expected classes are the generic arguments of the record's class, so what registration puts
 * there decides which arguments a call accepts.
 */
#include "ScriptApi/Events/InvokableCall.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/Vector2.h"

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

constexpr uint16_t kOverride = Managed::kMethodPublic | Managed::kMethodVirtual;

// Both stay null until BaseInvokableCall::RegisterManagedClass has run; the two Dispatch methods
// hand them to ClassResolveVirtual as the declaration to look up.
const MethodRecord* s_InvokeDeclaration = nullptr;
const MethodRecord* s_FindDeclaration = nullptr;

[[noreturn]] void RaiseArgument(const std::string& message)
{
    Managed::Raise(Managed::ExceptionNew(Corlib().m_ArgumentException, message.c_str()));
}

[[noreturn]] void RaiseNullReference()
{
    Managed::Raise(Managed::ExceptionNew(Corlib().m_NullReferenceException, nullptr));
}

// A slot holds the object pointer itself for a reference argument and the address of the data for
// a value argument. The delegate reports a managed exception through the out parameter, so it has
// to be raised again here or the caller would go on as if the call had succeeded.
void CallDelegate(Managed::DelegateObject* callback, void** slots)
{
    Managed::ExceptionObject* exception = nullptr;
    Managed::DelegateInvoke(callback, slots, &exception);
    if (exception != nullptr)
        Managed::Raise(exception);
}

const char* const kActionNames[] = {"OrvexAction", "OrvexAction`1", "OrvexAction`2", "OrvexAction`3",
                                    "OrvexAction`4"};
// Adds no fields to the delegate; the template exists so that each arity is a distinct C++ type
// and ClassOf keeps a separate record for it.
template <int Arity>
struct OrvexActionRecord : Managed::DelegateObject
{
    static void RegisterManagedClass()
    {
        ClassBuilder<OrvexActionRecord>(kEngineAssemblyFileName, kEventsNamespace, kActionNames[Arity],
                                        Corlib().m_MulticastDelegate, kSealed)
            .Done();
    }
};

// The definition record of a family is its reference-type body.
template <typename Body>
void DeclareClosed(ClassRecord* closed, ClassRecord* argument)
{
    Managed::RegisterGenericInstance(ClassOf<Body>(), argument, closed);
}
} // namespace

ClassRecord* OrvexActionClass(int arity)
{
    // Maps a run-time arity onto the compile-time template argument. Any value outside 0 to 3 ends
    // at the four-argument class, so callers must keep to 0 to 4.
    switch (arity)
    {
    case 0: return ClassOf<OrvexActionRecord<0>>();
    case 1: return ClassOf<OrvexActionRecord<1>>();
    case 2: return ClassOf<OrvexActionRecord<2>>();
    case 3: return ClassOf<OrvexActionRecord<3>>();
    default: return ClassOf<OrvexActionRecord<4>>();
    }
}

Managed::DelegateObject* NewOrvexAction(int arity, ObjectHeader* target, const MethodRecord* method)
{
    return Managed::DelegateNew(OrvexActionClass(arity), target, method);
}

const std::vector<ClassRecord*>* GenericArgumentsOf(const ObjectHeader* o, const ClassRecord* definition)
{
    // Climbs from the object's own class to its parents, so a class derived from a closed generic
    // class still finds the arguments of that parent. A null object, or a chain without the
    // definition, gives nullptr; otherwise the pointer refers to the list inside the class record,
    // not to a copy.
    for (const ClassRecord* c = o != nullptr ? Managed::ObjectGetClass(o) : nullptr; c != nullptr; c = c->m_Parent)
    {
        if (c == definition || c->m_GenericDefinition == definition)
            return &c->m_GenericArguments;
    }
    return nullptr;
}

// --- BaseInvokableCall ---------------------------------------------------------------------------

void BaseInvokableCall::CheckTargetAndFunction(ObjectHeader* target, const MethodRecord* function)
{
    // The target is tested first, so two nulls are reported as "target". A null target is refused
    // here even for a static method; FromAction does not come through this test.
    if (target == nullptr)
        Managed::Raise(Managed::ExceptionNew(Corlib().m_ArgumentNullException, "target"));
    if (function == nullptr)
        Managed::Raise(Managed::ExceptionNew(Corlib().m_ArgumentNullException, "function"));
}

bool BaseInvokableCall::AllowInvoke(Managed::DelegateObject* callback)
{
    // Reads the callback at once, so it must not be null; both callers test Delegate before they
    // ask.
    return callback->m_Method->IsStatic() || callback->m_Target != nullptr;
}

void BaseInvokableCall::ThrowOnInvalidArg(ObjectHeader* argument, ClassRecord* expected, int index)
{
    // A null argument passes for every expected class, value types included; InvokeChecked deals
    // with that case afterwards. A null expected class switches the check off.
    if (argument == nullptr || expected == nullptr ||
        Managed::ClassIsAssignableFrom(expected, Managed::ObjectGetClass(argument)))
        return;
    std::string type, wanted;
    Managed::TypeGetFullName(&Managed::ObjectGetClass(argument)->m_Type, type);
    Managed::TypeGetFullName(&expected->m_Type, wanted);
    RaiseArgument("Passed argument 'args[" + std::to_string(index) + "]' is of the wrong type. Type:" + type +
                  " Expected:" + wanted);
}

void BaseInvokableCall::DispatchInvoke(ObjectArray* args)
{
    // Resolved from the object's real class on each call. A CachedInvokableCall held as a
    // BaseInvokableCall pointer therefore reaches its own Invoke and not the one of
    // InvokableCall1.
    const MethodRecord* m = Managed::ClassResolveVirtual(Managed::ObjectGetClass(this), s_InvokeDeclaration);
    void* slots[] = {args};
    m->m_Invoker(*m, this, slots);
}

bool BaseInvokableCall::DispatchFind(ObjectHeader* targetObj, const MethodRecord* method)
{
    const MethodRecord* m = Managed::ClassResolveVirtual(Managed::ObjectGetClass(this), s_FindDeclaration);
    // The IntPtr parameter is a value type, so its slot must hold the address of a variable that
    // contains the pointer. The target is a reference and goes into its slot directly.
    void* methodSlot = const_cast<MethodRecord*>(method);
    void* slots[] = {targetObj, &methodSlot};
    ObjectHeader* result = m->m_Invoker(*m, this, slots);
    return result != nullptr && Managed::UnboxAs<bool>(result);
}

void BaseInvokableCall::RegisterManagedClass()
{
    using namespace Managed;
    ClassRecord* objectArray = ArrayClassOf(Corlib().m_Object);
    const uint16_t abstractMethod = kMethodPublic | kMethodVirtual | kMethodAbstract;
    ClassBuilder<BaseInvokableCall> builder(kEngineAssemblyFileName, kEventsNamespace, "BaseInvokableCall", nullptr,
                                            kTypeAttrAbstract);
    builder.MethodDeclaration("Invoke", abstractMethod, false, {&objectArray->m_Type}, &Corlib().m_Void->m_Type)
        .MethodDeclaration("Find", abstractMethod, false, {&Corlib().m_Object->m_Type, &Corlib().m_IntPtr->m_Type},
                           &Corlib().m_Boolean->m_Type);
    ClassRecord* record = builder.Done();
    // The lookup runs on the finished record, and the addresses kept here spare a search by name
    // at each dispatch.
    for (const MethodRecord* m : record->m_Methods)
    {
        if (std::string(m->m_Name) == "Invoke")
            s_InvokeDeclaration = m;
        else if (std::string(m->m_Name) == "Find")
            s_FindDeclaration = m;
    }
}

// --- The shared body -----------------------------------------------------------------------------

bool InvokableCallBody::Find(ObjectHeader* targetObj, void* method)
{
    if (Delegate == nullptr)
        RaiseNullReference();
    // Both halves are compared by address: another target object does not match even if it is
    // equal in content.
    return Delegate->m_Target == targetObj && Delegate->m_Method == static_cast<const MethodRecord*>(method);
}

void InvokableCallBody::Bind(int arity, ObjectHeader* target, const MethodRecord* method)
{
    // Checked before anything is built, so a refused target or method leaves Delegate as it was.
    CheckTargetAndFunction(target, method);
    Delegate = Managed::DelegateCombine(Delegate, NewOrvexAction(arity, target, method));
}

void InvokableCallBody::InvokeChecked(ObjectArray* args, int arity)
{
    // The checks run in a fixed order: the array, its length, each entry, and last the delegate. A
    // wrong argument is therefore reported even when Delegate is null. The arity must not exceed
    // 4, the size of the slot array.
    if (args == nullptr)
        RaiseNullReference();
    if (args->m_Length != arity)
        RaiseArgument("Passed argument 'args' is invalid size. Expected size is " + std::to_string(arity));
    // The expected classes are the record class's generic arguments.
    const ClassRecord* klass = Managed::ObjectGetClass(this);
    // Looks for the nearest class in the chain with as many generic arguments as the call takes.
    // If there is none, klass ends null, no entry is type-checked and all are passed as
    // references.
    while (klass != nullptr && klass->m_GenericArguments.size() != size_t(arity))
        klass = klass->m_Parent;
    void* slots[4] = {};
    for (int i = 0; i < arity; ++i)
    {
        ObjectHeader* argument = *args->ReferenceAt(i);
        ClassRecord* expected = klass != nullptr ? klass->m_GenericArguments[size_t(i)] : nullptr;
        ThrowOnInvalidArg(argument, expected, i);
        if (expected != nullptr && (expected->m_Kind == Managed::ClassKind::ValueType ||
                                    expected->m_Kind == Managed::ClassKind::Enum))
        {
            // A value-type parameter takes the boxed value; there is none in a null entry.
            if (argument == nullptr)
                RaiseNullReference();
            // The slot points at the data inside the box, not at a copy. For a float parameter it
            // is the address of the float held by the boxed object.
            slots[i] = Managed::Unbox(argument);
        }
        else
            slots[i] = argument;
    }
    if (Delegate == nullptr)
        RaiseNullReference();
    // An instance method without a target is skipped silently, after the arguments have passed
    // their checks.
    if (AllowInvoke(Delegate))
        CallDelegate(Delegate, slots);
}

// --- No argument ---------------------------------------------------------------------------------

InvokableCall* InvokableCall::New(ObjectHeader* target, const MethodRecord* method)
{
    InvokableCall* call = static_cast<InvokableCall*>(Managed::ObjectNewConstructed(ClassOf<InvokableCall>()));
    call->Bind(0, target, method);
    return call;
}

void InvokableCall::Invoke(ObjectArray*)
{
    // Unlike InvokeChecked, a null Delegate is no error here; the call simply does nothing. No
    // slots are needed because the callback takes no arguments.
    if (Delegate != nullptr && AllowInvoke(Delegate))
        CallDelegate(Delegate, nullptr);
}

void InvokableCall::RegisterManagedClass()
{
    // The managed parent is BaseInvokableCall, not InvokableCallBody, so the Delegate field and
    // the Find override of the shared body have to be registered on each family's own class.
    ClassBuilder<InvokableCall>(kEngineAssemblyFileName, kEventsNamespace, "InvokableCall",
                                ClassOf<BaseInvokableCall>())
        .Field("Delegate", &InvokableCall::Delegate, Managed::kFieldPrivate)
        .Method<&InvokableCall::Invoke>("Invoke", kOverride)
        .Method<&InvokableCallBody::Find>("Find", kOverride)
        .Done();
}

// --- One argument --------------------------------------------------------------------------------

template <typename T>
ClassRecord* InvokableCall1<T>::ClassFor(ClassRecord* argument)
{
    // Reference types get one class record per argument class, all on the same C++ body. For a
    // value type T fixes the class already and the argument is ignored.
    if constexpr (std::is_same_v<T, ObjectHeader*>)
        return Managed::GenericClassOf(ClassOf<InvokableCall1<ObjectHeader*>>(), argument);
    else
        return ClassOf<InvokableCall1<T>>();
}

template <typename T>
InvokableCall1<T>* InvokableCall1<T>::New(ClassRecord* argument, ObjectHeader* target, const MethodRecord* method)
{
    auto* call = static_cast<InvokableCall1*>(Managed::ObjectNewConstructed(ClassFor(argument)));
    call->Bind(1, target, method);
    return call;
}

template <typename T>
InvokableCall1<T>* InvokableCall1<T>::FromAction(ClassRecord* argument, Managed::DelegateObject* action)
{
    auto* call = static_cast<InvokableCall1*>(Managed::ObjectNewConstructed(ClassFor(argument)));
    // Delegate is null on a new record, so the result is the given action. A null action is
    // accepted here, and the record then raises a NullReferenceException when it is invoked or
    // searched.
    call->Delegate = Managed::DelegateCombine(call->Delegate, action);
    return call;
}

template <typename T>
void InvokableCall1<T>::Invoke(ObjectArray* args)
{
    this->InvokeChecked(args, 1);
}

template <typename T>
void InvokableCall1<T>::RegisterManagedClass()
{
    ClassRecord* record = ClassBuilder<InvokableCall1>(kEngineAssemblyFileName, kEventsNamespace, "InvokableCall`1",
                                                       ClassOf<BaseInvokableCall>())
                              .Field("Delegate", &InvokableCall1::Delegate, Managed::kFieldPrivate)
                              .template Method<&InvokableCall1::Invoke>("Invoke", kOverride)
                              .template Method<&InvokableCallBody::Find>("Find", kOverride)
                              .Done();
    // The reference body is the generic definition. Its own argument is Object, so InvokeChecked
    // finds one expected class that takes any object; the value-type bodies are attached to it as
    // instances for their T.
    if constexpr (std::is_same_v<T, ObjectHeader*>)
        record->m_GenericArguments = {Corlib().m_Object};
    else
        DeclareClosed<InvokableCall1<ObjectHeader*>>(record, ClassOf<T>());
}

// --- Two to four arguments -----------------------------------------------------------------------

namespace
{
// Indexed by N, which is 2, 3 or 4; the first two entries only keep the index aligned.
const char* const kCallNames[] = {"", "", "InvokableCall`2", "InvokableCall`3", "InvokableCall`4"};
}

template <int N>
InvokableCallN<N>* InvokableCallN<N>::New(ClassRecord* const* arguments, ObjectHeader* target,
                                          const MethodRecord* method)
{
    // Reference types share one body; a record per argument list carries the classes it checks.
    // Records live as long as the process, so does this table.
    static auto* const s_Closed = new std::map<std::vector<ClassRecord*>, ClassRecord*>();
    // The key is the ordered list of class addresses, so (String, Object) and (Object, String)
    // give two records.
    std::vector<ClassRecord*> key(arguments, arguments + N);
    // A new key inserts a null entry, and the reference lets the assignment below fill the table
    // in place.
    ClassRecord*& closed = (*s_Closed)[key];
    if (closed == nullptr)
    {
        ClassRecord* body = ClassOf<InvokableCallN>();
        // The copy keeps the body's fields and methods, so the same C++ code runs. Whatever
        // identifies the class must then be replaced, or the new record would still name the body.
        closed = new ClassRecord(*body);
        closed->m_Type = {closed, Managed::kTypeGenericInstance, false};
        closed->m_ByRefType = {closed, Managed::kTypeGenericInstance, true};
        // This link lets GenericArgumentsOf recognise the copy as made from the body.
        closed->m_GenericDefinition = body;
        closed->m_GenericArguments = key;
        // These three were copied from the body and would still refer to the body's own type
        // handle, array class and list class.
        closed->m_SystemTypeHandle = 0;
        closed->m_ArrayClass = nullptr;
        closed->m_ListClass = nullptr;
    }
    auto* call = static_cast<InvokableCallN*>(Managed::ObjectNewConstructed(closed));
    call->Bind(N, target, method);
    return call;
}

template <int N>
void InvokableCallN<N>::Invoke(ObjectArray* args)
{
    this->InvokeChecked(args, N);
}

template <int N>
void InvokableCallN<N>::RegisterManagedClass()
{
    ClassRecord* record = ClassBuilder<InvokableCallN>(kEngineAssemblyFileName, kEventsNamespace, kCallNames[N],
                                                       ClassOf<BaseInvokableCall>())
                              .Field("Delegate", &InvokableCallN::Delegate, Managed::kFieldPrivate)
                              .template Method<&InvokableCallN::Invoke>("Invoke", kOverride)
                              .template Method<&InvokableCallBody::Find>("Find", kOverride)
                              .Done();
    // The open body expects Object in each place; closed records replace this list with their key.
    record->m_GenericArguments.assign(size_t(N), Corlib().m_Object);
}

// --- Stored argument -----------------------------------------------------------------------------

template <typename T>
ClassRecord* CachedInvokableCall<T>::ClassFor(ClassRecord* argument)
{
    if constexpr (std::is_same_v<T, ObjectHeader*>)
        return Managed::GenericClassOf(ClassOf<CachedInvokableCall<ObjectHeader*>>(), argument);
    else
        return ClassOf<CachedInvokableCall<T>>();
}

template <typename T>
void CachedInvokableCall<T>::Construct(ObjectHeader* target, void* theFunction, T argument)
{
    // The argument is kept in an array of one so that Invoke can pass it through the same checks
    // as an event's own array. A value is boxed first, since the array holds only references.
    m_Arg1 = static_cast<ObjectArray*>(Managed::ArrayNew(Corlib().m_Object, 1));
    this->Bind(1, target, static_cast<const MethodRecord*>(theFunction));
    if constexpr (std::is_same_v<T, ObjectHeader*>)
        *m_Arg1->ReferenceAt(0) = argument;
    else
        *m_Arg1->ReferenceAt(0) = Managed::Box(ClassOf<T>(), &argument);
}

template <typename T>
CachedInvokableCall<T>* CachedInvokableCall<T>::New(ObjectHeader* target, const MethodRecord* method, T argument)
{
    ClassRecord* klass;
    // The record is closed over the argument's run-time class, so a String argument gives a record
    // that expects String. A null argument has no class to ask and falls back to Object.
    if constexpr (std::is_same_v<T, ObjectHeader*>)
        klass = ClassFor(argument != nullptr ? Managed::ObjectGetClass(argument) : Corlib().m_Object);
    else
        klass = ClassFor(nullptr);
    auto* call = static_cast<CachedInvokableCall*>(Managed::ObjectNewConstructed(klass));
    call->Construct(target, const_cast<MethodRecord*>(method), argument);
    return call;
}

template <typename T>
void CachedInvokableCall<T>::Invoke(ObjectArray*)
{
    // Passes the stored array instead of the event's, so the event may have any number of
    // arguments, or none.
    this->InvokeChecked(m_Arg1, 1);
}

template <typename T>
void CachedInvokableCall<T>::RegisterManagedClass()
{
    // With InvokableCall1 as the managed parent, Delegate and Find are inherited and only the
    // additions are registered.
    ClassRecord* record =
        ClassBuilder<CachedInvokableCall>(kEngineAssemblyFileName, kEventsNamespace, "CachedInvokableCall`1",
                                          ClassOf<InvokableCall1<T>>())
            .Field("m_Arg1", &CachedInvokableCall::m_Arg1, Managed::kFieldPrivate)
            .template Method<&CachedInvokableCall::Construct>(".ctor")
            .template Method<&CachedInvokableCall::Invoke>("Invoke", kOverride)
            .Done();
    if constexpr (std::is_same_v<T, ObjectHeader*>)
        record->m_GenericArguments = {Corlib().m_Object};
    else
        DeclareClosed<CachedInvokableCall<ObjectHeader*>>(record, ClassOf<T>());
}

// The member templates are defined in this source file, so an argument type used elsewhere needs
// its instantiation here or the program does not link.
template struct InvokableCall1<ObjectHeader*>;
template struct InvokableCall1<float>;
template struct InvokableCall1<int32_t>;
template struct InvokableCall1<bool>;
template struct InvokableCall1<uint8_t>;
template struct InvokableCall1<Color>;
template struct InvokableCall1<Vector2>;
template struct CachedInvokableCall<ObjectHeader*>;
template struct CachedInvokableCall<float>;
template struct CachedInvokableCall<int32_t>;
template struct CachedInvokableCall<bool>;
template struct InvokableCallN<2>;
template struct InvokableCallN<3>;
template struct InvokableCallN<4>;
} // namespace OrvexEngine::Events
