/*
 * Checks that objects removed on the main thread are destructed by the batch delete thread. The
 * fixture starts that worker before a test and stops it afterwards. A test builds objects that
 * carry probes, removes them and confirms at once that their instance IDs no longer resolve. It
 * then stops the worker before reading the probe's destruction counters, because the exact counts
 * can be compared only once the queued work is finished.
 */
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/tests/Scene/DestructionProbe.h"
#include "Runtime/ObjectModel/tests/Scene/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The initialiser runs before main, so the class is registered before a fixture is set up. SetUp
// mentions the constant just to mark it as used.
const bool s_ProbeAdded = SceneTest::AddExtraClass(ORVEX_CLASS_REGISTRATION(DestructionProbe));

class DestructionThreadsTest : public SceneTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        (void)s_ProbeAdded;
        // The records are static and would otherwise carry counts over from the previous test.
        DestructionProbe::ResetRecords();
        ASSERT_TRUE(CreateBatchDeleteThread());
    }

    void TearDown() override
    {
        // The tests stop the worker themselves; this stop covers one that ended early on a fatal
        // assertion.
        StopBatchDeleteThread();
        SceneFixture::TearDown();
    }

    // A root with `children` children, each game object with a probe; appends every object's ID.
    GameObject& MakeHierarchy(int children, std::vector<int32_t>& ids)
    {
        GameObject& root = MakeGameObject("Root");
        AddComponent(root, DestructionProbe::kClassID);
        for (int i = 0; i < children; ++i)
        {
            GameObject& child = MakeGameObject("Child");
            AddComponent(child, DestructionProbe::kClassID);
            Attach(child, root);
        }
        AppendIDs(root, ids);
        return root;
    }

    static void AppendIDs(GameObject& gameObject, std::vector<int32_t>& ids)
    {
        ids.push_back(gameObject.GetInstanceID());
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            ids.push_back(gameObject.GetComponentPtrAtIndex(i)->GetInstanceID());
        Transform& transform = gameObject.GetTransform();
        for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
            AppendIDs(*transform.GetChild(i).GetGameObjectPtr(), ids);
    }
};

TEST_F(DestructionThreadsTest, WorkerFreesHierarchiesOffTheMainThread)
{
    EXPECT_TRUE(IsBatchDeleteThreadRunning());
    EXPECT_FALSE(CreateBatchDeleteThread());

    std::vector<int32_t> ids;
    GameObject& root = MakeHierarchy(149, ids); // 450 objects: two batches
    root.Activate();
    // 150 game objects with a Transform and a probe each: 150 * 3 = 450.
    ASSERT_EQ(ids.size(), 450u);
    DestroyObjectChecked(&root, false);
    for (int32_t id : ids)
        EXPECT_FALSE(InstanceIDExists(id)) << id;

    StopBatchDeleteThread();
    EXPECT_FALSE(IsBatchDeleteThreadRunning());
    // Probes alone are counted: one on the root plus 149 on the children.
    EXPECT_EQ(DestructionProbe::OtherThreadDestructions().load(), 150);
    EXPECT_EQ(DestructionProbe::MainThreadDestructions().load(), 0);
    StopBatchDeleteThread(); // a second stop does nothing
}

TEST_F(DestructionThreadsTest, MainThreadCreatesObjectsWhileHierarchiesAreFreed)
{
    constexpr int kRounds = 40;
    constexpr int kChildren = 9;
    std::vector<int32_t> destroyed;
    std::vector<Component*> kept;
    for (int round = 0; round < kRounds; ++round)
    {
        GameObject& root = MakeHierarchy(kChildren, destroyed);
        DestroyObjectChecked(&root, false);
        // Creation overlaps with the worker possibly still freeing the hierarchy just destroyed.
        for (int i = 0; i < 8; ++i)
            kept.push_back(&MakeComponent(DestructionProbe::kClassID));
    }
    for (int32_t id : destroyed)
        EXPECT_FALSE(InstanceIDExists(id)) << id;
    for (Component* component : kept)
        EXPECT_EQ(PPtrDereference(component->GetInstanceID()), component);

    StopBatchDeleteThread();
    // 40 * (9 + 1) = 400; the 320 kept components are alive and must not show up here.
    EXPECT_EQ(DestructionProbe::OtherThreadDestructions().load(), kRounds * (kChildren + 1));
    EXPECT_EQ(DestructionProbe::MainThreadDestructions().load(), 0);
}

TEST_F(DestructionThreadsTest, UnloadingByInstanceIDGoesToTheWorker)
{
    std::vector<int32_t> ids;
    for (int i = 0; i < 300; ++i)
        ids.push_back(MakeComponent(DestructionProbe::kClassID).GetInstanceID());
    BatchDeleteByInstanceIDs(ids.data(), int(ids.size()));
    for (int32_t id : ids)
        EXPECT_FALSE(InstanceIDExists(id));
    StopBatchDeleteThread();
    EXPECT_EQ(DestructionProbe::OtherThreadDestructions().load(), 300);
}
} // namespace
