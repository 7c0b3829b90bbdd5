/*
 * Swaps a target between its intact and destroyed looks and reports to the shooting manager when
 * it comes into or goes out of range. The trigger callbacks add and remove it there; the manager
 * counts the hits and calls DestroyObject when there are enough.
 */
#include "Game/Run/ShootingDestructible.h"

#include "Game/GameClasses.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/ShootingManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/Random.h"

using OrvexEngine::Ref;

namespace
{
// The trigger that travels with the runner; its size decides which targets are in range.
bool ShootingDestructibleIsTargetTrigger(OrvexEngine::Component* other)
{
    return Ref<OrvexEngine::Component>(other)->CompareTag(Managed::StringNew("Player_Helper_Collider"));
}

cShootingManager& ShootingDestructibleManager()
{
    return *Ref<cShootingManager>(Ref<cGameManager>(cGameManager::GetInstance())->m_pShootingManager);
}
} // namespace

void cShootingDestructible::OnEnable()
{
    m_pDestroyedObject->SetActive(false);
    m_pDefaultObject->SetActive(true);
}

void cShootingDestructible::Start()
{
    // The shift is along the box's local z: centre z 0 and depth 6 give 6, while at 90 degrees or
    // more nothing moves. It adds to the current centre, so a second run would shift the box
    // again.
    if (get_transform()->get_localEulerAngles().y >= 90.0f)
        return;
    OrvexEngine::BoxCollider& box = *GetComponent<OrvexEngine::BoxCollider>();
    OrvexEngine::Vector3 center = box.get_center();
    center.z += box.get_size().z;
    box.set_center(center);
}

void cShootingDestructible::OnTriggerEnter(OrvexEngine::Component* other)
{
    if (ShootingDestructibleIsTargetTrigger(other))
        ShootingDestructibleManager().AddDestructibleObject(this);
}

void cShootingDestructible::OnTriggerExit(OrvexEngine::Component* other)
{
    // A target already shot down has left the manager's list, and its removal here then finds
    // nothing to do.
    if (ShootingDestructibleIsTargetTrigger(other))
        ShootingDestructibleManager().RemoveDestructibleObject(this);
}

void cShootingDestructible::DestroyObject()
{
    m_pDefaultObject->SetActive(false);
    m_pDestroyedObject->SetActive(true);
    // The look has changed by now, so muting the sound drops only the explosion.
    if (!Ref<cGameManager>(cGameManager::GetInstance())->m_bSoundEnabled)
        return;
    // A draw of 0 without a small explosion falls through to the medium one; any other draw tries
    // the medium one alone.
    if (OrvexEngine::Random::Range(0, 2) == 0 && m_ExplosionSmall)
        m_ExplosionSmall->Play();
    else if (m_ExplosionMedium)
        m_ExplosionMedium->Play();
}

void cShootingDestructible::RegisterManagedClass()
{
    using namespace Managed;
    using D = cShootingDestructible;
    ClassBuilder<D>(kGameAssemblyFileName, "", "cShootingDestructible", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_pDefaultObject", &D::m_pDefaultObject)
        .Field("m_pDestroyedObject", &D::m_pDestroyedObject)
        .Field("m_ExplosionSmall", &D::m_ExplosionSmall)
        .Field("m_ExplosionMedium", &D::m_ExplosionMedium)
        .Method<&D::OnEnable>("OnEnable", kMethodPrivate)
        .Method<&D::Start>("Start", kMethodPrivate)
        .Method<&D::OnTriggerEnter>("OnTriggerEnter", kMethodPrivate)
        .Method<&D::OnTriggerExit>("OnTriggerExit", kMethodPrivate)
        .Method<&D::DestroyObject>("DestroyObject")
        .Done();
}
