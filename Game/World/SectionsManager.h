#pragma once
// cSectionsManager: the endless track, one per game scene. It places a run's start sections,
// answers each border section's question of what follows it (the turns, the T-junctions and the
// staged ways into and out of the base), takes the successor from its environment's pool and
// places it, keeps the main section (the one under the runner) and the turn the runner chose,
// gives the runner its path through the main section, removes one passed section per frame and
// resets the track between runs. The sections drive the growth themselves, one step per frame,
// from their Update; the manager only decides and places.
//
// The call counters at the end are run-time state the run's tests read.

#include "Game/World/PoolManager.h"
#include "Game/World/Section.h"
#include "Game/World/WorldEnums.h"
#include "Platform/ManagedRuntime/Coroutine.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

namespace Managed
{
struct StringObject;
}

namespace OrvexEngine
{
struct GameObject;
}

enum eLane : int32_t;
struct cAsyncAssetsManager;
struct cCurvedWorldManager;
struct cDailyPlayLetters;
struct cGameManager;
struct cLightAdjustment;
struct cMysteryBoxPickup;
struct cSectionSetManager;

struct cSectionsManager : OrvexEngine::MonoBehaviour
{
    // Track geometry: a section is 50 units long, pivoted at its centre, travelled along its local
    // -z; a turn is a quarter circle of this radius.
    static constexpr float kSectionLength = 50.0f;
    static constexpr float kTurnRadius = 15.0f;
    static constexpr int32_t kPoolCount = 5; // indexed by eEnvironment; JUNGLE to BASE are filled
    // Squared distances to the runner: a section behind it is queued for removal beyond 30 units,
    // gets its gems within 120 and its effects within 100.
    static constexpr float kRemovalDistanceSqr = 900.0f;
    static constexpr float kGemsDistanceSqr = 14400.0f;
    static constexpr float kEffectsDistanceSqr = 10000.0f;

    eEnvironment m_LastPlacedEnvironment = eEnvironment::JUNGLE;
    Managed::Array<cSection*>* m_SectionOnScene = nullptr; // null entry: a free slot
    Managed::List<cSection*>* m_SectionRemovalList;        // first in, first removed
    OrvexEngine::Ref<cSection> m_MainSection;              // null before the track exists
    bool m_bActiveTurn = false;
    bool m_bTurnAnimaitonBlend = false;
    int32_t m_MaxNumberOfSectionsOnScene = 7; // the game manager's value, taken at wake
    int32_t m_SectionsPlaced = 0;
    int32_t m_GemsPlaced = 0;
    float m_fTurnDistanceTravelled = 0.0f;
    eSectionDirection m_ChosenTurnDirection = DIRECTION_FORWARD;
    OrvexEngine::Ref<cSectionSetManager> m_SectionSetManager;
    Managed::Array<Managed::List<cSection*>*>* m_SectionsPool; // entries null until loading
    OrvexEngine::Ref<cPoolManager> m_PoolManager;
    OrvexEngine::Ref<cAsyncAssetsManager> m_MeshesManager;
    OrvexEngine::Ref<cLightAdjustment> m_LightAdjustment;
    bool m_bTransitionToBaseAllowed = false;
    eBaseBridgeType m_BaseBridgeType = eBaseBridgeType::A;
    bool m_bInitialLoading = true;
    OrvexEngine::Ref<cCurvedWorldManager> m_CurveManager;
    Managed::StringObject* m_LastSectionSetName; // empty: no section removed yet
    int32_t m_LastSectionNumber = -1;
    OrvexEngine::Ref<cGameManager> m_GameManager;
    eEnvironment m_MeshesLoaded = eEnvironment::JUNGLE;
    OrvexEngine::Ref<cSection> m_LastTurnPlaced;
    OrvexEngine::Ref<cDailyPlayLetters> m_DailyPlayLetters; // made at wake
    OrvexEngine::Ref<cMysteryBoxPickup> m_MysteryBox;        // made at wake
    Managed::List<int32_t>* m_SectionsAllowedList;
    OrvexEngine::Quaternion m_NewSectionRotation{0.0f, 0.0f, 0.0f, 1.0f};
    OrvexEngine::Ref<OrvexEngine::GameObject> m_NewSectionInstance;
    OrvexEngine::Ref<cSection> m_NewSectionScript;
    eSectionDirection m_NewSectionDirection = DIRECTION_FORWARD;
    bool m_bForceSectionsPlacement = false;
    Managed::Array<cForceSectionPlacement*>* m_ForceSections = nullptr;

    // Calls the run made (run-time state).
    int32_t m_ChangeMainSectionCalls = 0;
    int32_t m_ResetGameCalls = 0;
    int32_t m_PrepareGameStartCalls = 0;
    int32_t m_PrepareTutorialStartCalls = 0;
    int32_t m_ResetWorldPositionCalls = 0;
    int32_t m_SwitchMainLightCalls = 0;

    cSectionsManager();

    // Wiring (game manager, curve, set list, pools, the letter and briefcase holders) and the
    // start of the section loading.
    void Awake();
    // Every section prefab into its environment's pool, one per frame; then the start environment
    // and, unless the tutorial opens the game, the start sections.
    Managed::Enumerator LoadAllSections();
    void RegisterLightAdjustment(cLightAdjustment* light) { m_LightAdjustment = light; }
    cSectionSetManager* GetSectionSetManager() const;

    // The normal run's three start sections: the starting area at z 0, a 17 at -25 and the main
    // 17 at 25, all turned 180 degrees; light, fog, curve and ambient of the start environment.
    void PrepareGameStart();
    // The tutorial's three base sections at 25, 75 and 125 from the tutorial order; then the game
    // manager's PrepareStartRun.
    void PrepareTutorialStartSections();
    void CreateStartSection(float offset, float rotation, int32_t number, eEnvironment environment, bool bTutorial);
    // Every section back to its pool, the run state reset, the removal queue emptied.
    void ResetGame();
    bool IsEnvironmentLoaded() const;

    // Track growth, asked by the border section.
    bool CanSectionBePlaced() const;
    // What follows sectionLink (number -1 left: nothing decided this frame).
    void GetRandomSection(cSection* sectionLink, int32_t& nextSectionNumber, eSectionType& nextSectionType,
                          bool& bSectionTransition);
    // The first free pooled copy, or null (the caller asks again next frame).
    cSection* GetSectionFromPool(eEnvironment environment, eSectionType type, int32_t number, bool bTransition) const;
    // Places the pooled copy after sectionLink; with no free slot it is placed but holds none.
    cSection* CreateSectionInstance(OrvexEngine::GameObject* objectToSpawn, cSection* sectionLink, bool bNoOBstacles,
                                    bool bNoCollectionSet);

    void Update();
    // The runner has left the main section: its first existing follower becomes main (none: the
    // main section stays).
    void ChangeMainSection();
    bool IsTurning() const { return m_bActiveTurn; }
    // The runner's point and Euler heading at the progress (0 to 1) through the main section in
    // that lane; without a main section both stay as given.
    void GetMovementSpline(float sectionProgress, eLane characterLane, OrvexEngine::Vector3& position,
                           OrvexEngine::Vector3& rotation) const;
    // Subtracts the offset from the local position of every section on the track.
    void ResetWorldPosition(OrvexEngine::Vector3 offset);
    void SwitchMainLightOnEnvironment();

    // Helpers.
    void SetSectionToPlace(cSection* sectionLink, int32_t& nextSectionNumber, eSectionType& nextSectionType,
                           bool& bSectionTransition) const;
    static eTransitionToBase SetNextSectionForTransitionToBase(eTransitionToBase stage);
    static eTransitionFromBase SetNextSectionForTransitionFromBase(eTransitionFromBase stage);
    void SetLeftTurnOffset(eSectionDirection direction, OrvexEngine::Vector3& offset);
    void SetRightTurnOffset(eSectionDirection direction, OrvexEngine::Vector3& offset);
    void SetTurnPosition();
    static eBaseBridgeType GetBaseBridgeType(eEnvironment environment);
    void ReloadMeshes(eEnvironment meshesToUnload, eEnvironment meshesToLoad, bool bInstant);
    bool CheckIfSectionIsAvailableinPool() const { return false; }
    // The normal environment after this one: JUNGLE -> TOWN -> SNOW -> JUNGLE.
    static eEnvironment NextEnvironmentAfter(eEnvironment environment);

    static void RegisterManagedClass();
};
