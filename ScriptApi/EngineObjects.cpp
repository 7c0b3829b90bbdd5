/*
 * Gives scripts their engine objects as thin wrappers: most members pass the wrapper to an engine
 * native through a file-level InternalCallSlot and hand back what it returns. Decided here without
 * the engine are equality and the null test, which read only m_InstanceID and m_CachedPtr, the
 * argument check of Instantiate, and the walk that collects child particle systems. A null
 * m_CachedPtr marks a wrapper whose engine object is gone. The RegisterManagedClass functions
 * describe each class to the managed runtime, naming its base class and the members that can be
 * found by name.
 */
#include "ScriptApi/EngineObjects.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "ScriptApi/Internal/EngineShells.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/Vector3.h"

#include <bit>
#include <cstddef>

namespace OrvexEngine
{
// The engine reads the two fields at fixed offsets: the instance ID right after the header, the
// pointer in the next pointer-sized slot (offset 24 on 64-bit).
static_assert(sizeof(Managed::WrapperObject) == Managed::kObjectHeaderSize + 2 * sizeof(void*));

namespace
{
template <typename T, typename Base>
void RegisterWrapperClass(const char* name, uint32_t flags = Managed::kTypeAttrPublic)
{
    Managed::ClassBuilder<T>(kEngineAssemblyFileName, "OrvexEngine", name, Managed::ClassOf<Base>(), flags)
        .Done();
}

// The template argument must agree with the native named in the string. Instance natives take the
// wrapper as an extra first argument that the string does not list: ToString() has empty
// parentheses but receives one object.
InternalCallSlot<ScriptingStringPtr(ScriptingObjectPtr)> s_ObjectToString{"OrvexEngine.Object::ToString()"};
InternalCallSlot<ScriptingStringPtr(ScriptingObjectPtr)> s_ObjectGetName{"OrvexEngine.Object::get_name()"};
InternalCallSlot<void(ScriptingObjectPtr, ScriptingStringPtr)> s_ObjectSetName{
    "OrvexEngine.Object::set_name(System.String)"};
InternalCallSlot<void(ScriptingObjectPtr, int32_t)> s_ObjectSetHideFlags{
    "OrvexEngine.Object::set_hideFlags(OrvexEngine.HideFlags)"};
InternalCallSlot<ScriptingObjectPtr(ScriptingObjectPtr)> s_ObjectCloneSingle{
    "OrvexEngine.Object::Internal_CloneSingle(OrvexEngine.Object)"};
// Position and rotation travel by address, which the & in the name marks, so callers pass
// variables of the engine's own math types.
InternalCallSlot<ScriptingObjectPtr(ScriptingObjectPtr, Vector3f*, Quaternionf*)> s_ObjectInstantiateSingle{
    "OrvexEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle(OrvexEngine.Object,OrvexEngine.Vector3&,"
    "OrvexEngine.Quaternion&)"};
InternalCallSlot<void(ScriptingObjectPtr, float)> s_ObjectDestroy{
    "OrvexEngine.Object::Destroy(OrvexEngine.Object,System.Single)"};
InternalCallSlot<void(ScriptingObjectPtr, bool)> s_ObjectDestroyImmediate{
    "OrvexEngine.Object::DestroyImmediate(OrvexEngine.Object,System.Boolean)"};
InternalCallSlot<void(ScriptingObjectPtr)> s_ObjectDontDestroyOnLoad{
    "OrvexEngine.Object::DontDestroyOnLoad(OrvexEngine.Object)"};
InternalCallSlot<ScriptingArrayPtr(ScriptingObjectPtr)> s_ObjectFindObjectsOfType{
    "OrvexEngine.Object::FindObjectsOfType(System.Type)"};
// Returns nothing because the native works on the wrapper it is given, which is the object under
// construction.
InternalCallSlot<void(ScriptingObjectPtr)> s_CreateScriptableObject{
    "OrvexEngine.ScriptableObject::Internal_CreateScriptableObject(OrvexEngine.ScriptableObject)"};
// The particle system's natives (ParticleSystem's members).
InternalCallSlot<void(ScriptingObjectPtr, float, bool)> s_ParticleSystemInternalSimulate{
    "OrvexEngine.ParticleSystem::Internal_Simulate(System.Single,System.Boolean)"};
InternalCallSlot<void(ScriptingObjectPtr)> s_ParticleSystemInternalPlay{"OrvexEngine.ParticleSystem::Internal_Play()"};
InternalCallSlot<ScriptingObjectPtr(ScriptingStringPtr)> s_ScriptableObjectCreateInstance{
    "OrvexEngine.ScriptableObject::CreateInstance(System.String)"};
InternalCallSlot<ScriptingObjectPtr(ScriptingObjectPtr)> s_ScriptableObjectCreateInstanceFromType{
    "OrvexEngine.ScriptableObject::CreateInstanceFromType(System.Type)"};

// The slots take non-const object pointers while getters such as get_name are const. The const is
// dropped only to make that call.
ScriptingObjectPtr Self(const Object* o)
{
    return const_cast<Object*>(o);
}

// The cast is unchecked: T must be a class the native really returns. Null stays null, so a native
// that found nothing gives an empty reference.
template <typename T> Ref<T> RefOf(ScriptingObjectPtr o)
{
    return static_cast<T*>(o);
}
} // namespace

namespace Binding
{
// Lets code that knows only WrapperObject use the same equality rule as scripts. The casts keep
// null as null, so the null cases still work.
bool CompareWrappers(const Managed::WrapperObject* lhs, const Managed::WrapperObject* rhs)
{
    return Object::CompareBaseObjects(static_cast<const Object*>(lhs), static_cast<const Object*>(rhs));
}

// Reads through the pointer without a test, unlike Object::IsNativeObjectAlive, so the caller must
// rule out null first, as GetParticleSystems does.
bool WrapperIsAlive(const Managed::WrapperObject* wrapper)
{
    return wrapper->m_CachedPtr != nullptr;
}

[[noreturn]] void RaiseNullReference()
{
    Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_NullReferenceException,
                                         "Object reference not set to an instance of an object"));
}

// The header's CreateInstance<T> runs this before its own static_cast to T, which is valid only
// because the class was checked here.
Managed::ObjectHeader* CastToClass(Managed::ObjectHeader* object, const Managed::ClassRecord* klass)
{
    return Managed::ObjectCastChecked(object, klass);
}
} // namespace Binding

// CompareBaseObjects calls this only with a side it knows is not null, so the raise concerns other
// callers, such as one that finds the method by name.
bool Object::IsNativeObjectAlive(const Object* o)
{
    if (o == nullptr)
        Binding::RaiseNullReference();
    return o->m_CachedPtr != nullptr;
}

// With a live object of ID 42: against null it is false, against another wrapper of ID 42 true,
// against ID 43 false. A destroyed object against null is true.
bool Object::CompareBaseObjects(const Object* lhs, const Object* rhs)
{
    // Only the wrappers' fields: a destroyed object is null without asking the engine.
    if (lhs == nullptr && rhs == nullptr)
        return true;
    // Both sides being null is already handled, so if rhs is null here lhs is not, and the same
    // holds the other way round below.
    if (rhs == nullptr)
        return !IsNativeObjectAlive(lhs);
    if (lhs == nullptr)
        return !IsNativeObjectAlive(rhs);
    // The native pointers play no part once both wrappers exist: a destroyed object still equals
    // itself, and two destroyed objects with different IDs are unequal.
    return lhs->m_InstanceID == rhs->m_InstanceID;
}

// An argument of a class outside Object becomes null in the cast and is compared as null, so a
// live object answers false and a destroyed one true.
bool Object::Equals(Managed::ObjectHeader* other) const
{
    const Object* cast = static_cast<const Object*>(Managed::ObjectIsInstance(other, Managed::ClassOf<Object>()));
    return CompareBaseObjects(this, cast);
}

Managed::StringObject* Object::ToString() const
{
    return s_ObjectToString(Self(this));
}

Managed::StringObject* Object::get_name() const
{
    return s_ObjectGetName(Self(this));
}

void Object::set_name(Managed::StringObject* value)
{
    s_ObjectSetName(this, value);
}

void Object::set_hideFlags(HideFlags value)
{
    // The slot carries the enum as a plain int32_t. The bits are passed on as they are, with no
    // check here.
    s_ObjectSetHideFlags(this, static_cast<int32_t>(value));
}

// Raises ArgumentException with the caller's text, not the null-reference exception used elsewhere
// here. Instantiate calls it before its native, so nothing has been cloned when it throws.
void Object::CheckNullArgument(const void* arg, const char* message)
{
    // Only a null reference: a destroyed object passes, and its native raises.
    if (arg == nullptr)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_ArgumentException, message));
}

// Does not test data itself; Instantiate has done so before it gets here. A new caller has to do
// the same to keep the ArgumentException.
Ref<Object> Object::Internal_CloneSingle(Ref<Object> data)
{
    return RefOf<Object>(s_ObjectCloneSingle(data.Get()));
}

Ref<Object> Object::Internal_InstantiateSingle(Ref<Object> data, const Vector3& position, const Quaternion& rotation)
{
    // The native wants non-const pointers to engine types, so it gets local copies and the
    // caller's values cannot change. bit_cast compiles only while the sizes match, but it does not
    // check the component order, which has to be kept equal by hand.
    Vector3f p = std::bit_cast<Vector3f>(position);
    Quaternionf q = std::bit_cast<Quaternionf>(rotation);
    return RefOf<Object>(s_ObjectInstantiateSingle(data.Get(), &p, &q));
}

Ref<Object> Object::Instantiate(Ref<Object> original)
{
    CheckNullArgument(original.Get(), "The thing you want to instantiate is null.");
    return Internal_CloneSingle(original);
}

Ref<Object> Object::Instantiate(Ref<Object> original, const Vector3& position, const Quaternion& rotation)
{
    CheckNullArgument(original.Get(), "The thing you want to instantiate is null.");
    return Internal_InstantiateSingle(original, position, rotation);
}

void Object::Destroy(Ref<Object> obj)
{
    Destroy(obj, 0.0f);
}

// The delay goes to the native unchanged; the one-argument form is the same call with 0.
void Object::Destroy(Ref<Object> obj, float t)
{
    s_ObjectDestroy(obj.Get(), t);
}

// The short form passes false, so destroying assets has to be asked for explicitly through the
// two-argument form.
void Object::DestroyImmediate(Ref<Object> obj)
{
    DestroyImmediate(obj, false);
}

void Object::DestroyImmediate(Ref<Object> obj, bool allowDestroyingAssets)
{
    s_ObjectDestroyImmediate(obj.Get(), allowDestroyingAssets);
}

void Object::DontDestroyOnLoad(Ref<Object> target)
{
    s_ObjectDontDestroyOnLoad(target.Get());
}

// The array cast is unchecked, and the type object is passed on without a null test.
Managed::Array<Object*>* Object::FindObjectsOfType(Managed::ObjectHeader* type)
{
    return static_cast<Managed::Array<Object*>*>(s_ObjectFindObjectsOfType(type));
}

// Runs the full search and keeps the first element, so it costs as much as FindObjectsOfType:
// three matches give element 0, none gives null. A null array is not treated as empty; it raises.
Ref<Object> Object::FindObjectOfType(Managed::ObjectHeader* type)
{
    Managed::Array<Object*>* found = FindObjectsOfType(type);
    if (found == nullptr)
        Binding::RaiseNullReference();
    return found->m_Length > 0 ? (*found)[0] : nullptr;
}

void Object::RegisterManagedClass()
{
    using namespace Managed;
    using R = Ref<Object>;
    // Used for GetHashCode, Equals and ToString, which are virtual in System.Object, so calls made
    // through a plain object reference are meant to reach these versions.
    const uint16_t overriding = kMethodPublic | kMethodVirtual;
    const uint16_t publicStatic = kMethodPublic | kMethodStatic;
    const uint16_t privateStatic = kMethodPrivate | kMethodStatic;
    // The two fields native code reads directly (Managed::WrapperObject's layout), then the members,
    // as method records that persistent calls and messages find by name.
    ClassBuilder<Object> builder(kEngineAssemblyFileName, "OrvexEngine", "Object");
    // Overloaded members need the static_cast to pick one address. Both forms are recorded under
    // one name, so a lookup has to tell them apart by their parameters.
    builder.Field("m_InstanceID", &Object::m_InstanceID, kFieldPrivate)
        .Field("m_CachedPtr", &Object::m_CachedPtr, kFieldPrivate)
        .Method<&Object::GetInstanceID>("GetInstanceID")
        .Method<&Object::GetHashCode>("GetHashCode", overriding)
        .Method<&Object::Equals>("Equals", overriding)
        .Method<&Object::ToString>("ToString", overriding)
        .Method<&Object::GetCachedPtr>("GetCachedPtr", kMethodPrivate)
        .Method<&Object::IsNativeObjectAlive>("IsNativeObjectAlive", privateStatic)
        .Method<&Object::CompareBaseObjects>("CompareBaseObjects", privateStatic)
        .Method<&Object::op_Equality>("op_Equality", publicStatic)
        .Method<&Object::op_Inequality>("op_Inequality", publicStatic)
        .Method<&Object::op_Implicit>("op_Implicit", publicStatic)
        .Method<&Object::get_name>("get_name")
        .Method<&Object::set_name>("set_name")
        .Method<&Object::set_hideFlags>("set_hideFlags")
        .Method<static_cast<R (*)(R)>(&Object::Instantiate)>("Instantiate", publicStatic)
        .Method<static_cast<R (*)(R, const Vector3&, const Quaternion&)>(&Object::Instantiate)>("Instantiate",
                                                                                                publicStatic)
        .Method<&Object::Internal_CloneSingle>("Internal_CloneSingle", privateStatic)
        .Method<&Object::Internal_InstantiateSingle>("Internal_InstantiateSingle", privateStatic)
        .Method<static_cast<void (*)(R)>(&Object::Destroy)>("Destroy", publicStatic)
        .Method<static_cast<void (*)(R, float)>(&Object::Destroy)>("Destroy", publicStatic)
        .Method<static_cast<void (*)(R)>(&Object::DestroyImmediate)>("DestroyImmediate", publicStatic)
        .Method<static_cast<void (*)(R, bool)>(&Object::DestroyImmediate)>("DestroyImmediate", publicStatic)
        .Method<&Object::DontDestroyOnLoad>("DontDestroyOnLoad", publicStatic)
        .Method<&Object::FindObjectsOfType>("FindObjectsOfType", publicStatic)
        .Method<static_cast<R (*)(ObjectHeader*)>(&Object::FindObjectOfType)>("FindObjectOfType", publicStatic);
    // The class's own type comes from the builder's record, because the registration is still open
    // until Done.
    TypeRecord* self = &builder.Record()->m_Type;
    // Declarations only: they give a signature but no C++ function, unlike the Method entries
    // above. Each adds a further form to a name that is already recorded.
    builder.MethodDeclaration("Instantiate", publicStatic, true, {self}, self)
        .MethodDeclaration("FindObjectOfType", publicStatic, true, {}, self)
        .Done();
}

// Runs before the fields of a derived script class are initialised, as C++ constructs bases first,
// so nothing reached from this call can count on those fields.
ScriptableObject::ScriptableObject()
{
    s_CreateScriptableObject(this);
}

Ref<ScriptableObject> ScriptableObject::CreateInstance(Managed::StringObject* className)
{
    return RefOf<ScriptableObject>(s_ScriptableObjectCreateInstance(className));
}

// The cast to ScriptableObject is unchecked here; the template form in the header calls this
// overload and then checks the result against T.
Ref<ScriptableObject> ScriptableObject::CreateInstance(Managed::ObjectHeader* type)
{
    return RefOf<ScriptableObject>(s_ScriptableObjectCreateInstanceFromType(type));
}

void ScriptableObject::RegisterManagedClass()
{
    using namespace Managed;
    using R = Ref<ScriptableObject>;
    const uint16_t publicStatic = kMethodPublic | kMethodStatic;
    ClassBuilder<ScriptableObject> builder(kEngineAssemblyFileName, "OrvexEngine", "ScriptableObject",
                                           ClassOf<Object>());
    // The last entry has no function behind it: the parameterless form is a C++ template, which
    // has no single address to record.
    builder.Method<static_cast<R (*)(StringObject*)>(&ScriptableObject::CreateInstance)>("CreateInstance", publicStatic)
        .Method<static_cast<R (*)(ObjectHeader*)>(&ScriptableObject::CreateInstance)>("CreateInstance", publicStatic)
        .MethodDeclaration("CreateInstance", publicStatic, true, {}, &builder.Record()->m_Type)
        .Done();
}

// The parameter is never read; its type alone selects this overload. An enum cannot hold a static
// member function as the classes here do.
void RegisterManagedClass(HideFlags*)
{
    Managed::ClassBuilder<HideFlags>(kEngineAssemblyFileName, kEngine, "HideFlags", nullptr, kSealed).Done();
}

namespace
{
// Shared body of all the empty callbacks. It ignores its arguments, so one function fits both
// parameter shapes, and null stands for their void result.
Managed::ObjectHeader* DoNothing(const Managed::MethodRecord&, Managed::ObjectHeader*, void**)
{
    return nullptr;
}
} // namespace

void StateMachineBehaviour::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<StateMachineBehaviour> builder(kEngineAssemblyFileName, "OrvexEngine", "StateMachineBehaviour",
                                                ClassOf<ScriptableObject>(), kTypeAttrPublic | kTypeAttrAbstract);
    // The animator's seven callbacks, empty here: the method table looks for them only below this
    // class, so a behaviour that overrides none of them is not called.
    TypeRecord* animator = &ClassOf<Animator>()->m_Type;
    TypeRecord* stateInfo = &AnimatorStateInfoClass()->m_Type;
    TypeRecord* int32 = &Corlib().m_Int32->m_Type;
    TypeRecord* none = &Corlib().m_Void->m_Type;
    // Two lists because the parameters differ: these take animator, state info and an int, while
    // the state-machine ones take only animator and an int.
    static constexpr const char* kStateCallbacks[] = {"OnStateEnter", "OnStateUpdate", "OnStateExit", "OnStateMove",
                                                      "OnStateIK"};
    static constexpr const char* kStateMachineCallbacks[] = {"OnStateMachineEnter", "OnStateMachineExit"};
    const uint16_t flags = kMethodPublic | kMethodVirtual;
    for (const char* name : kStateCallbacks)
    {
        // DoNothing has the general invoke signature, from which no script parameter types can be
        // derived, so each record gets its types by hand.
        MethodRecord* m = Detail::AddMethod(builder.Record(), name, flags, &DoNothing);
        m->m_ParamTypes = {animator, stateInfo, int32};
        m->m_ReturnType = none;
    }
    for (const char* name : kStateMachineCallbacks)
    {
        MethodRecord* m = Detail::AddMethod(builder.Record(), name, flags, &DoNothing);
        m->m_ParamTypes = {animator, int32};
        m->m_ReturnType = none;
    }
    builder.Done();
}

// Acts on this one system only. Both branches of Play end here, so children are reached only
// through the loop there.
void ParticleSystem::Internal_Play()
{
    s_ParticleSystemInternalPlay(Self(this));
}

void ParticleSystem::Internal_Simulate(float t, bool restart)
{
    s_ParticleSystemInternalSimulate(Self(this), t, restart);
}

void ParticleSystem::Play(bool withChildren)
{
    if (!withChildren)
    {
        Internal_Play();
        return;
    }
    // The list starts with this system itself, so the loop covers it and no separate call is
    // needed. A destroyed system yields null and raises here, whereas the branch above hands it
    // straight to the native.
    Managed::Array<ParticleSystem*>* systems = GetParticleSystems(this);
    if (systems == nullptr)
        Binding::RaiseNullReference();
    for (int32_t i = 0; i < systems->m_Length; ++i)
        (*systems)[i]->Internal_Play();
}

// Each system gets the same t and restart. Simulate(0.5, true, true) on a root with two chained
// child systems makes three native calls, each with 0.5 and true.
void ParticleSystem::Simulate(float t, bool withChildren, bool restart)
{
    if (!withChildren)
    {
        Internal_Simulate(t, restart);
        return;
    }
    // The array is complete before the first native call, so the set of systems to simulate is
    // fixed even if the hierarchy changes during the loop.
    Managed::Array<ParticleSystem*>* systems = GetParticleSystems(this);
    if (systems == nullptr)
        Binding::RaiseNullReference();
    for (int32_t i = 0; i < systems->m_Length; ++i)
        (*systems)[i]->Internal_Simulate(t, restart);
}

// A non-null result has at least one element, the root at index 0, followed by the systems below
// it.
Managed::Array<ParticleSystem*>* ParticleSystem::GetParticleSystems(ParticleSystem* root)
{
    // The order matters: WrapperIsAlive dereferences its argument, so the null test has to come
    // first.
    if (root == nullptr || !Binding::WrapperIsAlive(root))
        return nullptr;
    auto* list = static_cast<Managed::List<ParticleSystem*>*>(
        Managed::ListNew(Managed::ClassOf<Managed::List<ParticleSystem*>>(), 4));
    // ListAdd takes the address of the element, not the element, hence the pointer to the local
    // variable.
    Managed::ListAdd(list, &root);
    GetDirectParticleSystemChildrenRecursive(root->get_transform().Get(), list);
    // Sized from the number of elements, not the list's capacity, so the array has no null entries
    // at its end for the callers to trip over.
    auto* systems = static_cast<Managed::Array<ParticleSystem*>*>(
        Managed::ArrayNew(Managed::ClassOf<ParticleSystem>(), list->m_Size));
    for (int32_t i = 0; i < list->m_Size; ++i)
        (*systems)[i] = *static_cast<ParticleSystem**>(Managed::ListElementAddress(list, i));
    return systems;
}

// Walks depth first and adds to the caller's list; the root is already in it. If the root has
// child B without a system and child D with one, D and its chain are added, while a system under B
// is not.
void ParticleSystem::GetDirectParticleSystemChildrenRecursive(Transform* transform,
                                                              Managed::List<ParticleSystem*>* particleSystems)
{
    // Read once, so the loop relies on the child count staying the same during the walk.
    const int32_t count = transform->get_childCount();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<Transform> child = transform->GetChild(i);
        Ref<ParticleSystem> system = child->GetComponent<ParticleSystem>();
        if (!system)
            continue; // the chain breaks here: nothing below is reached
        ParticleSystem* found = system.Get();
        Managed::ListAdd(particleSystems, &found);
        // Called after the child is added, which puts each parent ahead of its descendants. The
        // recursion goes as deep as the longest unbroken chain of systems.
        GetDirectParticleSystemChildrenRecursive(child.Get(), particleSystems);
    }
}

// Being a member, this function can take the addresses of the private Internal_ functions.
void ParticleSystem::RegisterManagedClass()
{
    using namespace Managed;
    using P = ParticleSystem;
    const uint16_t hidden = kMethodPrivate;
    ClassBuilder<P>(kEngineAssemblyFileName, "OrvexEngine", "ParticleSystem", ClassOf<Component>(), kTypeAttrPublic)
        .Method<&P::Internal_Simulate>("Internal_Simulate", hidden)
        .Method<&P::Internal_Play>("Internal_Play", hidden)
        .Method<&P::Simulate>("Simulate")
        .Method<static_cast<void (P::*)()>(&P::Play)>("Play")
        .Method<static_cast<void (P::*)(bool)>(&P::Play)>("Play")
        .Method<&P::GetParticleSystems>("GetParticleSystems", hidden)
        .Method<&P::GetDirectParticleSystemChildrenRecursive>("GetDirectParticleSystemChildrenRecursive", hidden)
        .Done();
}

OrvexException::OrvexException()
{
    m_Message = Managed::StringNew("A Orvex Runtime error occurred!");
    m_HResult = Result;
}

// Serves as a script constructor on an object that is already allocated. C++ gives no address for
// a real constructor, so this ordinary method is what gets registered as ".ctor".
void OrvexException::Construct(Managed::StringObject* message)
{
    m_Message = message;
    m_HResult = Result;
}

void OrvexException::Construct(Managed::StringObject* message, Managed::ExceptionObject* innerException)
{
    m_Message = message;
    m_InnerException = innerException;
    m_HResult = Result;
}

// Runs neither the C++ constructor nor Construct: ExceptionNew makes the object from the class
// record and the message. The inner exception and the result code therefore have to be set here.
OrvexException* OrvexException::New(const char* message, Managed::ExceptionObject* innerException)
{
    OrvexException* e = static_cast<OrvexException*>(Managed::ExceptionNew(Managed::ClassOf<OrvexException>(), message));
    e->m_InnerException = innerException;
    e->m_HResult = Result;
    return e;
}

void OrvexException::RegisterManagedClass()
{
    using namespace Managed;
    using WithMessage = void (OrvexException::*)(StringObject*);
    using WithInner = void (OrvexException::*)(StringObject*, ExceptionObject*);
    // Both Construct overloads are recorded as ".ctor" and differ only in their parameters; the
    // casts select which address goes with which record.
    ClassBuilder<OrvexException>(kEngineAssemblyFileName, "OrvexEngine", "OrvexException",
                                 Corlib().m_Exception, kTypeAttrPublic | kTypeAttrSerializable)
        .Field("orvexStackTrace", &OrvexException::orvexStackTrace, kFieldPrivate)
        .Method<static_cast<WithMessage>(&OrvexException::Construct)>(".ctor")
        .Method<static_cast<WithInner>(&OrvexException::Construct)>(".ctor")
        .Done();
}
} // namespace OrvexEngine
