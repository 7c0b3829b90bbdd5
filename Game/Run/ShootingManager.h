#pragma once
// cShootingManager: the shooting at the bases. While the run is inside a base and the runner's
// animation is in the gun-running state, taps shoot: every shot scores, hits the nearest target in
// range and counts towards destroying the base; each later base of a run needs more shots.
// cShootingDestructible (ShootingDestructible.h) registers the targets in range.

#include "Game/World/AudioManager.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>

struct cShootingDestructible;

struct cShootingManager : OrvexEngine::MonoBehaviour
{
    // Targets in range in order of registration, and the hits each has taken (parallel lists).
    Managed::List<cShootingDestructible*>* m_DestructibleList;
    Managed::List<int32_t>* m_DestructibleShotCount;
    bool m_bShootingActive = false;
    bool m_bFirstTankMarked = false; // the first target of this base got its head start
    bool m_bShootingAllowed = false; // the runner is in the gun-running state
    bool m_bAnimateTapToShoot = false;
    float m_fAnimateTapToShootTimer = 0.0f;
    bool m_bAnimateBaseDestroyed = false;
    float m_fAnimateBaseDestroyedTimer = 0.0f;
    bool m_bBaseDestroyedShown = false;
    int32_t m_NumberOfShots = 0; // shots made at the current base
    int32_t m_BaseNumber = 0;    // bases met in the run
    int32_t m_ShotsRequired = 0;
    bool m_bBaseDestroyed = false;
    Managed::Array<eSound>* m_AdultShot;
    Managed::Array<eSound>* m_KidShot;

    // The hits a target takes; the first target of a base starts at one hit short of it.
    static constexpr int32_t kHitsToDestroy = 5;
    static constexpr float kBaseDestroyedBonus = 2000.0f;

    cShootingManager();

    // The shots the base after `basesMet` earlier ones needs: the tweakables' first-base count
    // raised by a fifth (whole shots) per earlier base.
    static int32_t ShotsRequiredForBase(int32_t firstBaseShots, int32_t basesMet);
    // On: a new base (alarm, the tap-to-shoot page, the camera shake, its shot count); off:
    // clears the flags and hides the shooting bar.
    void SetShootingActive(bool active);
    bool IsShootingActive() const { return m_bShootingActive; }
    bool IsShootingAllowed() const { return m_bShootingAllowed; }

    void Start();
    // The banners' timers and, inside a base, whether the runner's animation lets taps shoot.
    void Update();
    // One shot: hits the nearest target, counts, scores, fires a gun, destroys the base once.
    void TryMakeShot();
    void TryDestroyShootingTargets();
    void OnBaseDestroyed();
    // A target of the same game object is registered once.
    void AddDestructibleObject(cShootingDestructible* destructible);
    void RemoveDestructibleObject(cShootingDestructible* destructible);
    // The run's shooting state; the target lists empty through their targets' trigger exits.
    void ResetGame();

    static void RegisterManagedClass();

private:
    int32_t IndexOfDestructible(const cShootingDestructible* destructible) const;
    void RemoveDestructibleAt(int32_t index);
};
