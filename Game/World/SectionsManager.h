#pragma once
// cSectionsManager: the endless track. In its least form so far it builds no section: it holds
// what the run reads (the main section, the last placed area and section, the pools, the turn
// flags), makes the first live follower of the main section the main one, gives a straight path
// through the main section (50 units along its forward axis, the section's heading), moves the
// sections it lists on a world-origin shift, answers "loaded", and counts the calls the run makes
// so that the run's tests can see them.

#include "Game/World/PoolManager.h"
#include "Game/World/Section.h"
#include "Game/World/WorldEnums.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

namespace Managed
{
struct StringObject;
}

struct cDailyPlayLetters;
struct cMysteryBoxPickup;

struct cSectionsManager : OrvexEngine::MonoBehaviour
{
    // The straight path's length through one section, in track units.
    static constexpr float kLeastSectionLength = 50.0f;

    OrvexEngine::Ref<cSection> m_MainSection; // null before the track exists
    eEnvironment m_LastPlacedEnvironment = eEnvironment::JUNGLE;
    Managed::StringObject* m_LastSectionSetName = nullptr; // empty: the last section came from no set
    int32_t m_LastSectionNumber = 0;
    OrvexEngine::Ref<cPoolManager> m_PoolManager;
    OrvexEngine::Ref<cMysteryBoxPickup> m_MysteryBox;        // scene: the run's one briefcase
    OrvexEngine::Ref<cDailyPlayLetters> m_DailyPlayLetters;  // scene: the run's one letter pickup
    Managed::Array<cSection*>* m_SectionOnScene = nullptr;
    bool m_bActiveTurn = false;
    bool m_bTurnAnimaitonBlend = false;
    int32_t m_MaxNumberOfSectionsOnScene = 7;

    // Calls the run made (run-time state).
    int32_t m_ChangeMainSectionCalls = 0;
    int32_t m_ResetGameCalls = 0;
    int32_t m_PrepareGameStartCalls = 0;
    int32_t m_PrepareTutorialStartCalls = 0;
    int32_t m_ResetWorldPositionCalls = 0;
    int32_t m_SwitchMainLightCalls = 0;

    cSectionsManager();

    // Takes the game manager's number of sections kept on the scene.
    void Awake();

    bool IsTurning() const { return m_bActiveTurn; }
    // The first live entry of the main section's followers becomes the main section (none: the
    // main section stays).
    void ChangeMainSection();
    // The point and heading (Euler degrees) of the path through the main section at the progress
    // (0 to 1); without a main section both stay as given. The lane only matters at a choice of
    // turn, which the least form has none of.
    void GetMovementSpline(float sectionProgress, int32_t characterLane, OrvexEngine::Vector3& position,
                           OrvexEngine::Vector3& rotation);
    // Subtracts the offset from the local position of every live section in m_SectionOnScene.
    void ResetWorldPosition(OrvexEngine::Vector3 offset);
    bool IsEnvironmentLoaded() const { return true; }
    void ResetGame();
    void PrepareGameStart();
    // Lays out nothing yet; then the game manager's PrepareStartRun, as the tutorial start does.
    void PrepareTutorialStartSections();
    void SwitchMainLightOnEnvironment();

    static void RegisterManagedClass();
};
