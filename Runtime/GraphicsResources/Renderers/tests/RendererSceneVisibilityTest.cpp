// The renderer scene's visibility notifications and its static (occlusion-ordered) part, the latter
// over a fake occlusion module whose "data" is a list of object indices.
#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/GraphicsResources/Renderers/RendererScene.h"
#include "Runtime/GraphicsResources/Renderers/SceneCulling.h"
#include "Runtime/GraphicsResources/Renderers/SceneSettings.h"
#include "Runtime/GraphicsResources/Renderers/tests/RendererTestSupport.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/UmbraModuleInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace
{
// Counts each renderer's became-visible and became-invisible events; a renderer may disable itself
// on one of them (a pooled piece leaving the track).
struct NotificationLog
{
    std::map<Object*, int> visible;
    std::map<Object*, int> invisible;
    // Null matches no renderer, so nothing is disabled unless a test sets this.
    Object* disableOnVisible = nullptr;
    Object* disableOnInvisible = nullptr;
};

void RecordNotification(void* userData, Object* object, int eventCode)
{
    NotificationLog& log = *static_cast<NotificationLog*>(userData);
    if (eventCode == kBecameVisibleEvent)
    {
        // Counted before the renderer is disabled, so the event that triggered the disabling is in
        // the log whatever follows from it.
        ++log.visible[object];
        if (object == log.disableOnVisible)
            static_cast<Renderer*>(object)->SetEnabled(false);
    }
    else if (eventCode == kBecameInvisibleEvent)
    {
        ++log.invisible[object];
        // Disabling is itself heard as one more became-invisible event, so the renderer chosen
        // here ends with a count of 2. Disabling it a second time sends nothing further, which
        // ends the chain.
        if (object == log.disableOnInvisible)
            static_cast<Renderer*>(object)->SetEnabled(false);
    }
}

// An occlusion module whose data is the blob's bytes read as object indices (one byte each).
class FakeUmbra final : public IUmbra
{
public:
    // Stands behind the opaque OcclusionData pointer. The reinterpret_casts hold because a pointer
    // is only ever cast back to the type it was made from.
    struct Data
    {
        std::vector<int> objectIndices;
    };

    OcclusionData* LoadOcclusionData(const uint8_t* bytes, size_t size) override
    {
        // Empty input gives null and is not counted in loads, which the last test relies on.
        if (bytes == nullptr || size == 0)
            return nullptr;
        // Each byte becomes one int, so the blob {0, 9} describes two static objects with indices
        // 0 and 9.
        auto* data = new Data{std::vector<int>(bytes, bytes + size)};
        ++loads;
        return reinterpret_cast<OcclusionData*>(data);
    }
    void UnloadOcclusionData(OcclusionData* data) override
    {
        if (data == nullptr)
            return;
        // Recorded only as an identity to compare with later; the memory is gone after the delete.
        // Null is left out above, so the list holds real unloads only.
        unloaded.push_back(data);
        delete reinterpret_cast<Data*>(data);
    }
    size_t GetOcclusionDataSize(const OcclusionData* data) override { return Get(data).objectIndices.size(); }
    int GetStaticObjectCount(const OcclusionData* data) override
    {
        return int(Get(data).objectIndices.size());
    }
    // Maps static object i to a position in the settings' object array. The result is not checked
    // against that array, so a caller has to cope with an index beyond its end.
    int GetObjectIndex(const OcclusionData* data, int i) override
    {
        return Get(data).objectIndices[size_t(i)];
    }
    // From here on the overrides do nothing or return fixed values: the tests use this module to
    // load data and order nodes, not to run occlusion queries.
    OcclusionQueryWorkspace* CreateQueryWorkspace() override { return nullptr; }
    void DestroyQueryWorkspace(OcclusionQueryWorkspace*) override {}
    const OcclusionVisibility* GetVisibility(OcclusionVisibilityBuffer*) override { return nullptr; }
    OcclusionVisibilityBuffer* CreateVisibilityBuffer(const OcclusionData*, int32_t*,
                                                      MemLabelIdentifier) override
    {
        return nullptr;
    }
    void DestroyVisibilityBuffer(OcclusionVisibilityBuffer*, bool, MemLabelIdentifier) override {}
    void SetPortalState(const OcclusionData*, OcclusionGateState*, int, bool) override {}
    OcclusionGateState* CreateGateState() override { return nullptr; }
    void CullLights(OcclusionLightCullingRange&) override {}
    int CullStaticShadowCasters(const OcclusionShadowCasterJob&, int, int) override { return 0; }
    void MergeVisibility(CullResults&, const OcclusionData*, OcclusionVisibilityBuffer* const*, int) override
    {
    }
    bool QueryStaticVisibility(OcclusionVisibilityBuffer*, const SceneCullingParameters&, const void*, int,
                               int) override
    {
        return true;
    }
    void QueryShadowCasters(OcclusionShadowCasterQuery*, const Vector3f&, const SceneCullingParameters&,
                            const MinMaxAABB*, const int32_t*, int) override
    {
    }
    void CullDynamicBoxes(const AABB*, const OcclusionVisibility*, IndexList&) override {}

    int loads = 0;
    std::vector<OcclusionData*> unloaded;

private:
    // Needs a non-null pointer that came from LoadOcclusionData and has not been unloaded.
    static const Data& Get(const OcclusionData* data) { return *reinterpret_cast<const Data*>(data); }
};

// The list borrows the vector's memory, so the vector must outlive it and must not grow meanwhile.
// Taking a non-const reference keeps temporaries out.
IndexList MakeList(std::vector<int32_t>& storage)
{
    IndexList list;
    list.indices = storage.data();
    list.size = int32_t(storage.size());
    list.reservedSize = list.size;
    return list;
}
} // namespace

class RendererSceneVisibilityTest : public RendererTestBase
{
protected:
    void SetUp() override
    {
        RendererTestBase::SetUp();
        // FillScene expects renderer i to get handle i, which is true only when the scene starts
        // empty.
        ASSERT_EQ(Scene().GetNodeCount(), 0);
    }
    void TearDown() override
    {
        // Taken off before the base tears down, so nothing that happens to the renderers there
        // reaches the log. Function and user data must be the same pair that was added.
        for (TestMeshRenderer* renderer : m_Renderers)
            Object::RemoveEventCallback(renderer, &RecordNotification, &m_Log);
        RendererTestBase::TearDown();
    }

    std::vector<TestMeshRenderer*> FillScene(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            TestMeshRenderer* renderer = MakeRenderer();
            // Attached before the renderer enters the scene, so no event can be missed.
            Object::AddEventCallback(renderer, &RecordNotification, &m_Log);
            m_Renderers.push_back(renderer);
            // One at a time, so renderer i gets handle i.
            Renderer::UpdatePendingRenderers();
            EXPECT_EQ(renderer->GetSceneHandle(), i);
        }
        // Returns all renderers made so far, not just those of this call; the tests call it once
        // each.
        return m_Renderers;
    }
    // One camera's culling answer: these dynamic indices were seen.
    void SeeDynamic(std::vector<int32_t> indices)
    {
        // The first list is for the static part and stays empty. The second counts from the end of
        // the static part, so its numbers equal handles only when there are no static nodes.
        std::vector<int32_t> none;
        Scene().NotifyVisible(MakeList(none), MakeList(indices));
    }
    RendererScene& Scene() { return GetRendererScene(); }

    NotificationLog m_Log;
    std::vector<TestMeshRenderer*> m_Renderers;
};

TEST_F(RendererSceneVisibilityTest, TwoCamerasInOneFrameGiveOneBecameVisibleAndOneBecameInvisibleLater)
{
    std::vector<TestMeshRenderer*> r = FillScene(2);
    SeeDynamic({0});
    SeeDynamic({0});
    EXPECT_EQ(m_Log.visible[r[0]], 1);
    EXPECT_EQ(m_Log.visible[r[1]], 0);
    // The called bit is what keeps the second camera from sending the event again within the
    // frame.
    EXPECT_EQ(Scene().GetVisibilityFlags(0), kVisibleThisFrame | kBecameVisibleCalled);

    Scene().NotifyBecameInvisible(); // start of the next frame: seen last frame
    EXPECT_EQ(Scene().GetVisibilityFlags(0), kVisibleLastFrame);
    SeeDynamic({0});
    EXPECT_EQ(m_Log.visible[r[0]], 1) << "still visible is no news";
    // The first call turns seen this frame into seen last frame. The second finds only that older
    // bit left, sends the event and clears the flags.
    Scene().NotifyBecameInvisible();
    Scene().NotifyBecameInvisible(); // a frame without a camera seeing it
    EXPECT_EQ(m_Log.invisible[r[0]], 1);
    EXPECT_EQ(Scene().GetVisibilityFlags(0), 0);
}

TEST_F(RendererSceneVisibilityTest, AgeingMovesBitZeroToBitOneAndOnlyFlagsTwoHearBecameInvisible)
{
    std::vector<TestMeshRenderer*> r = FillScene(4);
    // Ageing keeps only bit 0 and shifts it up: 3 and 1 become 2, while 2 and 6 become 0. The
    // event goes out for exactly 2, so 6 ends at 0 in silence.
    const uint8_t before[4] = {2, 3, 1, 6};
    const uint8_t after[4] = {0, 2, 2, 0};
    const int invisible[4] = {1, 0, 0, 0};
    // GetVisibilityFlags returns a reference, so the states can be set without playing through
    // frames.
    for (int i = 0; i < 4; ++i)
        Scene().GetVisibilityFlags(i) = before[i];
    Scene().NotifyBecameInvisible();
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(Scene().GetVisibilityFlags(i), after[i]) << i;
        EXPECT_EQ(m_Log.invisible[r[size_t(i)]], invisible[i]) << i;
    }
}

TEST_F(RendererSceneVisibilityTest, ARendererRemovingItselfInBecameVisibleWaitsAndCullingSkipsIt)
{
    std::vector<TestMeshRenderer*> r = FillScene(3);
    m_Log.disableOnVisible = r[0];
    // The scene is locked during the walk. Were r[0] removed at once, the last node would move
    // into slot 0 and index 2 would point past the end.
    SeeDynamic({0, 1, 2});
    EXPECT_EQ(m_Log.visible[r[2]], 1) << "the walk went on past the removal";
    ASSERT_EQ(Scene().GetNodeCount(), 3);
    EXPECT_EQ(Scene().GetNode(0).pendingRemoval, 1);
    EXPECT_EQ(r[0]->GetSceneHandle(), -1);

    SceneCullingParameters parameters;
    // With all layer bits set the mask rejects nobody, which leaves the removal byte to tell node
    // 0 from node 1.
    parameters.cullingMask = ~0u;
    EXPECT_FALSE(IsNodeVisible(Scene().GetNode(0), parameters));
    EXPECT_TRUE(IsNodeVisible(Scene().GetNode(1), parameters));

    // NotifyVisible leaves the waiting removal to this call, whereas NotifyBecameInvisible carries
    // out its own before it returns.
    Scene().ApplyPendingRemovals();
    ASSERT_EQ(Scene().GetNodeCount(), 2);
    EXPECT_EQ(r[2]->GetSceneHandle(), 0);
}

TEST_F(RendererSceneVisibilityTest, ARendererRemovingItselfInBecameInvisibleLetsTheMovedNodeHearAndAge)
{
    std::vector<TestMeshRenderer*> r = FillScene(3);
    // Puts all three nodes one step before the event, so each is due to hear it in the same walk.
    for (int i = 0; i < 3; ++i)
        Scene().GetVisibilityFlags(i) = kVisibleLastFrame;
    m_Log.disableOnInvisible = r[0];
    Scene().NotifyBecameInvisible();
    // Unlocked, the last node would have moved into slot 0 behind the walk and never heard it.
    // r0 hears its own disabling too.
    const int expected[3] = {2, 1, 1};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m_Log.invisible[r[size_t(i)]], expected[i]) << i;
    ASSERT_EQ(Scene().GetNodeCount(), 2) << "the removal ran once everyone had heard";
    EXPECT_EQ(r[2]->GetSceneHandle(), 0);
    // The flags travel with the node: r[2] was aged in slot 2 and brought its 0 along. Moved
    // before ageing, it would still hold the last-frame bit.
    EXPECT_EQ(Scene().GetVisibilityFlags(0), 0) << "aged before it moved";
    EXPECT_EQ(Scene().GetVisibilityFlags(1), 0);
    EXPECT_FALSE(Scene().IsPreventAddRemove());
}

// ---- The static part ----

class RendererSceneStaticPartTest : public RendererSceneVisibilityTest
{
protected:
    void SetUp() override
    {
        RendererSceneVisibilityTest::SetUp();
        m_PreviousModule = GetUmbraModule();
        // Installed before any Load, because the settings turn their bytes into occlusion data
        // through the current module.
        SetUmbraModule(&m_Umbra);
        m_Settings = static_cast<SceneSettings*>(
            ProduceObject(SceneSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(m_Settings, nullptr);
        SetManagerPtrByIndex(kManagerIndexSceneSettings, m_Settings);
    }
    void TearDown() override
    {
        // The settings go first, while the module that made their data is still installed. The
        // mapping is then recomputed so that the static part disappears before the base checks or
        // clears anything.
        DestroyObjectChecked(m_Settings, true);
        Scene().RecomputeStaticMappingIfNeeded();
        EXPECT_EQ(Scene().GetStaticObjectCount(), 0);
        SetUmbraModule(m_PreviousModule);
        RendererSceneVisibilityTest::TearDown();
    }
    // Three steps in fixed order: hand over the bytes, let AfterLoad turn them into occlusion
    // data, then rebuild the node order from it. Name has to run before this, since the rebuild
    // looks objects up in the array; a second Load reuses the array as it stands.
    void Load(std::vector<uint8_t> objectIndices)
    {
        m_Settings->SetOcclusionData(objectIndices.data(), objectIndices.size());
        m_Settings->AfterLoad(0);
        Scene().RecomputeStaticMappingIfNeeded();
    }
    // Replaces the whole array. An ID's position here is the number that the bytes given to Load
    // refer to.
    void Name(std::vector<int32_t> instanceIDs)
    {
        m_Settings->GetPVSObjectsArray().clear();
        for (int32_t id : instanceIDs)
            m_Settings->GetPVSObjectsArray().push_back(PPtr<Renderer>(id));
    }
    // Every renderer in the scene knows the slot it is in.
    void ExpectHandlesMatchNodes()
    {
        for (int i = 0; i < Scene().GetNodeCount(); ++i)
        {
            BaseRenderer* renderer = Scene().GetNode(i).renderer;
            // Empty static nodes have no renderer to ask and are skipped.
            if (renderer != nullptr)
            {
                EXPECT_EQ(static_cast<Renderer*>(renderer)->GetSceneHandle(), i);
            }
        }
    }

    FakeUmbra m_Umbra;
    IUmbra* m_PreviousModule = nullptr;
    SceneSettings* m_Settings = nullptr;
};

TEST_F(RendererSceneStaticPartTest, TheDataOrdersTheFrontNodesAndEveryMissingObjectGetsAnEmptyNode)
{
    std::vector<TestMeshRenderer*> r = FillScene(5);
    constexpr int32_t kDeadInstanceID = 0x7ffff00;
    // Objects: r3, r1, a dead renderer, r3 again; static object 4 names index 9, outside the array.
    Name({r[3]->GetInstanceID(), r[1]->GetInstanceID(), kDeadInstanceID, r[3]->GetInstanceID()});
    // Bytes 0 and 1 place r[3] and r[1]. Byte 2 finds no live renderer, byte 3 names r[3] again
    // though it already has node 0, and 9 is beyond the four entries, so nodes 2..4 stay empty.
    // With r[0], r[2] and r[4] behind them that makes 5 + 3 = 8 nodes.
    Load({0, 1, 2, 3, 9});
    ASSERT_EQ(Scene().GetStaticObjectCount(), 5);
    ASSERT_EQ(Scene().GetNodeCount(), 8);
    EXPECT_EQ(Scene().GetDynamicObjectCount(), 3);
    EXPECT_EQ(Scene().GetNode(0).renderer, static_cast<BaseRenderer*>(r[3]));
    EXPECT_EQ(Scene().GetNode(1).renderer, static_cast<BaseRenderer*>(r[1]));
    for (int empty : {2, 3, 4})
        EXPECT_EQ(Scene().GetNode(empty).renderer, nullptr) << empty;
    ExpectHandlesMatchNodes();
    // Only membership is checked, because the order of the dynamic nodes after a rebuild is not
    // promised.
    std::vector<BaseRenderer*> dynamic;
    for (int i = 0; i < Scene().GetDynamicObjectCount(); ++i)
        dynamic.push_back(Scene().GetDynamicNodes()[i].renderer);
    for (int i : {0, 2, 4})
        EXPECT_NE(std::find(dynamic.begin(), dynamic.end(), static_cast<BaseRenderer*>(r[size_t(i)])),
                  dynamic.end());

    // A dynamic index counts from the static part's end.
    SeeDynamic({0});
    // Dynamic index 0 plus five static nodes is node 5. Empty static nodes count too.
    EXPECT_EQ(m_Log.visible[static_cast<Renderer*>(Scene().GetNode(5).renderer)], 1);
}

TEST_F(RendererSceneStaticPartTest, RemovingAStaticNodeLeavesAnEmptySlotAndTheStaticCount)
{
    std::vector<TestMeshRenderer*> r = FillScene(4);
    Name({r[2]->GetInstanceID(), r[0]->GetInstanceID()});
    Load({0, 1});
    ASSERT_EQ(Scene().GetNode(0).renderer, static_cast<BaseRenderer*>(r[2]));
    // A static node is emptied in place, not filled from the end: its position has to keep
    // matching the occlusion data, so r[0] stays in slot 1.
    r[2]->SetEnabled(false);
    EXPECT_EQ(Scene().GetNodeCount(), 4);
    EXPECT_EQ(Scene().GetStaticObjectCount(), 2);
    EXPECT_EQ(Scene().GetNode(0).renderer, nullptr);
    EXPECT_EQ(r[0]->GetSceneHandle(), 1);
    // A dynamic removal still closes its hole from the end and never reaches into the static part.
    BaseRenderer* lastDynamic = Scene().GetNode(3).renderer;
    static_cast<Renderer*>(Scene().GetNode(2).renderer)->SetEnabled(false);
    // The count still includes the empty static slot 0: two static nodes and one dynamic node.
    EXPECT_EQ(Scene().GetNodeCount(), 3);
    EXPECT_EQ(Scene().GetNode(2).renderer, lastDynamic);
    ExpectHandlesMatchNodes();
}

TEST_F(RendererSceneStaticPartTest, EmptyDataGivesNoStaticPartAndASecondLoadUnloadsTheFirst)
{
    std::vector<TestMeshRenderer*> r = FillScene(3);
    // ID 0 refers to no renderer, so the second static object gets an empty node: two static nodes
    // plus r[0] and r[2] make four.
    Name({r[1]->GetInstanceID(), 0});
    Load({0, 1});
    ASSERT_EQ(Scene().GetStaticObjectCount(), 2);
    ASSERT_EQ(Scene().GetNodeCount(), 4);
    // Kept only to compare with the unloaded pointer; it must not be read through after the next
    // Load.
    OcclusionData* first = m_Settings->GetOcclusionData();

    // Entry 1 is the null reference and entry 0 is r[1], so the nodes become empty, r[1], empty,
    // and r[1] moves from slot 0 to slot 1.
    Load({1, 0, 1});
    ASSERT_EQ(m_Umbra.unloaded.size(), 1u);
    EXPECT_EQ(m_Umbra.unloaded[0], first);
    EXPECT_EQ(Scene().GetStaticObjectCount(), 3);
    EXPECT_EQ(Scene().GetNode(1).renderer, static_cast<BaseRenderer*>(r[1]));
    ExpectHandlesMatchNodes();

    Load({}); // empty "m_PVSData"
    EXPECT_EQ(m_Settings->GetOcclusionData(), nullptr);
    EXPECT_EQ(Scene().GetStaticObjectCount(), 0);
    // r[1] is back among the dynamic nodes, so exactly the three real renderers remain.
    EXPECT_EQ(Scene().GetNodeCount(), 3) << "the empty slots are gone";
    // The empty load made no data, so only the first two are counted.
    EXPECT_EQ(m_Umbra.loads, 2);
    ExpectHandlesMatchNodes();
}
