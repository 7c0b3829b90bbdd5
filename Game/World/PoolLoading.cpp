// The pool manager's loading: the poolers of every kind, their prefabs and their copies made over
// ten frames while the loading screen shows, each frame adding its share to the start-up progress.
#include "Game/World/PoolManager.h"

#include "Game/Run/GameInit.h"
#include "Game/Run/GameManager.h"
#include "Game/World/WorldEnums.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Resources.h"

#include <string>

namespace
{
constexpr int32_t kPoolLoadingEnvironments = cPoolManager::kNumEnvironmentPools;

// Resource paths by environment (JUNGLE, TOWN, SNOW, BASE); gems by eGemType (WHITE, BLUE, RED).
constexpr const char* kPoolLoadingGems[] = {"Pickups/collectable_gem_white", "Pickups/collectable_gem_blue",
                                            "Pickups/collectable_gem_red"};
// Full paths and not a suffix, because the "lowres" part comes before the colour:
// "collectable_gem_lowres_blue". The order must stay that of kPoolLoadingGems, as one index serves
// both tables.
constexpr const char* kPoolLoadingGemsLowRes[] = {"Pickups/collectable_gem_lowres", "Pickups/collectable_gem_lowres_blue",
                                                  "Pickups/collectable_gem_lowres_red"};
constexpr const char* kPoolLoadingSlide[] = {"ObstaclesPool/Falling_Tree_Slide_Alt", "ObstaclesPool/Truck",
                                             "ObstaclesPool/Cable_Car", "ObstaclesPool/Base_Door_Slide"};
constexpr const char* kPoolLoadingSingle[] = {"ObstaclesPool/Oil_Barrel_Single", "ObstaclesPool/bollards_single",
                                              "ObstaclesPool/snow_fence_single", "ObstaclesPool/Laser_Emitter_Single"};
constexpr const char* kPoolLoadingDouble[] = {"ObstaclesPool/Oil_Barrel_Double", "ObstaclesPool/bollards_double",
                                              "ObstaclesPool/snow_fence_double", "ObstaclesPool/Laser_Emitter_Double"};
constexpr const char* kPoolLoadingTriple[] = {"ObstaclesPool/Oil_Barrel_Triple", "ObstaclesPool/bollards_triple",
                                              "ObstaclesPool/snow_fence_triple", "ObstaclesPool/Laser_Emitter_Triple"};
constexpr const char* kPoolLoadingJumpSlide[] = {
    "ObstaclesPool/Obstacle_jump_slide_sign_jungle", "ObstaclesPool/Obstacle_jump_slide_sign_town",
    "ObstaclesPool/Obstacle_jump_slide_sign_snow", "ObstaclesPool/Obstacle_jump_slide_sign_base"};
constexpr const char* kPoolLoadingSlideSign[] = {"ObstaclesPool/Obstacle_slide_sign_jungle", "ObstaclesPool/Obstacle_slide_sign_town",
                                                 "ObstaclesPool/Obstacle_slide_sign_snow", "ObstaclesPool/Obstacle_slide_sign_base"};
constexpr const char* kPoolLoadingCrate[] = {"ObstaclesPool/Destructible_crate_jungle", "ObstaclesPool/Destructible_crate_town",
                                             "ObstaclesPool/Destructible_crate_snow", "ObstaclesPool/Destructible_crate_base"};
constexpr const char* kPoolLoadingBlocker[] = {"ObstaclesPool/Obstacle_lane_block_jungle", "ObstaclesPool/Obstacle_lane_block_town",
                                               "ObstaclesPool/Obstacle_lane_block_snow", "ObstaclesPool/Obstacle_lane_block_base"};

// Adds one step to the start-up progress. Without a cGameInit there is no progress to show, and
// the loading carries on just the same.
void PoolLoadingProgress()
{
    if (cGameInit::GetInstance() != nullptr)
        cGameInit::UpdateLoadingProgress(1.0f);
}

// Without a game manager the answer is false, so the full-quality prefabs are loaded.
bool PoolLoadingLowQuality()
{
    cGameManager* game = cGameManager::GetInstance();
    return game != nullptr && game->m_bLowQuality;
}

// The prefab at the path. Every listed prefab is part of the game's data; a missing one is named
// in the log and its pooler keeps no prefab (it then makes no copies and answers none), so the
// loading goes on.
OrvexEngine::Ref<OrvexEngine::Object> PoolLoadingPrefab(const std::string& path)
{
    OrvexEngine::Ref<OrvexEngine::Object> prefab = OrvexEngine::Resources::Load(Managed::StringNew(path.c_str()));
    if (!prefab)
        OrvexEngine::Debug::LogError(Managed::StringNew(("Pool prefab missing from the resources: " + path).c_str()));
    return prefab;
}

// Gives each pooler of one kind its prefab. The slots must already hold their poolers, since each
// is written through, and paths needs at least as many entries as pools has slots. With the suffix
// "_low_res" the jungle slide sign becomes "ObstaclesPool/Obstacle_slide_sign_jungle_low_res"; a
// null suffix leaves the path as listed.
void PoolLoadingSetPrefabs(Managed::Array<cObjectPooler*>* pools, const char* const* paths, const char* lowResSuffix)
{
    for (int32_t i = 0; i < pools->m_Length; ++i)
    {
        std::string path = paths[i];
        if (lowResSuffix != nullptr)
            path += lowResSuffix;
        (*pools)[i]->m_SourceObject = PoolLoadingPrefab(path);
    }
}

// The check keeps a missing prefab from reaching CreateObject, whose exception would break off the
// coroutine before m_bPoolLoaded is set.
void PoolLoadingFill(cObjectPooler* pool, int32_t copies)
{
    if (pool->m_SourceObject)
        pool->Initialise(copies);
}
} // namespace

// The loading goes on over later frames, after Awake has returned. Until m_bPoolLoaded is true a
// getter may meet an empty slot or a pooler without its prefab.
void cPoolManager::Awake()
{
    StartCoroutine(LoadAllObstacles());
}

Managed::Enumerator cPoolManager::LoadAllObstacles()
{
    // Waits one frame at most for the cGameInit. If there is still none the loading proceeds, and
    // PoolLoadingProgress does nothing.
    if (cGameInit::GetInstance() == nullptr)
        co_yield nullptr;

    // The gems use the quality read in this frame; the two sign steps further down read it again
    // in their own frames.
    const bool lowQuality = PoolLoadingLowQuality();
    for (int32_t i = 0; i < kNumGemPools; ++i)
    {
        (*m_Gem)[i] = get_gameObject()->AddComponent<cObjectPooler>().Get();
        (*m_Gem)[i]->m_SourceObject = PoolLoadingPrefab(lowQuality ? kPoolLoadingGemsLowRes[i] : kPoolLoadingGems[i]);
    }
    PoolLoadingProgress();
    co_yield nullptr;

    // These 95 copies are made a frame after their prefabs were loaded, which keeps the two costs
    // apart.
    PoolLoadingFill((*m_Gem)[static_cast<int32_t>(eGemType::WHITE)], 50);
    PoolLoadingFill((*m_Gem)[static_cast<int32_t>(eGemType::RED)], 25);
    PoolLoadingFill((*m_Gem)[static_cast<int32_t>(eGemType::BLUE)], 20);
    // The eight obstacle kinds, kept across the yields and used twice: to make the poolers here
    // and to fill them at the end. A new kind belongs in this list, and also needs its array in
    // the constructor and a prefab step below.
    Managed::Array<cObjectPooler*>* const obstacles[] = {m_SlideObstace,       m_JumpSingleLane,   m_JumpDoubleLane,
                                                         m_JumpTripleLane,     m_JumpAndSlideObstacle,
                                                         m_SlideObstaceSign,   m_DestructibleCrate, m_LaneBlocker};
    // Eight kinds by four environments make 32 poolers. All of them must exist before the first
    // PoolLoadingSetPrefabs, which writes into them without a check.
    for (Managed::Array<cObjectPooler*>* pools : obstacles)
        for (int32_t environment = 0; environment < kPoolLoadingEnvironments; ++environment)
            (*pools)[environment] = get_gameObject()->AddComponent<cObjectPooler>().Get();
    PoolLoadingProgress();
    co_yield nullptr;

    // From here each frame loads one or two kinds, four prefabs a kind, so that no single frame
    // carries the whole load.
    PoolLoadingSetPrefabs(m_SlideObstace, kPoolLoadingSlide, nullptr);
    PoolLoadingSetPrefabs(m_JumpSingleLane, kPoolLoadingSingle, nullptr);
    PoolLoadingProgress();
    co_yield nullptr;

    PoolLoadingSetPrefabs(m_JumpDoubleLane, kPoolLoadingDouble, nullptr);
    PoolLoadingSetPrefabs(m_JumpTripleLane, kPoolLoadingTriple, nullptr);
    PoolLoadingProgress();
    co_yield nullptr;

    PoolLoadingSetPrefabs(m_JumpAndSlideObstacle, kPoolLoadingJumpSlide, PoolLoadingLowQuality() ? "_low_res" : nullptr);
    PoolLoadingProgress();
    co_yield nullptr;

    PoolLoadingSetPrefabs(m_SlideObstaceSign, kPoolLoadingSlideSign, PoolLoadingLowQuality() ? "_low_res" : nullptr);
    PoolLoadingProgress();
    co_yield nullptr;

    PoolLoadingSetPrefabs(m_DestructibleCrate, kPoolLoadingCrate, nullptr);
    PoolLoadingProgress();
    co_yield nullptr;

    PoolLoadingSetPrefabs(m_LaneBlocker, kPoolLoadingBlocker, nullptr);
    PoolLoadingProgress();
    co_yield nullptr;

    // Runs after the last prefab step, because a pooler still without a prefab would be skipped
    // and left empty. Each environment gets 1 slide obstacle and 2 of each of the other seven
    // kinds, 15 copies, so 60 for the four environments, all in this frame.
    for (int32_t environment = 0; environment < kPoolLoadingEnvironments; ++environment)
    {
        PoolLoadingFill((*m_SlideObstace)[environment], 1);
        for (Managed::Array<cObjectPooler*>* pools : obstacles)
            if (pools != m_SlideObstace)
                PoolLoadingFill((*pools)[environment], 2);
    }
    // Set only once the copies exist, so code that waits for the flag finds the pools filled. This
    // last step adds nothing to the progress.
    m_bPoolLoaded = true;
    co_yield nullptr;
}
