// The pools' taking side: a pool hands out its oldest free copy (inactive and parented to the
// pooler), grows by one copy when none is free (or answers none when it may not grow), and the pool
// manager's getters take from the pooler of the kind and index asked for. Also the lightmap slot a
// section's renderers get.
#include "Game/UI/tests/UITestSupport.h"

#include "Game/World/LightmapManager.h"
#include "Game/World/PoolManager.h"
#include "Game/World/WorldEnums.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "ScriptApi/GameObject.h"

#include <set>

namespace UITest
{
// Checks poolers whose prefab, size and growth flag the test chooses, with no need for the
// resources. MakePooler puts them on the pool manager's own object, and the getter test then
// places them in the manager's arrays. A copy is free when it is inactive and a child of that
// object, and GiveBack restores both conditions. The last test stands apart and asks a lightmap
// manager for slot numbers.
class PoolsTest : public UIPageTest
{
protected:
    void SetUp() override
    {
        UIPageTest::SetUp();
        m_PoolObject = &Made("Pool Manager");
        // No frame is run in this fixture, so the manager's own loading has not filled its arrays
        // and the tests can put their poolers there.
        m_Pools = Add<cPoolManager>(*m_PoolObject);
        m_Prefab = UiEventTest::UiWorld::Wrap(Made("Gem Prefab"));
    }

    // The prefab has to be set before Initialise, which makes the copies. All poolers share one
    // object, so their copies have the same parent, and each pooler has to go by its own list.
    cObjectPooler* MakePooler(int32_t copies, bool grows = true)
    {
        cObjectPooler* pooler = Add<cObjectPooler>(*m_PoolObject);
        pooler->m_SourceObject = m_Prefab;
        pooler->m_bWillGrow = grows;
        pooler->Initialise(copies);
        return pooler;
    }

    // Also reaches copies that are taken, since the list keeps them. The index must be below
    // m_Size.
    static OrvexEngine::GameObject* Copy(cObjectPooler* pooler, int32_t index)
    {
        return *static_cast<OrvexEngine::GameObject**>(Managed::ListElementAddress(pooler->m_PooledObjects, index));
    }

    // How a section gives an object back.
    void GiveBack(OrvexEngine::GameObject* object)
    {
        object->SetActive(false);
        object->get_transform()->set_parent(m_Pools->get_transform());
    }

    ::GameObject* m_PoolObject = nullptr;
    cPoolManager* m_Pools = nullptr;
    OrvexEngine::GameObject* m_Prefab = nullptr;
};

TEST_F(PoolsTest, AGrowingPoolHandsOutItsOwnCopiesOldestFreeFirstThenGrowsByOne)
{
    cObjectPooler* pooler = MakePooler(50);
    ASSERT_EQ(pooler->m_PooledObjects->m_Size, 50);
    for (int32_t i = 0; i < 50; ++i)
    {
        OrvexEngine::GameObject* copy = Copy(pooler, i);
        EXPECT_FALSE(copy->get_activeSelf());
        EXPECT_TRUE(copy->get_transform()->get_parent() == m_Pools->get_transform());
        EXPECT_NE(copy, m_Prefab) << "a copy, not the prefab";
    }

    for (int32_t i = 0; i < 50; ++i)
    {
        OrvexEngine::GameObject* taken = pooler->GetPooledbject();
        // Stops at the first wrong copy, as the requests after it would be off as well.
        ASSERT_EQ(taken, Copy(pooler, i)) << "request " << i;
        EXPECT_TRUE(taken->get_activeSelf());
    }
    OrvexEngine::GameObject* grown = pooler->GetPooledbject();
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(pooler->m_PooledObjects->m_Size, 51);
    EXPECT_EQ(grown, Copy(pooler, 50));
    EXPECT_EQ(pooler->temp_object.Get(), grown);
    // The grown copy comes as CreateObject leaves it; the taker activates what it takes.
    EXPECT_FALSE(grown->get_activeSelf());
    // Without this the grown copy, inactive and still under the pooler, would count as free and be
    // handed out a second time.
    grown->SetActive(true);

    // Given back: the oldest free copy comes first, not the newer one.
    GiveBack(Copy(pooler, 30));
    GiveBack(Copy(pooler, 7));
    // Copy 30 came back first, but 7 stands earlier in the list. The oldest is the one made first,
    // not the one returned first.
    EXPECT_EQ(pooler->GetPooledbject(), Copy(pooler, 7));
    EXPECT_EQ(pooler->GetPooledbject(), Copy(pooler, 30));

    // Deactivated but still under a section: not free, so the pool grows.
    ::GameObject& section = Made("Section");
    OrvexEngine::GameObject* kept = Copy(pooler, 12);
    kept->get_transform()->set_parent(UiEventTest::UiWorld::Wrap(section)->get_transform());
    kept->SetActive(false);
    // Copy 12 is inactive but has the wrong parent, and the others are active, so a new copy is
    // made at index 51.
    EXPECT_EQ(pooler->GetPooledbject(), Copy(pooler, 51));
    EXPECT_EQ(pooler->m_PooledObjects->m_Size, 52);
}

TEST_F(PoolsTest, APoolThatMayNotGrowAnswersNoneAndPassesOverDestroyedCopies)
{
    cObjectPooler* pooler = MakePooler(2, false);
    OrvexEngine::GameObject* first = pooler->GetPooledbject();
    OrvexEngine::GameObject* second = pooler->GetPooledbject();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // With growth off, a third request for two copies gets null, and the list stays at two.
    EXPECT_EQ(pooler->GetPooledbject(), nullptr);
    EXPECT_EQ(pooler->m_PooledObjects->m_Size, 2);

    GiveBack(second);
    GiveBack(first);
    // Destroys the native object while the list still holds its managed wrapper, so the element
    // itself is not null. This copy is first in the list and was given back, so it would be the
    // answer if it were still alive.
    DestroyObjectChecked(FindObjectInMemory(first->GetInstanceID()), false);
    EXPECT_EQ(pooler->GetPooledbject(), second) << "the destroyed copy is passed over";
    // The destroyed copy is not replaced, so the pool is now down to one copy, and that one is
    // taken.
    EXPECT_EQ(pooler->GetPooledbject(), nullptr);
}

TEST_F(PoolsTest, EachGetterTakesFromThePoolerOfItsKindAtTheIndexAskedFor)
{
    using Getter = OrvexEngine::GameObject* (cPoolManager::*)(eEnvironment);
    using Pools = Managed::Array<cObjectPooler*>* cPoolManager::*;
    struct Case
    {
        const char* name;
        Pools pools;
        Getter getter;
    };
    // Each row ties an array to the getter that should read it, through member pointers, so one
    // loop body covers all the kinds.
    const Case cases[] = {
        {"slide", &cPoolManager::m_SlideObstace, &cPoolManager::GetSlideObstacle},
        {"single jump", &cPoolManager::m_JumpSingleLane, &cPoolManager::GetSingleLaneJump},
        {"double jump", &cPoolManager::m_JumpDoubleLane, &cPoolManager::GetDoubleLaneJump},
        {"triple jump", &cPoolManager::m_JumpTripleLane, &cPoolManager::GetTripleLaneJump},
        {"jump and slide", &cPoolManager::m_JumpAndSlideObstacle, &cPoolManager::GetJumpAndSlide},
        {"slide sign", &cPoolManager::m_SlideObstaceSign, &cPoolManager::GetSlideSign},
        {"crate", &cPoolManager::m_DestructibleCrate, &cPoolManager::GetDestructibleCrate},
        {"lane blocker", &cPoolManager::m_LaneBlocker, &cPoolManager::GetLaneBlocker},
    };
    // Shared by all the kinds, so a copy handed out twice fails the insert even when two different
    // getters returned it.
    std::set<OrvexEngine::GameObject*> seen;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Managed::Array<cObjectPooler*>* pools = m_Pools->*c.pools;
        ASSERT_EQ(pools->m_Length, cPoolManager::kNumEnvironmentPools);
        // All of this kind's poolers are in place before the first request. A getter that mixed up
        // its index would then take another pooler's copy and be caught.
        for (int32_t e = 0; e < cPoolManager::kNumEnvironmentPools; ++e)
            (*pools)[e] = MakePooler(1, false);
        for (int32_t e = 0; e < cPoolManager::kNumEnvironmentPools; ++e)
        {
            OrvexEngine::GameObject* taken = (m_Pools->*c.getter)(static_cast<eEnvironment>(e));
            EXPECT_EQ(taken, Copy((*pools)[e], 0)) << "environment " << e;
            EXPECT_TRUE(seen.insert(taken).second);
        }
        // COUNT as an index lies past the end of the array, which raises a managed exception and
        // does not answer null.
        EXPECT_THROW((m_Pools->*c.getter)(eEnvironment::COUNT), Managed::ManagedException) << "outside the table";
    }

    ASSERT_EQ(m_Pools->m_Gem->m_Length, cPoolManager::kNumGemPools);
    // Has to come before the loop below fills the slots: a missing pooler throws, unlike a pooler
    // with nothing left.
    EXPECT_THROW(m_Pools->GetGem(eGemType::BLUE), Managed::ManagedException) << "a slot loading has not filled";
    for (int32_t g = 0; g < cPoolManager::kNumGemPools; ++g)
        (*m_Pools->m_Gem)[g] = MakePooler(1, false);
    EXPECT_EQ(m_Pools->GetGem(eGemType::RED), Copy((*m_Pools->m_Gem)[2], 0));
    EXPECT_EQ(m_Pools->GetGem(eGemType::WHITE), Copy((*m_Pools->m_Gem)[0], 0));
    // The single white copy is taken and growth is off, so the answer is null.
    EXPECT_EQ(m_Pools->GetGem(eGemType::WHITE), nullptr);
    EXPECT_THROW(m_Pools->GetGem(eGemType::COUNT), Managed::ManagedException);
}

TEST_F(PoolsTest, SectionsNumberedZeroUseTheStartingAreasLightmapSlotAndOthersTheirEnvironments)
{
    cLightmapManager* lightmaps = Add<cLightmapManager>(Made("Lightmaps"));
    // Without the flag the environment does not count: jungle and snow both get slot 0. With it
    // the slot is the environment's number plus one, so the town, number 1, gets 2.
    const struct
    {
        eEnvironment environment;
        bool notFirstSection;
        int32_t slot;
    } cases[] = {
        {eEnvironment::JUNGLE, false, 0}, {eEnvironment::SNOW, false, 0}, {eEnvironment::JUNGLE, true, 1},
        {eEnvironment::TOWN, true, 2},    {eEnvironment::SNOW, true, 3},  {eEnvironment::BASE, true, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lightmaps->RequestLightmapSlot(c.environment, c.notFirstSection), c.slot)
            << static_cast<int>(c.environment) << " " << c.notFirstSection;
}
} // namespace UITest
