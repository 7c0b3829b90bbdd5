// The pools' loading and taking on prefabs the test makes: the copies of every kind over ten
// frames with the start-up progress, the low-quality prefabs, the oldest free copy first, what is
// not free, a pool that does not grow, and a prefab missing from the resources. The resources'
// load is a stand-in that hands out the test's prefabs by path.
#include "Game/UI/tests/UITestSupport.h"

#include "Game/Run/GameInit.h"
#include "Game/Run/GameManager.h"
#include "Game/World/PoolManager.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/TransformInternalCalls.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace UITest
{
namespace
{
// Runs the pool manager's loading on prefabs made by the test and checks what each pooler ends up
// holding. SetUp finds the internal call slot of the resources' load and swaps in PoolPrefabsLoad,
// which answers from the map kept here, so a test makes a prefab missing by erasing its path
// before StartLoading. StartLoading adds the pool manager, FramesUntilLoaded steps frames until
// its loaded flag is set, and copies are taken after that. TearDown has to put the former load
// back, because the slot outlives the fixture.
struct PoolPrefabsStandIn
{
    std::map<std::string, Managed::ObjectHeader*> prefabs; // by path
    std::vector<std::string> loads;
};
// A static inside a function, because the replacement load is a plain function and cannot reach
// the fixture. It lives on from test to test, so SetUp empties it before filling it.
PoolPrefabsStandIn& PoolPrefabs()
{
    static PoolPrefabsStandIn s_StandIn;
    return s_StandIn;
}
// Its parameters have to match the internal call it replaces: SetUp casts it to a general function
// pointer, so the compiler cannot check them. The type argument is ignored. An unknown path gives
// null, as a load from the resources does.
Managed::ObjectHeader* PoolPrefabsLoad(Managed::StringObject* path, Managed::ObjectHeader*)
{
    const std::string text = Managed::StringToUTF8(path);
    PoolPrefabs().loads.push_back(text);
    auto found = PoolPrefabs().prefabs.find(text);
    return found != PoolPrefabs().prefabs.end() ? found->second : nullptr;
}

// The order matters, because tests work out indices into it. The gems are 0 to 2; after them each
// obstacle kind has four entries, for jungle, town, snow and base. Kind k in environment e is at 3
// + 4 * k + e: the town's lane block is kind 7, so 3 + 28 + 1 = 32.
const char* const kPoolTestNormalPaths[] = {
    "Pickups/collectable_gem_white", "Pickups/collectable_gem_blue", "Pickups/collectable_gem_red",
    "ObstaclesPool/Falling_Tree_Slide_Alt", "ObstaclesPool/Truck", "ObstaclesPool/Cable_Car", "ObstaclesPool/Base_Door_Slide",
    "ObstaclesPool/Oil_Barrel_Single", "ObstaclesPool/bollards_single", "ObstaclesPool/snow_fence_single",
    "ObstaclesPool/Laser_Emitter_Single", "ObstaclesPool/Oil_Barrel_Double", "ObstaclesPool/bollards_double",
    "ObstaclesPool/snow_fence_double", "ObstaclesPool/Laser_Emitter_Double", "ObstaclesPool/Oil_Barrel_Triple",
    "ObstaclesPool/bollards_triple", "ObstaclesPool/snow_fence_triple", "ObstaclesPool/Laser_Emitter_Triple",
    "ObstaclesPool/Obstacle_jump_slide_sign_jungle", "ObstaclesPool/Obstacle_jump_slide_sign_town",
    "ObstaclesPool/Obstacle_jump_slide_sign_snow", "ObstaclesPool/Obstacle_jump_slide_sign_base",
    "ObstaclesPool/Obstacle_slide_sign_jungle", "ObstaclesPool/Obstacle_slide_sign_town",
    "ObstaclesPool/Obstacle_slide_sign_snow", "ObstaclesPool/Obstacle_slide_sign_base",
    "ObstaclesPool/Destructible_crate_jungle", "ObstaclesPool/Destructible_crate_town",
    "ObstaclesPool/Destructible_crate_snow", "ObstaclesPool/Destructible_crate_base",
    "ObstaclesPool/Obstacle_lane_block_jungle", "ObstaclesPool/Obstacle_lane_block_town",
    "ObstaclesPool/Obstacle_lane_block_snow", "ObstaclesPool/Obstacle_lane_block_base"};
// Gems at 0 to 2, jump-and-slide signs at 3 to 6, slide signs at 7 to 10. The other kinds have no
// low-quality path.
const char* const kPoolTestLowResPaths[] = {
    "Pickups/collectable_gem_lowres", "Pickups/collectable_gem_lowres_blue", "Pickups/collectable_gem_lowres_red",
    "ObstaclesPool/Obstacle_jump_slide_sign_jungle_low_res", "ObstaclesPool/Obstacle_jump_slide_sign_town_low_res",
    "ObstaclesPool/Obstacle_jump_slide_sign_snow_low_res", "ObstaclesPool/Obstacle_jump_slide_sign_base_low_res",
    "ObstaclesPool/Obstacle_slide_sign_jungle_low_res", "ObstaclesPool/Obstacle_slide_sign_town_low_res",
    "ObstaclesPool/Obstacle_slide_sign_snow_low_res", "ObstaclesPool/Obstacle_slide_sign_base_low_res"};

class PoolLoadingTest : public UIPageTest
{
protected:
    void SetUp() override
    {
        UIPageTest::SetUp();
        RegisterObjectInternalCalls();
        RegisterGameObjectInternalCalls();
        RegisterBehaviourInternalCalls();
        RegisterTransformInternalCalls();
        RegisterDebugInternalCalls();
        PoolPrefabs() = {};
        InternalCallSlotBase* slot = InternalCallSlotBase::First();
        // Slots form a linked list and are matched by their full managed signature, so the text
        // has to be exact. If none matches, the assertion below ends SetUp with m_LoadSlot still
        // null, and TearDown then has nothing to restore.
        while (slot != nullptr && std::strcmp(slot->GetText(), "OrvexEngine.Resources::Load(System.String,System.Type)") != 0)
            slot = slot->Next();
        ASSERT_NE(slot, nullptr);
        m_LoadSlot = slot;
        // Exchange gives back the function that was installed, and TearDown puts that one in
        // again.
        m_Load = slot->Exchange(reinterpret_cast<InternalCallFunction>(&PoolPrefabsLoad));
        // The prefabs sit outside the pools, inactive as assets are.
        m_Prefabs = &Made("Prefabs");
        for (const char* const* paths : {kPoolTestNormalPaths, kPoolTestLowResPaths})
        {
            // Inside the loop `paths` is a bare pointer without a length, so the size (35 or 11)
            // has to come from the array it points to.
            const size_t count = paths == kPoolTestNormalPaths ? std::size(kPoolTestNormalPaths) : std::size(kPoolTestLowResPaths);
            for (size_t i = 0; i < count; ++i)
            {
                ::GameObject& prefab = Made(paths[i], m_Prefabs);
                // The object's name is its whole path, which is how SourceName can tell later
                // which prefab a pooler was given.
                PoolPrefabs().prefabs[paths[i]] = ScriptingWrapperFor(&prefab);
            }
        }
        m_Prefabs->Deactivate();
    }
    void TearDown() override
    {
        // StartLoading may have set this by hand. It is cleared before the base TearDown, so it
        // cannot go on pointing at a component of a finished test.
        cGameManager::s_Instance = nullptr;
        if (m_LoadSlot != nullptr)
            m_LoadSlot->Exchange(m_Load);
        UIPageTest::TearDown();
    }

    // A start-up component (its Awake makes it the instance) and, with `lowQuality`, a game manager
    // in low quality; then the pool manager wakes.
    cPoolManager* StartLoading(bool withGameInit = true, bool lowQuality = false)
    {
        if (withGameInit)
        {
            m_Init = Add<cGameInit>(Made("Game Init"));
            // Starts the total from zero, so the tests read just what the loading adds.
            m_Init->m_fLoadingProgress = 0.0f;
            // Only the progress total is watched: its percentage display (without a label here) stays off.
            m_Init->set_enabled(false);
        }
        if (lowQuality)
        {
            // Under an inactive object: only its low-quality flag is read, its wake needs a run.
            ::GameObject& holder = Made("Run holder");
            holder.Deactivate();
            m_Game = Add<cGameManager>(Made("Game Manager", &holder));
            // Under an inactive parent the component's Awake does not run, so the instance is set
            // here by hand.
            cGameManager::s_Instance = m_Game;
            m_Game->m_bLowQuality = true;
        }
        m_PoolObject = &Made("Pool Manager");
        // Added last: loading begins inside this call and the progress can already read 1 when it
        // returns. The start-up component and the quality flag have to be in place by then.
        return Add<cPoolManager>(*m_PoolObject);
    }
    // Frames until the pools are filled (bounded: a loading that never ends fails the test).
    int FramesUntilLoaded(cPoolManager* pools)
    {
        // The step taken while the manager was added is not counted. That is why the tests see 8
        // with the start-up component and 9 without it, where the first frame just waits.
        int frames = 0;
        while (!pools->m_bPoolLoaded && frames < 30)
        {
            Frame();
            ++frames;
        }
        EXPECT_TRUE(pools->m_bPoolLoaded);
        return frames;
    }
    // The number of copies the pool has, taken ones included. It reads the list's size, since the
    // array behind a managed list can be longer.
    static int32_t Held(cObjectPooler* pool) { return pool->m_PooledObjects->m_Size; }
    // The list gives the address of the element, so the reference has to be read through it. The
    // index must be below Held.
    static OrvexEngine::GameObject* Copy(cObjectPooler* pool, int32_t index)
    {
        return *static_cast<OrvexEngine::GameObject**>(Managed::ListElementAddress(pool->m_PooledObjects, index));
    }
    // Empty when the pooler has no prefab, so a failed load shows up as a wrong name and not as a
    // null access.
    static std::string SourceName(cObjectPooler* pool)
    {
        return pool->m_SourceObject ? Utf8(pool->m_SourceObject->get_name()) : std::string();
    }
    // Gives a taken copy back as its users do: inactive, under the pool manager's object again.
    void GiveBack(OrvexEngine::GameObject* copy)
    {
        // Both steps are needed: a copy counts as free when it is inactive and also a child of the
        // pool's object.
        copy->SetActive(false);
        copy->get_transform()->set_parent(UiEventTest::UiWorld::Wrap(*m_PoolObject)->get_transform());
    }

    InternalCallSlotBase* m_LoadSlot = nullptr;
    InternalCallFunction m_Load = nullptr;
    ::GameObject* m_Prefabs = nullptr;
    ::GameObject* m_PoolObject = nullptr;
    // This and m_Game stay null unless StartLoading was asked to make them.
    cGameInit* m_Init = nullptr;
    cGameManager* m_Game = nullptr;
};

TEST_F(PoolLoadingTest, LoadingMakesEveryKindsCopiesOverTenFramesAddingEightToTheProgress)
{
    cPoolManager* pools = StartLoading();
    // The gem poolers and their prefabs in the first step; no copies in the same frame.
    EXPECT_FLOAT_EQ(m_Init->m_fLoadingProgress, 1.0f);
    EXPECT_EQ(Held((*pools->m_Gem)[0]), 0);
    EXPECT_EQ(FramesUntilLoaded(pools), 8);
    // The total rises from 1 to 8 during those eight frames, so it does not grow by one point in
    // each of them.
    EXPECT_FLOAT_EQ(m_Init->m_fLoadingProgress, 8.0f);
    Frame(2); // the coroutine's last step ends it
    EXPECT_FLOAT_EQ(m_Init->m_fLoadingProgress, 8.0f);

    // Three different sizes, so a gem colour put in the wrong slot would show in the counts.
    EXPECT_EQ(Held((*pools->m_Gem)[static_cast<int32_t>(eGemType::WHITE)]), 50);
    EXPECT_EQ(Held((*pools->m_Gem)[static_cast<int32_t>(eGemType::BLUE)]), 20);
    EXPECT_EQ(Held((*pools->m_Gem)[static_cast<int32_t>(eGemType::RED)]), 25);
    // The rows follow the order of kPoolTestNormalPaths after the gems, because `kind` is turned
    // into a path index below. Row 5 in environment 2 gives 3 + 20 + 2 = 25, the snow's slide
    // sign. Slide obstacles get one copy, the other kinds two.
    const std::pair<Managed::Array<cObjectPooler*>*, int32_t> kinds[] = {
        {pools->m_SlideObstace, 1},     {pools->m_JumpSingleLane, 2},       {pools->m_JumpDoubleLane, 2},
        {pools->m_JumpTripleLane, 2},   {pools->m_JumpAndSlideObstacle, 2}, {pools->m_SlideObstaceSign, 2},
        {pools->m_DestructibleCrate, 2}, {pools->m_LaneBlocker, 2}};
    int kind = 0;
    for (const auto& [array, copies] : kinds)
    {
        for (int32_t environment = 0; environment < 4; ++environment)
        {
            cObjectPooler* pool = (*array)[environment];
            ASSERT_NE(pool, nullptr) << kind << " " << environment;
            EXPECT_EQ(Held(pool), copies) << kind << " " << environment;
            EXPECT_EQ(SourceName(pool), kPoolTestNormalPaths[3 + 4 * kind + environment]);
            // Copies wait inactive under the pool manager's object.
            OrvexEngine::GameObject* copy = Copy(pool, 0);
            // Reads the copy's own flag, so an inactive parent could not make this pass by itself.
            EXPECT_FALSE(copy->get_activeSelf());
            EXPECT_EQ(copy->get_transform()->get_parent()->GetInstanceID(), pool->get_transform()->GetInstanceID());
        }
        ++kind;
    }
    // All poolers sit on the pool manager's object: 3 for the gems, 4 for each other kind.
    EXPECT_EQ(pools->get_gameObject()->GetComponents<cObjectPooler>()->m_Length, 3 + 8 * 4);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(PoolLoadingTest, WithoutTheStartUpComponentLoadingWaitsAFrameAndReportsNothing)
{
    cPoolManager* pools = StartLoading(false);
    // Not even the pooler exists yet, whereas with the start-up component the gem poolers are
    // there as soon as StartLoading returns.
    EXPECT_EQ((*pools->m_Gem)[0], nullptr) << "the first frame waits";
    EXPECT_EQ(FramesUntilLoaded(pools), 9);
    EXPECT_EQ(cGameInit::GetInstance(), nullptr);
}

TEST_F(PoolLoadingTest, LowQualityTakesTheLowResGemsAndSignsAndTheSameSlideObstacles)
{
    cPoolManager* pools = StartLoading(true, true);
    FramesUntilLoaded(pools);
    for (int32_t gem = 0; gem < 3; ++gem)
        EXPECT_EQ(SourceName((*pools->m_Gem)[gem]), kPoolTestLowResPaths[gem]);
    for (int32_t environment = 0; environment < 4; ++environment)
    {
        // The low-quality list has its own offsets: the snow's jump-and-slide sign is at 3 + 2 = 5
        // and its slide sign at 7 + 2 = 9. Slide obstacles and lane blockers have no entry there
        // and are checked against the normal list.
        EXPECT_EQ(SourceName((*pools->m_JumpAndSlideObstacle)[environment]), kPoolTestLowResPaths[3 + environment]);
        EXPECT_EQ(SourceName((*pools->m_SlideObstaceSign)[environment]), kPoolTestLowResPaths[7 + environment]);
        EXPECT_EQ(SourceName((*pools->m_SlideObstace)[environment]), kPoolTestNormalPaths[3 + environment]);
        EXPECT_EQ(SourceName((*pools->m_LaneBlocker)[environment]), kPoolTestNormalPaths[31 + environment]);
    }
}

TEST_F(PoolLoadingTest, AFreshWhitePoolAnswersFiftyWithItsCopiesThenGrowsAndReusesTheOldestGivenBack)
{
    cPoolManager* pools = StartLoading();
    FramesUntilLoaded(pools);
    cObjectPooler* white = (*pools->m_Gem)[static_cast<int32_t>(eGemType::WHITE)];
    std::vector<OrvexEngine::GameObject*> taken;
    for (int i = 0; i < 50; ++i)
    {
        taken.push_back(pools->GetGem(eGemType::WHITE));
        // Nothing is given back during this loop, so request number i has to answer with copy
        // number i.
        EXPECT_EQ(taken.back(), Copy(white, i)) << i;
        EXPECT_TRUE(taken.back()->get_activeSelf());
    }
    OrvexEngine::GameObject* grown = pools->GetGem(eGemType::WHITE);
    EXPECT_EQ(Held(white), 51);
    EXPECT_EQ(grown, Copy(white, 50));
    taken.push_back(grown);

    // Taken copies go under sections (activated there); two come back, the later one first.
    ::GameObject& section = Made("Section");
    // A reused copy arrives active, but a grown one may not, so the taker switches it on.
    grown->SetActive(true);
    for (OrvexEngine::GameObject* copy : taken)
        copy->get_transform()->set_parent(UiEventTest::UiWorld::Wrap(section)->get_transform());
    GiveBack(taken[30]);
    GiveBack(taken[7]);
    // A copy deactivated but still under its section is not free.
    taken[3]->SetActive(false);
    // Free at this point are 7 and 30. Copy 3 comes earlier in the list but has the wrong parent.
    // After two requests nothing is free, so the third makes the copy at index 51 and the pool
    // holds 52.
    EXPECT_EQ(pools->GetGem(eGemType::WHITE), taken[7]) << "the first free one in list order";
    EXPECT_EQ(pools->GetGem(eGemType::WHITE), taken[30]);
    EXPECT_EQ(pools->GetGem(eGemType::WHITE), Copy(white, 51)) << "the one under the section is passed over";
    EXPECT_EQ(Held(white), 52);
}

TEST_F(PoolLoadingTest, APoolThatDoesNotGrowAnswersNoneOnceAllAreTaken)
{
    cPoolManager* pools = StartLoading();
    FramesUntilLoaded(pools);
    cObjectPooler* crates = (*pools->m_DestructibleCrate)[static_cast<int32_t>(eEnvironment::SNOW)];
    // Set after loading, on the same pooler that the getter reaches through the array; the two
    // copies already made stay.
    crates->m_bWillGrow = false;
    OrvexEngine::GameObject* first = pools->GetDestructibleCrate(eEnvironment::SNOW);
    OrvexEngine::GameObject* second = pools->GetDestructibleCrate(eEnvironment::SNOW);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(pools->GetDestructibleCrate(eEnvironment::SNOW), nullptr);
    EXPECT_EQ(Held(crates), 2);
    GiveBack(first);
    // Running out is not final: once a copy is back, the next request gets it.
    EXPECT_EQ(pools->GetDestructibleCrate(eEnvironment::SNOW), first);
}

TEST_F(PoolLoadingTest, APrefabMissingFromTheResourcesIsNamedOnceAndLoadingGoesOn)
{
    // Both are erased before StartLoading, because the gem prefabs are already asked for inside
    // that call.
    PoolPrefabs().prefabs.erase("ObstaclesPool/Truck");
    PoolPrefabs().prefabs.erase("Pickups/collectable_gem_red");
    cPoolManager* pools = StartLoading();
    FramesUntilLoaded(pools);
    Frame(2);
    const std::vector<std::string> errors = Errors();
    // The errors come in loading order, gems before obstacles, and not in the order the paths were
    // erased.
    EXPECT_EQ(errors, (std::vector<std::string>{"Pool prefab missing from the resources: Pickups/collectable_gem_red",
                                                "Pool prefab missing from the resources: ObstaclesPool/Truck"}));
    cObjectPooler* trucks = (*pools->m_SlideObstace)[static_cast<int32_t>(eEnvironment::TOWN)];
    // The pooler itself is still made, with no copies in it. That is why the getters below answer
    // null; an empty array slot would make them throw.
    EXPECT_EQ(Held(trucks), 0);
    EXPECT_EQ(pools->GetSlideObstacle(eEnvironment::TOWN), nullptr) << "a pool without a prefab answers none";
    EXPECT_EQ(pools->GetGem(eGemType::RED), nullptr);
    // Snow comes after the town in its array, so this shows that the loading went on past the
    // failed prefab.
    EXPECT_EQ(Held((*pools->m_SlideObstace)[static_cast<int32_t>(eEnvironment::SNOW)]), 1);
    EXPECT_EQ(Held((*pools->m_Gem)[static_cast<int32_t>(eGemType::WHITE)]), 50);
    EXPECT_EQ(Errors().size(), 2u) << "nothing more is logged on the requests";
}
} // namespace
} // namespace UITest
