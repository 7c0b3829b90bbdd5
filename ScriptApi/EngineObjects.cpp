#include "ScriptApi/EngineObjects.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/Internal/EngineShells.h"
#include "ScriptApi/ScriptApiClasses.h"

namespace OrvexEngine
{
namespace
{
template <typename T, typename Base>
void RegisterWrapperClass(const char* name, uint32_t flags = Managed::kTypeAttrPublic)
{
    Managed::ClassBuilder<T>(kEngineAssemblyFileName, "OrvexEngine", name, Managed::ClassOf<Base>(), flags)
        .Done();
}
} // namespace

void Object::RegisterManagedClass()
{
    using namespace Managed;
    // The two fields native code reads directly (Managed::WrapperObject's layout).
    ClassBuilder<Object>(kEngineAssemblyFileName, "OrvexEngine", "Object")
        .Field("m_InstanceID", &Object::m_InstanceID, kFieldPrivate)
        .Field("m_CachedPtr", &Object::m_CachedPtr, kFieldPrivate)
        .Done();
}

void Component::RegisterManagedClass()
{
    RegisterWrapperClass<Component, Object>("Component");
}

void Behaviour::RegisterManagedClass()
{
    RegisterWrapperClass<Behaviour, Component>("Behaviour");
}

void MonoBehaviour::RegisterManagedClass()
{
    RegisterWrapperClass<MonoBehaviour, Behaviour>("MonoBehaviour");
}

void ScriptableObject::RegisterManagedClass()
{
    RegisterWrapperClass<ScriptableObject, Object>("ScriptableObject");
}

namespace
{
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
    static constexpr const char* kStateCallbacks[] = {"OnStateEnter", "OnStateUpdate", "OnStateExit", "OnStateMove",
                                                      "OnStateIK"};
    static constexpr const char* kStateMachineCallbacks[] = {"OnStateMachineEnter", "OnStateMachineExit"};
    const uint16_t flags = kMethodPublic | kMethodVirtual;
    for (const char* name : kStateCallbacks)
    {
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

void GameObject::RegisterManagedClass()
{
    RegisterWrapperClass<GameObject, Object>("GameObject",
                                             Managed::kTypeAttrPublic | Managed::kTypeAttrSealed);
}

void Transform::RegisterManagedClass()
{
    RegisterWrapperClass<Transform, Component>("Transform");
}

void Camera::RegisterManagedClass()
{
    using namespace Managed;
    const uint16_t flags = kMethodPrivate | kMethodStatic;
    ClassBuilder<Camera> builder(kEngineAssemblyFileName, "OrvexEngine", "Camera", ClassOf<Behaviour>(),
                                 kTypeAttrPublic | kTypeAttrSealed);
    TypeRecord* self = &builder.Record()->m_Type;
    TypeRecord* none = &Corlib().m_Void->m_Type;
    builder.MethodDeclaration("FireOnPreCull", flags, false, {self}, none)
        .MethodDeclaration("FireOnPreRender", flags, false, {self}, none)
        .MethodDeclaration("FireOnPostRender", flags, false, {self}, none)
        .Done();
}

void Texture::RegisterManagedClass()
{
    RegisterWrapperClass<Texture, Object>("Texture");
}

void RenderTexture::RegisterManagedClass()
{
    RegisterWrapperClass<RenderTexture, Texture>("RenderTexture",
                                                 Managed::kTypeAttrPublic | Managed::kTypeAttrSealed);
}

void Mesh::RegisterManagedClass()
{
    RegisterWrapperClass<Mesh, Object>("Mesh", Managed::kTypeAttrPublic | Managed::kTypeAttrSealed);
}

void Font::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<Font> builder(kEngineAssemblyFileName, "OrvexEngine", "Font", ClassOf<Object>(),
                               kTypeAttrPublic | kTypeAttrSealed);
    builder
        .MethodDeclaration("InvokeTextureRebuilt_Internal", kMethodPrivate | kMethodStatic, false,
                           {&builder.Record()->m_Type}, &Corlib().m_Void->m_Type)
        .Done();
}

void Animator::RegisterManagedClass()
{
    RegisterWrapperClass<Animator, Behaviour>("Animator",
                                              Managed::kTypeAttrPublic | Managed::kTypeAttrSealed);
}

void OrvexException::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<OrvexException>(kEngineAssemblyFileName, "OrvexEngine", "OrvexException",
                                 Corlib().m_Exception, kTypeAttrPublic | kTypeAttrSerializable)
        .Done();
}
} // namespace OrvexEngine
