// The mesh filter and mesh renderer: the filter's mesh reaches the renderer, the renderer follows
// its mesh's edits and destruction, its bounds cover the sub-meshes it draws (clamped), and a
// filter stored under the old field name loads its mesh.
#include "PlayerData/Writer/SerializedFileWriter.h"
#include "Runtime/GraphicsDevice/tests/BatchRecordingGfxDevice.h"
#include "Runtime/GraphicsResources/Renderers/RendererScene.h"
#include "Runtime/MeshRendering/tests/FakeBatchMesh.h"
#include "Runtime/MeshRendering/MeshFilter.h"
#include "Runtime/MeshRendering/MeshRenderer.h"
#include "Runtime/MeshRendering/tests/MeshTestSupport.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlayerAndLoading/PersistentManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Called before each test of both fixture families; the static flag makes the registration run
// once per process.
void EnsureMeshRendererClasses()
{
    static bool s_Done = false;
    if (s_Done)
        return;
    s_Done = true;
    MeshTest::EnsureClassesRegistered();
    // The filter's and renderer's message handlers come with the class callbacks.
    RegisterAllClassesAndMessages();
}

// A mesh of `subMeshes` triangles, sub-mesh i a unit triangle moved by (2i, 0, 0).
Mesh* MakeTriangleMeshes(int subMeshes)
{
    // The caller owns the mesh and must destroy it. Reset and AfterLoad finish the object's
    // creation before the first edit.
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->AfterLoad(4);
    std::vector<Vector3f> vertices;
    for (int i = 0; i < subMeshes; ++i)
    {
        const float x = 2.0f * float(i);
        vertices.push_back(Vector3f(x, 0, 0));
        vertices.push_back(Vector3f(x + 1, 0, 0));
        // The third corner's depth equals the sub-mesh number, so a box's z range shows which
        // sub-meshes went into it.
        vertices.push_back(Vector3f(x, 1, float(i)));
    }
    // Vertices come first, then the sub-mesh count, then the indices: SetTrianglesInt refuses a
    // sub-mesh or a vertex that does not exist yet.
    mesh->SetVertices(vertices.data(), uint32_t(vertices.size()));
    mesh->SetSubMeshCount(uint32_t(subMeshes));
    for (int i = 0; i < subMeshes; ++i)
    {
        // Three vertices belong to each sub-mesh, so sub-mesh 2 uses 6, 7 and 8.
        const int32_t indices[] = {3 * i, 3 * i + 1, 3 * i + 2};
        mesh->SetTrianglesInt(i, indices, 3);
    }
    return mesh;
}

// Compares component by component with the tolerance of EXPECT_FLOAT_EQ, because centres and
// extents are computed values.
void ExpectBox(const AABB& box, const Vector3f& center, const Vector3f& extent)
{
    EXPECT_FLOAT_EQ(box.GetCenter().x, center.x);
    EXPECT_FLOAT_EQ(box.GetCenter().y, center.y);
    EXPECT_FLOAT_EQ(box.GetCenter().z, center.z);
    EXPECT_FLOAT_EQ(box.GetExtent().x, extent.x);
    EXPECT_FLOAT_EQ(box.GetExtent().y, extent.y);
    EXPECT_FLOAT_EQ(box.GetExtent().z, extent.z);
}
} // namespace

// Owns the game objects and meshes of a test. Tests may destroy a mesh early but must then null
// its entry in m_Meshes.
class MeshRendererTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureMeshRendererClasses(); }

    void TearDown() override
    {
        // Game objects go first, and their renderers with them, so no renderer is left when its
        // mesh is destroyed.
        for (GameObject* gameObject : m_GameObjects)
            DestroyObjectChecked(gameObject, false);
        for (Mesh* mesh : m_Meshes)
            if (mesh != nullptr)
                DestroySingleObject(mesh);
        // Works off the queued renderer updates and scene removals, so none of them reaches the
        // next test.
        Renderer::UpdatePendingRenderers();
        GetRendererScene().ApplyPendingRemovals();
    }

    // The reference is to the game object, not to the vector's element, so it stays valid when
    // later calls make the vector grow.
    GameObject& MakeGameObject(const char* name)
    {
        m_GameObjects.push_back(CreateGameObject(name, 1, 0, "Transform", nullptr));
        return *m_GameObjects.back();
    }

    // Reports a refused component with its error text but does not stop the test: the caller then
    // gets null.
    template <class T> T* Add(GameObject& gameObject)
    {
        std::string error;
        Component* component = AddComponentChecked(gameObject, T::kClassID, nullptr, nullptr, &error);
        EXPECT_NE(component, nullptr) << error;
        return static_cast<T*>(component);
    }

    Mesh* NewMesh(int subMeshes)
    {
        m_Meshes.push_back(MakeTriangleMeshes(subMeshes));
        return m_Meshes.back();
    }

    // A renderer beside a filter that names a new mesh of `subMeshes` sub-meshes.
    MeshRenderer* RendererWithMesh(int subMeshes, Mesh** outMesh = nullptr)
    {
        GameObject& gameObject = MakeGameObject("Drawn");
        Mesh* mesh = NewMesh(subMeshes);
        // The filter has its mesh before the renderer is added, so the renderer has to fetch the
        // mesh itself on being added.
        Add<MeshFilter>(gameObject)->SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
        if (outMesh != nullptr)
            *outMesh = mesh;
        return Add<MeshRenderer>(gameObject);
    }

    // Reading the transform info also brings dirty bounds up to date, which some tests use to
    // start from a clean flag.
    static AABB LocalBounds(MeshRenderer& renderer) { return renderer.GetTransformInfo().localAABB; }

    std::vector<GameObject*> m_GameObjects;
    // A null entry marks a mesh the test has destroyed itself.
    std::vector<Mesh*> m_Meshes;
};

TEST_F(MeshRendererTest, ARendererAddedBesideAFilterTakesTheFiltersMesh)
{
    Mesh* mesh = nullptr;
    MeshRenderer* renderer = RendererWithMesh(1, &mesh);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetCachedMesh(), mesh);
    EXPECT_EQ(renderer->GetSharedMesh().GetInstanceID(), mesh->GetInstanceID());
    EXPECT_EQ(renderer->GetBatchedMesh(), static_cast<IBatchMesh*>(mesh));
    // The mesh ID is the mesh's internal ID, unlike the static batch key, which is its instance
    // ID.
    EXPECT_EQ(renderer->GetMeshID(), int32_t(mesh->GetInternalMeshID()));
    EXPECT_EQ(renderer->GetStaticBatchKey(), 0) << "not statically batched";

    // Setting another mesh on the filter moves the renderer along.
    Mesh* other = NewMesh(2);
    // Only the filter is told about the new mesh; the renderer must hear of it from there.
    renderer->GetGameObject().QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(other->GetInstanceID()));
    EXPECT_EQ(renderer->GetCachedMesh(), other);
}

// Stored subset indices are what make a renderer statically batched. They refer to sub-meshes of
// the old mesh, so a new mesh must clear them, and the batch key falls back to 0.
TEST_F(MeshRendererTest, ANewMeshTakesAStaticallyBatchedRendererOutOfItsBatch)
{
    Mesh* mesh = nullptr;
    MeshRenderer* renderer = RendererWithMesh(2, &mesh);
    // Makes two material slots before a subset index is stored for each.
    renderer->SetMaterialCount(2);
    renderer->SetSubsetIndex(0, 1);
    renderer->SetSubsetIndex(1, 0);
    ASSERT_FALSE(renderer->GetSubsetIndices().empty());
    EXPECT_EQ(renderer->GetStaticBatchKey(), mesh->GetInstanceID());
    EXPECT_EQ(renderer->GetBatchedMeshIDIfBatched(), mesh->GetInstanceID());

    Mesh* other = NewMesh(2);
    // Set on the renderer directly, without going through the filter.
    renderer->SetSharedMesh(PPtr<Mesh>(other->GetInstanceID()));
    EXPECT_TRUE(renderer->GetSubsetIndices().empty());
    EXPECT_EQ(renderer->GetStaticBatchKey(), 0);
    EXPECT_TRUE(renderer->IsBoundsDirty());
}

TEST_F(MeshRendererTest, ADestroyedMeshLeavesNoMeshAndZeroBounds)
{
    Mesh* mesh = nullptr;
    MeshRenderer* renderer = RendererWithMesh(1, &mesh);
    ExpectBox(LocalBounds(*renderer), mesh->GetLocalAABB().GetCenter(), mesh->GetLocalAABB().GetExtent());
    // A box that was flat from the start would let the check for zero bounds below pass without
    // proving anything.
    ASSERT_GT(mesh->GetLocalAABB().GetExtent().x, 0.0f);

    DestroySingleObject(mesh);
    // Keeps TearDown from destroying the mesh a second time. It is the last entry because
    // RendererWithMesh has just added it.
    m_Meshes.back() = nullptr;
    EXPECT_EQ(renderer->GetCachedMesh(), nullptr);
    EXPECT_EQ(renderer->GetBatchedMesh(), nullptr);
    EXPECT_EQ(renderer->GetMeshID(), 0);
    ExpectBox(LocalBounds(*renderer), Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    // Nothing to draw: no device is reached.
    renderer->Render(0, VertexChannelBindings());
}

TEST_F(MeshRendererTest, EditingTheMeshMarksTheRenderersBoundsDirty)
{
    Mesh* mesh = nullptr;
    MeshRenderer* renderer = RendererWithMesh(1, &mesh);
    // Called for its effect: it updates the bounds, so the flag is clear before the edit.
    LocalBounds(*renderer);
    ASSERT_FALSE(renderer->IsBoundsDirty());
    const Vector3f moved[] = {Vector3f(0, 0, 0), Vector3f(4, 0, 0), Vector3f(0, 4, 0)};
    mesh->SetVertices(moved, 3);
    EXPECT_TRUE(renderer->IsBoundsDirty());
    EXPECT_TRUE(renderer->IsTransformInfoDirty());
    // Three vertices replaced three, so the mesh kept its old box. After the recalculation the
    // points span 0 to 4 in x and y, which gives centre and extent (2, 2, 0).
    mesh->RecalculateBounds();
    ExpectBox(LocalBounds(*renderer), Vector3f(2, 2, 0), Vector3f(2, 2, 0));
}

// Statically batched bounds: the union of the slots' sub-meshes, stored indices clamped into the
// mesh (a stored -1 reads as sub-mesh 0, 7 as the last).
TEST_F(MeshRendererTest, StaticallyBatchedBoundsCoverTheSlotsSubMeshes)
{
    // For slots {2, 5} x runs from 4 to 11 and z from 0 to 5, so the centre is (7.5, 0.5, 2.5) and
    // the extent (3.5, 0.5, 2.5). With two sub-meshes, {-1, 7} reads as {0, 1} and spans x 0 to 3,
    // while {9} reads as sub-mesh 1 alone.
    struct Case
    {
        int subMeshes;
        std::vector<int32_t> subsets;
        Vector3f center;
        Vector3f extent;
    };
    // Sub-mesh i spans x [2i, 2i+1], y [0, 1], z [0, i].
    const Case cases[] = {
        {6, {2, 5}, Vector3f(7.5f, 0.5f, 2.5f), Vector3f(3.5f, 0.5f, 2.5f)},
        {6, {3}, Vector3f(6.5f, 0.5f, 1.5f), Vector3f(0.5f, 0.5f, 1.5f)},
        {2, {-1, 7}, Vector3f(1.5f, 0.5f, 0.5f), Vector3f(1.5f, 0.5f, 0.5f)},
        {2, {9}, Vector3f(2.5f, 0.5f, 0.5f), Vector3f(0.5f, 0.5f, 0.5f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.subsets.size());
        MeshRenderer* renderer = RendererWithMesh(c.subMeshes);
        // One slot per stored subset; the slots' sub-meshes are then joined into one box.
        renderer->SetMaterialCount(int(c.subsets.size()));
        for (size_t i = 0; i < c.subsets.size(); ++i)
            renderer->SetSubsetIndex(int(i), c.subsets[i]);
        ExpectBox(LocalBounds(*renderer), c.center, c.extent);
    }
}

// With no sub-meshes there is no index to clamp to, so the stored 0 must not be looked up. The
// bounds are zero and Render returns without drawing.
TEST_F(MeshRendererTest, AStaticallyBatchedRendererOfAMeshWithoutSubMeshesHasZeroBounds)
{
    Mesh* mesh = nullptr;
    MeshRenderer* renderer = RendererWithMesh(1, &mesh);
    renderer->SetMaterialCount(1);
    renderer->SetSubsetIndex(0, 0);
    mesh->SetSubMeshCount(0);
    ExpectBox(LocalBounds(*renderer), Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    renderer->Render(0, VertexChannelBindings());
}

// The renderer reports the lightmap UV extent of what it draws with: the additional streams' when
// they carry lightmap UVs (they win in the draw), else its mesh's; nothing without either.
TEST_F(MeshRendererTest, TheLightmapUVExtentIsOfTheStreamsThatCarryTheLightmapUVs)
{
    Mesh* mesh = nullptr;
    MeshRenderer* renderer = RendererWithMesh(1, &mesh);
    ASSERT_NE(renderer, nullptr);
    Vector4f bounds(0, 0, 0, 0);
    EXPECT_FALSE(renderer->GetLightmapUVBounds(bounds));
    const Vector2f own[3] = {{0.5f, 0.5f}, {1.0f, 0.5f}, {0.5f, 0.75f}};
    // The minimum is (0.5, 0.5) and the size (0.5, 0.25), in the order of the four values compared
    // below.
    mesh->SetUVs(1, own, 3);
    ASSERT_TRUE(renderer->GetLightmapUVBounds(bounds));
    EXPECT_EQ(std::vector<float>({bounds.x, bounds.y, bounds.z, bounds.w}),
              std::vector<float>({0.5f, 0.5f, 0.5f, 0.25f}));

    Mesh* streams = NewMesh(1);
    renderer->SetAdditionalVertexStreams(PPtr<Mesh>(streams->GetInstanceID()));
    ASSERT_TRUE(renderer->GetLightmapUVBounds(bounds)); // the streams carry positions only
    EXPECT_EQ(bounds.x, 0.5f);
    // Chosen apart from the mesh's own UVs, so the result shows whose were used: u 2 to 3 and v 0
    // to 4 give (2, 0, 1, 4).
    const Vector2f extra[3] = {{2.0f, 0.0f}, {3.0f, 0.0f}, {2.0f, 4.0f}};
    streams->SetUVs(1, extra, 3);
    ASSERT_TRUE(renderer->GetLightmapUVBounds(bounds));
    EXPECT_EQ(std::vector<float>({bounds.x, bounds.y, bounds.z, bounds.w}),
              std::vector<float>({2.0f, 0.0f, 1.0f, 4.0f}));

    renderer->SetAdditionalVertexStreams(PPtr<Mesh>());
    DestroySingleObject(mesh);
    // This mesh was made before the streams, so it is the first entry; the last one is the streams
    // mesh, which TearDown still destroys.
    m_Meshes.front() = nullptr;
    EXPECT_FALSE(renderer->GetLightmapUVBounds(bounds));
}

// There is nothing to compare at the end. The edit and the destruction each send a message to the
// mesh's users, and the test passes if neither reaches the dead renderer.
TEST_F(MeshRendererTest, DestroyingTheRendererLeavesTheMeshsUserList)
{
    Mesh* mesh = nullptr;
    MeshRenderer* renderer = RendererWithMesh(1, &mesh);
    DestroyObjectChecked(renderer, false);
    // The mesh would message a destroyed renderer otherwise.
    const Vector3f moved[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    mesh->SetVertices(moved, 3);
    DestroySingleObject(mesh);
    m_Meshes.back() = nullptr;
}

// The draws go to a recording device made active for the test.
class MeshRendererDrawTest : public MeshRendererTest
{
protected:
    void SetUp() override
    {
        MeshRendererTest::SetUp();
        // Remembers the active device, or null when there is none, so TearDown can put back the
        // same state.
        m_Previous = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // The base class destroys its objects while the recording device is still active; the
        // previous device returns only after that.
        MeshRendererTest::TearDown();
        SetGfxDevice(m_Previous);
    }

    // The first index of each recorded draw's first range.
    std::vector<uint32_t> DrawnFirstIndices() const
    {
        std::vector<uint32_t> firsts;
        // Dividing the byte offset by the two bytes of an index gives the first index: byte 6 is
        // index 3. A draw without ranges shows as ~0u, which cannot be mistaken for index 0.
        for (const RecordedDrawCall& call : m_Device.m_DrawCalls)
            firsts.push_back(call.ranges.empty() ? ~0u : uint32_t(call.ranges[0].firstIndexByte) / 2);
        return firsts;
    }

    BatchRecordingGfxDevice m_Device;
    GfxDevice* m_Previous = nullptr;
};

// Subset -1 is drawn as sub-mesh 0 and 7 as sub-mesh 1, so the sub-meshes starting at index 0 and
// index 3 appear twice each.
TEST_F(MeshRendererDrawTest, SubsetsOutsideTheMeshDrawItsFirstAndLastSubMesh)
{
    MeshRenderer* renderer = RendererWithMesh(2);
    for (int subset : {-1, 7, 0, 1})
        renderer->Render(subset, PassChannels(kShaderChannelVertexBit));
    EXPECT_EQ(DrawnFirstIndices(), (std::vector<uint32_t>{0, 3, 0, 3}));
}

// Covers two ways of having nothing to draw: no filter that names a mesh, and a mesh whose
// sub-meshes were taken away.
TEST_F(MeshRendererDrawTest, ARendererWithoutAMeshDrawsNothing)
{
    GameObject& gameObject = MakeGameObject("Empty");
    MeshRenderer* renderer = Add<MeshRenderer>(gameObject);
    renderer->Render(0, PassChannels(kShaderChannelVertexBit));
    Mesh* mesh = nullptr;
    MeshRenderer* emptied = RendererWithMesh(1, &mesh);
    mesh->SetSubMeshCount(0);
    emptied->Render(0, PassChannels(kShaderChannelVertexBit));
    EXPECT_TRUE(m_Device.m_DrawCalls.empty());
}

TEST_F(MeshRendererDrawTest, ThreeRenderersOfOneSmallMeshMakeOneDynamicBatch)
{
    // All three renderers must share this one mesh to be able to end up in one batch.
    Mesh* mesh = NewMesh(1);
    std::vector<BatchInstanceData> items(3);
    MeshRenderer* first = nullptr;
    for (size_t i = 0; i < items.size(); ++i)
    {
        GameObject& gameObject = MakeGameObject("Batched");
        Add<MeshFilter>(gameObject)->SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
        MeshRenderer* renderer = Add<MeshRenderer>(gameObject);
        first = first != nullptr ? first : renderer;
        items[i].node = renderer;
        items[i].worldMatrix.SetIdentity();
    }
    // One renderer draws for the whole group: the items carry the other renderers and their
    // matrices.
    first->RenderMultiple(items.data(), items.size(), PassChannels(kShaderChannelVertexBit), true);
    ASSERT_EQ(m_Device.m_Batches.size(), 1u);
    EXPECT_EQ(m_Device.m_Batches[0].itemCount, 3u);
    EXPECT_TRUE(m_Device.m_DrawCalls.empty()) << "nothing drawn singly";
}

// A filter stored before its field was renamed: the file's tree names the mesh reference
// "m_LodMesh", and loading through the persistent manager puts it into "m_Mesh".
class MeshFilterOldFieldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMeshRendererClasses();
        // Must be a writable array, because mkdtemp puts the chosen name over the X characters.
        char pattern[] = "/tmp/orvex-mesh-filter-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Root = pattern;
        // Creates only the services that are not there yet and remembers which, so TearDown leaves
        // those made by others alone.
        m_OwnsFileSystem = GetFileSystem() == nullptr;
        if (m_OwnsFileSystem)
            CreateFileSystemRegistry();
        // Lets the test name its file by the relative path "meshes.assets", which is then looked
        // up in the temporary directory.
        SetCurrentDirectory(m_Root);
        m_OwnsManager = GetPersistentManagerInstance() == nullptr;
        if (m_OwnsManager)
            CreatePersistentManager();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: loaded objects first, then the manager, then the file system,
        // and the directory last.
        for (Object* object : m_Loaded)
            DestroySingleObject(object);
        if (m_OwnsManager)
            DestroyPersistentManager();
        SetCurrentDirectory("");
        if (m_OwnsFileSystem)
            DestroyFileSystemRegistry();
        std::filesystem::remove_all(m_Root);
    }

    std::string m_Root;
    bool m_OwnsFileSystem = false;
    bool m_OwnsManager = false;
    std::vector<Object*> m_Loaded;
};

// Writes a file whose type tree carries the old name, then loads it. The mesh reference can arrive
// only if the reader maps m_LodMesh to m_Mesh.
TEST_F(MeshFilterOldFieldTest, TheOldFieldNameLoadsIntoTheMesh)
{
    TypeTree meshTree, filterTree;
    std::vector<uint8_t> meshBytes, filterBytes;
    {
        Mesh* mesh = MakeTriangleMeshes(1);
        mesh->SetName("Box");
        MeshTest::MeshTypeTree(*mesh, meshTree);
        meshBytes = MeshTest::WriteObject(*mesh, kReadWriteFromSerializedFile);
        // The objects serve only to produce trees and bytes. Both are gone before the load, so
        // what is loaded later comes from the file.
        DestroySingleObject(mesh);

        Object* filter = ProduceObject(MeshFilter::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        TypeTreeTransfer transfer(filterTree, 0, filter, sizeof(MeshFilter));
        filter->TransferTypeTree(transfer);
        DestroySingleObject(filter);
    }
    const TypeTreeIterator field = FindTypeTreeNodeByPath(filterTree.Root(), "m_Mesh");
    ASSERT_FALSE(field.IsNull());
    // Only the tree is renamed. The object's bytes hold values without field names, so they are
    // the same under either name.
    filterTree.SetName(field, "m_LodMesh");
    // The filter's bytes: the component's game object (none), then the mesh at path ID 1 of this
    // file; each reference an int file ID and a 64-bit path ID.
    auto appendReference = [&filterBytes](int32_t fileID, int64_t pathID)
    {
        const uint8_t* f = reinterpret_cast<const uint8_t*>(&fileID);
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&pathID);
        filterBytes.insert(filterBytes.end(), f, f + 4);
        filterBytes.insert(filterBytes.end(), p, p + 8);
    };
    // The order must match the filter's fields in the type tree, as nothing in the bytes marks
    // where a field begins. Two references of 4 + 8 bytes make 24 bytes.
    appendReference(0, 0);
    appendReference(0, 1);

    SerializedFileWriter writer(15, false);
    writer.SetHasTypeTrees(true);
    writer.AddType(Mesh::kClassID, &meshTree);
    writer.AddType(MeshFilter::kClassID, &filterTree);
    // The path ID 1 given here is the one the filter's second reference names, so the two must
    // change together.
    writer.AddObject(1, SInt16(Mesh::kClassID), meshBytes);
    writer.AddObject(2, SInt16(MeshFilter::kClassID), filterBytes);
    std::string error;
    ASSERT_TRUE(writer.WriteToFile(m_Root + "/meshes.assets", nullptr, &error)) << error;

    MeshTest::LoggedErrors errors;
    PersistentManager& persistent = GetPersistentManager();
    const int32_t filterID = persistent.GetInstanceIDFromPathAndFileID("meshes.assets", 2);
    const int32_t meshID = persistent.GetInstanceIDFromPathAndFileID("meshes.assets", 1);
    // The cast gives null both for a failed load and for an object of another class, and the
    // assertion below catches either.
    auto* filter = dynamic_cast<MeshFilter*>(persistent.LoadObjectForPPtr(filterID));
    ASSERT_NE(filter, nullptr);
    // Recorded at once, so TearDown destroys the filter even if a later assertion ends the test
    // early.
    m_Loaded.push_back(filter);
    EXPECT_EQ(filter->GetMeshReference().GetInstanceID(), meshID);
    auto* mesh = dynamic_cast<Mesh*>(persistent.LoadObjectForPPtr(meshID));
    ASSERT_NE(mesh, nullptr);
    m_Loaded.push_back(mesh);
    EXPECT_STREQ(mesh->GetName(), "Box");
    // The streamed part runs only when the check fails, that is when there is a first error to
    // show.
    EXPECT_EQ(errors.Count(), 0u) << errors.Texts()[0];
}
