/*
 * Fits a renderer's bounds into its own Transform's space, copying the local box when the renderer
 * draws with that Transform and otherwise carrying the world box back through the world-to-local
 * matrix.
 */
#include "Runtime/GraphicsResources/Renderers/RendererLocalBounds.h"

#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"

bool GameObjectRendererLocalBounds(GameObject& gameObject, AABB& out)
{
    auto* renderer = gameObject.QueryComponent<Renderer>();
    if (renderer == nullptr)
        return false;
    const TransformInfo& info = renderer->GetTransformInfo();
    const Vector3f& extent = info.localAABB.GetExtent();
    // A flat box with extent (5, 0, 5) still counts; the answer is false just when all three are
    // zero.
    if (extent.x == 0.0f && extent.y == 0.0f && extent.z == 0.0f)
        return false;
    Transform* own = gameObject.QueryComponent<Transform>();
    if (own == nullptr || &renderer->GetTransformForRendering() == own)
    {
        out = info.localAABB;
        return true;
    }
    // A statically batched renderer keeps its bounds in another space: go through the world.
    Matrix4x4f worldToLocal;
    own->GetWorldToLocalMatrix(worldToLocal);
    TransformAABBSlow(info.worldAABB, worldToLocal, out);
    return true;
}
