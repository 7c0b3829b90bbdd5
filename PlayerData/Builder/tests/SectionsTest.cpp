// Track sections in the runner tests' world: the successor numbers a section may draw (the
// left-blocked / right-blocked rule, numbers already on the track, the extra 17), the growth step
// that finds nothing to draw ("No sections to spawn!", logged, the frame going on), the stages one
// item per frame, the first two sections left empty, the gem colours over a run, what a gadget slot
// receives, and the reset that hands everything back. Draws are predicted from the seeded global
// random state with a second generator.

#include "ScriptApi/UiLibrary/tests/UiEventTestSupport.h"
#include "Game/Run/tests/BoostTestSupport.h"

#include "PlayerData/Builder/tests/RunnerWorldTestSupport.h"

#include "Game/GameClasses.h"
#include "Game/Run/Boost.h"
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
#include "ScriptApi/CoroutineClasses.h"
#include "Game/World/Section.h"
#include "Game/World/SectionEffect.h"
#include "Game/World/SectionSetManager.h"
#include "Game/World/SectionSets.h"
#include "Game/World/SectionsManager.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/Random.h"
#include "Runtime/PlayerAndLoading/ResourceManager.h"
#include "Runtime/PlayerAndLoading/tests/ManagerStreamTestSupport.h"
#include "ScriptApi/ResourcesInternalCalls.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RendererInternalCalls.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using OrvexEngine::Ref;

namespace
{

// A null string comes back as "", so a comparison with "" holds both for a field that was never
// set and for one set to empty text.
std::string SectionsTestText(const Managed::StringObject* text)
{
    return text == nullptr ? std::string() : Managed::StringToUTF8(text);
}

// The cast turns the list's untyped element address back into a T, so T has to be the list's own
// element type. The index is not checked here: a caller makes sure of the size first. The result
// refers to the element in place, not to a copy.
template <typename T>
T& SectionsTestAt(Managed::List<T>* list, int32_t index)
{
    return *static_cast<T*>(Managed::ListElementAddress(list, index));
}

// Copies the items out, so a test can compare or filter them without touching the managed list. A
// null list gives an empty vector: the null test comes first in the loop condition, before the
// size is read.
template <typename T>
std::vector<T> SectionsTestItems(Managed::List<T>* list)
{
    std::vector<T> out;
    for (int32_t i = 0; list != nullptr && i < list->m_Size; ++i)
        out.push_back(SectionsTestAt(list, i));
    return out;
}

bool SectionsTestHas(const std::vector<int32_t>& numbers, int32_t n)
{
    return std::find(numbers.begin(), numbers.end(), n) != numbers.end();
}

// Each test builds its own sections in a fresh world and mostly drives them with Frame(). The
// random predictor runs beside the global generator, so a test that predicts draws has to step it
// once for each draw the sections make, in the same order; one step too many or too few shifts the
// predictions that follow.
class SectionsTest : public RunnerWorldFixture<::testing::Test>
{
protected:
    static constexpr uint32_t kSeed = 4242;

    // The order matters: the world is made first, then the static tweakables are saved and
    // overwritten, and the random state is seeded at the end.
    void SetUp() override
    {
        // The pool manager's wake starts its loading, which the fixture ends; the coroutine's
        // wrapper hands its record back through the coroutine natives.
        RegisterCoroutineInternalCalls();
        SetUpRunnerWorld(fs::path(__FILE__).parent_path().parent_path().parent_path() / "Sources");
        // A fatal assertion inside the helper returns only from the helper, so it has to be asked
        // for here before going on with a half-made world.
        if (HasFatalFailure())
            return;
        RegisterRendererInternalCalls();
        // The tweakables are static and outlive the test, so their values are kept for TearDown
        // before the tests' own are written over them.
        m_SavedRed = cTweakables::m_DifficultyLevelForRedGems;
        m_SavedBlue = cTweakables::m_DifficultyLevelForBlueGems;
        m_SavedPickupDistance = cTweakables::m_PickupSpawnDistance;
        m_SavedGadgetY = cTweakables::m_fGadgetYPosition;
        // These two thresholds shape the gem table further down: levels 1 and 2 give white gems
        // alone, red joins at level 3 and blue at level 5.
        cTweakables::m_DifficultyLevelForRedGems = 3;
        cTweakables::m_DifficultyLevelForBlueGems = 5;
        // The gadget test expects exactly this distance back as the wait until the next gadget.
        cTweakables::m_PickupSpawnDistance = 700;
        // Subtracted from a gadget's height when it is placed: an item entered at y 2 ends at y 1.
        cTweakables::m_fGadgetYPosition = 1.0f;
        // Seeded last, so draws made while the world was set up do not count. The predictor gets
        // the same seed and from here on yields the same sequence as the global generator.
        SeedGlobalRandom(kSeed);
        m_Predictor.SetSeed(kSeed);
    }

    void TearDown() override
    {
        cTweakables::m_DifficultyLevelForRedGems = m_SavedRed;
        cTweakables::m_DifficultyLevelForBlueGems = m_SavedBlue;
        cTweakables::m_PickupSpawnDistance = m_SavedPickupDistance;
        cTweakables::m_fGadgetYPosition = m_SavedGadgetY;
        // One test points this static at an object of its own world. It is cleared before that
        // world is torn down, so the next test does not find a pointer to a destroyed object.
        cGameInit::m_Instance = nullptr;
        TearDownRunnerWorld();
    }

    // The tag the low-quality mode leaves out.
    void WorldManagersMade() override { m_Tags->RegisterTag(20001, "EFFECT_EXPENSIVE"); }

    // The track's helpers beside the sections manager: the set list, the pools (one growing
    // pooler per gem colour and per obstacle kind and environment), the letters, the briefcase,
    // the mesh loader and the lightmaps; the gadget pickups of the boosts manager.
    void AddManagers(::GameObject& managers) override
    {
        m_SetManager = Add<cSectionSetManager>(managers);
        // The set list starts empty; a test that wants obstacles, gems or gadgets on a section
        // enters them itself with EnterItem.
        m_SetManager->m_SectionSets = OrvexEngine::ScriptableObject::CreateInstance<cSectionSets>();
        m_Sections->m_SectionSetManager = m_SetManager;
        m_Sections->m_MeshesManager = Add<cAsyncAssetsManager>(managers);
        m_Lightmaps = Add<cLightmapManager>(managers);
        m_Game->m_LightmapManager = m_Lightmaps;

        ::GameObject& poolObject = m_Ui->Native("Pool Manager", nullptr, true);
        m_Pools = Add<cPoolManager>(poolObject);
        // Switching the object off and on ends the pools' loading its wake started: the test's
        // poolers stand in for the loaded ones.
        UiEventTest::UiWorld::Wrap(poolObject)->SetActive(false);
        UiEventTest::UiWorld::Wrap(poolObject)->SetActive(true);
        m_Sections->m_PoolManager = m_Pools;
        // The index is the gem's colour as an eGemType value, and PoolOf relies on it: the pool
        // that holds an object names its colour.
        for (int32_t g = 0; g < cPoolManager::kNumGemPools; ++g)
            (*m_Pools->m_Gem)[g] = MakePooler(poolObject, ("Gem " + std::to_string(g)).c_str());
        // The obstacle poolers all copy a prefab of the same name, so the tests tell placed
        // obstacles apart by their order and position, not by what they look like.
        for (Managed::Array<cObjectPooler*>* kind :
             {m_Pools->m_SlideObstace, m_Pools->m_JumpSingleLane, m_Pools->m_JumpDoubleLane, m_Pools->m_JumpTripleLane,
              m_Pools->m_JumpAndSlideObstacle, m_Pools->m_SlideObstaceSign, m_Pools->m_DestructibleCrate,
              m_Pools->m_LaneBlocker})
            for (int32_t e = 0; e < cPoolManager::kNumEnvironmentPools; ++e)
                (*kind)[e] = MakePooler(poolObject, "Obstacle");

        m_Sections->m_DailyPlayLetters = Add<cDailyPlayLetters>(m_Ui->Native("Daily Play Letters"));
        m_Sections->m_MysteryBox = Add<cMysteryBoxPickup>(m_Ui->Native("Mystery Box Holder"));

        std::vector<cGenericPickup*> pickups;
        // The pickups start switched off, one per boost number, so a test can see that a placed
        // one goes back to inactive on the reset.
        for (int32_t g = 0; g < BOOST_COUNT; ++g)
            pickups.push_back(Add<cGenericPickup>(m_Ui->Native(("Pickup " + std::to_string(g)).c_str(), nullptr, false)));
        // The slot is the boost's number: the gadget test looks up the expected pickup with the
        // drawn number modulo BOOST_COUNT, so a gap or another order here would break its
        // prediction.
        m_Boosts->m_Pickups = static_cast<Managed::Array<cGenericPickup*>*>(
            Managed::ArrayNew(Managed::ClassOf<cGenericPickup>(), BOOST_COUNT));
        for (int32_t g = 0; g < BOOST_COUNT; ++g)
            (*m_Boosts->m_Pickups)[g] = pickups[g];
        m_Sections->m_bInitialLoading = false;
    }

    // The prefab is made inactive. A pooler has to be able to hand out more than one object at a
    // time: three jumps of one set come from the same pooler in the test of the half-filled
    // section.
    cObjectPooler* MakePooler(::GameObject& poolObject, const char* prefabName)
    {
        cObjectPooler* pooler = Add<cObjectPooler>(poolObject);
        pooler->m_SourceObject = UiEventTest::UiWorld::Wrap(m_Ui->Native(prefabName, nullptr, false));
        pooler->Initialise(1);
        return pooler;
    }

    // A section on its own active object, with a set anchor, taken by the sections manager.
    cSection* MakeSection(int32_t number, eSectionType type = TYPE_STRAIGHT, eEnvironment environment = eEnvironment::JUNGLE)
    {
        ::GameObject& object = m_Ui->Native(("Section " + std::to_string(number)).c_str(), nullptr, true);
        ::GameObject& anchor = m_Ui->Native("Sets", &object);
        cSection* section = Add<cSection>(object);
        // The number, type and environment are set straight after the component is added and
        // before the first Frame(), because Start runs in that frame and the section's lanes and
        // allowed successors follow from them.
        section->m_SectionNumberFromName = number;
        section->m_Type = type;
        section->m_EnvironmentType = environment;
        section->m_SectionManager = m_Sections;
        // Placed obstacles, gems and pickups become children of this anchor, and a test that sets
        // it to null gets a section without any set.
        section->m_SectionSets = UiEventTest::UiWorld::Wrap(anchor);
        return section;
    }

    // Enters one item of a set for a section number's first straight after a turn.
    void EnterItem(const char* set, eSetObjectType type, OrvexEngine::Vector3 position, int32_t sectionNumber = 1)
    {
        // The number is padded to two digits, so 1 becomes "Section01" and 12 becomes "Section12",
        // the same form as the start of set names such as "Section01_07".
        const std::string sectionName = "Section" + std::string(sectionNumber < 10 ? "0" : "") + std::to_string(sectionNumber);
        // Calls with the same set name add to one set, in call order: three calls for
        // "Section01_03" give a set of three items. That order is also the order in which a
        // section places them.
        m_SetManager->m_SectionSets->AddItemToSetSection(nullptr, Managed::StringNew(sectionName.c_str()),
                                                        Managed::StringNew(set), Managed::StringNew("item"), type,
                                                        Managed::StringNew(""), 1, 1, -1, -1,
                                                        Managed::StringNew("Pickups"), nullptr, position);
    }

    // Placed on the track: the stages from the lightmap to the obstacles follow.
    void Place(cSection* section, int32_t placedBefore)
    {
        // The count decides whether the section is filled: with 0 or 1 sections before it the set
        // is drawn but nothing is placed, from 2 on the items come.
        section->m_SectionsPlacedBefore = placedBefore;
        section->m_UniqueID = placedBefore + 1;
        // Starting from the end of the preparing stages skips meshes, lights and effects, which
        // the sections made here mostly do not have.
        section->m_LoadingProgress = cSection::PRE_GAME_COMPLETE;
        section->m_bSectionPlaced = true;
    }

    // Frames until the section's stage is `stage` (at most `limit`).
    bool FramesUntil(cSection* section, cSection::eProgress stage, int limit = 40)
    {
        // Runs no frame at all if the section is already at the stage. The test is for equality,
        // so a stage entered and left within a single frame would be missed and the loop would run
        // to its limit and give false.
        for (int i = 0; i < limit && section->m_LoadingProgress != stage; ++i)
            Frame();
        return section->m_LoadingProgress == stage;
    }

    // Finds the colour of a gem by identity, not by name: a pooler keeps its objects in its list
    // while they are handed out. An object from no gem pool, such as an obstacle, gives -1.
    int32_t PoolOf(OrvexEngine::GameObject* object)
    {
        for (int32_t g = 0; g < cPoolManager::kNumGemPools; ++g)
        {
            cObjectPooler* pooler = (*m_Pools->m_Gem)[g];
            for (int32_t i = 0; i < pooler->m_PooledObjects->m_Size; ++i)
                if (SectionsTestAt(pooler->m_PooledObjects, i) == object)
                    return g;
        }
        return -1;
    }

    cSectionSetManager* m_SetManager = nullptr;
    cPoolManager* m_Pools = nullptr;
    cLightmapManager* m_Lightmaps = nullptr;
    // Mirrors the global generator. It is stepped by hand in the tests, also for draws whose
    // result does not matter.
    RandomState m_Predictor;
    int32_t m_SavedRed = 0;
    int32_t m_SavedBlue = 0;
    int32_t m_SavedPickupDistance = 0;
    float m_SavedGadgetY = 0.0f;
};

// Checks the rule in both directions: a listed number must be missing, and the other numbers of
// the manager's list must be present, so a rule that removes too much fails as well.
TEST_F(SectionsTest, LeftBlockedAndRightBlockedStraightsNeverFollowEachOther)
{
    struct Case
    {
        int32_t own;
        eEnvironment environment;
        // The section's own number comes first in each row, as a section never follows itself. 2,
        // 10 and 14 then rule out 4, 12 and 15, and the other way round. 11 blocks the middle lane
        // and rules out 2 and 4 in the jungle, but nothing besides itself in the town.
        std::vector<int32_t> absent;
    };
    const Case cases[] = {
        {2, eEnvironment::JUNGLE, {2, 4, 12, 15}},  {10, eEnvironment::TOWN, {10, 4, 12, 15}},
        {14, eEnvironment::SNOW, {14, 4, 12, 15}},  {4, eEnvironment::JUNGLE, {4, 2, 10, 14}},
        {12, eEnvironment::BASE, {12, 2, 10, 14}},  {15, eEnvironment::TOWN, {15, 2, 10, 14}},
        {11, eEnvironment::JUNGLE, {11, 2, 4}},      {11, eEnvironment::TOWN, {11}},
        {17, eEnvironment::JUNGLE, {17}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.own);
        cSection* section = MakeSection(c.own, TYPE_STRAIGHT, c.environment);
        section->SetNextAllowedSections();
        const std::vector<int32_t> allowed = SectionsTestItems(section->m_NextSectionsAllowed);
        // The loop goes over the manager's list, so a number in the absent column that the list
        // does not hold is simply not looked at.
        for (int32_t n : SectionsTestItems(m_Sections->m_SectionsAllowedList))
            EXPECT_EQ(SectionsTestHas(allowed, n), !SectionsTestHas(c.absent, n)) << "number " << n;
    }

    // Drawn: a 2 in the middle of a straight never draws 4, 12 or 15, nor a number on the track;
    // the extra 17 comes after the list's numbers.
    cSection* two = MakeSection(2);
    two->SetNextAllowedSections();
    // Not the first section after a turn. The next test uses 0 instead, where nothing is left to
    // draw once the list's numbers are on the track.
    two->m_SectionAfterTurn = 1;
    cSection* onTrack = MakeSection(9);
    // Seven slots with a single section in the fourth: the others stay null, so the search for
    // numbers already on the track has to pass over empty slots before and after it.
    m_Sections->m_SectionOnScene =
        static_cast<Managed::Array<cSection*>*>(Managed::ArrayNew(Managed::ClassOf<cSection>(), 7));
    (*m_Sections->m_SectionOnScene)[3] = onTrack;
    // The prediction depends on the order as well as the contents, because the drawn value modulo
    // the count is used as an index. With four candidates, a draw of 6 would pick the third. So 9
    // is dropped in place and 17 goes to the end.
    std::vector<int32_t> candidates;
    for (int32_t n : SectionsTestItems(two->m_NextSectionsAllowed))
        if (n != 9)
            candidates.push_back(n);
    candidates.push_back(17);
    for (int draw = 0; draw < 40; ++draw)
    {
        // Reset for each draw, so a call that leaves the argument alone shows up as -1 instead of
        // passing with the last number.
        int32_t number = -1;
        two->GetRandomAllowedSection(number);
        // One predictor step per call: forty matches in a row also show that a call takes exactly
        // one value from the global generator.
        EXPECT_EQ(number, candidates[m_Predictor.Get() % candidates.size()]) << draw;
        EXPECT_FALSE(SectionsTestHas({4, 12, 15, 9, 2}, number)) << number;
    }
}

TEST_F(SectionsTest, NothingToDrawRaisesNoSectionsToSpawnAndTheFrameGoesOn)
{
    // Every allowed number already on the track; the section is the first after a turn.
    const std::vector<int32_t> numbers = SectionsTestItems(m_Sections->m_SectionsAllowedList);
    // Two slots more than there are numbers: one for the border section added below, one left
    // null.
    m_Sections->m_SectionOnScene = static_cast<Managed::Array<cSection*>*>(
        Managed::ArrayNew(Managed::ClassOf<cSection>(), static_cast<int32_t>(numbers.size()) + 2));
    for (size_t i = 0; i < numbers.size(); ++i)
    {
        cSection* placed = MakeSection(numbers[i]);
        // Marked as finished, so the frames below do no placing work for these sections and what
        // gets logged comes from the border section's attempt to grow.
        placed->m_LoadingProgress = cSection::ALL_COMPLETE;
        (*m_Sections->m_SectionOnScene)[static_cast<int32_t>(i)] = placed;
    }
    cSection* border = MakeSection(1);
    Frame(); // the sections' Start
    // Set after the Start frame, so nothing that frame does to a new section can overwrite the
    // state this test depends on.
    border->m_LoadingProgress = cSection::ALL_COMPLETE;
    border->m_bBorderSection = true;
    border->m_SectionAfterTurn = 0;
    border->m_NextTurnIn = 3;
    (*m_Sections->m_SectionOnScene)[static_cast<int32_t>(numbers.size())] = border;

    int32_t out = -1;
    // First called directly, where the exception can be caught and its message compared exactly;
    // the same failure is then met inside a frame, where it can only be seen in the log.
    try
    {
        border->GetRandomAllowedSection(out);
        ADD_FAILURE() << "no exception";
    }
    catch (const Managed::ManagedException& raised)
    {
        EXPECT_EQ(SectionsTestText(raised.Get()->m_Message), cSection::kNoSectionsToSpawn);
    }
    // The out argument is written although the call throws, so after an exception its value must
    // not be taken for a drawn section.
    EXPECT_EQ(out, 17);

    // In the engine's frame: logged, and the sections after it still update.
    cSection* later = MakeSection(5);
    Place(later, 0);
    // Drops what earlier frames logged, so the first exception message found below belongs to the
    // frame that follows.
    RecordingScripts::LogCapture::Clear();
    Frame();
    const std::vector<std::string> exceptions = RecordingScripts::LogCapture::Messages(kLogTypeException);
    // Has to stop the test here, since front() on an empty vector is undefined.
    ASSERT_FALSE(exceptions.empty());
    EXPECT_NE(exceptions.front().find(cSection::kNoSectionsToSpawn), std::string::npos) << exceptions.front();
    EXPECT_EQ(later->m_LoadingProgress, cSection::IN_GAME_START) << "the frame went on";
}

TEST_F(SectionsTest, GemColoursFollowTheDifficultyOverTheRun)
{
    enum
    {
        // Plain ints, so the expected colours compare directly with the pool indices PoolOf
        // returns.
        W = static_cast<int>(eGemType::WHITE),
        B = static_cast<int>(eGemType::BLUE),
        R = static_cast<int>(eGemType::RED)
    };
    struct Case
    {
        int32_t level;
        std::vector<int> colours;
    };
    // The colour depends on how many gems came before. At levels 3 and 4, counts 0, 3 and 6 give
    // red. From level 5 on the pattern has a length of four: counts 0 and 4 are blue, 1 and 5 red,
    // the rest white. Levels 2, 4 and 9 show that a threshold holds until the next one.
    const Case cases[] = {
        {1, {W, W, W, W, W, W, W, W}},
        {2, {W, W, W, W, W, W, W, W}},
        {3, {R, W, W, R, W, W, R, W}},
        {4, {R, W, W, R, W, W, R, W}},
        {5, {B, R, W, W, B, R, W, W}},
        {9, {B, R, W, W, B, R, W, W}},
    };
    cSection* section = MakeSection(1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        m_Game->m_DifficultyLevel = c.level;
        // Each case starts the pattern from its first gem; without this the colours would carry on
        // from where the previous level stopped.
        m_Sections->m_GemsPlaced = 0;
        std::vector<int> colours;
        for (size_t i = 0; i < c.colours.size(); ++i)
            colours.push_back(PoolOf(section->GetSetObjectToPlace(OBJECT_GEM)));
        EXPECT_EQ(colours, c.colours);
        // White gems count too, otherwise the coloured ones would not come at fixed distances.
        EXPECT_EQ(m_Sections->m_GemsPlaced, static_cast<int32_t>(c.colours.size()));
    }
    // The count runs over the run, not per section.
    m_Game->m_DifficultyLevel = 3;
    // The third gem of the run is white (count 2) and the fourth red (count 3), although they are
    // this section's first two. The count therefore has to live in the sections manager and not in
    // the section.
    m_Sections->m_GemsPlaced = 2;
    cSection* other = MakeSection(5);
    EXPECT_EQ(PoolOf(other->GetSetObjectToPlace(OBJECT_GEM)), static_cast<int>(eGemType::WHITE));
    EXPECT_EQ(PoolOf(other->GetSetObjectToPlace(OBJECT_GEM)), static_cast<int>(eGemType::RED));
}

// Follows one set from the draw to the reset. Obstacles are placed as their turn comes, while gems
// are only noted and placed in a later stage, so the two kinds are counted in separate lists.
TEST_F(SectionsTest, SetItemsComeOnePerFrameButNotOnTheFirstTwoSections)
{
    // Four items in a mixed order, a jump, two gems and a lane blocker, with different positions
    // so that each can be recognised once it is placed.
    EnterItem("Section01_07", OBJECT_JUMP_1, {0.0f, 0.0f, 5.0f});
    EnterItem("Section01_07", OBJECT_GEM, {1.0f, 0.0f, 2.0f});
    EnterItem("Section01_07", OBJECT_GEM, {2.0f, 0.0f, 3.0f});
    EnterItem("Section01_07", OBJECT_LANE_BLOCKER, {-2.0f, 0.0f, 0.0f});
    m_Game->m_DifficultyLevel = 1;

    // The two values below the limit of 2. The set's name is still recorded for these sections,
    // which shows that the draw happens and only the filling is left out.
    for (int32_t before : {0, 1})
    {
        SCOPED_TRACE(before);
        cSection* early = MakeSection(1);
        Place(early, before);
        ASSERT_TRUE(FramesUntil(early, cSection::IN_GAME_GEMS));
        EXPECT_EQ(early->m_ObjectsPooled->m_Size, 0);
        EXPECT_EQ(early->m_Gems->m_Size, 0);
        EXPECT_EQ(SectionsTestText(early->m_CurrentSectionSet), "Section01_07");
    }

    cSection* section = MakeSection(1);
    // 2 is the lowest count at which a section is filled.
    Place(section, 2);
    ASSERT_TRUE(FramesUntil(section, cSection::IN_GAME_OBSTACLES));
    // Reaching the obstacle stage draws nothing yet: the draw belongs to the first frame spent in
    // that stage.
    EXPECT_EQ(SectionsTestText(section->m_CurrentSectionSet), "");
    Frame(); // the set is drawn and its first item placed
    EXPECT_EQ(SectionsTestText(section->m_CurrentSectionSet), "Section01_07");
    EXPECT_EQ(SectionsTestText(section->m_CurrentSectionSetNumber), "07");
    ASSERT_EQ(section->m_ObjectsPooled->m_Size, 1);
    OrvexEngine::GameObject* jump = SectionsTestAt(section->m_ObjectsPooled, 0);
    EXPECT_TRUE(jump->get_activeSelf());
    EXPECT_TRUE(jump->get_transform()->get_parent() == section->m_SectionSets->get_transform());
    EXPECT_NEAR(jump->get_transform()->get_localPosition().z, 5.0f, 1e-4f);
    EXPECT_NEAR(jump->get_transform()->get_localEulerAngles().y, 180.0f, 1e-3f) << "turned half round";
    // The second item is the gem at x 1: it goes into the gem list, and nothing is taken from a
    // pool for it.
    Frame();
    EXPECT_EQ(section->m_Gems->m_Size, 1) << "a gem is only recorded";
    Frame();
    // Two frames for the second gem and the lane blocker. The pooled objects are then the jump and
    // the blocker, two of the four items.
    Frame();
    EXPECT_EQ(section->m_ObjectsPooled->m_Size, 2);
    EXPECT_EQ(section->m_Gems->m_Size, 2);
    // Finding no item left takes a frame of its own, and that frame moves the section on.
    Frame();
    EXPECT_EQ(section->m_LoadingProgress, cSection::IN_GAME_GEMS);

    // Gems wait for the runner to come near, then come one per frame from the end of the list.
    Frame(3);
    // Three idle frames change nothing, so the gem stage really waits for the flag set below and
    // does not just take longer.
    EXPECT_EQ(section->m_ObjectsPooled->m_Size, 2);
    section->m_bPlaceCollectionSets = true;
    Frame();
    ASSERT_EQ(section->m_ObjectsPooled->m_Size, 3);
    // The gem at x 2 was recorded last and is placed first. Taking gems from the end means the one
    // at x 1 follows in the next frame.
    EXPECT_NEAR(SectionsTestAt(section->m_ObjectsPooled, 2)->get_transform()->get_localPosition().x, 2.0f, 1e-4f);
    Frame();
    ASSERT_EQ(section->m_ObjectsPooled->m_Size, 4);
    EXPECT_NEAR(SectionsTestAt(section->m_ObjectsPooled, 3)->get_transform()->get_localPosition().x, 1.0f, 1e-4f);
    Frame();
    EXPECT_EQ(section->m_LoadingProgress, cSection::ALL_COMPLETE);

    // The reset gives the pool objects back and parks the section.
    section->ResetSection();
    EXPECT_EQ(section->m_ObjectsPooled->m_Size, 0);
    EXPECT_EQ(section->m_Gems->m_Size, 0);
    EXPECT_FALSE(jump->get_activeSelf());
    EXPECT_TRUE(jump->get_transform()->get_parent() == m_Pools->get_transform());
    EXPECT_EQ(section->m_LoadingProgress, cSection::PRE_GAME_COMPLETE);
    EXPECT_NEAR(section->get_transform()->get_position().y, -500.0f, 1e-3f);
    EXPECT_FALSE(section->get_gameObject()->get_activeSelf());
    // A straight section has its slot 0 open again for a successor, and -1 means that no
    // successor's number has been drawn.
    EXPECT_TRUE((*section->m_bNextSection)[0]);
    EXPECT_EQ(section->m_NextSectionNumber, -1);
}

// Guards the set list, which sections share: a section that is reset halfway has to let go of the
// items it was working through without emptying the set they came from.
TEST_F(SectionsTest, ASectionResetWhileFillingItselfLeavesTheSetListsItems)
{
    for (int i = 0; i < 3; ++i)
        EnterItem("Section01_03", OBJECT_JUMP_2, {0.0f, 0.0f, static_cast<float>(i)});
    m_Game->m_DifficultyLevel = 1;
    // The path to the entered set: index 1 for section number 1, index 0 for the first straight
    // after a turn, then the first set in its list.
    cSectionSet* set = SectionsTestAt(
        (*(*m_SetManager->m_SectionSets->m_SectionNumbers)[1]->m_SectionAfterTurn)[0]->m_SectionSets, 0);
    ASSERT_EQ(set->GetNumItemsInSet(), 3);

    // A junction's branch not taken is reset at once, maybe half filled.
    cSection* branch = MakeSection(1);
    Place(branch, 5);
    ASSERT_TRUE(FramesUntil(branch, cSection::IN_GAME_OBSTACLES));
    // A single frame places one of the three items, so the reset below meets a section that still
    // has two to go.
    Frame();
    ASSERT_EQ(branch->m_ObjectsPooled->m_Size, 1);
    branch->ResetSection();
    // The section drops its reference to the items; clearing the list instead would leave the next
    // section with an empty set.
    EXPECT_EQ(branch->m_SetItemsToCreate, nullptr);
    EXPECT_EQ(set->GetNumItemsInSet(), 3) << "the set list keeps its items";

    cSection* next = MakeSection(1);
    Place(next, 6);
    ASSERT_TRUE(FramesUntil(next, cSection::IN_GAME_GEMS));
    EXPECT_EQ(next->m_ObjectsPooled->m_Size, 3) << "the set is placed whole again";
}

// Each case after the first changes one condition, so a failure points at that condition. The
// tutorial is the exception among them: it does not refuse the gadget but decides which one comes.
TEST_F(SectionsTest, AGadgetSlotGetsAPickupOnlyWhenNothingForbidsIt)
{
    EnterItem("Section01_01", OBJECT_GADGET, {0.0f, 2.0f, 4.0f});
    m_Game->m_DifficultyLevel = 1;
    struct Case
    {
        const char* what;
        bool airDrop;
        bool jetpack;
        bool noObstacles;
        bool noObstaclesUntilTurn;
        bool tutorial;
        bool placed;
    };
    const Case cases[] = {
        {"nothing forbids it", false, false, false, false, false, true},
        {"an air-drop start", true, false, false, false, false, false},
        {"the jetpack running", false, true, false, false, false, false},
        {"a section without obstacles", false, false, true, false, false, false},
        {"until the next turn after the base", false, false, false, true, false, false},
        {"the tutorial places slow motion", false, false, false, false, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Game->m_bStartInAirDrop = c.airDrop;
        m_Boosts->m_ActiveBoost = c.jetpack ? BoostTests::RunningGadget(BOOST_JETPACK) : nullptr;
        m_Tutorial->m_bTutorialSectionPlacement = c.tutorial;
        // Set again for each case: a placed gadget raises this to 700, and the cases after it
        // would then be refused for the distance and not for the condition they are meant to
        // check.
        m_Game->m_fNextGadgetPossibleIn = 0.0f;
        m_Game->m_iMysteryBoxRunCount = 1; // no briefcase either
        cSection* section = MakeSection(1);
        Place(section, 3);
        section->m_bNoObstacles = c.noObstacles;
        section->m_NoObstaclesUntilNextTurn = c.noObstaclesUntilTurn;
        // Choosing the set takes a value from the generator even when there is one set to choose
        // from, and also when the gadget is refused later, so the predictor is stepped in each
        // case.
        const uint32_t drawn = m_Predictor.Get(); // the set's draw (one set: index 0)
        (void)drawn;
        ASSERT_TRUE(FramesUntil(section, cSection::IN_GAME_GEMS));
        // Despite its prefix the member is a reference to the placed pickup and not a flag: as a
        // bool it says whether there is one, and Get() gives the pickup.
        EXPECT_EQ(static_cast<bool>(section->m_bBoostOnThisSection), c.placed);
        if (c.placed)
        {
            // The pickup's draw comes right after the set's. In the tutorial case the result is
            // slow motion whatever the predictor says.
            const uint32_t pick = m_Predictor.Get() % BOOST_COUNT;
            const int32_t expected = c.tutorial ? BOOST_SLOMO : static_cast<int32_t>(pick);
            EXPECT_EQ(section->m_bBoostOnThisSection.Get(), (*m_Boosts->m_Pickups)[expected]);
            // Taken before the reset, because the section gives the pickup back there and the
            // checks afterwards still need to reach it.
            Ref<OrvexEngine::Transform> pickup = section->m_bBoostOnThisSection->get_transform();
            EXPECT_TRUE(pickup->get_parent() == section->m_SectionSets->get_transform());
            // Entered at y 2 and lowered by the tweakable's 1.
            EXPECT_NEAR(pickup->get_localPosition().y, 1.0f, 1e-4f) << "lowered by the gadget height";
            EXPECT_EQ(m_Game->m_fNextGadgetPossibleIn, 700.0f);
            section->ResetSection();
            EXPECT_FALSE(pickup->get_gameObject()->get_activeSelf());
            // Pickups go back under the boosts manager, unlike obstacles and gems, whose parent
            // after a reset is the pool manager.
            EXPECT_TRUE(pickup->get_parent() == m_Boosts->get_transform());
        }
        EXPECT_FALSE(section->m_bDailychallengeLetterOnThisSection) << "no daily challenge: no letter";
    }
}

TEST_F(SectionsTest, TheBriefcaseTakesAGadgetSlotWhenNoGadgetMayComeYet)
{
    EnterItem("Section01_01", OBJECT_GADGET, {0.0f, 2.0f, 4.0f});
    m_Game->m_DifficultyLevel = 1;
    // A distance still to go rules out the gadget; the two zeros below remove both waits of the
    // briefcase, so the same slot can go to it.
    m_Game->m_fNextGadgetPossibleIn = 50.0f;
    m_Game->m_iMysteryBoxRunCount = 0;
    m_Game->m_fNextMysteryBoxPossibleIn = 0.0f;
    cSection* section = MakeSection(1);
    Place(section, 3);
    ASSERT_TRUE(FramesUntil(section, cSection::IN_GAME_GEMS));
    EXPECT_FALSE(section->m_bBoostOnThisSection);
    EXPECT_TRUE(section->m_bMysteryBoxOnThisSection);
    // Placing the briefcase restarts the run wait, and this is what keeps the next section, with
    // the same set, from getting another one.
    EXPECT_EQ(m_Game->m_iMysteryBoxRunCount, cTweakables::m_MysteryBoxSpawnedRunWait);

    cSection* next = MakeSection(1);
    Place(next, 4);
    ASSERT_TRUE(FramesUntil(next, cSection::IN_GAME_GEMS));
    EXPECT_FALSE(next->m_bMysteryBoxOnThisSection) << "one briefcase per run wait";
}

// Walks an unprepared section through the mesh, light and effect stages a frame at a time, so a
// change in how much work one frame does breaks the counts here.
TEST_F(SectionsTest, PreparingTakesOneItemPerFrame)
{
    cGameInit* init = Add<cGameInit>(m_Ui->Native("Init"));
    // The loading progress is reported through this static; TearDown clears it again.
    cGameInit::m_Instance = init;
    cSection* section = MakeSection(4, TYPE_STRAIGHT, eEnvironment::TOWN);
    ::GameObject& object = m_Ui->NativeOf(section).GetGameObject();
    ::GameObject& meshes = m_Ui->Native("Meshes", &object);
    std::vector<::GameObject*> renderers;
    // Both get a renderer, but a mesh loader is added below for "Wall" alone, so the first frame
    // shows a mesh without a loader and the second one with it.
    for (const char* name : {"Road", "Wall"})
    {
        ::GameObject* mesh = CreateGameObject(name, 1, 0, "Transform", "MeshFilter", "MeshRenderer", nullptr);
        renderers.push_back(mesh);
        m_Made.push_back(mesh->GetInstanceID());
        mesh->GetTransform().SetParent(&meshes.GetTransform());
    }
    ::GameObject& lights = m_Ui->Native("Lights", &object);
    ::GameObject* lamp = CreateGameObject("Lamp", 1, 0, "Transform", "Light", nullptr);
    m_Made.push_back(lamp->GetInstanceID());
    lamp->GetTransform().SetParent(&lights.GetTransform());
    // A child without a light still costs a frame but is not listed: two frames in the light stage
    // leave one entry.
    m_Ui->Native("Not a light", &lights);
    ::GameObject& effects = m_Ui->Native("Effects", &object);
    cSectionEffect* sparkle = Add<cSectionEffect>(m_Ui->Native("Sparkle", &effects));
    cSectionEffect* manual = Add<cSectionEffect>(m_Ui->Native("Manual", &effects));
    // A manual effect is switched off with the others but not listed.
    manual->m_EffectType = TYPE_MANUAL;
    section->m_SectionMeshes = UiEventTest::UiWorld::Wrap(meshes);
    section->m_SectionLights = UiEventTest::UiWorld::Wrap(lights);
    section->m_SectionEffects = UiEventTest::UiWorld::Wrap(effects);
    auto* loader = static_cast<cNewMeshLoader*>(Managed::ObjectNewConstructed(Managed::ClassOf<cNewMeshLoader>()));
    // The loader is matched to its mesh by object name.
    loader->m_ObjectName = Managed::StringNew("Wall");
    Managed::ListAdd(section->m_AsyncMeshesList, &loader);
    // The ID counter is static and shared by the sections, so it may have moved on already; the
    // checks compare against the value read here and not against a fixed number.
    const int32_t firstID = cSection::m_AsyncMeshesUniqueID;

    // Start, then one frame per mesh, light and effect, each stage's end its own frame.
    Frame();
    EXPECT_EQ(section->m_LoadingProgress, cSection::PRE_GAME_MESH);
    Frame();
    EXPECT_EQ(section->m_SectionRenderers->m_Size, 1);
    EXPECT_EQ(loader->m_MeshFilterReference.Get(), nullptr) << "Road has no loader";
    Frame();
    EXPECT_EQ(section->m_SectionRenderers->m_Size, 2);
    EXPECT_EQ(loader->m_UniqueID, firstID);
    EXPECT_EQ(cSection::m_AsyncMeshesUniqueID, firstID + 1);
    EXPECT_TRUE(loader->m_MeshFilterReference);
    // Each of the three stages adds 0.03: the value reads 0.03 after the meshes, 0.06 after the
    // lights and 0.09 after the effects.
    EXPECT_NEAR(init->m_fLoadingProgress, 0.03f, 1e-6f);
    Frame();
    EXPECT_EQ(section->m_LoadingProgress, cSection::PRE_GAME_LIGHTS);
    Frame(2);
    EXPECT_EQ(section->m_LightsList->m_Size, 1);
    // The lamp was created without any script, so finding one proves that it was added by the
    // light stage.
    EXPECT_NE(lamp->QueryComponent<::MonoBehaviour>(), nullptr) << "the light got its switch";
    Frame();
    EXPECT_EQ(section->m_LoadingProgress, cSection::PRE_GAME_EFFECTS);
    EXPECT_NEAR(init->m_fLoadingProgress, 0.06f, 1e-6f);
    Frame(); // no descriptions: the found effects
    EXPECT_TRUE(section->m_bEffectsPlaced);
    ASSERT_EQ(section->m_EffectsList->m_Size, 1);
    EXPECT_EQ(SectionsTestAt(section->m_EffectsList, 0), sparkle->get_gameObject().Get());
    EXPECT_FALSE(sparkle->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(manual->get_gameObject()->get_activeSelf());
    Frame();
    EXPECT_EQ(section->m_LoadingProgress, cSection::PRE_GAME_COMPLETE);
    EXPECT_FALSE(section->get_gameObject()->get_activeSelf()) << "parked until placed";
    EXPECT_NEAR(init->m_fLoadingProgress, 0.09f, 1e-6f);

    // Placed: the lightmap slot of its environment on every renderer, then the obstacles.
    section->get_gameObject()->SetActive(true);
    // Place() is not needed here: the section has reached the end of its preparing by itself, and
    // the flag alone lets it go on.
    section->m_bSectionPlaced = true;
    Frame(3);
    EXPECT_EQ(section->m_LoadingProgress, cSection::IN_GAME_OBSTACLES);
    for (::GameObject* mesh : renderers)
        EXPECT_EQ(mesh->QueryComponent<::Renderer>()->GetLightmapIndexRaw(0), 2) << "the town's slot";
    // One request for two meshes, since a single mesh has a loader.
    EXPECT_EQ(m_Sections->m_MeshesManager->m_RequestAssetCalls, 1);
}

// Runs the same section in both modes, so the second pass shows that what is missing in the first
// is left out because of the quality and not for another reason.
TEST_F(SectionsTest, LowQualityLeavesTheLightsOffAndTheExpensiveEffectsOut)
{
    for (bool lowQuality : {true, false})
    {
        SCOPED_TRACE(lowQuality);
        m_Game->m_bLowQuality = lowQuality;
        cSection* section = MakeSection(5);
        ::GameObject& object = m_Ui->NativeOf(section).GetGameObject();
        ::GameObject& lights = m_Ui->Native("Lights", &object);
        ::GameObject* lamp = CreateGameObject("Lamp", 1, 0, "Transform", "Light", nullptr);
        m_Made.push_back(lamp->GetInstanceID());
        lamp->GetTransform().SetParent(&lights.GetTransform());
        // Switched off beforehand, so an active lamp at the end can only come from the section.
        UiEventTest::UiWorld::Wrap(*lamp)->SetActive(false);
        section->m_SectionLights = UiEventTest::UiWorld::Wrap(lights);
        section->m_SectionSets = nullptr; // no set: complete once the lightmap is set
        ASSERT_TRUE(FramesUntil(section, cSection::PRE_GAME_COMPLETE));
        EXPECT_EQ(section->m_LightsList->m_Size, lowQuality ? 0 : 1);
        section->get_gameObject()->SetActive(true);
        Place(section, 0);
        ASSERT_TRUE(FramesUntil(section, cSection::ALL_COMPLETE));
        EXPECT_EQ(section->m_ObjectCreationIterator, -1);
        EXPECT_EQ(UiEventTest::UiWorld::Wrap(*lamp)->get_activeSelf(), !lowQuality) << "switched on among the first";

        OrvexEngine::GameObject* cheap = UiEventTest::UiWorld::Wrap(m_Ui->Native("Dust", nullptr, false));
        OrvexEngine::GameObject* expensive = UiEventTest::UiWorld::Wrap(m_Ui->Native("Smoke", nullptr, false));
        expensive->set_tag(Managed::StringNew("EFFECT_EXPENSIVE"));
        // The two effects go into different lists. The activation treats both the same, but the
        // obstacle list is emptied by it.
        section->AddEffect(cheap);
        section->AddObstacleEffect(expensive);
        // With no section placed before it this call does nothing. It must not use up the one
        // activation per placement either, or the call below with 3 sections before it would
        // switch nothing on.
        section->ActivateSectionEffects();
        EXPECT_FALSE(cheap->get_activeSelf()) << "never on the run's first section";
        section->m_SectionsPlacedBefore = 3;
        section->ActivateSectionEffects();
        EXPECT_TRUE(cheap->get_activeSelf());
        EXPECT_EQ(expensive->get_activeSelf(), !lowQuality);
        EXPECT_EQ(section->m_EffectsListObstacles->m_Size, 0);
        EXPECT_TRUE(section->m_bEffectsActivated);
        // Switched off by hand, because a repeated activation could not be noticed on an effect
        // that is still on.
        cheap->SetActive(false);
        section->ActivateSectionEffects();
        EXPECT_FALSE(cheap->get_activeSelf()) << "once per placement";
    }
}

TEST_F(SectionsTest, ASectionOffTheTrackKeepsItsDefaultsAndDoesNothing)
{
    cSection* loose = MakeSection(2);
    // Cleared before the first frame, so Start already runs without a manager.
    loose->m_SectionManager = nullptr;
    RecordingScripts::LogCapture::Clear();
    Frame(3);
    EXPECT_TRUE(RecordingScripts::LogCapture::Messages(kLogTypeException).empty());
    // The default list still holds 2, the section's own number, which the successor rule would
    // have taken out.
    EXPECT_EQ(SectionsTestItems(loose->m_NextSectionsAllowed),
              (std::vector<int32_t>{1, 2, 4, 5, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(loose->m_LaneBlocked, eLaneBlocked::LEFT_AND_MIDDLE) << "its lanes still follow its number";
    EXPECT_EQ(loose->m_LoadingProgress, cSection::START);
}

// Effects can also be described by name, tag and local placement instead of being present as
// children. Each description is looked up in the resources and copied under the effects node, and
// the finished copies are then collected like effects that were there from the start.
TEST_F(SectionsTest, EffectDescriptionsBecomeEffectsFromTheResources)
{
    // "Effects/Dust" and "Effects/Smoke" in the resources, each a prefab with its effect marker.
    constexpr int kResourceManagerIndex = 12;
    ::GameObject* dust = CreateGameObject("Dust", 1, 0, "Transform", nullptr);
    ::GameObject* smoke = CreateGameObject("Smoke", 1, 0, "Transform", nullptr);
    for (::GameObject* prefab : {dust, smoke})
    {
        m_Made.push_back(prefab->GetInstanceID());
        // The marker is what the collecting step looks for; a copy without it would not end up in
        // the effects list.
        Add<cSectionEffect>(*prefab);
    }
    // A count of two, a path and an object reference for each, and a zero count for what follows.
    // The paths are stored in lower case while the descriptions say "Dust" and "Smoke", so the
    // lookup cannot depend on case.
    StoredBytes bytes(false);
    bytes.U32(2);
    bytes.Text("effects/dust").Reference(dust->GetInstanceID(), 0);
    bytes.Text("effects/smoke").Reference(smoke->GetInstanceID(), 0);
    bytes.U32(0);
    auto* resources =
        static_cast<ResourceManager*>(ProduceObject(ResourceManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ReadStoredBytes(*resources, bytes.Get(), false);
    ::Object* previous = ManagerPtrByIndex(kResourceManagerIndex);
    // Takes the place of the world's resource manager; the old one is kept so that it can be put
    // back at the end.
    SetManagerPtrByIndex(kResourceManagerIndex, resources);
    RegisterResourcesInternalCalls();

    auto describe = [](cSection* section, const char* name, const char* tag, OrvexEngine::Vector3 position,
                       OrvexEngine::Vector3 rotation) {
        auto* entry =
            static_cast<cSectionDescription*>(Managed::ObjectNewConstructed(Managed::ClassOf<cSectionDescription>()));
        entry->name = Managed::StringNew(name);
        entry->tag = Managed::StringNew(tag);
        entry->localPosition = position;
        entry->localRotation = rotation;
        Managed::ListAdd(section->m_SectionDescriptionEffects, &entry);
    };
    for (bool lowQuality : {true, false})
    {
        SCOPED_TRACE(lowQuality);
        m_Game->m_bLowQuality = lowQuality;
        cSection* section = MakeSection(9);
        ::GameObject& effects = m_Ui->Native("Effects", &m_Ui->NativeOf(section).GetGameObject());
        section->m_SectionEffects = UiEventTest::UiWorld::Wrap(effects);
        // The name is cut at "#", so "Dust#2" loads "Dust". The position and rotation are unusual
        // enough to show that they reach the copy.
        describe(section, "Dust#2", "Untagged", {1.0f, 2.0f, 3.0f}, {0.0f, 90.0f, 0.0f});
        // The tag in the description, not one on the prefab, marks this effect as expensive, so it
        // is left out in low quality.
        describe(section, "Smoke", "EFFECT_EXPENSIVE", {0.0f, 0.0f, -4.0f}, {0.0f, 0.0f, 0.0f});
        describe(section, "Fog", "Untagged", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}); // not in the resources
        describe(section, "#Dust", "Untagged", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}); // "#" first: not cut
        ASSERT_TRUE(FramesUntil(section, cSection::PRE_GAME_EFFECTS));
        Frame(4); // one description per frame
        Ref<OrvexEngine::Transform> node = section->m_SectionEffects->get_transform();
        // Of the four descriptions, "Fog" and "#Dust" find nothing in either mode. "Dust" is left
        // in low quality, and "Smoke" joins it in the other. A missing resource costs its frame
        // but does not stop the ones after it.
        ASSERT_EQ(node->get_childCount(), lowQuality ? 1 : 2);
        Ref<OrvexEngine::Transform> made = node->GetChild(0);
        EXPECT_NEAR(made->get_localPosition().z, 3.0f, 1e-4f);
        EXPECT_NEAR(made->get_localEulerAngles().y, 90.0f, 1e-3f);
        EXPECT_FALSE(section->m_bEffectsPlaced);
        Frame(); // the made effects are collected and switched off
        EXPECT_TRUE(section->m_bEffectsPlaced);
        EXPECT_EQ(section->m_EffectsList->m_Size, lowQuality ? 1 : 2);
        EXPECT_FALSE(made->get_gameObject()->get_activeSelf());
    }
    SetManagerPtrByIndex(kResourceManagerIndex, previous);
    DestroySingleObject(resources);
}

// The type is looked at as well as the number and environment: 1 blocks the left lane as a
// straight but the middle as a turn both ways, and 7 blocks two lanes in the base and none in the
// town.
TEST_F(SectionsTest, LanesAndTurnsFollowTheSectionNumber)
{
    struct Case
    {
        int32_t number;
        eSectionType type;
        eEnvironment environment;
        eLaneBlocked blocked;
        bool leftTurn;
        bool rightTurn;
    };
    // In the jungle, town and snow, a straight with its left side blocked allows no left turn
    // next, and one with its right side blocked no right turn; a blocked middle forbids neither.
    // Turns and the base's straights keep both directions open even with a side blocked.
    const Case cases[] = {
        {1, TYPE_STRAIGHT, eEnvironment::JUNGLE, eLaneBlocked::LEFT, false, true},
        {10, TYPE_STRAIGHT, eEnvironment::JUNGLE, eLaneBlocked::LEFT_AND_MIDDLE, false, true},
        {12, TYPE_STRAIGHT, eEnvironment::TOWN, eLaneBlocked::RIGHT_AND_MIDDLE, true, false},
        {13, TYPE_STRAIGHT, eEnvironment::SNOW, eLaneBlocked::RIGHT, true, false},
        {11, TYPE_STRAIGHT, eEnvironment::JUNGLE, eLaneBlocked::MIDDLE, true, true},
        {17, TYPE_STRAIGHT, eEnvironment::JUNGLE, eLaneBlocked::NONE, true, true},
        {1, TYPE_TURN_BOTH, eEnvironment::JUNGLE, eLaneBlocked::MIDDLE, true, true},
        {3, TYPE_TURN_RIGHT, eEnvironment::JUNGLE, eLaneBlocked::LEFT_AND_MIDDLE, true, true},
        {2, TYPE_TURN_LEFT, eEnvironment::JUNGLE, eLaneBlocked::RIGHT_AND_MIDDLE, true, true},
        {7, TYPE_STRAIGHT, eEnvironment::BASE, eLaneBlocked::LEFT_AND_MIDDLE, true, true},
        {19, TYPE_STRAIGHT, eEnvironment::BASE, eLaneBlocked::RIGHT_AND_MIDDLE, true, true},
        {7, TYPE_STRAIGHT, eEnvironment::TOWN, eLaneBlocked::NONE, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.number) + " type " + std::to_string(c.type));
        cSection* section = MakeSection(c.number, c.type, c.environment);
        section->SetSectionBlockedLanes();
        EXPECT_EQ(section->m_LaneBlocked, c.blocked);
        // Index 0 stands for the left turn and 1 for the right.
        EXPECT_EQ((*section->m_bNextTurnAllowed)[0], c.leftTurn);
        EXPECT_EQ((*section->m_bNextTurnAllowed)[1], c.rightTurn);
    }
}

// The border flag marks a section that can still take a successor. A junction takes two, so its
// flag may not go with the first link, or the second branch would never be attached.
TEST_F(SectionsTest, ALinkFillsTheFirstOpenSlotAndAJunctionStaysOpenForItsSecondBranch)
{
    cSection* junction = MakeSection(1, TYPE_TURN_BOTH);
    // The reset derives the open slots from the type: a turn both ways opens 1 and 2 and closes 0,
    // the way straight on. It also switches the object off, so it has to be made active again.
    junction->ResetSection(); // open slots by type
    junction->get_gameObject()->SetActive(true);
    junction->m_bBorderSection = true;
    cSection* left = MakeSection(17);
    cSection* right = MakeSection(17);
    // The slot is not chosen by the caller: the first link goes to the lowest open slot, 1, and
    // the next one to 2, so the order of these calls decides which branch is which.
    junction->SetNextSectionLink(left);
    EXPECT_EQ((*junction->m_NextSectionLink)[1], left);
    EXPECT_TRUE(junction->m_bBorderSection);
    junction->SetNextSectionLink(right);
    EXPECT_EQ((*junction->m_NextSectionLink)[2], right);
    EXPECT_FALSE(junction->m_bBorderSection);

    // Set by hand, so the reset has a back reference to clear. Without that clearing, the branch
    // would keep following a section that has been parked for use elsewhere.
    left->m_PreviousSectionTransform = junction->get_transform();
    junction->ResetSection();
    EXPECT_FALSE(left->m_PreviousSectionTransform);
    // Links are dropped and the slots opened again together: a slot left closed would keep the
    // junction from taking a branch when it is next placed.
    EXPECT_EQ((*junction->m_NextSectionLink)[1], nullptr);
    EXPECT_TRUE((*junction->m_bNextSection)[1]);
    EXPECT_TRUE((*junction->m_bNextSection)[2]);
    EXPECT_FALSE((*junction->m_bNextSection)[0]);
}
} // namespace
