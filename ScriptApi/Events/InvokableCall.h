#pragma once
// The call records of typed events: a callback (OrvexAction, a delegate of a target and a
// registered method) and what invoking it with the event's object array means. Managed C++ classes
// have no C++ virtuals: `Invoke` and `Find` are declared abstract on BaseInvokableCall and each
// family registers its override, which DispatchInvoke and DispatchFind resolve through the method
// records. Value-type arguments have their own body; every reference type shares the
// ObjectHeader* body, whose expected argument class is the generic argument of the record's class.
// A method record travels as an IntPtr where the managed signature has a MethodInfo.

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>
#include <vector>

namespace OrvexEngine::Events
{
using ObjectArray = Managed::Array<Managed::ObjectHeader*>;

// The namespace of the typed events' classes.
inline constexpr const char* kEventsNamespace = "OrvexEngine.Events";

// The callback class of an arity (0 to 4): "OrvexAction", "OrvexAction`1", ... Closed callback types of
// one arity share its class.
Managed::ClassRecord* OrvexActionClass(int arity);
// A callback of that arity on target (null for a static method) and method.
Managed::DelegateObject* NewOrvexAction(int arity, Managed::ObjectHeader* target, const Managed::MethodRecord* method);

struct BaseInvokableCall : Managed::ObjectHeader
{
    // The checking constructor: raises System.ArgumentNullException naming "target", then "function".
    static void CheckTargetAndFunction(Managed::ObjectHeader* target, const Managed::MethodRecord* function);
    // True for a static method or a target reference that is not null (a destroyed engine object
    // still passes).
    static bool AllowInvoke(Managed::DelegateObject* callback);
    // Nothing for null or an argument `expected` can take; else System.ArgumentException "Passed
    // argument 'args[index]' is of the wrong type. Type:{0} Expected:{1}".
    static void ThrowOnInvalidArg(Managed::ObjectHeader* argument, Managed::ClassRecord* expected, int index = 0);

    // The override of Invoke (args) / Find (targetObj, method) of this record's class.
    void DispatchInvoke(ObjectArray* args);
    bool DispatchFind(Managed::ObjectHeader* targetObj, const Managed::MethodRecord* method);

    static void RegisterManagedClass();
};

// Shared by every InvokableCall family: the combined callback.
struct InvokableCallBody : BaseInvokableCall
{
    Managed::DelegateObject* Delegate = nullptr;

    // Same target reference and same method record as Delegate's; a null Delegate raises
    // System.NullReferenceException.
    bool Find(Managed::ObjectHeader* targetObj, void* method);

protected:
    // Builds the callback of `arity` on target and method and combines it into Delegate.
    void Bind(int arity, Managed::ObjectHeader* target, const Managed::MethodRecord* method);
    // Checks args against the record's generic arguments and calls Delegate with them converted.
    void InvokeChecked(ObjectArray* args, int arity);
};

// No argument: ignores args.
struct InvokableCall : InvokableCallBody
{
    static InvokableCall* New(Managed::ObjectHeader* target, const Managed::MethodRecord* method);
    void Invoke(ObjectArray* args);
    static void RegisterManagedClass();
};

// One argument of T (a value type, or Managed::ObjectHeader* for every reference type).
template <typename T>
struct InvokableCall1 : InvokableCallBody
{
    // The class of the record for argument class `argument` (value types: their own body).
    static Managed::ClassRecord* ClassFor(Managed::ClassRecord* argument);
    static InvokableCall1* New(Managed::ClassRecord* argument, Managed::ObjectHeader* target,
                               const Managed::MethodRecord* method);
    // From a callback: no test, a null callback leaves Delegate null.
    static InvokableCall1* FromAction(Managed::ClassRecord* argument, Managed::DelegateObject* action);
    void Invoke(ObjectArray* args);
    static void RegisterManagedClass();
};

// Two to four arguments, reference types only.
template <int N>
struct InvokableCallN : InvokableCallBody
{
    static InvokableCallN* New(Managed::ClassRecord* const* arguments, Managed::ObjectHeader* target,
                               const Managed::MethodRecord* method);
    void Invoke(ObjectArray* args);
    static void RegisterManagedClass();
};

// One argument stored when the call was bound; the event's own arguments are ignored.
template <typename T>
struct CachedInvokableCall : InvokableCall1<T>
{
    ObjectArray* m_Arg1 = nullptr;

    static Managed::ClassRecord* ClassFor(Managed::ClassRecord* argument);
    static CachedInvokableCall* New(Managed::ObjectHeader* target, const Managed::MethodRecord* method, T argument);
    // The constructor (target, theFunction, argument), as reflection finds it.
    void Construct(Managed::ObjectHeader* target, void* theFunction, T argument);
    void Invoke(ObjectArray* args);
    static void RegisterManagedClass();
};

// The generic arguments of the first class of o's chain made from `definition` (empty when none).
const std::vector<Managed::ClassRecord*>* GenericArgumentsOf(const Managed::ObjectHeader* o,
                                                              const Managed::ClassRecord* definition);

extern template struct InvokableCall1<Managed::ObjectHeader*>;
extern template struct InvokableCall1<float>;
extern template struct InvokableCall1<int32_t>;
extern template struct InvokableCall1<bool>;
extern template struct InvokableCall1<uint8_t>;
extern template struct CachedInvokableCall<Managed::ObjectHeader*>;
extern template struct CachedInvokableCall<float>;
extern template struct CachedInvokableCall<int32_t>;
extern template struct CachedInvokableCall<bool>;
extern template struct InvokableCallN<2>;
extern template struct InvokableCallN<3>;
extern template struct InvokableCallN<4>;
} // namespace OrvexEngine::Events
