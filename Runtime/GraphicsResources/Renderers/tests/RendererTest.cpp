// The Renderer base: lazy scene membership, sorting keys and lightmap indices, material slots and
// their sub-mesh mapping, the property block.
#include "Runtime/GraphicsResources/Renderers/RendererScene.h"
#include "Runtime/GraphicsResources/Renderers/tests/RendererTestSupport.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ObjectSerialization.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/MaterialPropertyBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// The list is static because the callback below is a plain function registered with a null user
// pointer. It outlives a test, so a test clears it before registering.
std::vector<int>& RendererEventCodes()
{
    static std::vector<int> codes;
    return codes;
}

void RecordRendererEvent(void*, Object*, int code)
{
    RendererEventCodes().push_back(code);
}

// Serializes the renderer into memory and returns the stored form as one flat array, which a test
// can patch byte by byte before handing it to ReadRendererBytes.
std::vector<uint8_t> WriteRendererBytes(Renderer& renderer)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    StreamWriteTransfer transfer(0);
    transfer.SetupWrite(writer);
    renderer.TransferStreamWrite(transfer);
    transfer.CompleteWriting();
    std::vector<uint8_t> bytes(writer.FileLength());
    // The writer keeps its data in fixed-size blocks, so byte i sits in block i / kBlockSize at
    // offset i % kBlockSize.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = writer.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
    return bytes;
}

void ReadRendererBytes(Renderer& renderer, const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> copy(bytes);
    // The cacher gets a single block, through an array of one pointer. With n data bytes and a
    // block of n + 1, the end position n still falls in block 0 (n / (n + 1) = 0) and not at the
    // start of a second block that does not exist.
    copy.resize(bytes.size() + 1);
    uint8_t* block = copy.data();
    MemoryCacherReadBlocks cacher(&block, bytes.size(), copy.size());
    StreamReadTransfer transfer(0);
    transfer.SetupRead(cacher, 0, bytes.size());
    renderer.TransferStreamRead(transfer);
    transfer.EndRead();
}

// Copies the indices into a std::vector so that a test can compare them with a literal list in one
// expectation.
std::vector<uint32_t> SubsetsOf(const Renderer& renderer)
{
    const auto& subsets = renderer.GetSubsetIndices();
    return std::vector<uint32_t>(subsets.begin(), subsets.end());
}
} // namespace

class RendererSceneMembershipTest : public RendererTestBase
{
};

TEST_F(RendererSceneMembershipTest, DisablingAVisibleRendererLeavesAtOnceEnablingWaitsForThePendingPass)
{
    TestMeshRenderer* renderer = MakeRenderer();
    EXPECT_EQ(renderer->GetSceneHandle(), -1); // queued, not added
    Renderer::UpdatePendingRenderers();
    ASSERT_NE(renderer->GetSceneHandle(), -1);
    // No culling runs in this test, so visibility is set by hand. Without it the disable below
    // would have no visible state to leave and no event to send.
    renderer->RendererBecameVisible();
    ASSERT_TRUE(renderer->IsVisible());

    RendererEventCodes().clear();
    // Registered only after the renderer became visible, so the first code recorded comes from the
    // disable.
    Object::AddEventCallback(renderer, &RecordRendererEvent, nullptr);
    renderer->SetEnabled(false);
    EXPECT_EQ(renderer->GetSceneHandle(), -1);
    EXPECT_FALSE(renderer->IsVisible());
    ASSERT_FALSE(RendererEventCodes().empty());
    EXPECT_EQ(RendererEventCodes()[0], int(kBecameInvisibleEvent));
    // Removal passes the same function and user pointer as the registration.
    Object::RemoveEventCallback(renderer, &RecordRendererEvent, nullptr);

    renderer->SetEnabled(true);
    // Enabling only puts the renderer back in the queue. The handle stays -1 until
    // UpdatePendingRenderers runs, which also takes it off the global list.
    EXPECT_EQ(renderer->GetSceneHandle(), -1);
    EXPECT_TRUE(renderer->IsInGlobalList());
    Renderer::UpdatePendingRenderers();
    EXPECT_NE(renderer->GetSceneHandle(), -1);
    EXPECT_FALSE(renderer->IsInGlobalList());
}

TEST_F(RendererSceneMembershipTest, TheLastQueuedRunsFirstAndATwiceQueuedRendererRunsOnce)
{
    TestMeshRenderer* a = MakeRenderer("A");
    TestMeshRenderer* b = MakeRenderer("B");
    // Both renderers were queued when they were made, A and then B. The pass is expected to record
    // B and then A.
    RendererSceneUpdateOrder().clear();
    Renderer::UpdatePendingRenderers();
    ASSERT_EQ(RendererSceneUpdateOrder().size(), 2u);
    EXPECT_EQ(RendererSceneUpdateOrder()[0], b);
    EXPECT_EQ(RendererSceneUpdateOrder()[1], a);

    RendererSceneUpdateOrder().clear();
    // A was taken off the queue by the pass above. Queuing it twice must leave a single entry,
    // hence one recorded update and not two.
    a->SetInGlobalList(true);
    a->SetInGlobalList(true);
    Renderer::UpdatePendingRenderers();
    EXPECT_EQ(RendererSceneUpdateOrder().size(), 1u);
}

TEST_F(RendererSceneMembershipTest, ANotRenderableOrInactiveRendererStaysOut)
{
    TestMeshRenderer* renderer = MakeRenderer();
    renderer->SetRenderable(false);
    // The renderer is queued from its creation, so this pass does reach it. Staying at -1 shows
    // that the renderable flag is checked when the pass runs.
    Renderer::UpdatePendingRenderers();
    EXPECT_EQ(renderer->GetSceneHandle(), -1);
    renderer->SetRenderable(true);
    Renderer::UpdatePendingRenderers();
    ASSERT_NE(renderer->GetSceneHandle(), -1);
    // Deactivation takes the renderer out of the scene directly: no pending pass runs before the
    // check.
    renderer->GetGameObject().Deactivate(0);
    EXPECT_EQ(renderer->GetSceneHandle(), -1);
}

TEST_F(RendererSceneMembershipTest, WorldBoundsRefreshOnceUntilTheTransformChanges)
{
    TestMeshRenderer* renderer = MakeRenderer();
    // Set before the first bounds query, because UpdateLocalAABB copies this box into the
    // transform info. The game object is not moved, so the world centre keeps x = 1.
    renderer->m_TestLocalBounds = AABB(Vector3f(1.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f));
    AABB box;
    renderer->GetWorldAABB(box);
    renderer->GetWorldAABB(box);
    // The first GetWorldAABB call refreshes the bounds and the second reuses them, so the counter
    // stands at 1. Marking the transform dirty makes the next call refresh again, to 2.
    EXPECT_EQ(renderer->m_TransformUpdates, 1);
    EXPECT_FLOAT_EQ(box.GetCenter().x, 1.0f);
    renderer->SetTransformDirty();
    renderer->GetWorldAABB(box);
    EXPECT_EQ(renderer->m_TransformUpdates, 2);
}

class RendererSortingTest : public RendererTestBase
{
};

TEST_F(RendererSortingTest, KeysOrderByLayerThenOrder)
{
    struct Case
    {
        int layerIndex;
        int order;
        uint32_t key;
    };
    // The layer index plus 0x8000 fills the high 16 bits and the order plus 0x8000 the low 16. The
    // offset makes negative values compare correctly as unsigned: order -5 gives 0x8000 - 5 =
    // 0x7FFB, below the 0x8000 of order 0. Layer -1 gives 0x7FFF in the high half, so it sorts
    // before layer 0 whatever its order.
    const Case cases[] = {{0, 0, 0x80008000u}, {0, -5, 0x80007FFBu}, {-1, 0, 0x7FFF8000u}, {1, 32767, 0x8001FFFFu}};
    for (const Case& c : cases)
        EXPECT_EQ(BaseRenderer::ComputeSortingKey(c.layerIndex, c.order), c.key) << c.layerIndex << " " << c.order;

    TestMeshRenderer* renderer = MakeRenderer();
    EXPECT_EQ(renderer->GetSortingKey(), 0x80008000u);
    // Setting the order must also refresh the stored key, which is read back without another call
    // in between.
    renderer->SetSortingOrder(-5);
    EXPECT_EQ(renderer->GetSortingKey(), 0x80007FFBu);
}

TEST_F(RendererSortingTest, LightmapIndicesOutside16BitsStoreNone)
{
    struct Case
    {
        int value;
        uint16_t stored;
        bool logs;
    };
    // 0xFFFF is the stored form of "none". Both -1 and 65535 reach it without an error, while
    // 65536, 70000 and -2 do not fit and reach it with one. A plain cut to 16 bits would have
    // turned 65536 into 0, a valid index.
    const Case cases[] = {{-1, 0xFFFF, false}, {0, 0, false}, {65535, 0xFFFF, false},
                          {70000, 0xFFFF, true}, {65536, 0xFFFF, true}, {-2, 0xFFFF, true}};
    TestMeshRenderer* renderer = MakeRenderer();
    for (const Case& c : cases)
    {
        ClearLoggedErrors();
        // Starts each case from a valid index, so that a rejected value has to overwrite the 5 and
        // cannot pass by leaving an earlier 0xFFFF in place.
        renderer->SetLightmapIndex(0, 5);
        renderer->SetLightmapIndex(0, c.value);
        EXPECT_EQ(renderer->GetLightmapIndexRaw(0), c.stored) << c.value;
        // An assertion, since the message is read from element 0 just below.
        ASSERT_EQ(LoggedErrors().size(), c.logs ? 1u : 0u) << c.value;
        if (c.logs)
        {
            EXPECT_EQ(LoggedErrors()[0], "Lightmap index must be less than 65535");
        }
    }
    // The last case stored 0xFFFF, which the non-raw getter returns as -1. Slot 1 was not written
    // in the loop and still holds none.
    EXPECT_EQ(renderer->GetLightmapIndex(0), -1);
    EXPECT_EQ(renderer->GetLightmapIndexRaw(1), 0xFFFF);
}

// The stored form's type tree names each field's type: the three flags held as bytes are stored as
// bool, the cast-shadows mode as a byte.
TEST_F(RendererSortingTest, TheTypeTreeNamesTheStoredTypes)
{
    TestMeshRenderer* renderer = MakeRenderer();
    TypeTree tree;
    GenerateTypeTree(static_cast<Object&>(*renderer), tree, 0);
    struct Field
    {
        const char* name;
        const char* type;
    };
    const Field fields[] = {
        {"m_Enabled", "bool"},           {"m_CastShadows", "UInt8"},       {"m_ReceiveShadows", "bool"},
        {"m_LightmapIndex", "UInt16"},    {"m_LightmapIndexDynamic", "UInt16"},
        {"m_LightmapTilingOffset", "Vector4f"}, {"m_UseLightProbes", "bool"}, {"m_ReflectionProbeUsage", "int"},
        {"m_ProbeAnchor", "PPtr<Transform>"}, {"m_SortingLayerID", "int"}, {"m_SortingOrder", "SInt16"},
    };
    for (const Field& field : fields)
    {
        const TypeTreeIterator node = FindTypeTreeNodeByPath(tree.Root(), field.name);
        // Stops the test for a missing field, before its type is read from a null node.
        ASSERT_FALSE(node.IsNull()) << field.name;
        EXPECT_STREQ(node.Type(), field.type) << field.name;
    }
    EXPECT_EQ(FindTypeTreeNodeByPath(tree.Root(), "m_Enabled").Node().m_MetaFlag & 1u, 1u);
}

class RendererMaterialsTest : public RendererTestBase
{
};

TEST_F(RendererMaterialsTest, ResetLeavesOneEmptySlot)
{
    TestMeshRenderer* renderer = MakeRenderer();
    ASSERT_EQ(renderer->GetMaterialCount(), 1);
    EXPECT_EQ(renderer->GetMaterial(0).GetInstanceID(), 0);
    // With no subset indices set, a slot maps to the sub-mesh of its own number, even for slot 2
    // of a renderer with one slot.
    EXPECT_EQ(renderer->GetSubsetIndex(2), 2);
}

TEST_F(RendererMaterialsTest, SubsetIndicesFollowTheMaterialCount)
{
    TestMeshRenderer* renderer = MakeRenderer();
    renderer->SetMaterialCount(2);
    renderer->SetSubsetIndex(1, 5);
    // Setting one index fills in the others with their own slot numbers, so slot 0 reads 0.
    // Growing to three slots appends 2 for the new slot and keeps the 5; shrinking to one drops
    // the tail.
    EXPECT_EQ(SubsetsOf(*renderer), (std::vector<uint32_t>{0, 5}));
    renderer->SetMaterialCount(3);
    EXPECT_EQ(SubsetsOf(*renderer), (std::vector<uint32_t>{0, 5, 2}));
    renderer->SetMaterialCount(1);
    EXPECT_EQ(SubsetsOf(*renderer), (std::vector<uint32_t>{0}));

    TestMeshRenderer* other = MakeRenderer();
    other->SetMaterialCount(3);
    other->SetSubsetIndex(1, 4);
    EXPECT_EQ(SubsetsOf(*other), (std::vector<uint32_t>{0, 4, 2}));
    other->SetSubsetIndex(7, 9); // beyond the slots: ignored
    EXPECT_EQ(SubsetsOf(*other), (std::vector<uint32_t>{0, 4, 2}));
    EXPECT_EQ(other->GetSubsetIndex(1), 4);
    // Clearing brings back the mapping of each slot to its own number, so slot 1 gives 1 and no
    // longer 4.
    other->ClearSubsetIndices();
    EXPECT_EQ(other->GetSubsetIndex(1), 1);
}

TEST_F(RendererMaterialsTest, StoredSubsetIndicesShorterThanTheMaterialsAreSyncedAtLoad)
{
    TestMeshRenderer* source = MakeRenderer();
    source->SetMaterialCount(2);
    source->SetSubsetIndex(1, 5);
    std::vector<uint8_t> bytes = WriteRendererBytes(*source);
    // The stored form with a third material slot but the two subset indices: m_Materials' count
    // follows the game object reference, the flags, the lightmap indices and the two offsets.
    constexpr size_t kMaterialsAt = 12 + 4 + 4 + 4 + 32;
    ASSERT_GT(bytes.size(), kMaterialsAt + 4 + 24);
    // Confirms that the offset, 56 bytes, really lands on the material count before the bytes are
    // patched. If the stored layout changes, the test stops here and does not corrupt some other
    // field.
    ASSERT_EQ(bytes[kMaterialsAt], 2);
    bytes[kMaterialsAt] = 3;
    // The count takes 4 bytes and the two references 12 each, so the third slot goes in at 56 + 4
    // + 24 = 84, as 12 zero bytes for an empty reference.
    bytes.insert(bytes.begin() + long(kMaterialsAt + 4 + 24), 12, uint8_t(0));

    // Read into a renderer of no game object: the stored reference is cleared.
    std::fill(bytes.begin(), bytes.begin() + 12, uint8_t(0));
    auto* loaded = static_cast<TestMeshRenderer*>(
        ProduceObject(TestMeshRenderer::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(loaded, nullptr);
    ReadRendererBytes(*loaded, bytes);
    ASSERT_EQ(loaded->GetMaterialCount(), 3);
    // Reading alone leaves three materials with two indices. AfterLoad must append the missing 2
    // without disturbing the stored 5.
    ASSERT_EQ(SubsetsOf(*loaded), (std::vector<uint32_t>{0, 5}));
    loaded->AfterLoad(0);
    EXPECT_EQ(SubsetsOf(*loaded), (std::vector<uint32_t>{0, 5, 2}));
    EXPECT_EQ(loaded->GetSubsetIndex(2), 2);
    // This renderer was not made through MakeRenderer, so the fixture does not know about it and
    // the test destroys it.
    DestroySingleObject(loaded);
}

TEST_F(RendererMaterialsTest, TheFirstInstanceReplacesTheSharedMaterialLaterCallsReuseIt)
{
    TestMeshRenderer* renderer = MakeRenderer();
    // The slot is still empty here, yet the call returns a material and stores it in the slot, as
    // the matching instance IDs show.
    Material* first = renderer->GetMaterialInstance(0, true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(renderer->GetMaterial(0).GetInstanceID(), first->GetInstanceID());
    Material* second = renderer->GetMaterialInstance(0, true);
    EXPECT_EQ(second, first);
    EXPECT_EQ(renderer->GetMaterialCount(), 1);
    // A slot past the count grows the list.
    Material* third = renderer->GetMaterialInstance(2, true);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(renderer->GetMaterialCount(), 3);
    // The fixture keeps track of game objects only, so the test destroys the material instances it
    // caused to be made.
    DestroySingleObject(third);
    DestroySingleObject(first);
}

TEST_F(RendererMaterialsTest, PropertyBlockIsCopiedAndCleared)
{
    TestMeshRenderer* renderer = MakeRenderer();
    MaterialPropertyBlock block;
    block.AddPropertyFloat(7, 0.5f);
    // Hashed before it is handed over, so that the renderer's copy can be compared by hash as well
    // as by value.
    block.ComputeHash();
    renderer->SetPropertyBlock(block);
    ASSERT_NE(renderer->GetPropertyBlock(), nullptr);
    // The block lives on the test's stack. A different address shows that the renderer holds a
    // copy and does not depend on the caller's block.
    EXPECT_NE(renderer->GetPropertyBlock(), &block);
    ASSERT_NE(renderer->GetPropertyBlock()->GetFloat(7), nullptr);
    EXPECT_EQ(*renderer->GetPropertyBlock()->GetFloat(7), 0.5f);
    EXPECT_EQ(renderer->GetPropertyBlock()->GetHash(), block.GetHash());
    renderer->ClearPropertyBlock();
    EXPECT_EQ(renderer->GetPropertyBlock(), nullptr);
}
