/*
 * Hands out pooled gems and obstacles. A cPoolManager getter turns its enum value into an array
 * index, PoolManagerTake checks that index, and the pooler found there searches its copies for a
 * free one or makes another. No list of taken objects is kept: whether a copy is free is read from
 * its active state and its parent at each call, so giving one back needs no call here. The
 * constructor only makes arrays of empty slots, and the getters work once the loading has put
 * poolers into them.
 */
#include "Game/World/PoolManager.h"

#include "Game/GameClasses.h"
#include "Game/World/WorldEnums.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Transform.h"

namespace
{
// The slots start as null; LoadAllObstacles puts the poolers in.
Managed::Array<cObjectPooler*>* PoolManagerNewSlots(int32_t count)
{
    return static_cast<Managed::Array<cObjectPooler*>*>(Managed::ArrayNew(Managed::ClassOf<cObjectPooler>(), count));
}

// The pooler's object as scripts index the array: outside it the index exception, an empty slot
// the null reference.
OrvexEngine::GameObject* PoolManagerTake(Managed::Array<cObjectPooler*>* pools, int32_t index)
{
    if (pools == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    // The index is an enum value cast to an integer, so a value outside the enum, negative ones
    // included, ends here and not in a read beyond the array.
    if (index < 0 || index >= pools->m_Length)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_IndexOutOfRangeException,
                                             "Index was outside the bounds of the array."));
    // Held in a Ref so that the call on an empty slot raises the null reference and does not go
    // through a raw null pointer.
    OrvexEngine::Ref<cObjectPooler> pool = (*pools)[index];
    return pool->GetPooledbject();
}
} // namespace

// cObjectPooler

cObjectPooler::cObjectPooler()
    : m_PooledObjects(static_cast<Managed::List<OrvexEngine::GameObject*>*>(
          Managed::ListNew(Managed::ClassOf<Managed::List<OrvexEngine::GameObject*>>(), 0)))
{
}

// Adds to what the pool already holds: calling it twice with 2 leaves four copies. A prefab that
// is not a game object adds none, whatever the amount.
void cObjectPooler::Initialise(int32_t objectsAmount)
{
    for (int32_t i = 0; i < objectsAmount; ++i)
        CreateObject();
}

OrvexEngine::GameObject* cObjectPooler::CreateObject()
{
    // "as GameObject": a prefab of another kind gives no copy.
    OrvexEngine::Ref<OrvexEngine::GameObject> copy = static_cast<OrvexEngine::GameObject*>(OrvexEngine::Binding::CastToClass(
        OrvexEngine::Object::Instantiate(m_SourceObject).Get(), Managed::ClassOf<OrvexEngine::GameObject>()));
    if (!copy)
        return nullptr;
    // The parent and the inactive state together mark the copy as free, so GetPooledbject can find
    // it from now on.
    copy->get_transform()->set_parent(get_transform());
    copy->SetActive(false);
    // ListAdd takes the address of the element, hence the local variable for the pointer.
    OrvexEngine::GameObject* added = copy.Get();
    Managed::ListAdd(m_PooledObjects, &added);
    temp_object = copy;
    return added;
}

// Searches from the oldest copy on, so the early copies are reused most and the cost grows with
// the number of copies ever made. With two copies the first call gives copy 0, the second copy 1,
// and a third, while both are still out, makes copy 2, which then stays in the pool.
OrvexEngine::GameObject* cObjectPooler::GetPooledbject()
{
    const int32_t ownTransformID = get_transform()->GetInstanceID();
    for (int32_t i = 0; i < m_PooledObjects->m_Size; ++i)
    {
        OrvexEngine::Ref<OrvexEngine::GameObject> pooled =
            *static_cast<OrvexEngine::GameObject**>(Managed::ListElementAddress(m_PooledObjects, i));
        // A copy destroyed or taken away by someone else is passed over.
        if (!pooled || pooled->get_activeInHierarchy())
            continue;
        // Being inactive is not enough: a copy switched off while still parented to a piece of
        // track has not been given back. Only one that hangs directly under this pooler's
        // transform counts.
        OrvexEngine::Ref<OrvexEngine::Transform> parent = pooled->get_transform()->get_parent();
        if (!parent || parent->GetInstanceID() != ownTransformID)
            continue;
        pooled->SetActive(true);
        return pooled.Get();
    }
    // A pool whose prefab was missing from the resources (logged at loading) answers none.
    if (!m_bWillGrow || !m_SourceObject)
        return nullptr;
    // The new copy is still inactive and under the pooler, so it counts as free. The taker must
    // activate or re-parent it before the next call, or that call hands out the same copy again.
    return CreateObject();
}

void cObjectPooler::RegisterManagedClass()
{
    using namespace Managed;
    using P = cObjectPooler;
    ClassBuilder<P>(kGameAssemblyFileName, "", "cObjectPooler", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_SourceObject", &P::m_SourceObject)
        .Field("m_bWillGrow", &P::m_bWillGrow)
        .Field("m_PooledObjects", &P::m_PooledObjects)
        .Field("temp_object", &P::temp_object, kFieldPrivate)
        .Method<&P::Initialise>("Initialise")
        .Method<&P::CreateObject>("CreateObject")
        .Method<&P::GetPooledbject>("GetPooledbject")
        .Done();
}

// cPoolManager

cPoolManager::cPoolManager()
    : m_Gem(PoolManagerNewSlots(kNumGemPools)), m_SlideObstace(PoolManagerNewSlots(kNumEnvironmentPools)),
      m_JumpSingleLane(PoolManagerNewSlots(kNumEnvironmentPools)),
      m_JumpDoubleLane(PoolManagerNewSlots(kNumEnvironmentPools)),
      m_JumpTripleLane(PoolManagerNewSlots(kNumEnvironmentPools)),
      m_JumpAndSlideObstacle(PoolManagerNewSlots(kNumEnvironmentPools)),
      m_SlideObstaceSign(PoolManagerNewSlots(kNumEnvironmentPools)),
      m_DestructibleCrate(PoolManagerNewSlots(kNumEnvironmentPools)),
      m_LaneBlocker(PoolManagerNewSlots(kNumEnvironmentPools))
{
}

// The enum's number is the slot, so the gem path tables must keep the order of eGemType.
OrvexEngine::GameObject* cPoolManager::GetGem(eGemType type)
{
    return PoolManagerTake(m_Gem, static_cast<int32_t>(type));
}

// Loading makes a single slide obstacle per environment, so taking a second while the first is out
// makes a new copy during play.
OrvexEngine::GameObject* cPoolManager::GetSlideObstacle(eEnvironment environment)
{
    return PoolManagerTake(m_SlideObstace, static_cast<int32_t>(environment));
}

OrvexEngine::GameObject* cPoolManager::GetSingleLaneJump(eEnvironment environment)
{
    return PoolManagerTake(m_JumpSingleLane, static_cast<int32_t>(environment));
}

OrvexEngine::GameObject* cPoolManager::GetDoubleLaneJump(eEnvironment environment)
{
    return PoolManagerTake(m_JumpDoubleLane, static_cast<int32_t>(environment));
}

OrvexEngine::GameObject* cPoolManager::GetTripleLaneJump(eEnvironment environment)
{
    return PoolManagerTake(m_JumpTripleLane, static_cast<int32_t>(environment));
}

OrvexEngine::GameObject* cPoolManager::GetJumpAndSlide(eEnvironment environment)
{
    return PoolManagerTake(m_JumpAndSlideObstacle, static_cast<int32_t>(environment));
}

OrvexEngine::GameObject* cPoolManager::GetSlideSign(eEnvironment environment)
{
    return PoolManagerTake(m_SlideObstaceSign, static_cast<int32_t>(environment));
}

OrvexEngine::GameObject* cPoolManager::GetDestructibleCrate(eEnvironment environment)
{
    return PoolManagerTake(m_DestructibleCrate, static_cast<int32_t>(environment));
}

// As with the other obstacle getters, the result can be null when the pooler has no prefab, so
// callers need to check it.
OrvexEngine::GameObject* cPoolManager::GetLaneBlocker(eEnvironment environment)
{
    return PoolManagerTake(m_LaneBlocker, static_cast<int32_t>(environment));
}

void cPoolManager::RegisterManagedClass()
{
    using namespace Managed;
    using M = cPoolManager;
    // The constructor and the loading rebuild these arrays on each run, so they are public to
    // scripts but kept out of the serialized data.
    const uint16_t pools = kFieldPublic | kFieldNotSerialized;
    // LoadAllObstacles is not registered, as Awake starts it directly from native code.
    ClassBuilder<M>(kGameAssemblyFileName, "", "cPoolManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Gem", &M::m_Gem, pools)
        .Field("m_SlideObstace", &M::m_SlideObstace, pools)
        .Field("m_JumpSingleLane", &M::m_JumpSingleLane, pools)
        .Field("m_JumpDoubleLane", &M::m_JumpDoubleLane, pools)
        .Field("m_JumpTripleLane", &M::m_JumpTripleLane, pools)
        .Field("m_JumpAndSlideObstacle", &M::m_JumpAndSlideObstacle, pools)
        .Field("m_SlideObstaceSign", &M::m_SlideObstaceSign, pools)
        .Field("m_DestructibleCrate", &M::m_DestructibleCrate, pools)
        .Field("m_LaneBlocker", &M::m_LaneBlocker, pools)
        .Field("m_bPoolLoaded", &M::m_bPoolLoaded, kFieldPublic | kFieldNotSerialized)
        .Method<&M::Awake>("Awake", kMethodPrivate)
        .Method<&M::GetGem>("GetGem")
        .Method<&M::GetSlideObstacle>("GetSlideObstacle")
        .Method<&M::GetSingleLaneJump>("GetSingleLaneJump")
        .Method<&M::GetDoubleLaneJump>("GetDoubleLaneJump")
        .Method<&M::GetTripleLaneJump>("GetTripleLaneJump")
        .Method<&M::GetJumpAndSlide>("GetJumpAndSlide")
        .Method<&M::GetSlideSign>("GetSlideSign")
        .Method<&M::GetDestructibleCrate>("GetDestructibleCrate")
        .Method<&M::GetLaneBlocker>("GetLaneBlocker")
        .Done();
}
