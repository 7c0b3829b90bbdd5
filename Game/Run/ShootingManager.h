#pragma once
// cShootingManager: the shooting at the bases, in least form so far: whether shooting is on and
// the calls of the run, written down.

#include "ScriptApi/EngineObjects.h"

struct cShootingManager : OrvexEngine::MonoBehaviour
{
    bool m_bShootingActive = false;

    void SetShootingActive(bool active);
    bool IsShootingActive() const { return m_bShootingActive; }
    // A tap may shoot only while the shooting runs (no cooldown or ammunition yet).
    bool IsShootingAllowed() const { return m_bShootingActive; }
    // Written down ("cShootingManager.TryMakeShot"); no shot yet.
    void TryMakeShot();
    void ResetGame();

    static void RegisterManagedClass();
};
