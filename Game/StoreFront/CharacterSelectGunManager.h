#pragma once
// The menu model's two guns: drawn over the menu's transparent layers while the model is shown,
// and their shows, hides and shots for the model's own wiring.

#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"

struct cWeapon;

struct cCharacterSelectGunManager : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<cWeapon> m_LeftHandGun;
    OrvexEngine::Ref<cWeapon> m_RightHandGun;

    // Render queue 3001 for each gun that is set.
    void SetupGuns();
    // Each gun back to its own queue.
    void ResetGuns();
    void SetLeftGunVisible(bool visible);
    void SetRightGunVisible(bool visible);
    void SetBothGunsVisible(bool visible);
    void PlayLeftGunAnimation();
    void PlayRightGunAnimation();
    void PlayBothGunAnimation();

    static void RegisterManagedClass();
};
