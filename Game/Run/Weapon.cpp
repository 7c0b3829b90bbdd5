/*
 * Plays a weapon's particle effect and moves the materials of its particle systems to another
 * render queue.
 */
#include "Game/Run/Weapon.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/RenderingClasses.h"

using OrvexEngine::Ref;

namespace
{
// The renderer's shared material of a system, or null where either is missing.
OrvexEngine::Material* WeaponSharedMaterial(OrvexEngine::ParticleSystem& system)
{
    Ref<OrvexEngine::Renderer> renderer = system.GetComponent<OrvexEngine::Renderer>();
    // A system without a renderer or material is an ordinary case here, so callers get null
    // instead of an error.
    if (!renderer)
        return nullptr;
    Ref<OrvexEngine::Material> material = renderer->get_sharedMaterial();
    return material ? material.Get() : nullptr;
}
} // namespace

void cWeapon::PlayAnimation()
{
    // Counts every call, including those that find no particles and only log the error.
    ++m_PlayAnimationCalls;
    if (m_Particles)
        m_Particles->Play(true);
    else
        OrvexEngine::Debug::LogError(Managed::StringNew("There are no particles assigned to the gun!"));
}

void cWeapon::SetMaterialRenderQueue(int32_t renderQueue)
{
    // Without a usable material on the main system, the child systems are left alone too.
    if (!m_Particles || WeaponSharedMaterial(*m_Particles) == nullptr)
        return;
    // The argument includes inactive children, so effects that are switched off get the new queue
    // as well.
    Managed::Array<OrvexEngine::ParticleSystem*>* systems = GetComponentsInChildren<OrvexEngine::ParticleSystem>(true);
    for (int32_t i = 0; i < systems->m_Length; ++i)
    {
        Ref<OrvexEngine::ParticleSystem> system = (*systems)[i];
        if (!system)
            continue;
        // The shared material is changed in place, so everything else drawn with it moves to that
        // queue too.
        if (OrvexEngine::Material* material = WeaponSharedMaterial(*system))
            material->set_renderQueue(renderQueue);
    }
}

void cWeapon::RegisterManagedClass()
{
    using namespace Managed;
    using C = cWeapon;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cWeapon", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Particles", &C::m_Particles)
        .Field("m_PlayAnimationCalls", &C::m_PlayAnimationCalls, kFieldPublic | kFieldNotSerialized)
        .Method<&C::PlayAnimation>("PlayAnimation")
        .Method<&C::SetMaterialRenderQueue>("SetMaterialRenderQueue")
        .Done();
}
