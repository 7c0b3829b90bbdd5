/*
 * Builds the endless track in front of the runner out of pooled sections and takes it down again
 * behind. Growth goes in steps: CanSectionBePlaced finds a free slot, GetRandomSection decides
 * number and type from the counters on the section being extended, GetSectionFromPool finds an
 * unused copy, and CreateSectionInstance places and links it. The on-scene slots, the main section
 * and the last placed environment are the state these steps share with the running part. Update
 * watches distances, turns and shooting, ChangeMainSection moves on to the next linked section,
 * and GetMovementSpline turns progress along the main section into a position. Counters and
 * transition stages travel from section to section, so the order in which they are changed and
 * copied matters.
 */
#include "Game/World/SectionsManager.h"

#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Run/AnimationController.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/CharacterPerkManager.h"
#include "Game/Run/DailyPlayLetters.h"
#include "Game/Run/Drone.h"
#include "Game/Run/EasyMenu.h"
#include "Game/Run/GameInit.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/MysteryBoxPickup.h"
#include "Game/Run/Runner.h"
#include "Game/Run/ShootingManager.h"
#include "Game/Run/TutorialManager.h"
#include "Game/Run/Tweakables.h"
#include "Game/Social/InGameHighscore.h"
#include "Game/World/AsyncAssetsManager.h"
#include "Game/World/AudioManager.h"
#include "Game/World/CameraManager.h"
#include "Game/World/CurvedWorldManager.h"
#include "Game/World/LightAdjustment.h"
#include "Game/World/SectionSetManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Transform.h"

#include <cmath>

using OrvexEngine::Ref;
using OrvexEngine::Vector3;

namespace
{
template <typename T>
Managed::List<T>* SectionsManagerNewList()
{
    return static_cast<Managed::List<T>*>(Managed::ListNew(Managed::ClassOf<Managed::List<T>>(), 0));
}

// Returns a reference into the list's storage, so the caller can assign through it as well as
// read.
template <typename T>
T& SectionsManagerListAt(Managed::List<T>* list, int32_t index)
{
    return *static_cast<T*>(Managed::ListElementAddress(list, index));
}

// The pool array starts with null entries until the loading creates the lists; counting null as 0
// lets loops over them simply not run.
int32_t SectionsManagerCount(const Managed::ListObject* list)
{
    return list != nullptr ? list->m_Size : 0;
}

// The queue's front, taken out (the list stands in for the queue the track keeps).
cSection* SectionsManagerDequeue(Managed::List<cSection*>* queue)
{
    // The queue must not be empty; Update tests the size first. Example: [A, B, C] returns A and
    // leaves [B, C] with a size of 2.
    cSection* front = SectionsManagerListAt(queue, 0);
    for (int32_t i = 1; i < queue->m_Size; ++i)
        SectionsManagerListAt(queue, i - 1) = SectionsManagerListAt(queue, i);
    // The freed last place is cleared so the list keeps no reference to the section, and the
    // version is raised as for other changes to a managed list, so that a running enumeration can
    // notice.
    SectionsManagerListAt(queue, queue->m_Size - 1) = nullptr;
    --queue->m_Size;
    ++queue->m_Version;
    return front;
}

// The entry when it is a live section, else null (slots and links may hold destroyed copies).
cSection* SectionsManagerLive(cSection* section)
{
    return Ref<cSection>(section) ? section : nullptr;
}

// A missing array, an index out of range, an empty slot and a destroyed section all give null, so
// null can be read as "this slot is free" for a valid index.
cSection* SectionsManagerSlot(Managed::Array<cSection*>* slots, int32_t index)
{
    if (slots == nullptr || index < 0 || index >= slots->m_Length)
        return nullptr;
    return SectionsManagerLive((*slots)[index]);
}

// Looks at no more than three links and takes the lowest live one. At a T-junction with both
// branches still linked that is the left one; after the choice only the taken branch is left.
cSection* SectionsManagerFirstLink(const cSection* section)
{
    if (section == nullptr || section->m_NextSectionLink == nullptr)
        return nullptr;
    for (int32_t i = 0; i < section->m_NextSectionLink->m_Length && i < 3; ++i)
        if (cSection* next = SectionsManagerLive((*section->m_NextSectionLink)[i]))
            return next;
    return nullptr;
}

// A missing array or an index past the end counts as false. The index must not be negative; the
// callers pass constants from 0 to 2.
bool SectionsManagerFlag(Managed::Array<bool>* flags, int32_t index)
{
    return flags != nullptr && index < flags->m_Length && (*flags)[index];
}

void SectionsManagerParent(cSectionsManager* manager, cSection* section, Vector3 localPosition,
                           OrvexEngine::Quaternion rotation)
{
    // The parent is set first because the local values that follow are relative to it. Scale is
    // forced to one so a section taken from the pool again does not keep an earlier one.
    Ref<OrvexEngine::Transform> transform = section->get_transform();
    transform->set_parent(manager->get_transform());
    transform->set_localPosition(localPosition);
    transform->set_localRotation(rotation);
    transform->set_localScale({1.0f, 1.0f, 1.0f});
}

cTutorialManager* SectionsManagerTutorial(cGameManager* game)
{
    return game != nullptr && game->m_TutorialManager ? game->m_TutorialManager.Get() : nullptr;
}

// This flag tells whether the tutorial is on at all; the next helper reads a separate flag that
// tells whether the tutorial's order also chooses the sections.
bool SectionsManagerTutorialEnabled(cGameManager* game)
{
    cTutorialManager* tutorial = SectionsManagerTutorial(game);
    return tutorial != nullptr && tutorial->m_bTutorialEnabled;
}

bool SectionsManagerTutorialPlacement(cGameManager* game)
{
    cTutorialManager* tutorial = SectionsManagerTutorial(game);
    return tutorial != nullptr && tutorial->m_bTutorialSectionPlacement;
}

// Gives the statistic for the environment just left; JUNGLE is the default case.
eIntStats SectionsManagerAreaCompleted(eEnvironment environment)
{
    switch (environment)
    {
    case eEnvironment::TOWN: return INTSTAT_AREA_COMPLETED_TOWN;
    case eEnvironment::SNOW: return INTSTAT_AREA_COMPLETED_SNOW;
    case eEnvironment::BASE: return INTSTAT_AREA_COMPLETED_BASE;
    default: return INTSTAT_AREA_COMPLETED_JUNGLE;
    }
}
} // namespace

// Only the pool array is made here, with null entries; LoadAllSections creates the list of each
// environment.
cSectionsManager::cSectionsManager()
    : m_SectionRemovalList(SectionsManagerNewList<cSection*>()),
      m_SectionsPool(static_cast<Managed::Array<Managed::List<cSection*>*>*>(
          Managed::ArrayNew(Managed::ClassOf<Managed::List<cSection*>>(), kPoolCount))),
      m_LastSectionSetName(Managed::StringNew("")), m_SectionsAllowedList(SectionsManagerNewList<int32_t>())
{
    // The plain numbers loaded for every environment. 6, 7, 8, 16, 18 and 19 are absent because
    // the loading adds them for BASE alone.
    for (int32_t number : {1, 2, 4, 5, 9, 10, 11, 12, 13, 14, 15, 17})
        Managed::ListAdd(m_SectionsAllowedList, &number);
}

// Order matters: the maximum has to be known before the slot array is sized and before the loading
// starts, since the loading derives the number of 17 copies from it. Without a game manager the
// field's own value is used.
void cSectionsManager::Awake()
{
    m_GameManager = cGameManager::GetInstance();
    if (m_GameManager)
        m_MaxNumberOfSectionsOnScene = m_GameManager->MAX_NUMBER_OF_SECTIONS_ON_SCENE;
    m_SectionOnScene = static_cast<Managed::Array<cSection*>*>(
        Managed::ArrayNew(Managed::ClassOf<cSection>(), m_MaxNumberOfSectionsOnScene));

    // Without a main camera the curve manager stays empty, which is why its users test it before
    // each use.
    if (OrvexEngine::Camera* camera = OrvexEngine::Camera::get_main())
        m_CurveManager = camera->GetComponent<cCurvedWorldManager>();
    m_MeshesManager = get_gameObject()->AddComponent<cAsyncAssetsManager>();

    // A missing component is logged but does not stop the set-up; GetSectionSetManager then
    // returns null.
    m_SectionSetManager = GetComponent<cSectionSetManager>();
    if (!m_SectionSetManager)
        OrvexEngine::Debug::LogError(Managed::StringNew("Can not find Section Set Manager component"));

    m_PoolManager = FindObjectOfType<cPoolManager>();

    Ref<OrvexEngine::GameObject> letters = OrvexEngine::GameObject::New(Managed::StringNew("Daily Play Letters"));
    m_DailyPlayLetters = letters->AddComponent<cDailyPlayLetters>();
    Ref<OrvexEngine::GameObject> box = OrvexEngine::GameObject::New(Managed::StringNew("Mystery Box Holder"));
    m_MysteryBox = box->AddComponent<cMysteryBoxPickup>();

    // The loading ends by placing the start sections, which go into the slot array created above.
    StartCoroutine(LoadAllSections());
    if (cGameInit::m_Instance)
        cGameInit::UpdateLoadingProgress(1.0f);
}

cSectionSetManager* cSectionsManager::GetSectionSetManager() const
{
    return m_SectionSetManager ? m_SectionSetManager.Get() : nullptr;
}

// ---- Start of a run ----

void cSectionsManager::PrepareGameStart()
{
    // Needs filled pools and a settled start environment. The offsets 50, 75 and 25 put number 1
    // 25 units behind number 0 and number 2 25 units in front of it, so 1 and 2 lie 50 apart.
    // Number 2 has to come last, because it links the other two to itself and takes its counters
    // from number 1.
    ++m_PrepareGameStartCalls;
    const eEnvironment start = cTweakables::m_StartInEnvironment;
    CreateStartSection(50.0f, 180.0f, 0, eEnvironment::JUNGLE, false);
    CreateStartSection(75.0f, 180.0f, 1, start, false);
    CreateStartSection(25.0f, 180.0f, 2, start, false);
    // Light follows number 0, which is JUNGLE whatever the start is; fog and ambient sound follow
    // the start environment.
    if (m_LightAdjustment)
        m_LightAdjustment->SwitchLight(eEnvironment::JUNGLE, true, true);
    if (m_CurveManager)
    {
        m_CurveManager->ChangeFogSettings(start, true);
        m_CurveManager->GenerateNewCurve(DIRECTION_FORWARD, true);
    }
    if (m_GameManager && m_GameManager->m_AudioManager)
        m_GameManager->m_AudioManager->ChangeAmbient(start);
}

// The offsets 25, -25 and -75 place three base sections 50 apart, each further ahead than the one
// before. The last placed environment is set only after these calls, because CreateStartSection
// writes it too when the tutorial is not enabled.
void cSectionsManager::PrepareTutorialStartSections()
{
    ++m_PrepareTutorialStartCalls;
    CreateStartSection(25.0f, 180.0f, 0, eEnvironment::BASE, true);
    CreateStartSection(-25.0f, 180.0f, 1, eEnvironment::BASE, true);
    CreateStartSection(-75.0f, 180.0f, 2, eEnvironment::BASE, true);
    if (m_CurveManager)
    {
        m_CurveManager->ResetForBase(true);
        m_CurveManager->ChangeFogSettings(eEnvironment::BASE, true);
    }
    if (m_GameManager && m_GameManager->m_AudioManager)
        m_GameManager->m_AudioManager->ChangeAmbient(eEnvironment::BASE);
    // SNOW, so that JUNGLE follows the tutorial's base part.
    m_LastPlacedEnvironment = eEnvironment::SNOW;
    if (m_LightAdjustment)
        m_LightAdjustment->SwitchLight(eEnvironment::BASE, false, true);
    if (m_GameManager)
        m_GameManager->PrepareStartRun();
}

// Places one of the three start sections at local z = kSectionLength - offset, so a smaller offset
// lies further ahead. The calls must come in the order 0, 1, 2: later numbers look up earlier ones
// in their slots.
void cSectionsManager::CreateStartSection(float offset, float rotation, int32_t number, eEnvironment environment,
                                          bool bTutorial)
{
    // Number 0 is the opening section 00, the others are plain 17s. In the tutorial its own order
    // may replace both number and type.
    int32_t poolNumber = number < 1 ? 0 : 17;
    eSectionType type = TYPE_STRAIGHT;
    if (bTutorial)
        if (cTutorialManager* tutorial = SectionsManagerTutorial(m_GameManager.Get()))
            tutorial->GetNextSectionNumber(poolNumber, type);

    cSection* section = GetSectionFromPool(environment, type, poolNumber, false);
    if (section == nullptr)
        return; // the pools are filled by the loading; nothing to place before it
    m_NewSectionScript = section;
    m_NewSectionInstance = section->get_gameObject();
    m_NewSectionInstance->SetActive(true);

    m_NewSectionRotation = OrvexEngine::Quaternion::Euler(0.0f, rotation, 0.0f);
    // back * offset + forward * 50
    const Vector3 localPosition{0.0f, 0.0f, kSectionLength - offset};
    // Taken out of the pool by this flag; GetSectionFromPool only skips sections that carry it.
    section->m_bSectionPlaced = true;
    section->m_DirectionOffset = m_NewSectionDirection;
    // The unit step to the follower, here straight ahead along z. CreateSectionInstance multiplies
    // it by the section length.
    section->m_PlacementOffset = {0.0f, 0.0f, 1.0f};
    section->m_bBorderSection = false;
    SectionsManagerParent(this, section, localPosition, m_NewSectionRotation);

    // Stays null for a section without one before it, which also leaves that section open to
    // removal in Update.
    cSection* predecessor = nullptr;
    if (!bTutorial)
    {
        if (number == 1)
        {
            section->m_SectionsBetweenTurns = 5;
            // The integer Range leaves out its upper bound, so this gives 4 or 5. Number 2 then
            // takes one less, 3 or 4, as the straights left before the first turn.
            section->m_NextTurnIn = OrvexEngine::Random::Range(3, 5) + 1;
            section->m_PlacementOffset = {0.0f, 0.0f, 0.0f};
            section->m_SectionAfterTurn = 0;
        }
        else if (number == 2)
        {
            // The runner starts on number 2. Both earlier sections link to it, but only number 1
            // becomes its predecessor and hands on its counters.
            m_MainSection = section;
            if (cSection* second = SectionsManagerSlot(m_SectionOnScene, 1))
                second->SetNextSectionLink(section);
            if (cSection* first = SectionsManagerSlot(m_SectionOnScene, 0))
                first->SetNextSectionLink(section);
            predecessor = SectionsManagerSlot(m_SectionOnScene, 1);
            section->m_SectionAfterTurn = 0;
            section->m_bBorderSection = true;
        }
    }
    else if (number == 0)
    {
        // Traced through the three calls, the countdown is 2, 1, 0, so the section placed after
        // number 2 is a turn.
        section->m_NextTurnIn = 2;
        m_MainSection = section;
        section->m_SectionsBetweenTurns = 2;
        section->m_SectionAfterTurn = 0;
    }
    else
    {
        const int32_t previous = number == 1 ? 0 : 1;
        if (cSection* before = SectionsManagerSlot(m_SectionOnScene, previous))
            before->SetNextSectionLink(section);
        predecessor = SectionsManagerSlot(m_SectionOnScene, previous);
        section->m_SectionAfterTurn = number;
        if (number == 2)
            section->m_bBorderSection = true;
    }
    section->m_PreviousSectionTransform = predecessor != nullptr ? predecessor->get_transform() : nullptr;

    // Ends at 1 after number 2. CreateSectionInstance counts up before it assigns, so unique ids
    // go on without a gap: -1, 0, 1 for the start sections, then 2.
    m_SectionsPlaced = number - 1;
    if (m_SectionOnScene != nullptr && number < m_SectionOnScene->m_Length)
        (*m_SectionOnScene)[number] = section;
    section->m_SectionOnSceneID = number;
    section->m_UniqueID = number - 1;
    section->m_SectionsPlacedBefore = number - 1;
    section->m_PlacedOnEnvironment = number - 1;
    section->m_NextSectionEnvironmentType = environment;
    section->m_bLockSectionPlacement = false;
    if (predecessor != nullptr)
    {
        // Runs after the branches above and overrides their values for a section with a
        // predecessor.
        section->m_NextTurnIn = predecessor->m_NextTurnIn - 1;
        section->m_SectionsBetweenTurns = predecessor->m_SectionsBetweenTurns;
    }
    // During the tutorial the value is left to PrepareTutorialStartSections, which chooses what
    // follows the base. Otherwise the last call wins, and in PrepareGameStart that is the start
    // environment.
    if (!SectionsManagerTutorialEnabled(m_GameManager.Get()))
        m_LastPlacedEnvironment = environment;
}

// Brings track, counters, light and curve back to the state before a run. It places nothing: the
// start sections come from PrepareGameStart or PrepareTutorialStartSections afterwards.
void cSectionsManager::ResetGame()
{
    ++m_ResetGameCalls;
    const eEnvironment start = cTweakables::m_StartInEnvironment;
    if (SectionsManagerTutorialEnabled(m_GameManager.Get()))
    {
        // Set before ReloadMeshes, which requests bridge meshes for the current bridge type only.
        // JUNGLE follows the tutorial, so its two sets are drawn from and its meshes are loaded.
        m_BaseBridgeType = static_cast<eBaseBridgeType>(OrvexEngine::Random::Range(0, 2));
        if (m_MeshesLoaded != eEnvironment::JUNGLE)
            ReloadMeshes(m_MeshesLoaded, eEnvironment::JUNGLE, true);
    }
    else
    {
        m_BaseBridgeType = GetBaseBridgeType(start);
        ReloadMeshes(m_MeshesLoaded, start, true);
    }

    m_NewSectionInstance = nullptr;
    m_NewSectionScript = nullptr;
    m_NewSectionDirection = DIRECTION_FORWARD;
    // FORWARD stands for "no turn chosen yet", which SetTurnPosition needs to accept a choice.
    m_ChosenTurnDirection = DIRECTION_FORWARD;
    m_LastPlacedEnvironment = start;
    m_MainSection = nullptr;
    m_bActiveTurn = m_bTurnAnimaitonBlend = m_bTransitionToBaseAllowed = false;
    m_SectionsPlaced = m_GemsPlaced = 0;
    m_fTurnDistanceTravelled = 0.0f;

    // Live sections go back to their unplaced state, and each slot is emptied even when its
    // section was destroyed.
    for (int32_t i = 0; m_SectionOnScene != nullptr && i < m_SectionOnScene->m_Length; ++i)
    {
        if (cSection* section = SectionsManagerSlot(m_SectionOnScene, i))
            section->ResetSection();
        (*m_SectionOnScene)[i] = nullptr;
    }
    // Every queued section was reset with its slot above; left queued, one placed again in the
    // next run would be removed from under the runner.
    Managed::ListClear(m_SectionRemovalList);

    if (m_LightAdjustment)
        m_LightAdjustment->SwitchLight(eEnvironment::JUNGLE, true, true);
    if (m_CurveManager)
    {
        m_CurveManager->GenerateNewCurve(DIRECTION_FORWARD, true);
        m_CurveManager->ChangeFogSettings(m_LastPlacedEnvironment, true);
    }
    if (m_GameManager && m_GameManager->m_CharacterController && m_GameManager->m_CharacterController->m_cRunnerScript)
        m_GameManager->m_CharacterController->m_cRunnerScript->SetGunActive(false);
}

// True only when the first loading is over, no meshes are being loaded, each live pooled section
// has passed the pre-game step and each section on the scene has reached the obstacles step. One
// section behind its mark is enough for false.
bool cSectionsManager::IsEnvironmentLoaded() const
{
    if (m_bInitialLoading || (m_MeshesManager && m_MeshesManager->IsLoading()))
        return false;
    for (int32_t environment = 0; m_SectionsPool != nullptr && environment < static_cast<int32_t>(eEnvironment::COUNT);
         ++environment)
    {
        Managed::List<cSection*>* pool = (*m_SectionsPool)[environment];
        for (int32_t i = 0; i < SectionsManagerCount(pool); ++i)
            if (cSection* section = SectionsManagerLive(SectionsManagerListAt(pool, i));
                section != nullptr && section->m_LoadingProgress < cSection::PRE_GAME_COMPLETE)
                return false;
    }
    for (int32_t i = 0; m_SectionOnScene != nullptr && i < m_SectionOnScene->m_Length; ++i)
        if (cSection* section = SectionsManagerSlot(m_SectionOnScene, i);
            section != nullptr && section->m_LoadingProgress < cSection::IN_GAME_OBSTACLES)
            return false;
    return true;
}

// ---- Growth ----

bool cSectionsManager::CanSectionBePlaced() const
{
    // A destroyed section counts as a free slot. CreateSectionInstance records a section only in a
    // free slot; one placed without a slot would be missed by Update, ResetGame and
    // ResetWorldPosition.
    for (int32_t i = 0; m_SectionOnScene != nullptr && i < m_SectionOnScene->m_Length; ++i)
        if (SectionsManagerSlot(m_SectionOnScene, i) == nullptr)
            return true;
    return false;
}

// The cycle is JUNGLE, TOWN, SNOW and back to JUNGLE, with a base stretch between them. BASE is
// not part of it and gives JUNGLE.
eEnvironment cSectionsManager::NextEnvironmentAfter(eEnvironment environment)
{
    switch (environment)
    {
    case eEnvironment::JUNGLE: return eEnvironment::TOWN;
    case eEnvironment::TOWN: return eEnvironment::SNOW;
    default: return eEnvironment::JUNGLE;
    }
}

// Decides what follows `link`, trying transitions first, then a turn that is due, then a straight.
// It changes counters and stages on `link`, so a second call for the same link does not repeat the
// first. Outputs a path does not write keep the caller's values: an ordinary straight sets only
// the number.
void cSectionsManager::GetRandomSection(cSection* link, int32_t& nextSectionNumber, eSectionType& nextSectionType,
                                        bool& bSectionTransition)
{
    cGameManager* game = m_GameManager.Get();
    const bool tutorialPlacement = SectionsManagerTutorialPlacement(game);
    // Forced placement skips both ways in and out of the base and replaces the drawn numbers of
    // the straights.
    const bool forced = m_bForceSectionsPlacement;
    const int32_t forcedCount = m_ForceSections != nullptr ? m_ForceSections->m_Length : 0;

    if (!forced)
    {
        // The bridges start only behind a straight 17. The permission was given at an earlier turn
        // and is used up here, so one permission starts one crossing.
        if (link->m_Type == TYPE_STRAIGHT && link->m_SectionNumberFromName == 17 && m_bTransitionToBaseAllowed &&
            link->m_NextSectionEnvironmentType != eEnvironment::BASE)
        {
            link->m_TransitionToBaseStage = TO_BASE_BRIDGE_1;
            m_bTransitionToBaseAllowed = false;
        }
        else if (link->m_TransitionFromBaseStage == FROM_BASE_NONE &&
                 link->m_NextSectionEnvironmentType == eEnvironment::BASE && link->m_PlacedOnEnvironment > 12 &&
                 link->m_SectionAfterTurn == 0 && !tutorialPlacement)
        {
            // Needs more than 12 sections since the environment changed, and begins on the first
            // straight after a turn, so the shooting and bridge pieces lie in one straight line.
            link->m_TransitionFromBaseStage = FROM_BASE_SHOOT_1;
        }

        if (link->m_TransitionFromBaseStage != FROM_BASE_NONE)
        {
            if (link->m_TransitionFromBaseStage == FROM_BASE_COMPLETE)
            {
                // The last placed environment ignores BASE, so coming from TOWN this gives SNOW.
                // After the 17 that follows, the countdown of 1 has reached 0 and a turn is due.
                link->m_NextSectionEnvironmentType = NextEnvironmentAfter(m_LastPlacedEnvironment);
                link->m_TransitionFromBaseStage = FROM_BASE_NONE;
                link->m_PlacedOnEnvironment = 0;
                link->m_NextTurnIn = 1;
                link->m_SectionsBetweenTurns = 1;
                // The follower adds one, so the first straight of the new environment gets index
                // 0.
                link->m_SectionAfterTurn = -1;
            }
            // After the way out nothing is chosen here: the next frame's call gives the new
            // environment's plain 17.
            SetSectionToPlace(link, nextSectionNumber, nextSectionType, bSectionTransition);
            return;
        }

        if (link->m_TransitionToBaseStage != TO_BASE_NONE)
        {
            if (link->m_TransitionToBaseStage == TO_BASE_COMPLETE)
            {
                // The first base section is a plain 17, not a bridge. Clearing the stage makes
                // CreateSectionInstance place it one length ahead like any straight, and the
                // countdown of 2 goes to it unchanged.
                link->m_NextSectionEnvironmentType = eEnvironment::BASE;
                link->m_TransitionToBaseStage = TO_BASE_NONE;
                link->m_PlacedOnEnvironment = 0;
                link->m_NextTurnIn = 2;
                link->m_SectionAfterTurn = 0;
                nextSectionNumber = 17;
                nextSectionType = TYPE_STRAIGHT;
                bSectionTransition = false;
            }
            else
            {
                SetSectionToPlace(link, nextSectionNumber, nextSectionType, bSectionTransition);
            }
            return;
        }
    }

    cTutorialManager* tutorial = SectionsManagerTutorial(game);
    // The countdown is used up: the next section is a turn, and a new countdown is set for the
    // straights behind it.
    if (link->m_NextTurnIn <= 0)
    {
        if (tutorialPlacement)
            tutorial->GetNextSectionNumber(nextSectionNumber, nextSectionType);
        else
            nextSectionNumber = OrvexEngine::Random::Range(1, 4);
        // Only allows the crossing; it begins at a later straight 17, once more than 18 sections
        // have been placed in the environment.
        if (link->m_TransitionToBaseStage == TO_BASE_NONE && link->m_EnvironmentType != eEnvironment::BASE &&
            link->m_PlacedOnEnvironment > 18)
            m_bTransitionToBaseAllowed = true;
        // Draws 3, 4 or 5. CreateSectionInstance copies this to the turn as its countdown and as
        // the number of sections between turns.
        link->m_NextTurnIn = forced ? forcedCount : OrvexEngine::Random::Range(3, 6);
        switch (nextSectionNumber)
        {
        case 3:
            // Index 1 permits a right turn and index 0 a left one. A refused turn is swapped for
            // the other side: a drawn 3 without permission becomes 2, with the type changed to
            // match.
            if (SectionsManagerFlag(link->m_bNextTurnAllowed, 1))
                nextSectionType = TYPE_TURN_RIGHT;
            else
            {
                nextSectionNumber = 2;
                nextSectionType = TYPE_TURN_LEFT;
            }
            break;
        case 2:
            if (SectionsManagerFlag(link->m_bNextTurnAllowed, 0))
                nextSectionType = TYPE_TURN_LEFT;
            else
            {
                nextSectionNumber = 3;
                nextSectionType = TYPE_TURN_RIGHT;
            }
            break;
        case 1: nextSectionType = TYPE_TURN_BOTH; break;
        default: break; // only from the tutorial order, which gave the type
        }
        return;
    }

    if (tutorialPlacement)
        tutorial->GetNextSectionNumber(nextSectionNumber, nextSectionType);
    else
        link->GetRandomAllowedSection(nextSectionNumber);
    // Index into the forced list, counted from the turn: a turn carries -1, so the first straight
    // behind it uses entry 0. A null entry or one past the end keeps the number already chosen.
    const int32_t forcedIndex = link->m_SectionAfterTurn + 1;
    if (forced && forcedIndex >= 0 && forcedIndex < forcedCount && (*m_ForceSections)[forcedIndex] != nullptr)
        nextSectionNumber = (*m_ForceSections)[forcedIndex]->m_SectionNumber;
    // The link still belongs to the old environment, so the first section of the new one is a 17
    // whatever was chosen above.
    if (link->m_EnvironmentType != link->m_NextSectionEnvironmentType)
    {
        nextSectionNumber = 17;
        if (link->m_PlacedOnEnvironment == 0 && link->m_NextSectionEnvironmentType != eEnvironment::BASE)
            link->m_bNoObstacles = true;
    }
    // One straight fewer until the turn. CreateSectionInstance copies the lowered value to the new
    // section.
    --link->m_NextTurnIn;
}

// Translates the current stage into a section without advancing it; CreateSectionInstance advances
// it once the section is placed. With neither transition running it leaves the outputs alone.
void cSectionsManager::SetSectionToPlace(cSection* link, int32_t& nextSectionNumber, eSectionType& nextSectionType,
                                         bool& bSectionTransition) const
{
    switch (link->m_TransitionToBaseStage)
    {
    case TO_BASE_BRIDGE_1:
    case TO_BASE_BRIDGE_2:
    case TO_BASE_BRIDGE_3:
        bSectionTransition = true;
        nextSectionType = TYPE_STRAIGHT;
        // The bridge's number follows from the stage: BRIDGE_1 gives 1. This relies on the three
        // bridge stages having consecutive values.
        nextSectionNumber = link->m_TransitionToBaseStage - TO_BASE_BRIDGE_1 + 1;
        return;
    case TO_BASE_17:
    case TO_BASE_COMPLETE:
        bSectionTransition = true;
        nextSectionType = TYPE_STRAIGHT;
        return;
    default: break;
    }
    // The way out uses the base's ordinary sections, so the transition flag is not set for it.
    switch (link->m_TransitionFromBaseStage)
    {
    case FROM_BASE_SHOOT_1:
    case FROM_BASE_SHOOT_2:
    case FROM_BASE_SHOOT_3: nextSectionNumber = 6; break;
    case FROM_BASE_BRIDGE_1: nextSectionNumber = OrvexEngine::Random::Range(0, 2) == 0 ? 7 : 8; break;
    case FROM_BASE_BRIDGE_2:
    case FROM_BASE_BRIDGE_3:
    {
        static constexpr int32_t kBridgesOut[] = {7, 8, 18, 19};
        nextSectionNumber = kBridgesOut[OrvexEngine::Random::Range(0, 4)];
        break;
    }
    case FROM_BASE_EXIT:
        // The mark is handed on from straight to straight, keeping obstacles away until a turn
        // clears it.
        nextSectionNumber = 16;
        link->m_NoObstaclesUntilNextTurn = true;
        break;
    default: break;
    }
}

// Three bridges, then complete. Other stages map to themselves, so a call outside the bridges
// changes nothing.
eTransitionToBase cSectionsManager::SetNextSectionForTransitionToBase(eTransitionToBase stage)
{
    switch (stage)
    {
    case TO_BASE_BRIDGE_1: return TO_BASE_BRIDGE_2;
    case TO_BASE_BRIDGE_2: return TO_BASE_BRIDGE_3;
    case TO_BASE_BRIDGE_3: return TO_BASE_COMPLETE;
    default: return stage;
    }
}

// From SHOOT_1 the chain places two 6s, then a 7 or 8, then two pieces from 7, 8, 18 and 19, and
// last the 16: six sections in all. SHOOT_3 leads on to the bridges just as SHOOT_2 does.
eTransitionFromBase cSectionsManager::SetNextSectionForTransitionFromBase(eTransitionFromBase stage)
{
    switch (stage)
    {
    case FROM_BASE_SHOOT_1: return FROM_BASE_SHOOT_2;
    case FROM_BASE_SHOOT_2:
    case FROM_BASE_SHOOT_3: return FROM_BASE_BRIDGE_1;
    case FROM_BASE_BRIDGE_1: return FROM_BASE_BRIDGE_2;
    case FROM_BASE_BRIDGE_2: return FROM_BASE_BRIDGE_3;
    case FROM_BASE_BRIDGE_3: return FROM_BASE_EXIT;
    case FROM_BASE_EXIT: return FROM_BASE_COMPLETE;
    default: return stage;
    }
}

// Returns the first copy that fits and is not placed, or null when all copies are in use or the
// pool is not filled. It does not reserve the copy: until the caller sets m_bSectionPlaced, a
// second call returns the same one.
cSection* cSectionsManager::GetSectionFromPool(eEnvironment environment, eSectionType type, int32_t number,
                                               bool bTransition) const
{
    const int32_t index = static_cast<int32_t>(environment);
    if (m_SectionsPool == nullptr || index < 0 || index >= m_SectionsPool->m_Length)
        return nullptr;
    Managed::List<cSection*>* pool = (*m_SectionsPool)[index];
    for (int32_t i = 0; i < SectionsManagerCount(pool); ++i)
    {
        cSection* section = SectionsManagerLive(SectionsManagerListAt(pool, i));
        if (section == nullptr || section->m_Type != type || section->m_SectionNumberFromName != number ||
            section->m_bSectionPlaced)
            continue;
        // A bridge must also belong to the set chosen for this crossing, so the three bridges
        // match each other.
        if (bTransition && (!section->m_bTransitionToBase || section->m_BaseBridgeType != m_BaseBridgeType))
            continue;
        return section;
    }
    return nullptr;
}

// Turns the heading a quarter to the left and stores the new heading and rotation in the manager;
// only the step goes to the caller. FORWARD is +z, LEFT -x, BACK -z and RIGHT +x, with yaws of
// 180, 90, 0 and 270. A section's own forward axis thus points back towards the runner, which
// GetMovementSpline relies on.
void cSectionsManager::SetLeftTurnOffset(eSectionDirection direction, Vector3& offset)
{
    switch (direction)
    {
    case DIRECTION_FORWARD:
        offset = {-1.0f, 0.0f, 0.0f};
        m_NewSectionDirection = DIRECTION_LEFT;
        m_NewSectionRotation = OrvexEngine::Quaternion::Euler(0.0f, 90.0f, 0.0f);
        break;
    case DIRECTION_RIGHT:
        offset = {0.0f, 0.0f, 1.0f};
        m_NewSectionDirection = DIRECTION_FORWARD;
        m_NewSectionRotation = OrvexEngine::Quaternion::Euler(0.0f, 180.0f, 0.0f);
        break;
    case DIRECTION_LEFT:
        offset = {0.0f, 0.0f, -1.0f};
        m_NewSectionDirection = DIRECTION_BACK;
        m_NewSectionRotation = OrvexEngine::Quaternion::Euler(0.0f, 0.0f, 0.0f);
        break;
    case DIRECTION_BACK:
        offset = {1.0f, 0.0f, 0.0f};
        m_NewSectionDirection = DIRECTION_RIGHT;
        m_NewSectionRotation = OrvexEngine::Quaternion::Euler(0.0f, 270.0f, 0.0f);
        break;
    }
}

// The mirror of SetLeftTurnOffset with the same yaw for each heading: FORWARD becomes RIGHT, at +x
// and 270 degrees. The two tables must stay in agreement.
void cSectionsManager::SetRightTurnOffset(eSectionDirection direction, Vector3& offset)
{
    switch (direction)
    {
    case DIRECTION_FORWARD:
        offset = {1.0f, 0.0f, 0.0f};
        m_NewSectionDirection = DIRECTION_RIGHT;
        m_NewSectionRotation = OrvexEngine::Quaternion::Euler(0.0f, 270.0f, 0.0f);
        break;
    case DIRECTION_RIGHT:
        offset = {0.0f, 0.0f, -1.0f};
        m_NewSectionDirection = DIRECTION_BACK;
        m_NewSectionRotation = OrvexEngine::Quaternion::Euler(0.0f, 0.0f, 0.0f);
        break;
    case DIRECTION_LEFT:
        offset = {0.0f, 0.0f, 1.0f};
        m_NewSectionDirection = DIRECTION_FORWARD;
        m_NewSectionRotation = OrvexEngine::Quaternion::Euler(0.0f, 180.0f, 0.0f);
        break;
    case DIRECTION_BACK:
        offset = {-1.0f, 0.0f, 0.0f};
        m_NewSectionDirection = DIRECTION_LEFT;
        m_NewSectionRotation = OrvexEngine::Quaternion::Euler(0.0f, 90.0f, 0.0f);
        break;
    }
}

// Places a section behind `link` and hands the track's state on to it. Call it after
// GetRandomSection for the same link, whose counters and stage it copies, and only with an object
// that carries a cSection and while a slot is free.
cSection* cSectionsManager::CreateSectionInstance(OrvexEngine::GameObject* objectToSpawn, cSection* link,
                                                  bool bNoOBstacles, bool bNoCollectionSet)
{
    Vector3 offset{0.0f, 0.0f, 0.0f};
    switch (link->m_Type)
    {
    case TYPE_STRAIGHT:
        // A straight hands on its own heading, step and rotation unchanged.
        m_NewSectionDirection = link->m_DirectionOffset;
        offset = link->m_PlacementOffset;
        m_NewSectionRotation = link->get_transform()->get_localRotation();
        break;
    case TYPE_TURN_LEFT: SetLeftTurnOffset(link->m_DirectionOffset, offset); break;
    case TYPE_TURN_RIGHT: SetRightTurnOffset(link->m_DirectionOffset, offset); break;
    case TYPE_TURN_BOTH:
        // A T-junction gets one call for each branch, and the flags on the link say which one is
        // meant: 1 for left, 2 for right. Left is looked at first.
        if (SectionsManagerFlag(link->m_bNextSection, 1))
            SetLeftTurnOffset(link->m_DirectionOffset, offset);
        else if (SectionsManagerFlag(link->m_bNextSection, 2))
            SetRightTurnOffset(link->m_DirectionOffset, offset);
        break;
    }

    m_NewSectionInstance = objectToSpawn;
    m_NewSectionInstance->SetActive(true);
    Ref<cSection> placed = m_NewSectionInstance->GetComponent<cSection>();
    cSection* section = placed.Get();
    m_NewSectionScript = section;
    section->m_bSectionPlaced = true;
    section->m_SectionManager = this;
    section->m_DirectionOffset = m_NewSectionDirection;
    section->m_PlacementOffset = offset;
    // While this is set, Update does not treat the section as passed; ChangeMainSection clears it
    // when the runner arrives.
    section->m_PreviousSectionTransform = link->get_transform();
    section->m_bBorderSection = true;
    section->m_bNoObstacles = bNoOBstacles;
    section->m_bNoCollectionSet = bNoCollectionSet;
    section->m_NextTurnIn = link->m_NextTurnIn;

    const Vector3 from = link->get_transform()->get_localPosition();
    // One section length along the step, measured in the manager's local space, so it holds after
    // ResetWorldPosition has shifted the track.
    Vector3 localPosition = from + offset * kSectionLength;
    switch (link->m_TransitionToBaseStage)
    {
    case TO_BASE_BRIDGE_1:
    case TO_BASE_BRIDGE_2:
    case TO_BASE_BRIDGE_3:
        // The last turn before the bridges is marked so that taking it resets the curve for the
        // base rather than keeping a new bend.
        if (m_LastTurnPlaced)
            m_LastTurnPlaced->m_bSectionNotCurved = true;
        // Advanced on the link first; the new section copies the advanced stage further down and
        // asks for the next bridge when it is extended itself.
        link->m_TransitionToBaseStage = SetNextSectionForTransitionToBase(link->m_TransitionToBaseStage);
        break;
    case TO_BASE_17:
    case TO_BASE_COMPLETE:
        // Put on top of the link instead of ahead of it. The 0 tells ChangeMainSection to pass
        // over it to its own follower.
        localPosition = from;
        section->m_IgnorePlacementOffset = 0;
        break;
    default:
        if (link->m_TransitionFromBaseStage != FROM_BASE_NONE)
        {
            if (m_LastTurnPlaced)
                m_LastTurnPlaced->m_bSectionNotCurved = true;
            // The pieces of the way out inherit this from the link, so it has to be set before the
            // copy below.
            link->m_NoObstaclesUntilNextTurn = true;
            link->m_TransitionFromBaseStage = SetNextSectionForTransitionFromBase(link->m_TransitionFromBaseStage);
        }
        break;
    }
    SectionsManagerParent(this, section, localPosition, m_NewSectionRotation);

    ++m_SectionsPlaced;
    section->m_UniqueID = m_SectionsPlaced;
    section->m_SectionsPlacedBefore = link->m_SectionsPlacedBefore + 1;
    section->m_TransitionToBaseStage = link->m_TransitionToBaseStage;
    section->m_TransitionFromBaseStage = link->m_TransitionFromBaseStage;

    // Takes the first free slot. The index is remembered so that removal and the dropping of a
    // branch can free the slot again.
    for (int32_t i = 0; m_SectionOnScene != nullptr && i < m_SectionOnScene->m_Length; ++i)
    {
        if (SectionsManagerSlot(m_SectionOnScene, i) != nullptr)
            continue;
        (*m_SectionOnScene)[i] = section;
        section->m_SectionOnSceneID = i;
        break;
    }
    // A T-junction's branches wait until the runner has chosen one.
    section->m_bLockSectionPlacement = link->m_Type == TYPE_TURN_BOTH && section->m_SectionNumberFromName == 17;

    // The link's count was set to 0 when the environment changed, so the first section of the new
    // one gets 1.
    section->m_PlacedOnEnvironment = link->m_PlacedOnEnvironment + 1;
    section->m_NextSectionEnvironmentType = link->m_NextSectionEnvironmentType;
    if (section->m_Type != TYPE_STRAIGHT)
    {
        // The link's countdown was drawn anew for this turn. Index -1 makes the straight behind it
        // 0, the next 1, and so on.
        section->m_SectionsBetweenTurns = link->m_NextTurnIn;
        section->m_SectionAfterTurn = -1;
        m_LastTurnPlaced = section;
        section->m_NoObstaclesUntilNextTurn = false;
    }
    else
    {
        section->m_NoObstaclesUntilNextTurn = link->m_NoObstaclesUntilNextTurn;
        section->m_SectionsBetweenTurns = link->m_SectionsBetweenTurns;
        section->m_SectionAfterTurn = link->m_SectionAfterTurn + 1;
    }
    // Base sections leave the value alone, so it still names the environment before the base when
    // the next one is worked out.
    if (section->m_EnvironmentType != eEnvironment::BASE)
        m_LastPlacedEnvironment = section->m_EnvironmentType;
    // Comes after the general rule above on purpose: it sets again what a turn has just cleared.
    if (SectionsManagerTutorialPlacement(m_GameManager.Get()) && section->m_SectionNumberFromName == 3)
    {
        section->m_bSectionNotCurved = true;
        section->m_NoObstaclesUntilNextTurn = true;
    }
    // The link's 0 would have become 1; the first base section counts as the first straight after
    // a turn.
    if (link->m_EnvironmentType != eEnvironment::BASE && link->m_NextSectionEnvironmentType == eEnvironment::BASE)
        section->m_SectionAfterTurn = 0;
    return section;
}

// ---- Running ----

void cSectionsManager::SetTurnPosition()
{
    cGameManager* game = m_GameManager.Get();
    cCharacterController* runner = game != nullptr ? game->GetCharacterController() : nullptr;
    cSection* main = m_MainSection.Get();
    if (runner == nullptr)
        return;
    cAnimationController* animation = game->m_AnimationController ? game->m_AnimationController.Get() : nullptr;

    const float progress = runner->m_fCurrentSplineProgress;
    // The turn counts as active strictly between 0.21 and 0.7 of the section; outside this window
    // both turn animations are switched off.
    m_bActiveTurn = m_bTurnAnimaitonBlend = progress > 0.21f && progress < 0.7f;
    if (!m_bActiveTurn && animation != nullptr)
    {
        animation->SetLeftTurn(false);
        animation->SetRightTurn(false);
    }

    const Vector3 at = runner->get_transform()->get_position();
    const Vector3 centre = main->get_transform()->get_position();
    if (!(at.x > centre.x - kTurnRadius && at.z > centre.z - kTurnRadius))
        return;

    // Only an undecided turn is handled, so the choice with its sound, animation and curve happens
    // once. ChangeMainSection makes it undecided again on the next straight.
    if (m_bActiveTurn && m_ChosenTurnDirection == DIRECTION_FORWARD)
    {
        const eLane lane = runner->m_TargetLane;
        // On the middle lane the runner has not chosen yet. In continue mode the turn is taken
        // anyway, and at a T-junction the middle lane then goes right.
        if (lane != LANE_MIDDLE || game->m_bContinueMode)
        {
            eSectionDirection chosen = DIRECTION_FORWARD;
            if (main->m_Type == TYPE_TURN_RIGHT)
                chosen = DIRECTION_RIGHT;
            else if (main->m_Type == TYPE_TURN_LEFT)
                chosen = DIRECTION_LEFT;
            else if (main->m_Type == TYPE_TURN_BOTH)
            {
                // Slot 1 holds the left branch, slot 2 the right one.
                chosen = lane == LANE_LEFT ? DIRECTION_LEFT : DIRECTION_RIGHT;
                const int32_t dropped = chosen == DIRECTION_LEFT ? 2 : 1;
                const int32_t taken = chosen == DIRECTION_LEFT ? 1 : 2;
                if (main->m_NextSectionLink != nullptr)
                {
                    if (cSection* other = SectionsManagerLive((*main->m_NextSectionLink)[dropped]))
                    {
                        // The slot is emptied only if it still holds this branch, so a section
                        // recorded there since is not lost. Resetting the branch afterwards makes
                        // the copy usable again.
                        if (SectionsManagerSlot(m_SectionOnScene, other->m_SectionOnSceneID) == other)
                            (*m_SectionOnScene)[other->m_SectionOnSceneID] = nullptr;
                        other->ResetSection();
                    }
                    (*main->m_NextSectionLink)[dropped] = nullptr;
                    // The branch was locked when it was placed; from now on the track may grow
                    // behind it.
                    if (cSection* branch = SectionsManagerLive((*main->m_NextSectionLink)[taken]))
                        branch->m_bLockSectionPlacement = false;
                }
            }
            m_ChosenTurnDirection = chosen;
            if (animation != nullptr)
            {
                if (chosen == DIRECTION_LEFT)
                    animation->SetLeftTurn(true);
                else
                    animation->SetRightTurn(true);
            }
            if (runner->IsDroneActivated() && runner->m_Drone)
                runner->m_Drone->PlayTurnSound();
            if (m_CurveManager)
            {
                // The new bend comes first and the reset for the base after it, so on a marked
                // turn the reset has the last word. T-junctions are left to the block below.
                m_CurveManager->GenerateNewCurve(chosen, false);
                if (main->m_bSectionNotCurved && main->m_Type != TYPE_TURN_BOTH)
                    m_CurveManager->ResetForBase(false);
            }
        }
    }
    // Clearing the flag makes this happen once for the junction instead of in each frame.
    if (main->m_Type == TYPE_TURN_BOTH && main->m_bSectionNotCurved)
    {
        main->m_bSectionNotCurved = false;
        if (m_CurveManager)
            m_CurveManager->ResetForBase(false);
    }
}

// Moves the runner's section on to its follower and starts what depends on it: fog, light,
// cameras, meshes and statistics. Without a follower the old section stays and nothing else
// happens.
void cSectionsManager::ChangeMainSection()
{
    ++m_ChangeMainSectionCalls;
    cSection* old = m_MainSection.Get();
    if (!m_MainSection)
        return;
    // Remembered before the change, because entering and leaving an environment are recognised by
    // comparing the two.
    const eEnvironment left = old->m_EnvironmentType;

    cSection* candidate = SectionsManagerFirstLink(old);
    if (candidate == nullptr)
        return;
    if (candidate->m_IgnorePlacementOffset == 0)
    {
        // Placed on top of its predecessor: the runner goes on to its own follower.
        candidate->m_PreviousSectionTransform = nullptr;
        // With its predecessor cleared, the skipped section can be removed like one that was
        // passed.
        candidate = SectionsManagerFirstLink(candidate);
        if (candidate == nullptr)
            return;
    }
    m_MainSection = candidate;
    cSection* main = candidate;
    // The main section is exempt from removal by its id. Once the next one takes over, this
    // cleared link lets Update remove it.
    main->m_PreviousSectionTransform = nullptr;

    cGameManager* game = m_GameManager.Get();
    if (main->m_Type == TYPE_STRAIGHT)
    {
        m_ChosenTurnDirection = DIRECTION_FORWARD;
        // The section still belongs to the old environment but its followers to the next, so the
        // fog begins to change one section early.
        if (main->m_EnvironmentType != main->m_NextSectionEnvironmentType && m_CurveManager)
            m_CurveManager->ChangeFogSettings(main->m_NextSectionEnvironmentType, false);
    }
    main->EnableLights();
    if (game == nullptr)
        return;

    cAnimationController* animation = game->m_AnimationController ? game->m_AnimationController.Get() : nullptr;
    // Growing the track advances the stage on the link as well as on the new section. Once the
    // followers exist, the 17 before the bridges therefore carries TO_BASE_BRIDGE_2 and the first
    // bridge TO_BASE_BRIDGE_3.
    switch (main->m_TransitionToBaseStage)
    {
    case TO_BASE_BRIDGE_2:
        if (game->m_bStartInAirDrop)
        {
            game->EndAirDrop();
            if (m_LightAdjustment)
                m_LightAdjustment->SwitchLight(main->m_EnvironmentType, false, false);
        }
        break;
    case TO_BASE_BRIDGE_3:
        if (game->m_CameraManager)
            game->m_CameraManager->SetCamera(CAMERA_TRANSITION_TO_BASE);
        if (cInGameHighscore* panel = cInGameHighscore::GetInstance())
            panel->ShowInGameHighscore();
        if (m_CurveManager && !game->m_bLowQuality)
            m_CurveManager->MoveFogBack();
        if (animation != nullptr)
            animation->TriggerAnimation(cAnimationController::TYPE_TRANSITION_TO_BASE);
        break;
    case TO_BASE_NONE:
        if (cInGameHighscore* panel = cInGameHighscore::GetInstance())
            panel->HideInGameHighscore();
        break;
    default: break;
    }

    if (main->m_EnvironmentType == eEnvironment::BASE)
    {
        cShootingManager* shooting = game->m_pShootingManager ? game->m_pShootingManager.Get() : nullptr;
        // 6 and 17 are the sections shooting may go on in; reaching a different base section ends
        // it.
        if (main->m_SectionNumberFromName != 6 && main->m_SectionNumberFromName != 17 && shooting != nullptr &&
            shooting->IsShootingActive())
        {
            shooting->SetShootingActive(false);
            if (animation != nullptr)
                animation->SetShooting(false);
        }
        if (left != eEnvironment::BASE)
        {
            if (animation != nullptr)
                animation->ResetTransitionToBaseAnimation();
            ++game->m_DifficultyLevel;
            // The last placed environment is the one just left, since base sections do not change
            // it. The bridge type must be drawn before ReloadMeshes, which passes over the bridges
            // of other types.
            const eEnvironment next = NextEnvironmentAfter(m_LastPlacedEnvironment);
            m_BaseBridgeType = GetBaseBridgeType(next);
            // The meshes of the environment after the base load while the runner is in it.
            ReloadMeshes(m_LastPlacedEnvironment, next, false);
        }
    }

    // Runs on entering the base as well as on leaving it, and credits the environment left behind.
    if (left != main->m_EnvironmentType)
    {
        if (cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance())
            stats->IncrementStat(SectionsManagerAreaCompleted(left), STATPERIOD_CURRENT_GAME, 1);
        if (cCharacterPerkManager* perks = cCharacterPerkManager::GetInstance())
        {
            perks->SetPerkScoreMultiplier();
            perks->SetPerkDiamondMultiplier();
        }
        if (left == eEnvironment::BASE)
        {
            // Entering the base raised the level too, so a full pass through it adds two.
            ++game->m_DifficultyLevel;
            if (game->m_CameraManager)
                game->m_CameraManager->ToggleCameraShake(false);
            if (game->m_DroneUsesLeftForRun > 0)
                if (cEasyMenu* menu = cEasyMenu::GetInstance())
                    menu->ShowButton(eButton::INGAME_USE_DRONE, game->m_DroneUsesLeftForRun);
        }
        if (m_LightAdjustment)
            m_LightAdjustment->SwitchLight(main->m_EnvironmentType, false, false);
        if (game->m_AudioManager)
            game->m_AudioManager->ChangeAmbient(main->m_EnvironmentType);
        ++game->m_EnvironmentPerRun;
    }

    if (cTutorialManager* tutorial = SectionsManagerTutorial(game);
        tutorial != nullptr && tutorial->get_enabled() && tutorial->m_bTutorialEnabled)
    {
        // The tutorial takes place in the base, so the first section of another environment
        // completes it.
        if (main->m_EnvironmentType != eEnvironment::BASE)
            tutorial->m_Stage = cTutorialManager::COMPLETE;
        if (main->m_SectionNumberFromName == 18)
            tutorial->m_bInputLocked = false;
    }
}

// Per frame: the turn and the start of shooting on the main section, then distances for the
// sections on the scene, then at most one removal. Nothing runs while the game is paused or the
// first loading goes on.
void cSectionsManager::Update()
{
    cGameManager* game = m_GameManager.Get();
    if ((game != nullptr && game->IsGamePaused()) || m_bInitialLoading)
        return;
    cCharacterController* runner = game != nullptr ? game->GetCharacterController() : nullptr;

    if (cSection* main = m_MainSection.Get(); m_MainSection)
    {
        if (main->m_Type != TYPE_STRAIGHT)
            SetTurnPosition();
        cShootingManager* shooting = game != nullptr && game->m_pShootingManager ? game->m_pShootingManager.Get() : nullptr;
        // Shooting starts in the second half of a base 17 whose follower is a 6, so it is on
        // before the runner reaches the 6. The active check keeps this from repeating in each
        // frame.
        if (main->m_EnvironmentType == eEnvironment::BASE && main->m_SectionNumberFromName == 17 && shooting != nullptr &&
            !shooting->IsShootingActive() && runner != nullptr && runner->m_fCurrentSplineProgress > 0.5f)
        {
            cSection* next = SectionsManagerFirstLink(main);
            if (next != nullptr && next->m_SectionNumberFromName == 6)
            {
                if (cEasyMenu* menu = cEasyMenu::GetInstance())
                    menu->HideButton(eButton::INGAME_USE_DRONE);
                shooting->SetShootingActive(true);
                if (game->m_AnimationController)
                    game->m_AnimationController->SetShooting(true);
                if (m_CurveManager)
                    m_CurveManager->ResetForBase(false);
                if (game->m_BoostsManager)
                    for (eBoosts boost : {BOOST_MAGNET, BOOST_JETPACK, BOOST_CLOAK, BOOST_MULTIPLIER})
                        game->m_BoostsManager->DisableBoost(boost, BOOST_COUNT);
            }
        }
    }

    if (runner != nullptr)
    {
        const Vector3 at = runner->get_transform()->get_position();
        const int32_t mainID = m_MainSection ? m_MainSection->m_UniqueID : -1;
        const int32_t slots = m_SectionOnScene != nullptr ? m_SectionOnScene->m_Length : 0;
        for (int32_t i = 0; i < slots && i < m_MaxNumberOfSectionsOnScene; ++i)
        {
            cSection* section = SectionsManagerSlot(m_SectionOnScene, i);
            if (section == nullptr)
                continue;
            const Vector3 d = section->get_transform()->get_position() - at;
            // The squared distance is compared with squared limits, which saves the square root.
            const float distance = d.x * d.x + d.y * d.y + d.z * d.z;
            section->m_DistanceFromRunner = distance;
            // Not the main section and without a predecessor means the runner has passed it.
            if (section->m_UniqueID != mainID && !section->m_PreviousSectionTransform)
            {
                // The mark makes sure a section is queued once only, although it stays far away
                // until its removal.
                if (!section->m_bMarkForDelete && distance > kRemovalDistanceSqr)
                {
                    section->m_bMarkForDelete = true;
                    section->m_bBorderSection = false;
                    Managed::ListAdd(m_SectionRemovalList, &section);
                    m_LastSectionSetName = section->m_CurrentSectionSet != nullptr ? section->m_CurrentSectionSet
                                                                                    : Managed::StringNew("");
                    m_LastSectionNumber = section->m_SectionNumberFromName;
                }
                // A passed section still in range gets neither collection sets nor effects any
                // more.
                if (!section->m_bMarkForDelete)
                    continue;
            }
            // Both this flag and the effects are switched on once, at the first frame within
            // range.
            if (!section->m_bPlaceCollectionSets && distance < kGemsDistanceSqr)
                section->m_bPlaceCollectionSets = true;
            if (!section->m_bEffectsActivated && distance < kEffectsDistanceSqr)
                section->ActivateSectionEffects();
        }
    }

    if (m_SectionRemovalList->m_Size > 0 && m_MainSection)
    {
        // One section per frame, oldest first, which spreads the cost of resetting. It may have
        // been destroyed while queued, and its slot is freed only if it still holds this section.
        cSection* removed = SectionsManagerLive(SectionsManagerDequeue(m_SectionRemovalList));
        if (removed != nullptr)
        {
            if (SectionsManagerSlot(m_SectionOnScene, removed->m_SectionOnSceneID) == removed)
                (*m_SectionOnScene)[removed->m_SectionOnSceneID] = nullptr;
            removed->ResetSection();
        }
    }
}

// Turns progress p, from 0 to 1 along the main section, into a world position and Euler angles in
// degrees. Without a main section both outputs keep their values.
void cSectionsManager::GetMovementSpline(float p, eLane lane, Vector3& position, Vector3& rotation) const
{
    if (!m_MainSection)
        return;
    const cSection* main = m_MainSection.Get();
    Ref<OrvexEngine::Transform> transform = main->get_transform();
    const Vector3 P = transform->get_position();
    const Vector3 F = transform->get_forward();
    const Vector3 R = transform->get_right();
    const Vector3 A = transform->get_eulerAngles();

    enum class Kind
    {
        Straight,
        Right,
        Left
    };
    Kind kind = Kind::Straight;
    switch (main->m_Type)
    {
    case TYPE_TURN_RIGHT: kind = Kind::Right; break;
    case TYPE_TURN_LEFT: kind = Kind::Left; break;
    case TYPE_TURN_BOTH:
        // At a T-junction the path is straight up to 0.2, follows the current lane up to 0.5, and
        // from there keeps to the chosen direction, so later lane changes do not move it to the
        // other branch.
        if (p <= 0.2f)
            kind = Kind::Straight;
        else if (p < 0.5f)
            kind = lane == LANE_LEFT ? Kind::Left : lane == LANE_RIGHT ? Kind::Right : Kind::Straight;
        else
            kind = m_ChosenTurnDirection == DIRECTION_LEFT    ? Kind::Left
                   : m_ChosenTurnDirection == DIRECTION_RIGHT ? Kind::Right
                                                              : Kind::Straight;
        break;
    default: break;
    }

    // Distance from the section's centre: minus half a length at p = 0, 0 at 0.5 and plus half a
    // length at 1.
    const float u = kSectionLength * p - kSectionLength * 0.5f;
    // The share of the bend covered, 0 at p = 0.2 and 1 at 0.8, and the same as an angle in
    // radians. At p = 0.5 it is half, or 45 degrees.
    const float arc = (p - 0.2f) / 0.6f;
    const float w = arc * 90.0f * 0.017453292f;
    // Negative because the section's forward axis points back at the runner; the 180 degrees of
    // yaw turn him to face along the track for the same reason.
    Vector3 offset = F * -u;
    float yaw = 180.0f;
    if (kind != Kind::Straight && p > 0.2f)
    {
        // The section faces the runner, so its right axis is his left: a right turn needs the
        // minus.
        const float side = kind == Kind::Right ? -1.0f : 1.0f;
        if (p < 0.8f)
        {
            // A quarter circle from F * kTurnRadius to R * side * kTurnRadius. The straight parts
            // reach 0.3 of the section length at p = 0.2 and 0.8, so the path has no jump when
            // kTurnRadius equals that. Halfway, the yaw is 225 for a right turn and 135 for a left
            // one.
            offset = F * (kTurnRadius * (1.0f - std::sin(w))) + R * (side * kTurnRadius * (1.0f - std::cos(w)));
            yaw = 180.0f - side * 90.0f * arc;
        }
        else
        {
            offset = R * (side * u);
            yaw = kind == Kind::Right ? 270.0f : 90.0f;
        }
    }
    position = P + offset;
    rotation = A + Vector3{0.0f, yaw, 0.0f};
}

// Shifts the sections in the slots by minus the offset. Sections placed later take their position
// from their link, so they follow without further work.
void cSectionsManager::ResetWorldPosition(Vector3 offset)
{
    ++m_ResetWorldPositionCalls;
    for (int32_t i = 0; m_SectionOnScene != nullptr && i < m_SectionOnScene->m_Length; ++i)
    {
        cSection* section = SectionsManagerSlot(m_SectionOnScene, i);
        if (section == nullptr)
            continue;
        Ref<OrvexEngine::Transform> transform = section->get_transform();
        transform->set_localPosition(transform->get_localPosition() - offset);
    }
}

void cSectionsManager::SwitchMainLightOnEnvironment()
{
    ++m_SwitchMainLightCalls;
    if (m_LightAdjustment && m_MainSection)
        m_LightAdjustment->SwitchLight(m_MainSection->m_EnvironmentType, false, false);
}

// Draws only from the bridge sets loaded for the environment; another type would leave
// GetSectionFromPool without a bridge. Range leaves out its upper bound: JUNGLE gets 0 or 1, SNOW
// 0 to 2, and TOWN skips the middle set.
eBaseBridgeType cSectionsManager::GetBaseBridgeType(eEnvironment environment)
{
    switch (environment)
    {
    case eEnvironment::JUNGLE: return static_cast<eBaseBridgeType>(OrvexEngine::Random::Range(0, 2));
    case eEnvironment::TOWN: return OrvexEngine::Random::Range(0, 2) == 1 ? eBaseBridgeType::C : eBaseBridgeType::A;
    case eEnvironment::SNOW: return static_cast<eBaseBridgeType>(OrvexEngine::Random::Range(0, 3));
    default: return eBaseBridgeType::A;
    }
}

// Swaps the mesh assets of one environment for another's. m_BaseBridgeType must be set before the
// call, since it decides which bridges are included.
void cSectionsManager::ReloadMeshes(eEnvironment meshesToUnload, eEnvironment meshesToLoad, bool bInstant)
{
    if (meshesToUnload == meshesToLoad)
        return;
    // Recorded even when there is no meshes manager, so the next call compares with the right
    // environment.
    m_MeshesLoaded = meshesToLoad;
    if (!m_MeshesManager)
        return;
    // Waiting requests are dropped before the old assets are freed; the new requests below start
    // with an empty queue.
    m_MeshesManager->ClearLoadingQueue();
    m_MeshesManager->FreeEnvironmentAssets(static_cast<int32_t>(meshesToUnload), bInstant);
    const int32_t index = static_cast<int32_t>(meshesToLoad);
    if (m_SectionsPool == nullptr || index < 0 || index >= m_SectionsPool->m_Length)
        return;
    Managed::List<cSection*>* pool = (*m_SectionsPool)[index];
    for (int32_t i = 0; i < SectionsManagerCount(pool); ++i)
    {
        cSection* section = SectionsManagerLive(SectionsManagerListAt(pool, i));
        if (section == nullptr || (section->m_bTransitionToBase && section->m_BaseBridgeType != m_BaseBridgeType))
            continue;
        for (int32_t j = 0; j < SectionsManagerCount(section->m_AsyncMeshesList); ++j)
            m_MeshesManager->RequestAsset(SectionsManagerListAt(section->m_AsyncMeshesList, j), bInstant);
    }
}

// Makes the class known to the managed runtime under the names in the strings. These are separate
// from the C++ names, as m_MaxNumberOfSectionsOnScene shows, so renaming a member here does not
// call for changing its string.
void cSectionsManager::RegisterManagedClass()
{
    using namespace Managed;
    using M = cSectionsManager;
    // Both sets of flags keep a field out of the stored scene data; they differ only in
    // visibility.
    const uint16_t state = kFieldPublic | kFieldNotSerialized;
    const uint16_t hidden = kFieldPrivate | kFieldNotSerialized;
    ClassBuilder<M>(kGameAssemblyFileName, "", "cSectionsManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_LastPlacedEnvironment", &M::m_LastPlacedEnvironment)
        .Field("m_SectionOnScene", &M::m_SectionOnScene)
        .Field("m_SectionRemovalList", &M::m_SectionRemovalList, state)
        .Field("m_MainSection", &M::m_MainSection)
        .Field("m_bActiveTurn", &M::m_bActiveTurn, state)
        .Field("m_bTurnAnimaitonBlend", &M::m_bTurnAnimaitonBlend, state)
        .Field("MAX_NUMBER_OF_SECTIONS_ON_SCENE", &M::m_MaxNumberOfSectionsOnScene, hidden)
        .Field("m_SectionsPlaced", &M::m_SectionsPlaced)
        .Field("m_GemsPlaced", &M::m_GemsPlaced)
        .Field("m_fTurnDistanceTravelled", &M::m_fTurnDistanceTravelled)
        .Field("m_ChosenTurnDirection", &M::m_ChosenTurnDirection, hidden)
        .Field("m_SectionSetManager", &M::m_SectionSetManager, hidden)
        .Field("m_SectionsPool", &M::m_SectionsPool, state)
        .Field("m_PoolManager", &M::m_PoolManager)
        .Field("m_MeshesManager", &M::m_MeshesManager)
        .Field("m_LightAdjustment", &M::m_LightAdjustment)
        .Field("m_bTransitionToBaseAllowed", &M::m_bTransitionToBaseAllowed)
        .Field("m_BaseBridgeType", &M::m_BaseBridgeType)
        .Field("m_bInitialLoading", &M::m_bInitialLoading)
        .Field("m_CurveManager", &M::m_CurveManager, hidden)
        .Field("m_LastSectionSetName", &M::m_LastSectionSetName)
        .Field("m_LastSectionNumber", &M::m_LastSectionNumber)
        .Field("m_GameManager", &M::m_GameManager, hidden)
        .Field("m_MeshesLoaded", &M::m_MeshesLoaded, hidden)
        .Field("m_LastTurnPlaced", &M::m_LastTurnPlaced)
        .Field("m_DailyPlayLetters", &M::m_DailyPlayLetters)
        .Field("m_MysteryBox", &M::m_MysteryBox)
        .Field("m_SectionsAllowedList", &M::m_SectionsAllowedList)
        .Field("m_NewSectionRotation", &M::m_NewSectionRotation, hidden)
        .Field("m_NewSectionInstance", &M::m_NewSectionInstance, hidden)
        .Field("m_NewSectionScript", &M::m_NewSectionScript, hidden)
        .Field("m_NewSectionDirection", &M::m_NewSectionDirection, hidden)
        .Field("m_bForceSectionsPlacement", &M::m_bForceSectionsPlacement)
        .Field("m_ForceSections", &M::m_ForceSections)
        .Field("m_ChangeMainSectionCalls", &M::m_ChangeMainSectionCalls, state)
        .Field("m_ResetGameCalls", &M::m_ResetGameCalls, state)
        .Field("m_PrepareGameStartCalls", &M::m_PrepareGameStartCalls, state)
        .Field("m_PrepareTutorialStartCalls", &M::m_PrepareTutorialStartCalls, state)
        .Field("m_ResetWorldPositionCalls", &M::m_ResetWorldPositionCalls, state)
        .Field("m_SwitchMainLightCalls", &M::m_SwitchMainLightCalls, state)
        .Method<&M::Awake>("Awake", kMethodPrivate)
        .Method<&M::Update>("Update", kMethodPrivate)
        .Method<&M::RegisterLightAdjustment>("RegisterLightAdjustment")
        .Method<&M::GetSectionSetManager>("GetSectionSetManager")
        .Method<&M::PrepareGameStart>("PrepareGameStart")
        .Method<&M::PrepareTutorialStartSections>("PrepareTutorialStartSections")
        .Method<&M::CreateStartSection>("CreateStartSection")
        .Method<&M::ResetGame>("ResetGame")
        .Method<&M::IsEnvironmentLoaded>("IsEnvironmentLoaded")
        .Method<&M::CanSectionBePlaced>("CanSectionBePlaced")
        .Method<&M::GetRandomSection>("GetRandomSection")
        .Method<&M::GetSectionFromPool>("GetSectionFromPool")
        .Method<&M::CreateSectionInstance>("CreateSectionInstance")
        .Method<&M::ChangeMainSection>("ChangeMainSection")
        .Method<&M::IsTurning>("IsTurning")
        .Method<&M::GetMovementSpline>("GetMovementSpline")
        .Method<&M::ResetWorldPosition>("ResetWorldPosition")
        .Method<&M::SwitchMainLightOnEnvironment>("SwitchMainLightOnEnvironment")
        .Method<&M::SetTurnPosition>("SetTurnPosition", kMethodPrivate)
        .Method<&M::ReloadMeshes>("ReloadMeshes", kMethodPrivate)
        .Method<&M::CheckIfSectionIsAvailableinPool>("CheckIfSectionIsAvailableinPool", kMethodPrivate)
        .Done();
}
