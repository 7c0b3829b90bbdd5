/*
 * Builds one piece of the endless track, fills it with obstacles, gems and pickups, and hands it
 * back for reuse. Update drives two jobs: it steps the creation state machine one small piece per
 * call, and it asks the sections manager for the following section while this one is still the
 * open end of the track. Preparation (meshes, lights, effects) is done once; ResetSection then
 * returns the section to the prepared state, so a reused section repeats just the in-game stages.
 * Progress is shared through m_LoadingProgress and m_ObjectCreationIterator, and a stage must
 * leave the iterator at zero for the next one. Objects placed here are borrowed from the pool,
 * boosts, letter and mystery box managers, so a section has to be reset before it is placed again.
 */
#include "Game/World/Section.h"

#include "Game/GameClasses.h"
#include "Game/Progression/DailyChallengeManager.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/Boost.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/CharacterPerkManager.h"
#include "Game/Run/DailyPlayLetters.h"
#include "Game/Run/GameInit.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/MysteryBoxPickup.h"
#include "Game/Run/TutorialManager.h"
#include "Game/Run/Tweakables.h"
#include "Game/World/AsyncAssetsManager.h"
#include "Game/World/LightSwitch.h"
#include "Game/World/LightmapManager.h"
#include "Game/World/PoolManager.h"
#include "Game/World/SectionEffect.h"
#include "Game/World/SectionSetManager.h"
#include "Game/World/SectionsManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/AnimationClasses.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Light.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Transform.h"

#include <string>
#include <type_traits>

using OrvexEngine::Ref;

namespace
{
// Start-up progress each preparation stage adds while the loading screen shows.
constexpr float kSectionStageLoadingProgress = 0.03f;
// Compared with the tag of an effect description and with the tag of a live object; on low quality
// a match keeps the effect from being created, or from being switched on.
constexpr const char* kSectionExpensiveEffectTag = "EFFECT_EXPENSIVE";

// Gives an empty list of the managed type List<T>, so T must have its list class known to the
// managed runtime.
template <typename T>
Managed::List<T>* SectionNewList()
{
    return static_cast<Managed::List<T>*>(Managed::ListNew(Managed::ClassOf<Managed::List<T>>(), 0));
}

// The runtime wants the element class and not the array class, so the pointer is stripped:
// cSection* asks for cSection, while bool and eBoosts stay as they are.
template <typename T>
Managed::Array<T>* SectionNewArray(int32_t length)
{
    return static_cast<Managed::Array<T>*>(Managed::ArrayNew(Managed::ClassOf<std::remove_pointer_t<T>>(), length));
}

// The reference points into the list's own storage, so writing through it changes the list. Don't
// keep it across an add, which may move the storage.
template <typename T>
T& SectionListAt(Managed::List<T>* list, int32_t index)
{
    return *static_cast<T*>(Managed::ListElementAddress(list, index));
}

// ListAdd takes the element by address; the by-value parameter gives literals and temporaries such
// as GetPrefabPos() an address to pass.
template <typename T>
void SectionListAdd(Managed::List<T>* list, T value)
{
    Managed::ListAdd(list, &value);
}

// A list or array as scripts reach it: a missing one raises the null reference.
template <typename T>
T* SectionNeed(T* value)
{
    if (value == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    return value;
}

// Indexes as a script would: a null array raises the null reference and a bad index raises the
// out-of-range exception, instead of touching foreign memory. Code that has already passed this
// check for an array may index it directly afterwards.
template <typename T>
T& SectionArrayAt(Managed::Array<T>* array, int32_t index)
{
    SectionNeed(array);
    if (index < 0 || index >= array->m_Length)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_IndexOutOfRangeException,
                                             "Index was outside the bounds of the array."));
    return (*array)[index];
}

// Compacts the list in place and keeps the order of what stays. With {1, 2, 4, 5} and the numbers
// {2, 4}, 1 stays at index 0, 5 moves to index 1 and the size becomes 2. Duplicates of a listed
// number go too.
void SectionRemoveAll(Managed::List<int32_t>* list, std::initializer_list<int32_t> numbers)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < list->m_Size; ++i)
    {
        const int32_t n = SectionListAt(list, i);
        bool drop = false;
        for (int32_t number : numbers)
            drop = drop || n == number;
        if (!drop)
            SectionListAt(list, kept++) = n;
    }
    list->m_Size = kept;
    // The size is written directly and not through the runtime's list calls, so the version has to
    // be raised by hand for enumerators to notice the change.
    ++list->m_Version;
}

bool SectionIsOneOf(int32_t n, std::initializer_list<int32_t> numbers)
{
    for (int32_t number : numbers)
        if (n == number)
            return true;
    return false;
}

// Dereferences through Ref, so callers here rely on a game manager being present. ResetSection
// fetches the instance itself because it has to work without one.
cGameManager& SectionGame()
{
    return *Ref<cGameManager>(cGameManager::GetInstance());
}

bool SectionLowQuality()
{
    return SectionGame().m_bLowQuality;
}

// True while the tutorial decides what stands on the track. It lifts the distance limits on
// falling obstacles and gadgets, and a missing tutorial manager counts as false.
bool SectionTutorialPlacing()
{
    cTutorialManager* tutorial = SectionGame().m_TutorialManager.Get();
    return Ref<cTutorialManager>(tutorial) && tutorial->m_bTutorialSectionPlacement;
}

bool SectionHasTag(OrvexEngine::GameObject* object, const char* tag)
{
    return Managed::StringToUTF8(object->get_tag()) == tag;
}

// "y lowered by the gadget height": where a slot's pickup stands.
OrvexEngine::Vector3 SectionPickupPosition(cSetItem* item)
{
    // The height is taken off a copy, so the set item, which may be used again for another
    // section, keeps its own position.
    OrvexEngine::Vector3 position = item->GetPrefabPos();
    position.y -= cTweakables::m_fGadgetYPosition;
    return position;
}

// Parents a pool object to the anchor, turned to it (plus half a turn unless `faceAnchor`), at the
// local position.
void SectionPlaceOnAnchor(OrvexEngine::GameObject* object, OrvexEngine::Transform* anchor, bool faceAnchor,
                          OrvexEngine::Vector3 localPosition)
{
    // The parent is set first because the local position is measured from it. The angles are world
    // angles taken from the anchor: with an anchor yaw of 90 degrees an object gets 270, or 90
    // when it faces the anchor.
    Ref<OrvexEngine::Transform> transform = object->get_transform();
    transform->set_parent(anchor);
    OrvexEngine::Vector3 angles = anchor->get_eulerAngles();
    if (!faceAnchor)
        angles.y += 180.0f;
    transform->set_eulerAngles(angles);
    transform->set_localPosition(localPosition);
}
} // namespace

// cSectionDescription

void cSectionDescription::RegisterManagedClass()
{
    using S = cSectionDescription;
    // One stored effect of a section. PRE_GAME_EFFECTS loads the prefab from the name, checks the
    // tag against the quality setting and applies the local position and rotation under the
    // effects node.
    Managed::ClassBuilder<S>(kGameAssemblyFileName, "", "cSectionDescription", nullptr,
                             Managed::kTypeAttrPublic | Managed::kTypeAttrSerializable)
        .Field("name", &S::name)
        .Field("layer", &S::layer)
        .Field("tag", &S::tag)
        .Field("localPosition", &S::localPosition)
        .Field("localRotation", &S::localRotation)
        .Field("localScale", &S::localScale)
        .Done();
}

// cForceSectionPlacement

void cForceSectionPlacement::RegisterManagedClass()
{
    using S = cForceSectionPlacement;
    // One entry of the manager's forced layout. ProcessObstacles picks the entry by
    // m_SectionAfterTurn and takes its m_ForceSetName as the set to build.
    Managed::ClassBuilder<S>(kGameAssemblyFileName, "", "cForceSectionPlacement", nullptr,
                             Managed::kTypeAttrPublic | Managed::kTypeAttrSerializable)
        .Field("m_SectionNumber", &S::m_SectionNumber)
        .Field("m_SetNumber", &S::m_SetNumber)
        .Field("m_ForceSetName", &S::m_ForceSetName)
        .Field("m_ForceSectionName", &S::m_ForceSectionName)
        .Done();
}

// cSection

cSection::cSection()
    : m_SectionDescriptionEffects(SectionNewList<cSectionDescription*>()),
      m_NextSectionLink(SectionNewArray<cSection*>(3)), m_bNextSection(SectionNewArray<bool>(3)),
      m_EffectsList(SectionNewList<OrvexEngine::GameObject*>()),
      m_EffectsListObstacles(SectionNewList<OrvexEngine::GameObject*>()), m_NextSectionsAllowed(SectionNewList<int32_t>()),
      m_bNextTurnAllowed(SectionNewArray<bool>(3)), m_LightsList(SectionNewList<OrvexEngine::GameObject*>()),
      m_ObjectsPooled(SectionNewList<OrvexEngine::GameObject*>()), m_Gems(SectionNewList<OrvexEngine::Vector3>()),
      m_AsyncMeshesList(SectionNewList<cNewMeshLoader*>()), m_SectionRenderers(SectionNewList<OrvexEngine::Renderer*>()),
      m_TempAllowedSetionsList(SectionNewList<int32_t>()), m_AvailableGadgetsList(SectionNewArray<eBoosts>(kNumAvailableGadgets))
{
    // Default followers, which stay in force for a section without a sections manager. With a
    // manager, SetNextAllowedSections replaces the whole list at Start.
    for (int32_t number : {1, 2, 4, 5, 9, 10, 11, 12, 13, 14, 15})
        SectionListAdd(m_NextSectionsAllowed, number);
    // Turns start out allowed; SetSectionBlockedLanes then clears index 0 for straights blocked on
    // the left and index 1 for those blocked on the right.
    for (int32_t i = 0; i < 3; ++i)
        (*m_bNextTurnAllowed)[i] = true;
}

// Both steps work from the section's number, type and environment, so these must be filled in
// before Start runs.
void cSection::Start()
{
    SetSectionBlockedLanes();
    SetNextAllowedSections();
}

// Derives the blocked lanes from the section's number and type. A straight numbered 14, for
// example, blocks the left and middle lanes and clears m_bNextTurnAllowed[0], while a straight
// numbered 11 blocks the middle and leaves the turn flags alone. For turns the number plays no
// part here.
void cSection::SetSectionBlockedLanes()
{
    const int32_t n = m_SectionNumberFromName;
    switch (m_Type)
    {
    case TYPE_STRAIGHT:
        if (n == 1 || n == 9)
        {
            m_LaneBlocked = eLaneBlocked::LEFT;
            SectionArrayAt(m_bNextTurnAllowed, 0) = false;
        }
        else if (n == 2 || n == 10 || n == 14)
        {
            m_LaneBlocked = eLaneBlocked::LEFT_AND_MIDDLE;
            SectionArrayAt(m_bNextTurnAllowed, 0) = false;
        }
        else if (n == 4 || n == 12 || n == 15)
        {
            m_LaneBlocked = eLaneBlocked::RIGHT_AND_MIDDLE;
            SectionArrayAt(m_bNextTurnAllowed, 1) = false;
        }
        else if (n == 5 || n == 13)
        {
            m_LaneBlocked = eLaneBlocked::RIGHT;
            SectionArrayAt(m_bNextTurnAllowed, 1) = false;
        }
        else if (n == 11)
            m_LaneBlocked = eLaneBlocked::MIDDLE;
        else
            m_LaneBlocked = eLaneBlocked::NONE;
        break;
    case TYPE_TURN_BOTH:
        m_LaneBlocked = eLaneBlocked::MIDDLE;
        break;
    case TYPE_TURN_RIGHT:
        m_LaneBlocked = eLaneBlocked::LEFT_AND_MIDDLE;
        break;
    case TYPE_TURN_LEFT:
        m_LaneBlocked = eLaneBlocked::RIGHT_AND_MIDDLE;
        break;
    }
    // Has to come after the switch, since it overrides its result: a straight number 7 first gets
    // NONE above and, in the base, ends as LEFT_AND_MIDDLE. Other base numbers keep what the
    // switch gave them.
    if (m_EnvironmentType == eEnvironment::BASE)
    {
        if (n == 7 || n == 18)
            m_LaneBlocked = eLaneBlocked::LEFT_AND_MIDDLE;
        else if (n == 8 || n == 19)
            m_LaneBlocked = eLaneBlocked::RIGHT_AND_MIDDLE;
    }
}

// Works out which section numbers may follow this one: the manager's list, less the section's own
// number, less the numbers whose blocked lanes clash with it. GetRandomAllowedSection draws from
// the result.
void cSection::SetNextAllowedSections()
{
    // A section outside the track (no sections manager) keeps its defaults, as its Update does
    // nothing either.
    if (!m_SectionManager)
        return;
    Managed::List<int32_t>* all = SectionNeed(m_SectionManager->m_SectionsAllowedList);
    // The numbers are copied to a fresh list because the removals below would otherwise cut them
    // out of the manager's list, which serves the other sections as well.
    m_NextSectionsAllowed = SectionNewList<int32_t>();
    for (int32_t i = 0; i < all->m_Size; ++i)
        SectionListAdd(m_NextSectionsAllowed, SectionListAt(all, i));
    const int32_t own = m_SectionNumberFromName;
    // Takes out the section's own number so that it doesn't follow itself. The later entries move
    // down by one: {1, 2, 4, 5} with own number 2 becomes {1, 4, 5}. The search stops at the first
    // match, so it counts on the manager's list holding a number once.
    for (int32_t i = 0; i < m_NextSectionsAllowed->m_Size; ++i)
    {
        if (SectionListAt(m_NextSectionsAllowed, i) != own)
            continue;
        for (int32_t j = i + 1; j < m_NextSectionsAllowed->m_Size; ++j)
            SectionListAt(m_NextSectionsAllowed, j - 1) = SectionListAt(m_NextSectionsAllowed, j);
        --m_NextSectionsAllowed->m_Size;
        ++m_NextSectionsAllowed->m_Version;
        break;
    }
    // The lane rules below are written for straights numbered up to 15; turns and higher numbers
    // keep the list as it stands.
    if (m_Type != TYPE_STRAIGHT || own > 15)
        return;
    // A section blocked on the left is never followed by one blocked on the right, and back.
    if (SectionIsOneOf(own, {2, 10, 14}))
        SectionRemoveAll(m_NextSectionsAllowed, {4, 12, 15});
    else if (SectionIsOneOf(own, {4, 12, 15}))
        SectionRemoveAll(m_NextSectionsAllowed, {2, 10, 14});
    // Uses m_SectionsPlacedBefore as it is when this runs. For jungle section 11 early in the run,
    // both 2 and 4 are dropped, although 11 itself belongs to neither side group above.
    if (m_EnvironmentType == eEnvironment::JUNGLE && own == 11 && m_SectionsPlacedBefore <= 4)
        SectionRemoveAll(m_NextSectionsAllowed, {2, 4});
}

// Draws the next section number from the allowed ones that are not on the track already. The
// temporary list is a member reused between calls, so it must be cleared first. It needs
// m_SectionManager, which is not checked here.
void cSection::GetRandomAllowedSection(int32_t& randomSection)
{
    Managed::ListClear(m_TempAllowedSetionsList);
    Managed::Array<cSection*>* onScene = m_SectionManager->m_SectionOnScene;
    for (int32_t i = 0; i < m_NextSectionsAllowed->m_Size; ++i)
    {
        const int32_t number = SectionListAt(m_NextSectionsAllowed, i);
        // -1 stands for "no number", the same value that m_NextSectionNumber holds while nothing
        // has been chosen, so it must not reach the draw.
        if (number == -1)
            continue;
        bool onTrack = false;
        for (int32_t s = 0; onScene != nullptr && s < onScene->m_Length && !onTrack; ++s)
        {
            // Array slots may be empty or hold a destroyed section; the Ref test skips both before
            // the number is read.
            Ref<cSection> section = (*onScene)[s];
            onTrack = section && section->m_SectionNumberFromName == number;
        }
        if (!onTrack)
            SectionListAdd(m_TempAllowedSetionsList, number);
    }
    // Section 17 joins the draw without the on-track check, so it stays possible even if one is
    // already out, except when m_SectionAfterTurn is 0.
    if (m_SectionAfterTurn != 0)
        SectionListAdd(m_TempAllowedSetionsList, 17);
    // Reached when all allowed numbers are on the track and 17 was not added. The out parameter is
    // set before the exception is raised, so the caller's variable holds 17 in that case too.
    if (m_TempAllowedSetionsList->m_Size == 0)
    {
        randomSection = 17;
        Managed::RaiseFromName("System", "Exception", kNoSectionsToSpawn);
    }
    randomSection =
        SectionListAt(m_TempAllowedSetionsList, OrvexEngine::Random::Range(0, m_TempAllowedSetionsList->m_Size));
}

// Runs one creation step and then, for the open end of the track, one placement step. Choosing a
// number and fetching the section for it happen in separate calls, with m_NextSectionNumber
// carrying the choice between them.
void cSection::Update()
{
    if (!m_SectionManager)
        return;
    if (m_LoadingProgress != ALL_COMPLETE)
        ProcessSectionCreation();
    // The comparison uses the order of the eProgress values, so a new stage has to be inserted at
    // its right place in the enum. A section may get its follower from IN_GAME_LIGHTMAP on, before
    // its own obstacles and gems are finished.
    if (!m_bBorderSection || m_LoadingProgress < IN_GAME_LIGHTMAP || !m_SectionManager->CanSectionBePlaced() ||
        m_bLockSectionPlacement)
        return;
    cSectionsManager& manager = *m_SectionManager;
    if (m_NextSectionNumber == -1)
    {
        Ref<cTutorialManager> tutorial = SectionGame().m_TutorialManager;
        if (tutorial && tutorial->WasLastSectionPlaced())
            m_TransitionFromBaseStage = FROM_BASE_COMPLETE;
        // Fills the number, type and transition flag together. Returning here leaves the pool
        // request to a later Update; that request uses all three.
        manager.GetRandomSection(this, m_NextSectionNumber, m_NextSectionType, m_bNextSectionTransition);
        return;
    }
    m_SectionToPlace = manager.GetSectionFromPool(m_NextSectionEnvironmentType, m_NextSectionType, m_NextSectionNumber,
                                                  m_bNextSectionTransition);
    // When the pool has nothing to give, the chosen number is kept and the same request is made
    // again in the next Update.
    if (!m_SectionToPlace)
        return;
    // Decides whether the next section goes without obstacles. The wish is passed on from this
    // section, and is added when the next one is section 17 leading to the base or when a falling
    // obstacle stands here. In the town, sections 2 and 4 also ask for a clear follower.
    bool noObstacles = m_NoObstaclesUntilNextTurn;
    if (m_NextSectionNumber == 17 && manager.m_bTransitionToBaseAllowed && m_TransitionToBaseStage == TO_BASE_NONE &&
        m_EnvironmentType != eEnvironment::BASE)
        noObstacles = true;
    if (m_EnvironmentType == eEnvironment::TOWN)
        noObstacles = noObstacles || m_SectionNumberFromName == 2 || m_SectionNumberFromName == 4 ||
                      m_bFallingObstacleOnThisSection;
    else
        noObstacles = noObstacles || m_bFallingObstacleOnThisSection;
    // Asks for no set when a turn leads into the base after at least 5 sections on the
    // environment, and the section is not itself part of a move out of the base.
    const bool noSet = m_Type != TYPE_STRAIGHT && m_TransitionFromBaseStage == FROM_BASE_NONE &&
                       m_NextSectionEnvironmentType == eEnvironment::BASE && m_PlacedOnEnvironment >= 5;
    cSection* next = m_SectionToPlace.Get();
    manager.CreateSectionInstance(next->get_gameObject().Get(), this, noObstacles, noSet);
    // Must run before the number is cleared for the next choice: it decides whether this section
    // stays a border section. A two-way junction stays one after the first link, so Update then
    // chooses a section for its second branch.
    SetNextSectionLink(next);
    m_SectionToPlace = nullptr;
    m_NextSectionNumber = -1;
}

// Stores the follower in the first open slot and closes that slot. A two-way junction starts as
// {false, true, true}: the first call fills slot 1 and leaves the section a border section, the
// second fills slot 2 and ends that. With no slot open, the section just stops being the border.
void cSection::SetNextSectionLink(cSection* nextSection)
{
    for (int32_t j = 0; j < 3; ++j)
    {
        if (!SectionArrayAt(m_bNextSection, j))
            continue;
        SectionArrayAt(m_NextSectionLink, j) = nextSection;
        (*m_bNextSection)[j] = false;
        bool stillOpen = false;
        for (int32_t k = 0; k < 3; ++k)
            stillOpen = stillOpen || (*m_bNextSection)[k];
        if (stillOpen && m_Type == TYPE_TURN_BOTH)
            return;
        m_bBorderSection = false;
        return;
    }
    m_bBorderSection = false;
}

// Advances the creation by one step per call, so the cost of building a section is spread over
// many frames. The preparation stages run up to PRE_GAME_COMPLETE, where the section waits to be
// placed; the in-game stages follow once m_bSectionPlaced is set.
void cSection::ProcessSectionCreation()
{
    cGameManager& game = SectionGame();
    const bool loadingScreen = cGameInit::GetInstance() != nullptr;
    switch (m_LoadingProgress)
    {
    case START:
    {
        // Stays in START while the manager is still in its initial loading, so nothing below is
        // touched until that is over.
        if (m_SectionManager->m_bInitialLoading)
            return;
        m_ObjectCreationIterator = 0;
        m_LoadingProgress = PRE_GAME_MESH;
        const bool tutorialAtStart = game.m_bShowTutorialOnGameStart;
        // Meshes are requested at once for the sections that can be needed first: the base, and
        // the environment the run starts in, which is the jungle when the tutorial is shown at
        // game start. The others wait for IN_GAME_START.
        m_bLoadMeshInstantly = m_EnvironmentType == eEnvironment::BASE ||
                               (!tutorialAtStart && m_EnvironmentType == cTweakables::m_StartInEnvironment) ||
                               (tutorialAtStart && m_EnvironmentType == eEnvironment::JUNGLE);
        return;
    }
    case PRE_GAME_MESH:
    {
        // Without a mesh node the count is 0, and the stage passes on at its first call without
        // dividing by the count. The lights stage treats a missing node the same way.
        Ref<OrvexEngine::Transform> meshes = m_SectionMeshes ? m_SectionMeshes->get_transform() : nullptr;
        const int32_t count = meshes ? meshes->get_childCount() : 0;
        if (m_ObjectCreationIterator < count)
        {
            Ref<OrvexEngine::Transform> child = meshes->GetChild(m_ObjectCreationIterator);
            m_InstanceOfObjectCreated = child->get_gameObject();
            if (Ref<OrvexEngine::Renderer> renderer = child->GetComponent<OrvexEngine::Renderer>())
            {
                SectionListAdd(m_SectionRenderers, renderer.Get());
                renderer->set_castShadows(false);
                renderer->set_receiveShadows(false);
            }
            const std::string childName = Managed::StringToUTF8(child->get_name());
            // Ties the mesh to its loader by object name. The first loader with that name wins,
            // gets a fresh id from the counter shared by the sections, and learns which mesh
            // filter to fill. A child without a loader is left as it is.
            for (int32_t i = 0; i < m_AsyncMeshesList->m_Size; ++i)
            {
                Ref<cNewMeshLoader> loader = SectionListAt(m_AsyncMeshesList, i);
                if (loader.Get() == nullptr || Managed::StringToUTF8(loader->m_ObjectName) != childName)
                    continue;
                loader->m_UniqueID = m_AsyncMeshesUniqueID++;
                loader->m_MeshFilterReference = child->GetComponent<OrvexEngine::MeshFilter>();
                if (m_bLoadMeshInstantly)
                    m_SectionManager->m_MeshesManager->RequestAsset(loader.Get(), true);
                break;
            }
            // The stage's share is split over the children: with 6 of them, each adds 0.03 / 6 =
            // 0.005.
            if (loadingScreen)
                cGameInit::UpdateLoadingProgress(kSectionStageLoadingProgress / static_cast<float>(count));
            ++m_ObjectCreationIterator;
            return;
        }
        m_bLoadMeshInstantly = false;
        m_LoadingProgress = PRE_GAME_LIGHTS;
        m_ObjectCreationIterator = 0;
        return;
    }
    case PRE_GAME_LIGHTS:
    {
        // On low quality the lights are not collected, so m_LightsList stays empty and
        // EnableLights has nothing to switch on.
        if (game.m_bLowQuality)
        {
            m_LoadingProgress = PRE_GAME_EFFECTS;
            m_ObjectCreationIterator = 0;
            return;
        }
        Ref<OrvexEngine::Transform> lights = m_SectionLights ? m_SectionLights->get_transform() : nullptr;
        const int32_t count = lights ? lights->get_childCount() : 0;
        if (m_ObjectCreationIterator < count)
        {
            Ref<OrvexEngine::Transform> child = lights->GetChild(m_ObjectCreationIterator);
            Ref<OrvexEngine::GameObject> light = child->get_gameObject();
            // Children without a Light are passed over, but the iterator still moves on, so one
            // call handles one child either way.
            if (child->GetComponent<OrvexEngine::Light>())
            {
                // The engine has no projectors, so no light here is a projected one.
                light->AddComponent<cLightSwitch>();
                SectionListAdd(m_LightsList, light.Get());
            }
            ++m_ObjectCreationIterator;
            return;
        }
        if (loadingScreen)
            cGameInit::UpdateLoadingProgress(kSectionStageLoadingProgress);
        m_LoadingProgress = PRE_GAME_EFFECTS;
        m_ObjectCreationIterator = 0;
        return;
    }
    case PRE_GAME_EFFECTS:
    {
        // The way out of this stage. The effects are first created one per call, then collected in
        // a single call that sets m_bEffectsPlaced, and the call after that arrives here. A
        // section without an effects node comes here directly.
        if (m_bEffectsPlaced || !m_SectionEffects)
        {
            if (loadingScreen)
                cGameInit::UpdateLoadingProgress(kSectionStageLoadingProgress);
            m_LoadingProgress = PRE_GAME_COMPLETE;
            m_ObjectCreationIterator = 0;
            // Once prepared, a section that has not been placed yet is switched off; one already
            // placed in the meantime stays on.
            get_gameObject()->SetActive(m_bSectionPlaced);
            for (int32_t i = 0; i < m_EffectsList->m_Size; ++i)
                if (Ref<OrvexEngine::GameObject> effect = SectionListAt(m_EffectsList, i))
                    effect->SetActive(false);
            return;
        }
        const int32_t count = SectionNeed(m_SectionDescriptionEffects)->m_Size;
        Ref<OrvexEngine::Transform> effectsNode = m_SectionEffects->get_transform();
        if (m_ObjectCreationIterator < count)
        {
            cSectionDescription* entry = SectionNeed(SectionListAt(m_SectionDescriptionEffects, m_ObjectCreationIterator));
            const bool expensive = Managed::StringToUTF8(entry->tag) == kSectionExpensiveEffectTag;
            if (!(game.m_bLowQuality && expensive))
            {
                std::string name = Managed::StringToUTF8(entry->name);
                // Cuts a suffix off the stored name so that several entries can share one prefab:
                // "Fog#3" loads "Effects/Fog". A '#' as the first character is left in, since
                // cutting there would leave no name.
                const size_t hash = name.find('#');
                if (hash != std::string::npos && hash >= 1)
                    name.resize(hash);
                m_ObjectToCreate = OrvexEngine::Resources::Load(Managed::StringNew(("Effects/" + name).c_str()));
                if (m_ObjectToCreate)
                {
                    Ref<OrvexEngine::GameObject> made = static_cast<OrvexEngine::GameObject*>(OrvexEngine::Binding::CastToClass(
                        OrvexEngine::Object::Instantiate(m_ObjectToCreate, OrvexEngine::Vector3{0.0f, 0.0f, 0.0f},
                                                         OrvexEngine::Quaternion::get_identity())
                            .Get(),
                        Managed::ClassOf<OrvexEngine::GameObject>()));
                    m_InstanceOfObjectCreated = made;
                    if (made)
                    {
                        // The parent comes first because the stored angles and position are local
                        // to the effects node.
                        Ref<OrvexEngine::Transform> transform = made->get_transform();
                        transform->set_parent(effectsNode);
                        transform->set_localEulerAngles(entry->localRotation);
                        transform->set_localPosition(entry->localPosition);
                    }
                }
            }
            if (loadingScreen)
                cGameInit::UpdateLoadingProgress(kSectionStageLoadingProgress / static_cast<float>(count));
            ++m_ObjectCreationIterator;
            return;
        }
        Managed::Array<cSectionEffect*>* found = m_SectionEffects->GetComponentsInChildren<cSectionEffect>(false);
        for (int32_t i = 0; found != nullptr && i < found->m_Length; ++i)
        {
            Ref<cSectionEffect> effect = (*found)[i];
            if (!effect)
                continue;
            Ref<OrvexEngine::GameObject> object = effect->get_gameObject();
            // Manual effects are kept out of m_EffectsList, so ActivateSectionEffects doesn't
            // switch them on. They are still switched off below with the rest.
            if (effect->m_EffectType != TYPE_MANUAL)
                AddEffect(object.Get());
            object->SetActive(false);
        }
        m_bEffectsPlaced = true;
        return;
    }
    case PRE_GAME_COMPLETE:
        // Waiting point of a prepared section. ResetSection returns a used section here, which is
        // why its meshes, lights and effects are not built again.
        if (m_bSectionPlaced)
            m_LoadingProgress = IN_GAME_START;
        return;
    case IN_GAME_START:
        m_LoadingProgress = IN_GAME_LIGHTMAP;
        // Requests the meshes of all loaders in the list, now with false as the second argument,
        // where the instant loading of the first stage passes true.
        for (int32_t i = 0; i < m_AsyncMeshesList->m_Size; ++i)
            m_SectionManager->m_MeshesManager->RequestAsset(SectionListAt(m_AsyncMeshesList, i), false);
        return;
    case IN_GAME_LIGHTMAP:
    {
        // The slot is asked for once and given to all collected renderers; a renderer destroyed
        // since it was collected is skipped.
        const int32_t slot = Ref<cLightmapManager>(game.GetLightmapManager())
                                 ->RequestLightmapSlot(m_EnvironmentType, m_SectionNumberFromName != 0);
        for (int32_t i = 0; i < m_SectionRenderers->m_Size; ++i)
            if (Ref<OrvexEngine::Renderer> renderer = SectionListAt(m_SectionRenderers, i))
                renderer->set_lightmapIndex(slot);
        m_LoadingProgress = IN_GAME_OBSTACLES;
        // ProcessObstacles takes a zero iterator as the sign to choose a set, so this reset is
        // what starts the choice.
        m_ObjectCreationIterator = 0;
        return;
    }
    case IN_GAME_OBSTACLES:
        ProcessObstacles();
        return;
    case IN_GAME_GEMS:
        ProcessGems();
        return;
    case ALL_COMPLETE:
        return;
    }
}

// Chooses the item set on its first call and then places one item per call. When the items are
// used up, or none are wanted, it goes on to FinishObstacles in the same call.
void cSection::ProcessObstacles()
{
    cGameManager& game = SectionGame();
    cSectionsManager& manager = *m_SectionManager;
    if (m_ObjectCreationIterator == 0)
    {
        Ref<cTutorialManager> tutorial = game.m_TutorialManager;
        Managed::Array<cForceSectionPlacement*>* forced = manager.m_ForceSections;
        // The sources are tried in a fixed order: tutorial, forced layout, transition to the base,
        // random draw. The tutorial also clears the flags that would hold back its items, and an
        // empty list becomes null so that it takes the exit for a missing set below.
        if (tutorial && tutorial->m_bTutorialEnabled && tutorial->m_bTutorialSectionPlacement)
        {
            cSetItemList* items = SectionNewList<cSetItem*>();
            tutorial->GetSetItems(&items, m_PlacedOnEnvironment + 1);
            m_SetItemsToCreate = (items != nullptr && items->m_Size > 0) ? items : nullptr;
            m_bNoCollectionSet = false;
            m_NoObstaclesUntilNextTurn = false;
            m_bNoObstacles = false;
        }
        else if (manager.m_bForceSectionsPlacement && m_Type == TYPE_STRAIGHT && forced != nullptr &&
                 m_SectionAfterTurn >= 0 && m_SectionAfterTurn < forced->m_Length)
        {
            // The index was checked against the array length above; a section further from the
            // turn than the layout reaches falls through to the transition or the random draw.
            m_CurrentSectionSet = SectionNeed((*forced)[m_SectionAfterTurn])->m_ForceSetName;
            m_SetItemsToCreate = Ref<cSectionSetManager>(manager.GetSectionSetManager())->GetSetWithID(m_CurrentSectionSet);
        }
        else if (m_bTransitionToBase)
            m_SetItemsToCreate = Ref<cSectionSetManager>(manager.GetSectionSetManager())->GetTransitionSection();
        else
        {
            // Cleared before the draw, which receives the address of this string and can write the
            // name of the set it picked.
            m_CurrentSectionSet = Managed::StringNew("");
            m_SetItemsToCreate = Ref<cSectionSetManager>(manager.GetSectionSetManager())
                                     ->GetRandomSetForSection(m_SectionNumberFromName, m_SectionAfterTurn,
                                                              &m_CurrentSectionSet);
        }
        const std::string chosen = Managed::StringToUTF8(m_CurrentSectionSet);
        // Keeps the last two characters as the set number: "Set_07" gives "07". A name shorter
        // than three characters leaves the earlier number as it was.
        if (chosen.size() >= 3)
            m_CurrentSectionSetNumber = Managed::StringNew(chosen.substr(chosen.size() - 2).c_str());
    }

    // Nothing to build, so the gem stage is skipped and the section is complete at once. Effects
    // are switched on here for sections with an id below 3, and lights unless the quality is low.
    if (!m_SectionSets || m_SetItemsToCreate == nullptr)
    {
        m_ObjectCreationIterator = -1;
        m_LoadingProgress = ALL_COMPLETE;
        if (m_UniqueID < 3)
            ActivateSectionEffects();
        if (!game.m_bLowQuality)
            EnableLights();
        return;
    }
    const int32_t count = m_SetItemsToCreate->m_Size;
    if (count == 0)
        m_ObjectCreationIterator = -1;
    // The first two sections of a run stay empty.
    if (m_ObjectCreationIterator >= 0 && m_ObjectCreationIterator < count && m_SectionsPlacedBefore >= 2 &&
        !m_bNoCollectionSet)
    {
        cSetItem* item = SectionNeed(SectionListAt(m_SetItemsToCreate, m_ObjectCreationIterator));
        const eSetObjectType type = item->GetSetObjectType();
        // Gem positions are just collected here. ProcessGems places them later, when
        // m_bPlaceCollectionSets allows it.
        if (type == OBJECT_GEM)
            SectionListAdd(m_Gems, item->GetPrefabPos());
        else
        {
            m_InstanceOfObjectCreated = GetSetObjectToPlace(type);
            if (m_InstanceOfObjectCreated)
            {
                OrvexEngine::GameObject* object = m_InstanceOfObjectCreated.Get();
                object->SetActive(true);
                // Recorded so that ResetSection can give the object back to the pool; an object
                // left out of this list would stay attached to the section.
                SectionListAdd(m_ObjectsPooled, object);
                const bool slide = type == OBJECT_SLIDE;
                // Update reads this flag to keep the section after this one free of obstacles.
                // Slides are also the one kind that faces the same way as the anchor.
                if (slide)
                    m_bFallingObstacleOnThisSection = true;
                SectionPlaceOnAnchor(object, m_SectionSets->get_transform().Get(), slide, item->GetPrefabPos());
            }
            else if (type == OBJECT_GADGET && !m_bNoObstacles && !m_bNoCollectionSet && !m_NoObstaclesUntilNextTurn &&
                     !game.m_bStartInAirDrop &&
                     !(game.m_BoostsManager != nullptr && game.m_BoostsManager->IsBoostActive(BOOST_JETPACK)))
            {
                // One gadget slot holds at most one pickup. The first attempt that returns true
                // ends the chain, so the mystery box gets its turn after both the gadget and the
                // letter have declined.
                if (!TryPlacingGadget(item) && !TryPlacingDailyChallengeLetter(item))
                    TryPlacingMysteryBox(item);
            }
        }
        ++m_ObjectCreationIterator;
        return;
    }
    FinishObstacles();
}

// Collects the effects that came with the placed objects, then opens the gem stage.
// m_bEffectsActivated is cleared so that the next ActivateSectionEffects call goes through the
// lists again, including the new ones.
void cSection::FinishObstacles()
{
    Managed::Array<cSectionEffect*>* found = m_SectionSets->GetComponentsInChildren<cSectionEffect>(true);
    for (int32_t i = 0; found != nullptr && i < found->m_Length; ++i)
    {
        Ref<cSectionEffect> effect = (*found)[i];
        if (!effect)
            continue;
        Ref<OrvexEngine::GameObject> object = effect->get_gameObject();
        if (effect->m_EffectType != TYPE_MANUAL)
            AddObstacleEffect(object.Get());
        object->SetActive(false);
    }
    m_bEffectsActivated = false;
    m_ObjectCreationIterator = 0;
    // Drops just the reference, because the set may belong to the set manager and be drawn again.
    m_SetItemsToCreate = nullptr;
    m_LoadingProgress = IN_GAME_GEMS;
}

// Places one gem per call from the collected positions, and waits without moving on until
// m_bPlaceCollectionSets is set.
void cSection::ProcessGems()
{
    if (!m_bPlaceCollectionSets)
        return;
    const int32_t count = m_Gems->m_Size;
    if (m_ObjectCreationIterator >= count)
    {
        m_LoadingProgress = ALL_COMPLETE;
        return;
    }
    // The list is used from its end.
    const OrvexEngine::Vector3 position = SectionListAt(m_Gems, count - 1 - m_ObjectCreationIterator);
    Ref<OrvexEngine::GameObject> gem = GetSetObjectToPlace(OBJECT_GEM);
    if (gem)
    {
        gem->SetActive(true);
        if (!SectionLowQuality())
            if (Ref<OrvexEngine::Animation> animation = gem->GetComponent<OrvexEngine::Animation>())
                animation->Play();
        SectionListAdd(m_ObjectsPooled, gem.Get());
        SectionPlaceOnAnchor(gem.Get(), m_SectionSets->get_transform().Get(), false, position);
    }
    // Moves on even when the pool had no gem, so that position stays empty instead of holding up
    // the section.
    ++m_ObjectCreationIterator;
}

// Fetches a pool object for a set item. Null means that the obstacle is held back by
// m_bNoObstacles, that the pool gave nothing, or that the type has no pool here, as with gadgets;
// ProcessObstacles relies on the last case to try the pickups.
OrvexEngine::GameObject* cSection::GetSetObjectToPlace(eSetObjectType type)
{
    m_PooledObject = nullptr;
    cGameManager& game = SectionGame();
    cPoolManager& pools = *m_SectionManager->m_PoolManager;
    const eEnvironment environment = m_EnvironmentType;
    switch (type)
    {
    case OBJECT_GEM:
    {
        const int32_t difficulty = game.m_DifficultyLevel;
        const int32_t placed = m_SectionManager->m_GemsPlaced;
        // The colour follows from the difficulty and a running gem count. Below both limits gems
        // are white. From the red limit on, counts 0, 3, 6 are red. From the blue limit on, counts
        // 0 to 4 give blue, red, white, white, blue.
        eGemType colour = eGemType::WHITE;
        if (difficulty < cTweakables::m_DifficultyLevelForBlueGems)
            colour = difficulty >= cTweakables::m_DifficultyLevelForRedGems && placed % 3 == 0 ? eGemType::RED
                                                                                              : eGemType::WHITE;
        else if (placed % 4 == 0)
            colour = eGemType::BLUE;
        else if (placed % 4 == 1)
            colour = eGemType::RED;
        m_PooledObject = pools.GetGem(colour);
        // The count belongs to the manager, so the colour pattern runs on across sections. It
        // rises per request, whether or not the pool returned a gem.
        m_SectionManager->m_GemsPlaced += 1;
        break;
    }
    case OBJECT_SLIDE:
        // Slides are held back until the run has passed a set distance, except when the tutorial
        // places the sections.
        if ((game.m_fDistancePerRun > static_cast<float>(cTweakables::m_NoFallingTreesUntil) || SectionTutorialPlacing()) &&
            !m_bNoObstacles)
            m_PooledObject = pools.GetSlideObstacle(environment);
        break;
    case OBJECT_JUMP_1:
        if (!m_bNoObstacles)
            m_PooledObject = pools.GetSingleLaneJump(environment);
        break;
    case OBJECT_JUMP_2:
        if (!m_bNoObstacles)
            m_PooledObject = pools.GetDoubleLaneJump(environment);
        break;
    case OBJECT_JUMP_3:
        if (!m_bNoObstacles)
            m_PooledObject = pools.GetTripleLaneJump(environment);
        break;
    case OBJECT_JUMP_AND_SLIDE:
        if (!m_bNoObstacles)
            m_PooledObject = pools.GetJumpAndSlide(environment);
        break;
    case OBJECT_SLIDE_SIGN:
        if (!m_bNoObstacles)
            m_PooledObject = pools.GetSlideSign(environment);
        break;
    case OBJECT_DESTRUCTIBLE_CRATE:
        if (!m_bNoObstacles)
            m_PooledObject = pools.GetDestructibleCrate(environment);
        break;
    case OBJECT_LANE_BLOCKER:
        if (!m_bNoObstacles)
            m_PooledObject = pools.GetLaneBlocker(environment);
        break;
    default:
        break;
    }
    return m_PooledObject.Get();
}

// Places one of the free boost pickups at the slot and remembers it for ResetSection. Returns
// false, leaving the slot to the letter or the mystery box, when the section already has a boost,
// the spawn distance is not used up or no boost is free.
bool cSection::TryPlacingGadget(cSetItem* setItem)
{
    m_InstanceOfObjectCreated = nullptr;
    cGameManager& game = SectionGame();
    cBoostsManager* boosts = game.m_BoostsManager;
    if (!Ref<cBoostsManager>(boosts) || m_bBoostOnThisSection)
        return false;
    const bool tutorialPlacing = SectionTutorialPlacing();
    if (game.m_fNextGadgetPossibleIn > 0.0f && !tutorialPlacing)
        return false;
    cCharacterPerkManager* perk = cCharacterPerkManager::GetInstance();
    int32_t count = 0;
    // The loop counts from BOOST_MAGNET to BOOST_MULTIPLIER inclusive, so the boosts that can be
    // placed must lie together in the enum and have an entry in m_Pickups.
    for (int32_t g = BOOST_MAGNET; g <= BOOST_MULTIPLIER; ++g)
    {
        Ref<cGenericPickup> pickup = SectionArrayAt(boosts->m_Pickups, g);
        if (pickup->get_gameObject()->get_activeSelf() || boosts->IsBoostActive(static_cast<eBoosts>(g)))
            continue;
        // The array is reused without clearing; count marks how much of it is valid for this call.
        // Its length must cover the free gadgets plus one extra entry for the perk.
        SectionArrayAt(m_AvailableGadgetsList, count++) = static_cast<eBoosts>(g);
        // The gadget-odds perk doubles its gadget's chance.
        if (perk != nullptr && perk->m_CurrentPerk == cCharacterPerkManager::PERK_TYPE_GADGET_IMPROVED_ODDS &&
            perk->m_Boost == g)
            SectionArrayAt(m_AvailableGadgetsList, count++) = static_cast<eBoosts>(g);
    }
    if (count == 0)
        return false;
    eBoosts pick = (*m_AvailableGadgetsList)[OrvexEngine::Random::Range(0, count)];
    // The tutorial replaces the drawn gadget, and it may do so with one that the loop skipped.
    // That is why the pickup's active state is tested again below, before it is moved from where
    // it stands.
    if (tutorialPlacing)
        pick = BOOST_SLOMO;
    Ref<cGenericPickup> pickup = SectionArrayAt(boosts->m_Pickups, pick);
    Ref<OrvexEngine::GameObject> object = pickup->get_gameObject();
    if (object->get_activeSelf())
        return false;
    m_bBoostOnThisSection = pickup;
    object->SetActive(true);
    Ref<OrvexEngine::Transform> transform = object->get_transform();
    transform->set_parent(m_SectionSets->get_transform());
    transform->set_localEulerAngles(OrvexEngine::Vector3{0.0f, 0.0f, 0.0f});
    transform->set_localPosition(SectionPickupPosition(setItem));
    // Restarts the distance that must run down before the next gadget, also after a tutorial
    // placement.
    game.m_fNextGadgetPossibleIn = static_cast<float>(cTweakables::m_PickupSpawnDistance);
    return true;
}

// Offers the slot to the next daily challenge letter. It declines while a letter is already out,
// while the section has one, before the spawn distance has run down, or when today's challenge has
// been rewarded or its data is missing.
bool cSection::TryPlacingDailyChallengeLetter(cSetItem* setItem)
{
    cGameManager& game = SectionGame();
    Ref<cDailyPlayLetters> letters = m_SectionManager->m_DailyPlayLetters;
    if (letters->m_CurrentLetterGameObject && letters->m_CurrentLetter != eLetter::NONE)
        return false;
    if (m_bDailychallengeLetterOnThisSection || game.m_fNextDCLetterPossibleIn > 0.0f)
        return false;
    // The letters come from the daily challenge; without it there is none to place.
    cDailyChallengeManager* challenge = cDailyChallengeManager::GetInstance();
    if (!Ref<cDailyChallengeManager>(challenge))
        return false;
    cSaveDataComponent_Player* player = cSaveDataComponent_Player::GetInstance();
    if (player == nullptr || player->GetSaveData() == nullptr || player->GetSaveData()->IsDailyChallengeRewarded())
        return false;
    const eLetter letter = challenge->GetNextLetterToCollectAsEnum();
    // The flag keeps the result of the positioning, so ResetSection takes a letter back just when
    // one was really put here. The distance restarts and the slot counts as used in both cases.
    m_bDailychallengeLetterOnThisSection =
        letters->TryPositionNewLetter(SectionPickupPosition(setItem), letter, m_SectionSets->get_transform().Get());
    game.m_fNextDCLetterPossibleIn = static_cast<float>(cTweakables::m_DailyLetterSpawnDistance);
    return true;
}

// Last choice for a gadget slot. It declines while the run count is above zero, while the distance
// still runs, or while the single shared box stands somewhere else.
bool cSection::TryPlacingMysteryBox(cSetItem* setItem)
{
    cGameManager& game = SectionGame();
    if (m_bMysteryBoxOnThisSection || game.m_iMysteryBoxRunCount > 0 || game.m_fNextMysteryBoxPossibleIn > 0.0f)
        return false;
    Ref<cMysteryBoxPickup> briefcase = m_SectionManager->m_MysteryBox;
    if (briefcase->IsPlaced())
        return false;
    briefcase->TryPositionMysteryBox(SectionPickupPosition(setItem), m_SectionSets->get_transform().Get());
    m_bMysteryBoxOnThisSection = true;
    game.MysteryBoxSpawned();
    return true;
}

// This list is filled during preparation and survives ResetSection, which just switches its
// effects off.
void cSection::AddEffect(OrvexEngine::GameObject* effect)
{
    SectionListAdd(m_EffectsList, effect);
}

// Unlike m_EffectsList, this list lasts for one placement: ActivateSectionEffects empties it after
// switching the effects on.
void cSection::AddObstacleEffect(OrvexEngine::GameObject* effect)
{
    SectionListAdd(m_EffectsListObstacles, effect);
}

// Switches on the section's own effects and those of its obstacles, once until the flag is cleared
// again. For the first section of a run it returns before setting the flag. On low quality,
// effects tagged as expensive stay off.
void cSection::ActivateSectionEffects()
{
    if (m_bEffectsActivated || m_SectionsPlacedBefore == 0)
        return;
    m_bEffectsActivated = true;
    const bool lowQuality = SectionLowQuality();
    for (Managed::List<OrvexEngine::GameObject*>* list : {m_EffectsList, m_EffectsListObstacles})
        for (int32_t i = 0; i < list->m_Size; ++i)
        {
            Ref<OrvexEngine::GameObject> effect = SectionListAt(list, i);
            if (!effect || (lowQuality && SectionHasTag(effect.Get(), kSectionExpensiveEffectTag)))
                continue;
            effect->SetActive(true);
        }
    // These effects belong to the objects under m_SectionSets, which go back to the pool and may
    // next stand on another section; FinishObstacles collects them anew for the next placement.
    Managed::ListClear(m_EffectsListObstacles);
}

void cSection::EnableLights()
{
    for (int32_t i = 0; i < m_LightsList->m_Size; ++i)
        if (Ref<OrvexEngine::GameObject> light = SectionListAt(m_LightsList, i))
            light->SetActive(true);
}

// Takes the section off the track and returns it to the prepared state. Borrowed objects go back
// to their managers, the links to neighbours are cut and the per-placement flags are cleared.
void cSection::ResetSection()
{
    Ref<OrvexEngine::Transform> transform = get_transform();
    transform->set_position(OrvexEngine::Vector3{0.0f, -500.0f, 0.0f});

    m_PreviousSectionTransform = nullptr;
    m_bEffectsActivated = false;
    m_bFallingObstacleOnThisSection = false;
    m_bSectionPlaced = false;
    m_bBorderSection = false;
    m_bMarkForDelete = false;
    m_bPlaceCollectionSets = false;
    m_bLockSectionPlacement = false;
    m_bNoObstacles = false;
    m_bNoCollectionSet = false;
    m_NoObstaclesUntilNextTurn = false;
    m_bSectionNotCurved = false;
    m_bNextSectionTransition = false;
    // The meshes, lights and effects stay prepared.
    m_LoadingProgress = PRE_GAME_COMPLETE;
    m_IgnorePlacementOffset = 1;
    m_NextTurnIn = 0;
    m_SectionToPlace = nullptr;
    m_ObjectToCreate = nullptr;
    m_InstanceOfObjectCreated = nullptr;
    m_NextSectionNumber = -1;
    m_NextSectionType = TYPE_STRAIGHT;
    m_DirectionOffset = DIRECTION_FORWARD;
    m_PlacementOffset = transform->get_forward();
    m_ObjectCreationIterator = 0;
    m_DistanceFromRunner.reset();
    // Dropped, not emptied: a drawn set's list is the set list's own table entry, which a section
    // reset while still filling itself (a junction's branch not taken) would otherwise wipe for the
    // rest of the game.
    m_SetItemsToCreate = nullptr;

    for (int32_t j = 0; j < 3; ++j)
    {
        // The link is cut from both sides. Without clearing the follower's
        // m_PreviousSectionTransform, its UpdatePosition would go on following this section to its
        // parking place at y = -500.
        Ref<cSection> next = SectionArrayAt(m_NextSectionLink, j);
        if (next)
            next->m_PreviousSectionTransform = nullptr;
        (*m_NextSectionLink)[j] = nullptr;
        SectionArrayAt(m_bNextSection, j) = false;
    }
    // Opens the slots that SetNextSectionLink will fill: 0 for straight on, 1 for right, 2 for
    // left, and both 1 and 2 for a two-way junction. The slots were all closed in the loop above.
    switch (m_Type)
    {
    case TYPE_STRAIGHT:
        (*m_bNextSection)[0] = true;
        break;
    case TYPE_TURN_RIGHT:
        (*m_bNextSection)[1] = true;
        break;
    case TYPE_TURN_LEFT:
        (*m_bNextSection)[2] = true;
        break;
    case TYPE_TURN_BOTH:
        (*m_bNextSection)[1] = true;
        (*m_bNextSection)[2] = true;
        break;
    }

    cGameManager* game = cGameManager::GetInstance();
    if (m_bBoostOnThisSection)
    {
        Ref<OrvexEngine::GameObject> pickup = m_bBoostOnThisSection->get_gameObject();
        // The pickup goes back under the boosts manager so that it no longer moves or switches
        // with this section. Without a game manager it is just switched off.
        if (game != nullptr && Ref<cBoostsManager>(game->m_BoostsManager))
            pickup->get_transform()->set_parent(game->m_BoostsManager->get_transform());
        pickup->SetActive(false);
    }
    m_bBoostOnThisSection = nullptr;
    if (m_bDailychallengeLetterOnThisSection)
    {
        // Cleared before the call, so the section no longer claims the letter while it is being
        // taken away. The mystery box below is handled in the same order.
        m_bDailychallengeLetterOnThisSection = false;
        m_SectionManager->m_DailyPlayLetters->DeactivateCurrentLetter(true);
    }
    if (m_bMysteryBoxOnThisSection)
    {
        m_bMysteryBoxOnThisSection = false;
        m_SectionManager->m_MysteryBox->Deactivate(true);
    }

    Ref<cPoolManager> pools = m_SectionManager ? m_SectionManager->m_PoolManager : nullptr;
    if (pools)
    {
        Ref<OrvexEngine::Transform> poolTransform = pools->get_transform();
        for (int32_t i = 0; i < m_ObjectsPooled->m_Size; ++i)
        {
            // A reference into the list, so that the entry itself is set to null once its object
            // has been returned.
            OrvexEngine::GameObject*& entry = SectionListAt(m_ObjectsPooled, i);
            if (Ref<OrvexEngine::GameObject> pooled = entry)
            {
                pooled->get_transform()->set_parent(poolTransform);
                pooled->SetActive(false);
            }
            entry = nullptr;
        }
    }
    for (int32_t i = 0; i < m_EffectsList->m_Size; ++i)
        if (Ref<OrvexEngine::GameObject> effect = SectionListAt(m_EffectsList, i))
            effect->SetActive(false);
    Managed::ListClear(m_ObjectsPooled);
    Managed::ListClear(m_Gems);
    m_TransitionToBaseStage = TO_BASE_NONE;
    m_TransitionFromBaseStage = FROM_BASE_NONE;
    // Comes last, after the borrowed objects have been moved out from under the section and its
    // own effects switched off.
    get_gameObject()->SetActive(false);
}

// Puts the section ahead of the previous one along m_PlacementOffset. A multiplier of 1 gives one
// section length and 0 gives the same spot. Local positions are used on both sides, so the two
// sections should share a parent. A section without a predecessor stays where it is.
void cSection::UpdatePosition()
{
    if (!m_PreviousSectionTransform)
        return;
    get_transform()->set_localPosition(m_PreviousSectionTransform->get_localPosition() +
                                       m_PlacementOffset * static_cast<float>(kSectionLength * m_IgnorePlacementOffset));
}

// Returns the linked follower with the lowest slot number, so at a junction with both branches
// linked the right one, slot 1, comes before the left one, slot 2. Null means that nothing is
// linked yet.
cSection* cSection::GetFirstNextSection() const
{
    if (m_NextSectionLink == nullptr)
        return nullptr;
    for (int32_t i = 0; i < m_NextSectionLink->m_Length; ++i)
        if (Ref<cSection> next = (*m_NextSectionLink)[i])
            return next.Get();
    return nullptr;
}

// Leaves the meaning of the lane mask to the character controller, so that the track and the
// runner judge a blocked lane by the same rule.
bool cSection::IsLaneFree(eLane lane) const
{
    return !cCharacterController::IsLaneBlockedBy(static_cast<int32_t>(m_LaneBlocked), lane);
}

// The pointer parameter carries no value; it selects this overload for the nested enum, whose
// managed name is "cSection/eProgress".
void RegisterManagedClass(cSection::eProgress*)
{
    Managed::ClassBuilder<cSection::eProgress>(kGameAssemblyFileName, "", "cSection/eProgress", nullptr,
                                               Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

void cSection::RegisterManagedClass()
{
    using namespace Managed;
    using S = cSection;
    // Two sets of flags for runtime state that must not be saved with the asset: `state` is
    // visible to other classes, `working` is private to the section. Fields given neither use the
    // builder's default.
    const uint16_t state = kFieldPublic | kFieldNotSerialized;
    const uint16_t working = kFieldPrivate | kFieldNotSerialized;
    // Requests the nested enum's class before the section's own is built, as m_LoadingProgress
    // below is a field of that type.
    ClassOf<eProgress>();
    ClassBuilder<S>(kGameAssemblyFileName, "", "cSection", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_SectionDescriptionEffects", &S::m_SectionDescriptionEffects)
        .Field("m_TransitionToBaseStage", &S::m_TransitionToBaseStage)
        .Field("m_TransitionFromBaseStage", &S::m_TransitionFromBaseStage)
        .Field("m_BaseBridgeType", &S::m_BaseBridgeType)
        .Field("m_EnvironmentType", &S::m_EnvironmentType)
        .Field("m_NextSectionEnvironmentType", &S::m_NextSectionEnvironmentType)
        .Field("m_PlacedOnEnvironment", &S::m_PlacedOnEnvironment)
        .Field("m_NextSectionLink", &S::m_NextSectionLink)
        .Field("m_bNextSection", &S::m_bNextSection)
        .Field("m_SectionManager", &S::m_SectionManager)
        .Field("m_Type", &S::m_Type)
        .Field("m_DirectionOffset", &S::m_DirectionOffset)
        .Field("m_SectionName", &S::m_SectionName)
        .Field("m_PreviousSectionTransform", &S::m_PreviousSectionTransform)
        .Field("m_PlacementOffset", &S::m_PlacementOffset)
        .Field("m_SectionOnSceneID", &S::m_SectionOnSceneID)
        .Field("m_bBorderSection", &S::m_bBorderSection)
        .Field("m_UniqueID", &S::m_UniqueID)
        .Field("m_bMarkForDelete", &S::m_bMarkForDelete)
        .Field("m_EffectsList", &S::m_EffectsList)
        .Field("m_EffectsListObstacles", &S::m_EffectsListObstacles)
        .Field("m_NextSectionsAllowed", &S::m_NextSectionsAllowed)
        .Field("m_bNextTurnAllowed", &S::m_bNextTurnAllowed)
        .Field("m_LightsList", &S::m_LightsList)
        .Field("m_SectionNumberFromName", &S::m_SectionNumberFromName)
        .Field("m_SectionMeshes", &S::m_SectionMeshes)
        .Field("m_SectionLights", &S::m_SectionLights)
        .Field("m_SectionEffects", &S::m_SectionEffects)
        .Field("m_SectionSets", &S::m_SectionSets)
        .Field("m_DelayedDestroyFrames", &S::m_DelayedDestroyFrames)
        .Field("m_IgnorePlacementOffset", &S::m_IgnorePlacementOffset)
        .Field("m_NextTurnIn", &S::m_NextTurnIn)
        .Field("m_SectionsPlacedBefore", &S::m_SectionsPlacedBefore)
        .Field("m_bLockSectionPlacement", &S::m_bLockSectionPlacement)
        .Field("m_bBoostOnThisSection", &S::m_bBoostOnThisSection)
        .Field("m_bDailychallengeLetterOnThisSection", &S::m_bDailychallengeLetterOnThisSection)
        .Field("m_bMysteryBoxOnThisSection", &S::m_bMysteryBoxOnThisSection)
        .Field("m_ObjectsPooled", &S::m_ObjectsPooled)
        .Field("m_bPlaceCollectionSets", &S::m_bPlaceCollectionSets)
        .Field("m_Gems", &S::m_Gems)
        .Field("m_bSectionPlaced", &S::m_bSectionPlaced)
        .Field("m_bTransitionToBase", &S::m_bTransitionToBase)
        .Field("m_bEffectsPlaced", &S::m_bEffectsPlaced)
        .StaticField("m_AsyncMeshesUniqueID", &S::m_AsyncMeshesUniqueID)
        .Field("m_AsyncMeshesList", &S::m_AsyncMeshesList)
        .Field("m_bLoadMeshInstantly", &S::m_bLoadMeshInstantly)
        .Field("m_bNoObstacles", &S::m_bNoObstacles)
        .Field("m_CurrentSectionSet", &S::m_CurrentSectionSet)
        .Field("m_CurrentSectionSetNumber", &S::m_CurrentSectionSetNumber)
        .Field("m_SectionsBetweenTurns", &S::m_SectionsBetweenTurns)
        .Field("m_SectionAfterTurn", &S::m_SectionAfterTurn)
        .Field("m_bSectionNotCurved", &S::m_bSectionNotCurved)
        .Field("m_bNoCollectionSet", &S::m_bNoCollectionSet)
        .Field("m_NoObstaclesUntilNextTurn", &S::m_NoObstaclesUntilNextTurn)
        .Field("m_bFallingObstacleOnThisSection", &S::m_bFallingObstacleOnThisSection)
        .Field("m_bEffectsActivated", &S::m_bEffectsActivated)
        .Field("m_LaneBlocked", &S::m_LaneBlocked)
        .Field("m_LoadingProgress", &S::m_LoadingProgress, state)
        .Field("m_SectionRenderers", &S::m_SectionRenderers, working)
        .Field("m_ObjectToCreate", &S::m_ObjectToCreate, working)
        .Field("m_InstanceOfObjectCreated", &S::m_InstanceOfObjectCreated, working)
        .Field("m_ObjectCreationIterator", &S::m_ObjectCreationIterator, working)
        .Field("m_SetItemsToCreate", &S::m_SetItemsToCreate, working)
        .Field("m_SectionToPlace", &S::m_SectionToPlace, working)
        .Field("m_NextSectionNumber", &S::m_NextSectionNumber, working)
        .Field("m_bNextSectionTransition", &S::m_bNextSectionTransition, working)
        .Field("m_NextSectionType", &S::m_NextSectionType, working)
        .Field("m_TempAllowedSetionsList", &S::m_TempAllowedSetionsList, working)
        .Field("m_PooledObject", &S::m_PooledObject, working)
        .Field("m_AvailableGadgetsList", &S::m_AvailableGadgetsList, working)
        .Method<&S::Start>("Start", kMethodPrivate)
        .Method<&S::Update>("Update", kMethodPrivate)
        .Method<&S::ProcessSectionCreation>("ProcessSectionCreation")
        .Method<&S::GetSetObjectToPlace>("GetSetObjectToPlace")
        .Method<&S::TryPlacingGadget>("TryPlacingGadget")
        .Method<&S::TryPlacingDailyChallengeLetter>("TryPlacingDailyChallengeLetter")
        .Method<&S::TryPlacingMysteryBox>("TryPlacingMysteryBox")
        .Method<&S::AddEffect>("AddEffect")
        .Method<&S::AddObstacleEffect>("AddObstacleEffect")
        .Method<&S::ActivateSectionEffects>("ActivateSectionEffects")
        .Method<&S::EnableLights>("EnableLights")
        .Method<&S::SetNextSectionLink>("SetNextSectionLink")
        .Method<&S::GetRandomAllowedSection>("GetRandomAllowedSection")
        .Method<&S::ResetSection>("ResetSection")
        .Method<&S::UpdatePosition>("UpdatePosition")
        .Method<&S::SetSectionBlockedLanes>("SetSectionBlockedLanes", kMethodPrivate)
        .Method<&S::SetNextAllowedSections>("SetNextAllowedSections", kMethodPrivate)
        .Method<&S::IsLaneFree>("IsLaneFree")
        .Done();
}
