// Intermediate renderers: what queuing clamps, who culls them (every camera, or only the camera
// they were queued for), how they outlive a destroyed mesh without drawing it, and that dropping
// them gives their pool blocks back.

#include "Runtime/CameraRendering/IntermediateRenderer.h"
#include "Runtime/CameraRendering/tests/CameraCullingTestSupport.h"
#include "Runtime/CameraRendering/tests/RenderLoopTestSupport.h"

#include "Runtime/GraphicsDevice/tests/BatchRecordingGfxDevice.h"
#include "Runtime/GraphicsResources/Renderers/IntermediateRenderers.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Two unit triangles, sub-mesh 1 moved by (2, 0, 0).
Mesh* MakeTwoTriangleMesh()
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->AfterLoad(4);
    const Vector3f vertices[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0),
                                 Vector3f(2, 0, 0), Vector3f(3, 0, 0), Vector3f(2, 1, 0)};
    mesh->SetVertices(vertices, 6);
    mesh->SetSubMeshCount(2);
    for (int i = 0; i < 2; ++i)
    {
        // Gives 0, 1, 2 for sub-mesh 0 and 3, 4, 5 for sub-mesh 1, so the two share no vertices.
        const int32_t indices[] = {3 * i, 3 * i + 1, 3 * i + 2};
        mesh->SetTrianglesInt(i, indices, 3);
    }
    return mesh;
}

Matrix4x4f Translation(const Vector3f& position)
{
    Matrix4x4f m;
    m.SetTranslate(position);
    return m;
}

// Sets the vertex channel's bit alone, the one channel whose data the test mesh is given.
VertexChannelBindings VertexOnlyChannels()
{
    VertexChannelBindings channels;
    channels.channelMask = 1u << kShaderChannelVertex;
    return channels;
}

// Tracks the meshes a test makes and checks that each pooled renderer was given back. Renderers
// queued without a camera belong to the scene and those queued with one belong to that camera, so
// tests do not free the pointers they get.
class IntermediateRendererTest : public CullingTestBase
{
protected:
    void SetUp() override
    {
        CullingTestBase::SetUp();
        m_LiveBefore = GetLiveMeshIntermediateRendererCount();
    }
    void TearDown() override
    {
        // Renderers go before the meshes they draw, so that clearing them works with live meshes.
        GetRendererScene().ClearIntermediateRenderers();
        for (Mesh* mesh : m_Meshes)
        {
            // A null entry is a mesh that the test already destroyed through DestroyMesh.
            if (mesh != nullptr)
                DestroySingleObject(mesh);
        }
        CullingTestBase::TearDown();
        // Checked after the base teardown, so that renderers held by the cameras it removes have
        // been given back too.
        EXPECT_EQ(GetLiveMeshIntermediateRendererCount(), m_LiveBefore) << "every pooled renderer went back";
    }

    Mesh* NewMesh()
    {
        m_Meshes.push_back(MakeTwoTriangleMesh());
        return m_Meshes.back();
    }
    // Clears the fixture's entry before destroying the mesh, so TearDown does not destroy it
    // again. A mesh from NewMesh must be destroyed this way.
    void DestroyMesh(Mesh* mesh)
    {
        for (Mesh*& held : m_Meshes)
            if (held == mesh)
                held = nullptr;
        DestroySingleObject(mesh);
    }

    std::vector<Mesh*> m_Meshes;
    int m_LiveBefore = 0;
};

TEST_F(IntermediateRendererTest, LayersAndSubMeshesOutsideTheirRangesBecomeZero)
{
    Mesh* mesh = NewMesh();
    const struct
    {
        // Layers 0 to 31 are kept and others become 0, so 32 gives layer 0 with mask 1, while 31
        // gives a mask with only the top bit set.
        int layer;
        int expectedLayer;
    } layers[] = {{32, 0}, {-1, 0}, {31, 31}, {5, 5}};
    for (const auto& c : layers)
    {
        MeshIntermediateRenderer* renderer =
            CreateMeshIntermediateRenderer(Matrix4x4f::identity, mesh, mesh->GetLocalAABB(), PPtr<Material>(),
                                           c.layer, 0, false, 0, nullptr);
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->GetLayer(), c.expectedLayer) << "layer " << c.layer;
        EXPECT_EQ(renderer->GetLayerMask(), 1u << uint32_t(c.expectedLayer)) << "layer " << c.layer;
    }

    const struct
    {
        // The mesh has two sub-meshes, so 0 and 1 are valid and 5, 2 and -1 fall back to 0.
        // Without a mesh there is no count to check against, and 5 stays 5.
        bool withMesh;
        int subMesh;
        int expected;
    } subMeshes[] = {{true, 5, 0}, {true, 2, 0}, {true, -1, 0}, {true, 1, 1}, {false, 5, 5}};
    for (const auto& c : subMeshes)
    {
        MeshIntermediateRenderer* renderer =
            CreateMeshIntermediateRenderer(Matrix4x4f::identity, c.withMesh ? mesh : nullptr, AABB::zero,
                                           PPtr<Material>(), 0, 0, false, c.subMesh, nullptr);
        ASSERT_NE(renderer, nullptr);
        // Whatever slot the loops ask about, the renderer's own sub-mesh.
        EXPECT_EQ(renderer->GetSubsetIndex(0), c.expected)
            << "sub-mesh " << c.subMesh << " mesh " << c.withMesh;
        EXPECT_EQ(renderer->SupportsBatching(), c.withMesh);
    }
}

TEST_F(IntermediateRendererTest, QueuedRecordsCarryTheLayerAndWorldBoundsAndTheRendererIsVisible)
{
    Mesh* mesh = NewMesh();
    // The scene's list may already hold records, so this count doubles as the index of the first
    // one added here.
    const int before = GetRendererScene().GetIntermediateRenderers().GetCount();
    AddMeshIntermediateRenderer(Translation(Vector3f(10, 0, 0)), mesh, PPtr<Material>(7), 3, 2, true, 1,
                                nullptr);
    MeshIntermediateRendererWithDistanceSortingOrder* ordered =
        AddMeshIntermediateRendererWithDistanceSortingOrder(Matrix4x4f::identity, nullptr, AABB::zero,
                                                            PPtr<Material>(), 0, 0, false, 0, nullptr, 77);

    const IntermediateRenderers& list = GetRendererScene().GetIntermediateRenderers();
    ASSERT_EQ(list.GetCount(), before + 2);
    const SceneNode& node = list.GetNodes()[before];
    ASSERT_NE(node.renderer, nullptr);
    EXPECT_EQ(node.layer, 3u);
    EXPECT_EQ(node.targetIndex, -1);
    EXPECT_EQ(node.lodMask, 0u);
    EXPECT_EQ(node.needsWillRender, 0);
    const AABB& bounds = list.GetBounds()[before];
    // The mesh's box (0..3, 0..1, 0) moved by 10 on x.
    EXPECT_FLOAT_EQ(bounds.GetCenter().x, 11.5f);
    EXPECT_FLOAT_EQ(bounds.GetCenter().y, 0.5f);
    EXPECT_FLOAT_EQ(bounds.GetExtent().x, 1.5f);

    BaseRenderer& renderer = *node.renderer;
    EXPECT_EQ(renderer.GetRendererType(), kRendererIntermediate);
    EXPECT_TRUE(renderer.IsVisibleInScene());
    EXPECT_FALSE(renderer.IsTransformInfoDirty());
    EXPECT_FALSE(renderer.IsBoundsDirty());
    EXPECT_EQ(renderer.GetCastShadows(), 2);
    EXPECT_TRUE(renderer.GetReceiveShadows());
    EXPECT_EQ(renderer.GetMaterialCount(), 1);
    // Only the ID is compared, so 7 need not belong to a real material.
    EXPECT_EQ(renderer.GetMaterial(0).GetInstanceID(), 7);
    // A plain renderer reports 0; only the kind with a sorting order returns the value it was
    // queued with.
    EXPECT_EQ(renderer.GetDistanceSortingOrder(), 0);
    EXPECT_EQ(ordered->GetDistanceSortingOrder(), 77);
    EXPECT_EQ(ordered, list.GetNodes()[before + 1].renderer);
}

TEST_F(IntermediateRendererTest, RemovingFromAnIndexDestroysTheRenderersFromThereOn)
{
    Mesh* mesh = NewMesh();
    RendererScene& scene = GetRendererScene();
    // Starts from an empty list, so that the index 1 used below means the second renderer of this
    // test.
    scene.ClearIntermediateRenderers();
    const int live = GetLiveMeshIntermediateRendererCount();
    for (int i = 0; i < 3; ++i)
        AddMeshIntermediateRenderer(Matrix4x4f::identity, mesh, PPtr<Material>(), 0, 0, false, 0, nullptr);
    EXPECT_EQ(mesh->GetIntermediateUsers().Count(), 3);
    EXPECT_EQ(GetLiveMeshIntermediateRendererCount(), live + 3);

    // Of the three renderers, those at 1 and 2 go and the one at 0 stays. The scene's list, the
    // mesh's user list and the pool must all agree on that.
    scene.RemoveIntermediateRenderersFrom(1);
    EXPECT_EQ(scene.GetIntermediateRenderers().GetCount(), 1);
    EXPECT_EQ(mesh->GetIntermediateUsers().Count(), 1) << "destroyed renderers left the mesh's user list";
    EXPECT_EQ(GetLiveMeshIntermediateRendererCount(), live + 1);

    scene.ClearIntermediateRenderers();
    EXPECT_EQ(scene.GetIntermediateRenderers().GetCount(), 0);
    EXPECT_TRUE(mesh->GetIntermediateUsers().IsEmpty());
    EXPECT_EQ(GetLiveMeshIntermediateRendererCount(), live);
}

TEST_F(IntermediateRendererTest, ARendererQueuedForOneCameraIsCulledByThatCameraOnly)
{
    Mesh* mesh = NewMesh();
    Camera& first = MakeCamera();
    Camera& second = MakeCamera();
    MeshIntermediateRenderer* own =
        CreateMeshIntermediateRenderer(Translation(Vector3f(0, 0, 10)), mesh, mesh->GetLocalAABB(),
                                       PPtr<Material>(), 0, 0, false, 0, &first);
    MeshIntermediateRenderer* shared =
        CreateMeshIntermediateRenderer(Translation(Vector3f(0, 0, 12)), mesh, mesh->GetLocalAABB(),
                                       PPtr<Material>(), 0, 0, false, 0, nullptr);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(shared, nullptr);
    // The renderer with a camera went into that camera's own list; the shared one is not counted
    // here.
    EXPECT_EQ(first.GetIntermediateRenderers().GetCount(), 1);

    {
        // The inner scope ends both sets of results before the first camera is destroyed below, so
        // none of them outlives it.
        CullResults firstResults;
        first.Cull(firstResults);
        CullResults secondResults;
        second.Cull(secondResults);
        EXPECT_TRUE(HasNode(firstResults, *own));
        EXPECT_TRUE(HasNode(firstResults, *shared));
        EXPECT_FALSE(HasNode(secondResults, *own)) << "queued for the first camera only";
        EXPECT_TRUE(HasNode(secondResults, *shared));
        // This list counts only the camera's own renderers: 1 for the first camera, 0 for the
        // second. The shared renderer is visible to both but is not part of it.
        EXPECT_EQ(firstResults.visibleLists[kCameraIntermediate].size, 1);
        EXPECT_EQ(secondResults.visibleLists[kCameraIntermediate].size, 0);
    }

    // A camera's own renderers go with the camera.
    const int live = GetLiveMeshIntermediateRendererCount();
    // Only the renderer queued for this camera goes back to the pool; the shared one stays with
    // the scene, so the count falls by exactly one.
    DestroyCamera(first);
    EXPECT_EQ(GetLiveMeshIntermediateRendererCount(), live - 1);
}

TEST_F(IntermediateRendererTest, AMeshDestroyedMidFrameLeavesTheRendererCulledWithItsBoundsDrawingNothing)
{
    Mesh* mesh = NewMesh();
    Camera& camera = MakeCamera();
    MeshIntermediateRenderer* renderer =
        CreateMeshIntermediateRenderer(Translation(Vector3f(0, 0, 10)), mesh, mesh->GetLocalAABB(),
                                       PPtr<Material>(), 0, 0, false, 1, nullptr);
    ASSERT_NE(renderer, nullptr);
    // The bounds as queued, kept to compare with those after the mesh has changed and after it is
    // gone.
    AABB queued;
    renderer->GetWorldAABB(queued);

    // A change of the mesh is ignored: the bounds stay as queued.
    const Vector3f far[] = {Vector3f(50, 50, 50), Vector3f(51, 50, 50), Vector3f(50, 51, 50),
                            Vector3f(52, 50, 50), Vector3f(53, 50, 50), Vector3f(52, 51, 50)};
    mesh->SetVertices(far, 6);
    mesh->RecalculateBounds();
    AABB afterChange;
    renderer->GetWorldAABB(afterChange);
    EXPECT_EQ(afterChange.GetCenter(), queued.GetCenter());
    EXPECT_EQ(renderer->GetMesh(), mesh);

    DestroyMesh(mesh);
    // Destroying the mesh clears the renderer's pointer to it, so the renderer can stay queued for
    // the rest of the frame without a dangling pointer.
    EXPECT_EQ(renderer->GetMesh(), nullptr);
    EXPECT_FALSE(renderer->SupportsBatching());

    CullResults results;
    camera.Cull(results);
    // Culling works from the stored world bounds, so the renderer is still found at its old place
    // without a mesh.
    ASSERT_TRUE(HasNode(results, *renderer)) << "culled with the bounds it was queued with";
    for (const VisibleNode& node : results.nodes)
    {
        if (node.renderer == renderer)
        {
            EXPECT_EQ(node.worldAABB.GetCenter(), queued.GetCenter());
        }
    }

    BatchRecordingGfxDevice device;
    GfxDevice* previous = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
    SetGfxDevice(&device);
    renderer->Render(0, VertexOnlyChannels());
    // The previous device is put back before the local one goes out of scope, so no pointer to a
    // dead device remains.
    SetGfxDevice(previous);
    EXPECT_TRUE(device.m_DrawCalls.empty());
}

TEST_F(IntermediateRendererTest, ADrawnRendererDrawsItsOwnSubMeshWithItsInlineProperties)
{
    Mesh* mesh = NewMesh();
    MeshIntermediateRenderer* renderer = CreateMeshIntermediateRenderer(
        Matrix4x4f::identity, mesh, mesh->GetLocalAABB(), PPtr<Material>(), 0, 0, false, 1, nullptr);
    ASSERT_NE(renderer, nullptr);
    // Makes the renderer use the property block stored inside it, so the caller has no block to
    // keep alive until the draw.
    renderer->UseInlinePropertyBlock();
    EXPECT_EQ(renderer->GetPropertyBlock(), &renderer->GetInlinePropertyBlock());

    BatchRecordingGfxDevice device;
    GfxDevice* previous = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
    SetGfxDevice(&device);
    // Asks for subset 0 on purpose, although the renderer was made for sub-mesh 1.
    renderer->Render(0, VertexOnlyChannels());
    // The mesh's device buffers go with the device that made them.
    DestroyMesh(mesh);
    SetGfxDevice(previous);
    ASSERT_EQ(device.m_DrawCalls.size(), 1u);
    ASSERT_FALSE(device.m_DrawCalls[0].ranges.empty());
    // Sub-mesh 1 starts at its fourth index, whatever subset was asked for.
    EXPECT_EQ(device.m_DrawCalls[0].ranges[0].firstIndexByte, 3u * 2u);
    EXPECT_EQ(device.m_PropertyApplications, 1);
}
// A camera's own list is emptied once the camera has rendered, unless the render keeps it.
class CameraIntermediateListTest : public RenderLoopTestBase
{
};

TEST_F(CameraIntermediateListTest, TheCameraEmptiesItsOwnListAfterRenderingUnlessToldToKeepIt)
{
    Material* material = MakeMaterial(MakeShader(PassWithMarker("ForwardBase", 0.5f)));
    const PPtr<Material> materialRef(material->GetInstanceID());
    // Taken before anything is queued, so the last check can tell whether each renderer went back
    // to the pool.
    const int live = GetLiveMeshIntermediateRendererCount();
    const struct
    {
        uint32_t flags;
        int kept;
    } cases[] = {{kRenderFlagSetRenderTarget | kRenderFlagKeepIntermediateRenderers, 1},
                 {kRenderFlagSetRenderTarget, 0}};
    for (const auto& c : cases)
    {
        // Queues only when the list is empty, so the second case does not add to the renderer kept
        // by the first and the expected counts stay 1 and 0.
        if (m_Camera->GetIntermediateRenderers().GetCount() == 0)
            AddMeshIntermediateRenderer(Matrix4x4f::identity, nullptr, materialRef, 0, 0, false, 0, m_Camera);
        CullResults results;
        // The camera is culled afresh for each case, since its render works from these results and
        // the list may have changed.
        m_Camera->Cull(results);
        m_Camera->Render(results, GetGlobalShaderState(), c.flags);
        EXPECT_EQ(m_Camera->GetIntermediateRenderers().GetCount(), c.kept) << "flags " << c.flags;
    }
    EXPECT_EQ(GetLiveMeshIntermediateRendererCount(), live);
}
} // namespace
