// The renderer scene on its own: dense removal, deferred removals under the lock, dirty bounds.
#include "Runtime/GraphicsResources/Renderers/RendererScene.h"
#include "Runtime/GraphicsResources/Renderers/tests/RendererTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

class RendererSceneTest : public RendererTestBase
{
protected:
    // n renderers in the scene, handles 0..n-1 in order.
    std::vector<TestMeshRenderer*> FillScene(int n)
    {
        std::vector<TestMeshRenderer*> renderers;
        for (int i = 0; i < n; ++i)
        {
            renderers.push_back(MakeRenderer());
            // Flushed after each renderer, so each gets the next handle and r[i] sits in slot i,
            // which the tests below count on.
            Renderer::UpdatePendingRenderers();
            EXPECT_EQ(renderers.back()->GetSceneHandle(), GetRendererScene().GetNodeCount() - 1);
        }
        return renderers;
    }
    RendererScene& Scene() { return GetRendererScene(); }
};

TEST_F(RendererSceneTest, PendingRemovalsRunHighestFirstSoTheLastNodeFillsTheLowerHole)
{
    ASSERT_EQ(Scene().GetNodeCount(), 0);
    std::vector<TestMeshRenderer*> r = FillScene(8);
    Scene().SetPreventAddRemove(true);
    // Under the lock the node is only marked, but the renderer gives up its handle at once.
    r[3]->SetEnabled(false);
    r[7]->SetEnabled(false);
    // Still there while locked; culling sees the removal byte.
    EXPECT_EQ(Scene().GetNodeCount(), 8);
    EXPECT_EQ(Scene().GetNode(3).pendingRemoval, 1);
    EXPECT_EQ(Scene().GetNode(7).pendingRemoval, 1);
    EXPECT_EQ(r[3]->GetSceneHandle(), -1);
    // Additions are refused while locked.
    TestMeshRenderer* late = MakeRenderer();
    Renderer::UpdatePendingRenderers();
    EXPECT_EQ(late->GetSceneHandle(), -1);
    Scene().SetPreventAddRemove(false);

    // Unlocking alone removes nothing. Slot 7 goes first and, being last, just shrinks the array
    // to 7; then slot 3 is filled by the last node, r[6]. In the opposite order the waiting node 7
    // would be moved into slot 3.
    Scene().ApplyPendingRemovals();
    ASSERT_EQ(Scene().GetNodeCount(), 6);
    EXPECT_EQ(r[6]->GetSceneHandle(), 3);
    EXPECT_EQ(Scene().GetNode(3).renderer, static_cast<BaseRenderer*>(r[6]));
    for (int i : {0, 1, 2, 4, 5})
        EXPECT_EQ(Scene().GetNode(i).renderer, static_cast<BaseRenderer*>(r[size_t(i)])) << i;
    EXPECT_TRUE(Scene().GetPendingRemovals().empty());
}

TEST_F(RendererSceneTest, RemovingTheLastNodeOnlyShrinks)
{
    std::vector<TestMeshRenderer*> r = FillScene(3);
    // No lock is held, so the node goes at once, and no other node has to move.
    r[2]->SetEnabled(false);
    EXPECT_EQ(Scene().GetNodeCount(), 2);
    EXPECT_EQ(r[0]->GetSceneHandle(), 0);
    EXPECT_EQ(r[1]->GetSceneHandle(), 1);
}

TEST_F(RendererSceneTest, OutOfRangeHandlesAreRefusedWithTheMessage)
{
    FillScene(2);
    // With two nodes the valid handles are 0 and 1: 2 is the first one past the end, and -1 is
    // what a renderer outside the scene holds.
    for (SceneHandle handle : {-1, 2, 100})
    {
        // Cleared on each pass so the count of 1 covers this handle alone.
        ClearLoggedErrors();
        EXPECT_EQ(Scene().RemoveRenderer(handle), nullptr) << handle;
        ASSERT_EQ(LoggedErrors().size(), 1u);
        EXPECT_EQ(LoggedErrors()[0], "Invalid SceneHandle");
    }
    EXPECT_EQ(Scene().GetNodeCount(), 2);
    EXPECT_EQ(Scene().GetStaticObjectCount(), 0);
    EXPECT_EQ(Scene().GetDynamicObjectCount(), 2);
}

TEST_F(RendererSceneTest, AMovedDirtyNodeIsListedAgainAndRefreshedOnce)
{
    std::vector<TestMeshRenderer*> r = FillScene(3);
    r[2]->m_TestLocalBounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(2.0f, 2.0f, 2.0f));
    r[2]->MarkBoundsDirty();
    // The second mark finds the node already dirty and adds no entry.
    r[2]->MarkBoundsDirty();
    EXPECT_EQ(Scene().GetDirtyList().size(), 1u);
    // The list names slots, and slot 2 no longer exists after this. The node therefore has to be
    // listed as 0, or its bounds would stay old.
    r[0]->SetEnabled(false); // node 2 moves into 0, still dirty
    EXPECT_EQ(r[2]->GetSceneHandle(), 0);
    Scene().UpdateDirtyBounds();
    EXPECT_EQ(Scene().GetNode(0).dirtyAABB, 0);
    EXPECT_FLOAT_EQ(Scene().GetBounds(0).GetExtent().x, 2.0f);
    EXPECT_TRUE(Scene().GetDirtyList().empty());
}

TEST_F(RendererSceneTest, ANodeMovedWhileItsRemovalWaitsKeepsItsPendingEntry)
{
    std::vector<TestMeshRenderer*> r = FillScene(4);
    Scene().SetPreventAddRemove(true);
    r[3]->SetEnabled(false); // the last node waits
    Scene().SetPreventAddRemove(false);
    // The pending entry must change from 3 to 1 along with the node, or it would name a slot past
    // the end and the disabled renderer would stay in the scene.
    r[1]->SetEnabled(false); // removed now: the waiting node moves into 1
    EXPECT_EQ(Scene().GetNodeCount(), 3);
    ASSERT_EQ(Scene().GetPendingRemovals().size(), 1u);
    EXPECT_EQ(Scene().GetPendingRemovals()[0], 1);
    // Slot 1 is removed now, and the last node, r[2], fills it.
    Scene().ApplyPendingRemovals();
    ASSERT_EQ(Scene().GetNodeCount(), 2);
    EXPECT_EQ(r[2]->GetSceneHandle(), 1);
    EXPECT_EQ(r[0]->GetSceneHandle(), 0);
}
