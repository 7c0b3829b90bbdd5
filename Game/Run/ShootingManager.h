#pragma once
// cShootingManager: the shooting at the bases, in least form so far: whether shooting is on and
// the calls of the run, written down.

#include "ScriptApi/EngineObjects.h"

#include <cstdint>

struct cShootingManager : OrvexEngine::MonoBehaviour
{
    bool m_bShootingActive = false;
    bool m_bFirstTankMarked = false;
    bool m_bShootingAllowed = false;
    bool m_bAnimateTapToShoot = false;
    float m_fAnimateTapToShootTimer = 0.0f;
    bool m_bBaseDestroyedShown = false;
    int32_t m_NumberOfShots = 0; // shots made at the current base
    int32_t m_BaseNumber = 0;    // bases met in the run
    int32_t m_ShotsRequired = 0;
    bool m_bBaseDestroyed = false;

    // The shots the base after `basesMet` earlier ones needs: the tweakables' first-base count
    // raised by a fifth (whole shots) per earlier base.
    static int32_t ShotsRequiredForBase(int32_t firstBaseShots, int32_t basesMet);
    // On: a new base (alarm, the tap-to-shoot page, the camera shake, its shot count); off:
    // clears the flags and hides the shooting bar.
    void SetShootingActive(bool active);
    bool IsShootingActive() const { return m_bShootingActive; }
    // A tap may shoot only while the shooting runs (no cooldown or ammunition yet).
    bool IsShootingAllowed() const { return m_bShootingActive; }
    // Written down ("cShootingManager.TryMakeShot"); no shot yet.
    void TryMakeShot();
    void ResetGame();

    static void RegisterManagedClass();
};
