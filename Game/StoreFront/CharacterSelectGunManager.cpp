/*
 * Controls the draw order, visibility and firing animation of the two guns a menu model holds. The
 * public methods pass one hand's gun, or both in turn, to three local helpers that skip a gun that
 * is not set, so a model with one gun or none needs no special case. SetupGuns and ResetGuns are a
 * pair: the first overrides the render queue and the second takes the override back.
 */
#include "Game/StoreFront/CharacterSelectGunManager.h"

#include "Game/GameClasses.h"
#include "Game/Run/Weapon.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/GameObject.h"

namespace
{
void CharacterSelectGunQueue(const OrvexEngine::Ref<cWeapon>& gun, int32_t queue)
{
    if (gun)
        gun->SetMaterialRenderQueue(queue);
}

void CharacterSelectGunVisible(const OrvexEngine::Ref<cWeapon>& gun, bool visible)
{
    if (!gun)
        return;
    // Hiding tests the gun's own active flag and not that of its parents, so a gun under an
    // inactive parent is still switched off and stays hidden when the parent returns.
    if (visible)
        gun->get_gameObject()->SetActive(true);
    else if (gun->get_gameObject()->get_activeSelf())
        gun->get_gameObject()->SetActive(false);
}

void CharacterSelectGunShot(const OrvexEngine::Ref<cWeapon>& gun)
{
    if (gun)
        gun->PlayAnimation();
}
} // namespace

void cCharacterSelectGunManager::SetupGuns()
{
    // The engine's transparent queue is 3000, so 3001 draws the guns just after materials that use
    // that default.
    CharacterSelectGunQueue(m_LeftHandGun, 3001);
    CharacterSelectGunQueue(m_RightHandGun, 3001);
}

void cCharacterSelectGunManager::ResetGuns()
{
    // -1 is not a queue to draw in: it drops the override of SetupGuns.
    CharacterSelectGunQueue(m_LeftHandGun, -1);
    CharacterSelectGunQueue(m_RightHandGun, -1);
}

void cCharacterSelectGunManager::SetLeftGunVisible(bool visible) { CharacterSelectGunVisible(m_LeftHandGun, visible); }
void cCharacterSelectGunManager::SetRightGunVisible(bool visible) { CharacterSelectGunVisible(m_RightHandGun, visible); }

void cCharacterSelectGunManager::SetBothGunsVisible(bool visible)
{
    // Going through the single-hand setters keeps the rules for one gun and for both the same.
    SetRightGunVisible(visible);
    SetLeftGunVisible(visible);
}

void cCharacterSelectGunManager::PlayLeftGunAnimation() { CharacterSelectGunShot(m_LeftHandGun); }
void cCharacterSelectGunManager::PlayRightGunAnimation() { CharacterSelectGunShot(m_RightHandGun); }

void cCharacterSelectGunManager::PlayBothGunAnimation()
{
    PlayLeftGunAnimation();
    PlayRightGunAnimation();
}

void cCharacterSelectGunManager::RegisterManagedClass()
{
    using namespace Managed;
    using C = cCharacterSelectGunManager;
    // The methods are registered by name for the model's wiring, so a name changed here must be
    // changed there too.
    ClassBuilder<C>(kGameAssemblyFileName, "", "cCharacterSelectGunManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_LeftHandGun", &C::m_LeftHandGun)
        .Field("m_RightHandGun", &C::m_RightHandGun)
        .Method<&C::SetupGuns>("SetupGuns")
        .Method<&C::ResetGuns>("ResetGuns")
        .Method<&C::SetLeftGunVisible>("SetLeftGunVisible")
        .Method<&C::SetRightGunVisible>("SetRightGunVisible")
        .Method<&C::SetBothGunsVisible>("SetBothGunsVisible")
        .Method<&C::PlayLeftGunAnimation>("PlayLeftGunAnimation")
        .Method<&C::PlayRightGunAnimation>("PlayRightGunAnimation")
        .Method<&C::PlayBothGunAnimation>("PlayBothGunAnimation")
        .Done();
}
