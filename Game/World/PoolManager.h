#pragma once
// The pools of the objects sets place on the track (gems and the common obstacles): one
// cObjectPooler per kind and environment, all on the pool manager's game object. An object is free
// while it is inactive and parented to its pooler; a taker activates and re-parents it, and gives
// it back by deactivating it and parenting it to the pool manager's object again. This is the
// taking side; the pools are filled while the game loads (PoolLoading.cpp).

#include "Game/Run/RunEnums.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Ref.h"

#include <cstdint>

enum class eEnvironment : int32_t;

namespace OrvexEngine
{
struct GameObject;
struct Object;
}

struct cObjectPooler : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<OrvexEngine::Object> m_SourceObject; // the prefab copied
    bool m_bWillGrow = true;                               // an empty pool makes one more copy
    Managed::List<OrvexEngine::GameObject*>* m_PooledObjects; // every copy, in creation order
    OrvexEngine::Ref<OrvexEngine::GameObject> temp_object;    // the copy made last

    cObjectPooler();

    void Initialise(int32_t objectsAmount);
    // A new inactive copy of the prefab under the pooler. Without a prefab the engine's argument
    // exception; a prefab that is not a game object gives no copy (null).
    OrvexEngine::GameObject* CreateObject();
    // The oldest free copy, activated; else, when the pool grows and has a prefab, a new copy as
    // CreateObject leaves it (inactive: the taker activates it); else null.
    OrvexEngine::GameObject* GetPooledbject();

    static void RegisterManagedClass();
};

struct cPoolManager : OrvexEngine::MonoBehaviour
{
    static constexpr int32_t kNumGemPools = 3;         // by eGemType
    static constexpr int32_t kNumEnvironmentPools = 4; // by eEnvironment, JUNGLE to BASE

    Managed::Array<cObjectPooler*>* m_Gem;
    Managed::Array<cObjectPooler*>* m_SlideObstace;
    Managed::Array<cObjectPooler*>* m_JumpSingleLane;
    Managed::Array<cObjectPooler*>* m_JumpDoubleLane;
    Managed::Array<cObjectPooler*>* m_JumpTripleLane;
    Managed::Array<cObjectPooler*>* m_JumpAndSlideObstacle;
    Managed::Array<cObjectPooler*>* m_SlideObstaceSign;
    Managed::Array<cObjectPooler*>* m_DestructibleCrate;
    Managed::Array<cObjectPooler*>* m_LaneBlocker;
    bool m_bPoolLoaded = false;

    cPoolManager();

    // Starts LoadAllObstacles.
    void Awake();
    // The poolers, their prefabs (the low-res sets in low quality) and their copies over ten
    // frames, adding 1 to the start-up progress in each of eight of them; then m_bPoolLoaded.
    Managed::Enumerator LoadAllObstacles();

    // Each gives its pooler's GetPooledbject. An index outside the array raises the runtime's
    // index exception, a slot not filled yet its null reference (the caller's error either way).
    OrvexEngine::GameObject* GetGem(eGemType type);
    OrvexEngine::GameObject* GetSlideObstacle(eEnvironment environment);
    OrvexEngine::GameObject* GetSingleLaneJump(eEnvironment environment);
    OrvexEngine::GameObject* GetDoubleLaneJump(eEnvironment environment);
    OrvexEngine::GameObject* GetTripleLaneJump(eEnvironment environment);
    OrvexEngine::GameObject* GetJumpAndSlide(eEnvironment environment);
    OrvexEngine::GameObject* GetSlideSign(eEnvironment environment);
    OrvexEngine::GameObject* GetDestructibleCrate(eEnvironment environment);
    OrvexEngine::GameObject* GetLaneBlocker(eEnvironment environment);

    static void RegisterManagedClass();
};
