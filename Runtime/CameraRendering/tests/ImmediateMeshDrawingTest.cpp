// Immediate mesh drawing borrows the current camera's view, draws with its own world matrix and
// transform type, and leaves the device's view and world matrices as it found them.

#include "Runtime/CameraRendering/ImmediateMeshDrawing.h"
#include "Runtime/CameraRendering/tests/RenderLoopTestSupport.h"

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Compares the bits rather than the values, so even 0.0 and -0.0 count as different. That suits a
// check that a matrix was put back exactly.
bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    return std::memcmp(a.GetPtr(), b.GetPtr(), 16 * sizeof(float)) == 0;
}

// Keeps a view matrix of its own and the view and world each draw saw.
class ImmediateDrawDevice : public BatchRecordingGfxDevice
{
public:
    // Keeps its own copy for GetViewMatrix to return and still passes the matrix on, so the base
    // class sees each change too.
    void SetViewMatrix(const Matrix4x4f& matrix) override
    {
        m_View = matrix;
        BatchRecordingGfxDevice::SetViewMatrix(matrix);
    }
    const Matrix4x4f& GetViewMatrix() const override { return m_View; }
    void DrawBuffers(IndexBuffer* indexBuffer, const VertexStream* streams, int32_t streamCount,
                     const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                     const VertexChannelBindings& channels) override
    {
        // The view is stored at the moment of the draw, because it is restored afterwards and
        // could not be read then. Entry i belongs to draw call i.
        m_DrawViews.push_back(m_View);
        BatchRecordingGfxDevice::DrawBuffers(indexBuffer, streams, streamCount, ranges, rangeCount,
                                             declaration, channels);
    }

    Matrix4x4f m_View = Matrix4x4f().SetIdentity();
    std::vector<Matrix4x4f> m_DrawViews;
};

// Draws a two-triangle mesh on a device whose view and world start at known values, so that each
// test can check both what a draw saw and what it left behind.
class ImmediateMeshDrawingTest : public RenderLoopTestBase
{
protected:
    void SetUp() override
    {
        RenderLoopTestBase::SetUp();
        // Takes the place of the base fixture's m_Device once the base is set up; TearDown
        // switches back before the base cleans up.
        SetGfxDevice(&m_Immediate);
        m_Mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0),
                                       Vector3f(1, 1, 0)};
        m_Mesh->SetVertices(positions, 4);
        // The two triangles share the edge between vertices 1 and 2 and together form a unit
        // square, one triangle per sub-mesh.
        const uint16_t first[3] = {0, 1, 2};
        const uint16_t second[3] = {1, 3, 2};
        // The count comes first, so that sub-mesh 1 exists when its triangles are set.
        m_Mesh->SetSubMeshCount(2);
        EXPECT_TRUE(m_Mesh->SetTrianglesUInt16(0, first, 3, kPrimitiveTriangles));
        EXPECT_TRUE(m_Mesh->SetTrianglesUInt16(1, second, 3, kPrimitiveTriangles));
        m_Channels.Bind(kShaderChannelVertex, 0);
        // Neither matrix is the identity and the two differ, so a matrix that was reset or swapped
        // instead of restored would be noticed.
        m_SavedView.SetTranslate(Vector3f(7, 8, 9));
        m_SavedWorld.SetTranslate(Vector3f(-1, -2, -3));
        m_Immediate.SetViewMatrix(m_SavedView);
        m_Immediate.SetWorldMatrix(m_SavedWorld);
    }
    void TearDown() override
    {
        // The current camera is global state, so it is cleared before the base fixture is torn
        // down.
        GetRenderManager().SetCurrentCamera(nullptr);
        // Destroyed while m_Immediate is still the current device, because the draws went through
        // that device.
        DestroySingleObject(m_Mesh);
        SetGfxDevice(&m_Device);
        RenderLoopTestBase::TearDown();
    }
    void ExpectMatricesRestored()
    {
        EXPECT_TRUE(SameMatrix(m_Immediate.GetViewMatrix(), m_SavedView));
        EXPECT_TRUE(SameMatrix(m_Immediate.GetWorldMatrix(), m_SavedWorld));
    }

    ImmediateDrawDevice m_Immediate;
    Mesh* m_Mesh = nullptr;
    VertexChannelBindings m_Channels;
    Matrix4x4f m_SavedView;
    Matrix4x4f m_SavedWorld;
};

TEST_F(ImmediateMeshDrawingTest, DrawsEverySubMeshWithTheCameraViewAndRestoresBothMatrices)
{
    // Moves the camera off the origin, so its view differs from both the identity and the saved
    // view.
    m_Camera->GetGameObjectPtr()->QueryComponent<Transform>()->SetPosition(Vector3f(0, 3, 0));
    GetRenderManager().SetCurrentCamera(m_Camera);
    Matrix4x4f world;
    world.SetScale(Vector3f(2, 2, 2));
    // Without a sub-mesh argument the whole mesh is drawn, one call for each of its two
    // sub-meshes.
    DrawMeshNowWithMatrix(m_Channels, *m_Mesh, world);
    ASSERT_EQ(m_Immediate.m_DrawCalls.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_TRUE(SameMatrix(m_Immediate.m_DrawCalls[i].world, world));
        EXPECT_EQ(m_Immediate.m_DrawCalls[i].transformType, 1u);
        EXPECT_TRUE(SameMatrix(m_Immediate.m_DrawViews[i], m_Camera->GetWorldToCameraMatrix()));
    }
    ExpectMatricesRestored();

    // One sub-mesh, with a position and rotation: transform type 0.
    DrawMeshNow(m_Channels, *m_Mesh, Vector3f(4, 5, 6), Quaternionf::identity(), 1);
    // The last argument picks sub-mesh 1 alone, so the count grows from 2 to 3 and the new call
    // has index 2.
    ASSERT_EQ(m_Immediate.m_DrawCalls.size(), 3u);
    EXPECT_EQ(m_Immediate.m_DrawCalls[2].transformType, 0u);
    EXPECT_EQ(m_Immediate.m_DrawCalls[2].world.GetPosition(), Vector3f(4, 5, 6));
    ExpectMatricesRestored();
}

TEST_F(ImmediateMeshDrawingTest, WithoutACurrentCameraTheViewStaysAndAnEmptyMeshOnlySetsTheMatrices)
{
    // Neither the fixture nor this test sets a current camera, so the draw has to use the view
    // already on the device.
    DrawMeshNowWithMatrix(m_Channels, *m_Mesh, Matrix4x4f().SetIdentity(), 0);
    ASSERT_EQ(m_Immediate.m_DrawViews.size(), 1u);
    EXPECT_TRUE(SameMatrix(m_Immediate.m_DrawViews[0], m_SavedView));
    ExpectMatricesRestored();

    m_Mesh->SetSubMeshCount(0);
    Matrix4x4f world;
    world.SetTranslate(Vector3f(1, 1, 1));
    DrawMeshNowWithMatrix(m_Channels, *m_Mesh, world);
    // Still the one draw from the first call; a mesh with no sub-meshes adds none.
    EXPECT_EQ(m_Immediate.m_DrawCalls.size(), 1u);
    EXPECT_EQ(m_Immediate.m_LastTransformType, 1u);
    ExpectMatricesRestored();
}
} // namespace
