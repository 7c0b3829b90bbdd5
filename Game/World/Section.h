#pragma once
// cSection: one 50-unit piece of the track, the component on every section prefab. A section
// prepares itself in stages, one item per frame: while pooled it hooks up its mesh loaders, lights
// and decorative effects; once placed it requests its meshes, sets its lightmap slot, fills itself
// with a set's obstacles and pickups from the pools and places its gems when the runner comes near.
// While it sits at the open end of the track it asks the sections manager for its successor and
// attaches it; ResetSection parks it and gives back what it took from the pools.
//
// cSectionDescription (a decorative effect to create) and cForceSectionPlacement (a scene's fixed
// straight and its set) are the plain records prefabs and scenes carry.

#include "Game/World/SectionSets.h"
#include "Game/World/WorldEnums.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>
#include <optional>

namespace Managed
{
struct StringObject;
}

namespace OrvexEngine
{
struct GameObject;
struct Object;
struct Renderer;
struct Transform;
}

enum eBoosts : int;
enum eLane : int32_t;
struct cGenericPickup;
struct cNewMeshLoader;
struct cSectionsManager;

// One decorative effect of a section, made from the resources "Effects/" + the name (cut before a
// "#" suffix).
struct cSectionDescription : Managed::ObjectHeader
{
    Managed::StringObject* name = nullptr;
    int32_t layer = 0;
    Managed::StringObject* tag = nullptr;
    OrvexEngine::Vector3 localPosition{0.0f, 0.0f, 0.0f};
    OrvexEngine::Vector3 localRotation{0.0f, 0.0f, 0.0f}; // Euler angles
    OrvexEngine::Vector3 localScale{0.0f, 0.0f, 0.0f};

    static void RegisterManagedClass();
};

// A straight at a fixed place after a turn, with the set it carries (scene data); the track reads
// only the section number and the set name.
struct cForceSectionPlacement : Managed::ObjectHeader
{
    int32_t m_SectionNumber = 0;
    int32_t m_SetNumber = 0;
    Managed::StringObject* m_ForceSetName = nullptr;
    Managed::StringObject* m_ForceSectionName = nullptr;

    static void RegisterManagedClass();
};

struct cSection : OrvexEngine::MonoBehaviour
{
    // The creation stages (m_LoadingProgress).
    enum eProgress : int32_t
    {
        START = 0,
        PRE_GAME_MESH = 1,
        PRE_GAME_LIGHTS = 2,
        PRE_GAME_EFFECTS = 3,
        PRE_GAME_COMPLETE = 4,
        IN_GAME_START = 5,
        IN_GAME_LIGHTMAP = 6,
        IN_GAME_OBSTACLES = 7,
        IN_GAME_GEMS = 8,
        ALL_COMPLETE = 9,
    };

    // The section that reaches a frame's growth step with no allowed successor raises this.
    static constexpr const char* kNoSectionsToSpawn = "No sections to spawn!";
    static constexpr int32_t kSectionLength = 50;
    static constexpr int32_t kNumAvailableGadgets = 10;

    Managed::List<cSectionDescription*>* m_SectionDescriptionEffects;
    eTransitionToBase m_TransitionToBaseStage = TO_BASE_NONE;
    eTransitionFromBase m_TransitionFromBaseStage = FROM_BASE_NONE;
    eBaseBridgeType m_BaseBridgeType = eBaseBridgeType::A;
    eEnvironment m_EnvironmentType = eEnvironment::JUNGLE;
    eEnvironment m_NextSectionEnvironmentType = eEnvironment::JUNGLE;
    int32_t m_PlacedOnEnvironment = 0;
    Managed::Array<cSection*>* m_NextSectionLink; // entries may be null or destroyed
    Managed::Array<bool>* m_bNextSection;
    OrvexEngine::Ref<cSectionsManager> m_SectionManager;
    eSectionType m_Type = TYPE_STRAIGHT;
    eSectionDirection m_DirectionOffset = DIRECTION_FORWARD;
    Managed::StringObject* m_SectionName = nullptr;
    OrvexEngine::Ref<OrvexEngine::Transform> m_PreviousSectionTransform; // null: no predecessor
    OrvexEngine::Vector3 m_PlacementOffset{0.0f, 0.0f, 1.0f};
    int32_t m_SectionOnSceneID = -1;
    bool m_bBorderSection = false;
    int32_t m_UniqueID = 0;
    bool m_bMarkForDelete = false;
    Managed::List<OrvexEngine::GameObject*>* m_EffectsList;
    Managed::List<OrvexEngine::GameObject*>* m_EffectsListObstacles;
    Managed::List<int32_t>* m_NextSectionsAllowed;
    Managed::Array<bool>* m_bNextTurnAllowed; // [0] a left turn may follow, [1] a right turn
    Managed::List<OrvexEngine::GameObject*>* m_LightsList;
    int32_t m_SectionNumberFromName = 0;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_SectionMeshes;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_SectionLights;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_SectionEffects;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_SectionSets;
    float m_DelayedDestroyFrames = 2.0f;
    int32_t m_IgnorePlacementOffset = 1; // 0: placed on top of its predecessor
    int32_t m_NextTurnIn = 0;
    int32_t m_SectionsPlacedBefore = 0;
    bool m_bLockSectionPlacement = false;
    OrvexEngine::Ref<cGenericPickup> m_bBoostOnThisSection;
    bool m_bDailychallengeLetterOnThisSection = false;
    bool m_bMysteryBoxOnThisSection = false;
    Managed::List<OrvexEngine::GameObject*>* m_ObjectsPooled;
    bool m_bPlaceCollectionSets = false;
    Managed::List<OrvexEngine::Vector3>* m_Gems;
    bool m_bSectionPlaced = false;
    bool m_bTransitionToBase = false;
    bool m_bEffectsPlaced = false;
    static inline int32_t m_AsyncMeshesUniqueID = 0;
    Managed::List<cNewMeshLoader*>* m_AsyncMeshesList;
    bool m_bLoadMeshInstantly = false;
    bool m_bNoObstacles = false;
    Managed::StringObject* m_CurrentSectionSet = nullptr;
    Managed::StringObject* m_CurrentSectionSetNumber = nullptr;
    int32_t m_SectionsBetweenTurns = 0;
    int32_t m_SectionAfterTurn = 0; // -1 on a turn, 0 on the first straight after it
    bool m_bSectionNotCurved = false;
    bool m_bNoCollectionSet = false;
    bool m_NoObstaclesUntilNextTurn = false;
    bool m_bFallingObstacleOnThisSection = false;
    // Squared distance to the runner, written by the manager each frame; none after a reset. Run
    // state the scripts never store.
    std::optional<float> m_DistanceFromRunner;
    bool m_bEffectsActivated = false;
    eLaneBlocked m_LaneBlocked = eLaneBlocked::NONE;
    eProgress m_LoadingProgress = START;

    // Working state of the stages and the growth (private to scripts).
    Managed::List<OrvexEngine::Renderer*>* m_SectionRenderers;
    OrvexEngine::Ref<OrvexEngine::Object> m_ObjectToCreate;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_InstanceOfObjectCreated;
    int32_t m_ObjectCreationIterator = 0;
    cSetItemList* m_SetItemsToCreate = nullptr;
    OrvexEngine::Ref<cSection> m_SectionToPlace;
    int32_t m_NextSectionNumber = -1;
    bool m_bNextSectionTransition = false;
    eSectionType m_NextSectionType = TYPE_STRAIGHT;
    Managed::List<int32_t>* m_TempAllowedSetionsList;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_PooledObject;
    Managed::Array<eBoosts>* m_AvailableGadgetsList;

    cSection();

    void Start();
    void Update();
    // One step of the creation stages.
    void ProcessSectionCreation();
    // Takes an object of that kind from the pools; null when the pool has none or the kind is
    // not pooled (gadget slots, letters).
    OrvexEngine::GameObject* GetSetObjectToPlace(eSetObjectType type);
    // Fill a gadget slot of the set; false when this pickup may not go there.
    bool TryPlacingGadget(cSetItem* setItem);
    bool TryPlacingDailyChallengeLetter(cSetItem* setItem);
    bool TryPlacingMysteryBox(cSetItem* setItem);
    void AddEffect(OrvexEngine::GameObject* effect);
    void AddObstacleEffect(OrvexEngine::GameObject* effect);
    // Switches on the decorative effects (once per placement; never on the run's first section).
    void ActivateSectionEffects();
    void EnableLights();
    // Attaches a successor in the first open slot; a T-junction with a slot still open stays a
    // border section.
    void SetNextSectionLink(cSection* nextSection);
    // Draws a straight successor number; raises "No sections to spawn!" (leaving 17) when no
    // number is allowed.
    void GetRandomAllowedSection(int32_t& randomSection);
    // Parks the section 500 units down, inactive, and returns what it borrowed to the pools.
    void ResetSection();
    void UpdatePosition();
    void SetSectionBlockedLanes();
    // From the sections manager's list; without a manager the defaults stay.
    void SetNextAllowedSections();

    // The first live entry of m_NextSectionLink, or null.
    cSection* GetFirstNextSection() const;
    // Whether this section's blocked lanes leave the lane open; a value outside the three lanes
    // is open.
    bool IsLaneFree(eLane lane) const;

    static void RegisterManagedClass();

private:
    void ProcessObstacles();
    void ProcessGems();
    void FinishObstacles();
};
void RegisterManagedClass(cSection::eProgress*);
