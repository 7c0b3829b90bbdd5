/*
 * Both entry points end in one shared routine that saves the device's view and world matrices,
 * sets the ones for this draw, issues one draw per requested sub-mesh and writes the saved
 * matrices back. They differ only in where the world matrix comes from and in the transform type
 * passed with it.
 */
#include "Runtime/CameraRendering/ImmediateMeshDrawing.h"

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/MeshDrawing.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/SceneLighting/RendererLightmapSetup.h"

namespace
{
void DrawMeshNowImpl(const VertexChannelBindings& channels, Mesh& mesh, const Matrix4x4f& matrix,
                     uint32_t transformType, int subMeshIndex)
{
    GfxDevice& device = GetGfxDevice();
    // Without a manager or a current camera, or when the cast fails, this is null and the draw
    // uses the view matrix already on the device.
    const RenderManager* manager = GetRenderManagerPtr();
    const Camera* camera =
        manager != nullptr ? dynamic_cast<const Camera*>(manager->GetCurrentCamera()) : nullptr;
    // Copies: the device hands out references to its own members.
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    if (camera != nullptr)
        device.SetViewMatrix(camera->GetWorldToCameraMatrix());
    SetWorldMatrixAndType(matrix, transformType);
    // Every negative index, not just -1, selects the loop, and a mesh with no sub-meshes then
    // draws nothing.
    if (subMeshIndex < 0)
    {
        const int count = mesh.GetSubMeshCount();
        for (int subMesh = 0; subMesh < count; ++subMesh)
            DrawMeshWithChannels(channels, mesh, subMesh);
    }
    else
        DrawMeshWithChannels(channels, mesh, subMeshIndex);
    // Without a camera this writes back the value that was already there.
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}
} // namespace

void DrawMeshNow(const VertexChannelBindings& channels, Mesh& mesh, const Vector3f& position,
                 const Quaternionf& rotation, int subMeshIndex)
{
    Matrix4x4f matrix;
    matrix.SetTR(position, rotation);
    DrawMeshNowImpl(channels, mesh, matrix, 0, subMeshIndex);
}

void DrawMeshNowWithMatrix(const VertexChannelBindings& channels, Mesh& mesh, const Matrix4x4f& matrix,
                           int subMeshIndex)
{
    DrawMeshNowImpl(channels, mesh, matrix, 1, subMeshIndex);
}
