/*
 * Turns canvases into draw calls, either straight through the graphics device for overlays or as
 * intermediate renderers for cameras. Both roads start with PrepareForRendering, then walk the
 * batch meshes in map order and step into a nested canvas wherever a placeholder sub-mesh stands.
 * That walk takes nested canvases by a running cursor, so the nested list has to follow the order
 * of the placeholders. State passes between the steps through dirty flags in the canvas's render
 * data: a dirty order forces a new element list, which in turn marks the batches dirty. The hook
 * functions at the end tie this work to the player loop and to the per-camera callback.
 */
#include "Runtime/TextAndCanvas/CanvasDrawing.h"

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/IntermediateRenderer.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/GraphicsResources/ViewportRects.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/MeshDrawing.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectQueries.h"
#include "Runtime/ObjectModel/GlobalCallbacks.h"
#include "Runtime/ObjectModel/Memory/StackDynamicArray.h"
#include "Runtime/ObjectModel/RectTransform.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlayerAndLoading/PlayerLoopHooks.h"
#include "Runtime/PlayerAndLoading/PlayerSettings.h"
#include "Runtime/ShadersAndMaterials/CompiledShader.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/MaterialPropertyBlock.h"
#include "Runtime/ShadersAndMaterials/Pass.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/SubShader.h"
#include "Runtime/TextAndCanvas/Canvas.h"
#include "Runtime/TextAndCanvas/CanvasBatching.h"
#include "Runtime/TextAndCanvas/CanvasManager.h"
#include "Runtime/TextAndCanvas/CanvasRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace UI
{
namespace
{
// Canvas lists are copied before they are walked (drawing may change them); the usual few fit on
// the stack.
using CanvasListCopy = StackDynamicArray<Canvas*, 32>;

// The value is a global shader property and stays until the next call, so each entry point sets
// its own before it handles any canvas: 8 for overlays, 4 for the two camera roads.
void SetGUIZTestMode(float mode)
{
    static const FastPropertyName kGUIZTestMode("orvex_GUIZTestMode");
    GetGlobalShaderState().sheet.SetFloat(kGUIZTestMode, mode);
}

// Strict, so a mask is not counted as lying inside itself. A null on either side gives false,
// which makes RebuildElementList close the mask.
bool IsStrictAncestor(const Transform* ancestor, const Transform* of)
{
    return ancestor != nullptr && of != nullptr && ancestor != of && of->IsChildOf(ancestor);
}

// Uses the root's transform even for a nested canvas, because batch vertices of the whole tree are
// stored in the root canvas's space. Identity stands in when the root has no transform.
Matrix4x4f RootLocalToWorld(Canvas& canvas)
{
    Matrix4x4f matrix = Matrix4x4f::identity;
    if (Transform* transform = canvas.GetRootCanvas()->QueryTransform())
        transform->LocalToWorldMatrix(matrix);
    return matrix;
}

// Placeholder sub-meshes count too, so a canvas that shows nothing but nested canvases still
// reports a total above zero and is drawn by the batch walk.
size_t TotalSubMeshes(const Canvas& canvas)
{
    size_t total = 0;
    for (const auto& entry : canvas.GetBatchMeshes())
        total += entry.second.GetSubMeshCount();
    return total;
}

// Reserves the nested canvas's place in the parent's instruction list. Only the instruction list
// grows, not the handle list; AssignAbsoluteDepths relies on that gap to find the place again.
void AppendPlaceholder(Canvas& canvas, Canvas& nested)
{
    CanvasRenderData& list = canvas.GetRenderData();
    UIInstruction placeholder;
    placeholder.sortIndex = int32_t(list.instructions.size());
    placeholder.nested = 1;
    if (RectTransform* rect = dynamic_cast<RectTransform*>(nested.QueryTransform()))
    {
        // Takes the rectangle from the nested canvas's local space through world space into canvas
        // space, so its overlaps can be compared with those of ordinary instructions.
        Matrix4x4f localToWorld;
        rect->LocalToWorldMatrix(localToWorld);
        MultiplyMatrices4x4(&nested.GetRenderData().worldToCanvas, &localToWorld, &placeholder.matrix);
        const Rectf r = rect->GetRect();
        // Width or height may be negative, so the corners are ordered here: x = 10 with width = -4
        // gives 6 to 10.
        placeholder.boundsMin = Vector3f(std::min(r.x, r.x + r.width), std::min(r.y, r.y + r.height), 0.0f);
        placeholder.boundsMax = Vector3f(std::max(r.x, r.x + r.width), std::max(r.y, r.y + r.height), 0.0f);
        const AABB local((placeholder.boundsMin + placeholder.boundsMax) * 0.5f,
                         (placeholder.boundsMax - placeholder.boundsMin) * 0.5f);
        AABB box;
        TransformAABBByMatrix(local, placeholder.matrix, box);
        Vector3f lo = box.GetMin(), hi = box.GetMax();
        // A NaN in one component discards x and y of that corner, since a NaN rectangle would fail
        // every overlap comparison. z needs no reset because the rectangle does not use it.
        if (std::isnan(lo.x) || std::isnan(lo.y) || std::isnan(lo.z))
            lo.x = lo.y = 0.0f;
        if (std::isnan(hi.x) || std::isnan(hi.y) || std::isnan(hi.z))
            hi.x = hi.y = 0.0f;
        placeholder.rect = Rectf(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
    }
    list.instructions.push_back(placeholder);
}

bool IsActiveAndEnabled(const Camera& camera)
{
    return camera.GetEnabled() && camera.IsActive();
}

// Draws one overlay canvas in batch order. The root's matrix is folded into the projection, so
// world and view stay identity and the vertices go in as stored.
void DrawBatchWalk(Canvas& canvas)
{
    const dynamic_array<Canvas*>& nested = canvas.GetNestedCanvases();
    size_t nestedCursor = 0;
    GfxDevice& device = GetGfxDevice();
    const ScreenManager* screen = GetScreenManagerPtr();
    const float width = screen != nullptr ? float(screen->GetWidth()) : 0.0f;
    const float height = screen != nullptr ? float(screen->GetHeight()) : 0.0f;
    Matrix4x4f ortho;
    ortho.SetOrtho(0.0f, width, 0.0f, height, -1000.0f, 1000.0f);
    const Matrix4x4f root = RootLocalToWorld(canvas);
    Matrix4x4f projection;
    MultiplyMatrices4x4(&ortho, &root, &projection);
    for (const auto& entry : canvas.GetBatchMeshes())
        for (size_t i = 0; i < entry.second.GetSubMeshCount(); ++i)
        {
            // The nested canvas is drawn at this point of the walk, which puts it above the
            // batches before it and below those after it.
            if (entry.second.nested[i] != 0 && nestedCursor < nested.size())
            {
                DrawOverlay(*nested[nestedCursor++]);
                continue;
            }
            // Set again for each sub-mesh, because a nested canvas drawn in between leaves its own
            // matrices on the device.
            device.SetProjectionMatrix(projection);
            device.SetWorldMatrix(Matrix4x4f::identity);
            device.SetViewMatrix(Matrix4x4f::identity);
            DrawSubMesh(entry.second, i);
        }
}

// The counter is passed by reference, so numbering runs on through the children instead of
// starting again for each.
void SubmitNested(Canvas& canvas, Camera* camera, uint16_t& counter)
{
    // A copy: preparing a nested canvas may sort this list.
    const dynamic_array<Canvas*>& list = canvas.GetNestedCanvases();
    CanvasListCopy nested(list.begin(), list.end(), kMemTempAlloc);
    for (Canvas* child : nested)
        SubmitForCamera(*child, camera, counter);
}

void CanvasPreRender3Hook()
{
    SubmitWorldSpaceCanvases();
}

void CanvasPreRender4Hook()
{
    SubmitCameraSpaceCanvases();
}

void CanvasAfterCamerasHook()
{
    DrawOverlayCanvases();
}

void CanvasBeforeCameraRender(Camera& camera)
{
    SubmitCanvasesForCamera(camera);
}

// A copy of the root list: drawing may move canvases between the lists.
class RootCanvasesCopy : public CanvasListCopy
{
public:
    // Stays empty when there is no manager. In a range-for the temporary lives until the loop
    // ends, so callers can iterate over it directly.
    RootCanvasesCopy() : CanvasListCopy(kMemTempAlloc)
    {
        if (CanvasManager* manager = GetCanvasManagerPtr())
            (*this)->assign(manager->GetRootCanvases().begin(), manager->GetRootCanvases().end());
    }
};
} // namespace

// Walks the renderers once, with a stack of open masks. Runs from PrepareForRendering when the
// order is dirty.
void RebuildElementList(Canvas& canvas)
{
    CanvasRenderData& list = canvas.GetRenderData();
    dynamic_array<Component*> renderers(kMemTempAlloc);
    if (GameObject* gameObject = canvas.GetGameObjectPtr())
        GetComponentsInChildrenExact(*gameObject, CanvasRenderer::kClassID, renderers);

    ClearCanvasRenderData(list);
    // -1 means that no placeholder has been written yet for this nested canvas.
    for (Canvas* nested : canvas.GetNestedCanvases())
        nested->SetNestedOrderIndex(-1.0f);
    int placeholders = 0;
    dynamic_array<CanvasRenderer*> masks(kMemTempAlloc);

    for (Component* component : renderers)
    {
        auto& renderer = *static_cast<CanvasRenderer*>(component);
        const Transform* transform = renderer.QueryTransform();
        // Closes each mask whose subtree has ended, innermost first, before the next renderer is
        // added. With mask M holding A, followed by a sibling B, the list becomes M, A, closing M,
        // B.
        while (!masks.empty() && !IsStrictAncestor(masks.back()->QueryTransform(), transform))
        {
            masks.back()->AttachToCanvas(canvas, true);
            masks.pop_back();
        }
        if (renderer.GetMaskFlag())
            masks.push_back(&renderer);
        renderer.AttachToCanvas(canvas, false);
        Canvas* own = renderer.GetCanvas();
        if (own == nullptr || own == &canvas)
            continue;
        // Climbs to the direct child of this canvas. For canvas C holding N holding P, a renderer
        // of P leads to N, since C keeps a placeholder for N only and N takes care of P.
        while (own->GetParentCanvas() != nullptr && own->GetParentCanvas() != &canvas)
            own = own->GetParentCanvas();
        // The first renderer found below a nested canvas writes the placeholder; later ones see an
        // index of 0 or more and skip it. Comparing floats exactly works because -1 was assigned
        // as is.
        if (own->GetNestedOrderIndex() == -1.0f)
        {
            AppendPlaceholder(canvas, *own);
            own->SetNestedOrderIndex(float(placeholders++));
        }
    }
    // Masks still open at the end of the list have no following renderer to close them, so they
    // are closed here.
    while (!masks.empty())
    {
        masks.back()->AttachToCanvas(canvas, true);
        masks.pop_back();
    }

    // Must come before the depths are assigned, because that step takes nested canvases in list
    // order.
    canvas.SortNestedCanvases();
    int32_t counter = 0;
    // Starts at the sorting canvas with zero, not at this canvas: one element more or less here
    // shifts the number of everything after it in the scope.
    AssignAbsoluteDepths(*canvas.GetSortingCanvas(), counter);
    // The new list makes the old batches stale. PrepareForRendering tests this flag after the
    // order flag, so both rebuilds happen in one call.
    list.batchesDirty = true;
    list.orderDirty = false;
}

// Recursive numbering with one shared counter, so depths run on without gaps across canvas
// borders.
void AssignAbsoluteDepths(Canvas& canvas, int32_t& counter)
{
    const CanvasRenderData& list = canvas.GetRenderData();
    const dynamic_array<Canvas*>& nested = canvas.GetNestedCanvases();
    size_t nestedCursor = 0;
    int32_t instructionCursor = 0;
    for (UIInstructionHandle* handle : list.handles)
    {
        if (handle != nullptr)
        {
            // An instruction index ahead of the cursor means placeholders lie between. With
            // handles at instructions 0 and 2, a placeholder at 1 and two elements in the nested
            // canvas, the first handle gets 0, the nested ones 1 and 2, and the second handle 3.
            while (handle->instructionIndex > instructionCursor && nestedCursor < nested.size())
            {
                AssignAbsoluteDepths(*nested[nestedCursor++], counter);
                ++instructionCursor;
            }
            handle->absoluteDepth = counter++;
        }
        // A null handle takes no depth but still moves the cursor, which keeps it in step with the
        // instruction indices.
        ++instructionCursor;
    }
    // Nested canvases whose placeholder follows the last handle, or that have none, are numbered
    // last.
    while (nestedCursor < nested.size())
        AssignAbsoluteDepths(*nested[nestedCursor++], counter);
}

// The order of the three steps matters: the list must exist before renderers copy their changes
// into it, and those copies must be in before the batches are built.
bool PrepareForRendering(Canvas& canvas)
{
    const float alpha = canvas.GetCanvasAlpha();
    CanvasRenderData& list = canvas.GetRenderData();
    if (list.orderDirty)
        RebuildElementList(canvas);
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->CopyDirtyRenderers(canvas);
    if (list.batchesDirty)
    {
        // An alpha of zero or below passes a count of 0, which empties the meshes and makes this
        // canvas report nothing to draw.
        RebuildCanvasBatches(list.instructions.data(), alpha > 0.0f ? list.instructions.size() : 0, alpha,
                             canvas.GetBatchMeshes());
        list.batchesDirty = false;
        // Bounds come from the batch meshes, and those of each ancestor include this canvas, so
        // they are stale as well.
        canvas.SetBoundsDirtyUpwards();
    }
    return TotalSubMeshes(canvas) != 0;
}

// Recomputes only when marked dirty, otherwise answers from the stored corners.
AABB GetCanvasBounds(Canvas& canvas)
{
    if (canvas.IsBoundsDirty())
    {
        // Inverted infinities are the neutral start of a union: the first box replaces them, and
        // if none is added, min stays above max and marks the canvas as empty.
        const float inf = std::numeric_limits<float>::infinity();
        Vector3f lo(inf, inf, inf), hi(-inf, -inf, -inf);
        auto add = [&](const Vector3f& min, const Vector3f& max)
        {
            lo = Vector3f(std::min(lo.x, min.x), std::min(lo.y, min.y), std::min(lo.z, min.z));
            hi = Vector3f(std::max(hi.x, max.x), std::max(hi.y, max.y), std::max(hi.z, max.z));
        };
        for (const auto& entry : canvas.GetBatchMeshes())
        {
            // An empty mesh has a zero box at the origin, which is no bound of anything drawn.
            const Mesh* mesh = entry.second.mesh;
            if (mesh == nullptr || mesh->GetVertexCount() == 0)
                continue;
            const AABB& box = mesh->GetLocalAABB();
            add(box.GetMin(), box.GetMax());
        }
        for (Canvas* nested : canvas.GetNestedCanvases())
        {
            // Has to run before the stored corners are read, since it refreshes them. The corners
            // tell an empty canvas from a real box; the returned zero box would wrongly stretch
            // the union to the origin.
            const AABB box = GetCanvasBounds(*nested);
            Vector3f min, max;
            nested->GetStoredBounds(min, max);
            if (min.x <= max.x)
                add(box.GetMin(), box.GetMax());
        }
        canvas.StoreBounds(lo, hi);
    }
    Vector3f min, max;
    canvas.GetStoredBounds(min, max);
    // Written as a negation so that NaN corners also end in the zero box.
    if (!(min.x <= max.x))
        return AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    // Centre and half size: corners (0,0,0) and (100,50,0) give centre (50,25,0) and half size
    // (50,25,0).
    return AABB((min + max) * 0.5f, (max - min) * 0.5f);
}

void DrawOverlay(Canvas& canvas)
{
    const bool any = PrepareForRendering(canvas);
    const bool hasNested = !canvas.GetNestedCanvases().empty();
    if (!any && !hasNested)
        return;
    GfxDevice& device = GetGfxDevice();
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    device.SetSRGBWrite(settings != nullptr && settings->m_ActiveColorSpace == 1);
    // Without batches there are no placeholders to walk, for example at alpha 0, so the nested
    // canvases are drawn directly in list order.
    if (hasNested && !any)
    {
        const dynamic_array<Canvas*>& list = canvas.GetNestedCanvases();
        CanvasListCopy nested(list.begin(), list.end(), kMemTempAlloc);
        for (Canvas* child : nested)
            DrawOverlay(*child);
    }
    else
        DrawBatchWalk(canvas);
    device.SetSRGBWrite(false);
}

// Looks the material up by instance ID at each draw, so one destroyed since the batches were built
// is noticed here.
void DrawSubMesh(const BatchedMeshData& data, size_t subMesh)
{
    Material* material = DereferenceAs<Material>(data.materials[subMesh]);
    Mesh* mesh = data.mesh;
    if (material == nullptr || mesh == nullptr || subMesh >= size_t(mesh->GetSubMeshCount()))
        return;
    Shader* shader = material->GetShader();
    ShaderLab::CompiledShader* compiled = shader != nullptr ? shader->GetCompiledShader() : nullptr;
    if (compiled == nullptr || compiled->GetSubShaderCount() == 0)
        return;
    const int subShader = shader->GetActiveSubShaderIndex();
    ShaderLab::SubShader& passes = compiled->GetSubShader(subShader);
    GfxDevice& device = GetGfxDevice();
    const int passCount = material->GetPassCount();
    for (int p = 0; p < passCount; ++p)
    {
        if (passes.GetPass(p)->GetPassType() != 0)
            continue;
        const VertexChannelBindings* channels = material->SetPass(p, GetGlobalShaderState(), subShader);
        if (channels == nullptr)
            continue;
        // Applied after SetPass and before the draw, so that this batch's own properties are in
        // place for the pass.
        if (const MaterialPropertyBlock* block = data.propertyBlocks[subMesh])
            device.SetMaterialProperties(*block);
        DrawMeshWithChannels(*channels, *mesh, int(subMesh));
    }
}

// Packs layer and order into one unsigned number that compares like the signed pair. Layer 0 with
// order 5 gives 0x80008005; layer -1 with order 32767 gives 0x7FFFFFFF, still below layer 0 with
// order -32768, which is 0x80000000.
uint32_t CanvasSortingKey(int16_t sortingLayerIndex, int16_t sortingOrder)
{
    const uint32_t high = (uint32_t(uint16_t(sortingLayerIndex)) << 16) ^ 0x80000000u;
    // Widened to 32 bits before adding, which maps -32768..32767 onto 0..65535 without overflow.
    const uint32_t low = uint32_t(uint16_t(int32_t(sortingOrder) + 0x8000));
    return high | low;
}

void SubmitForCamera(Canvas& canvas, Camera* camera, uint16_t& counter)
{
    // Null stands for every camera, so only a given camera is tested. The test comes first to
    // spare an idle camera's canvases the rebuild.
    if (camera != nullptr && !IsActiveAndEnabled(*camera))
        return;
    const bool any = PrepareForRendering(canvas);
    const bool hasNested = !canvas.GetNestedCanvases().empty();
    if (!any && !hasNested)
        return;
    if (hasNested && !any)
    {
        SubmitNested(canvas, camera, counter);
        return;
    }
    const int layer = canvas.GetGameObjectPtr() != nullptr ? int(canvas.GetGameObjectPtr()->GetLayer()) : 0;
    const Matrix4x4f matrix = RootLocalToWorld(canvas);
    // Each batch carries the box of the whole root canvas rather than its own, in the same space
    // as the matrix above.
    const AABB bounds = GetCanvasBounds(*canvas.GetRootCanvas());
    // A nested canvas without sorting of its own resolves to the ancestor that sorts for it, and
    // so shares that key.
    Canvas& sorting = *canvas.GetSortingCanvas();
    const uint32_t sortingKey = CanvasSortingKey(sorting.GetSortingLayerIndex(), sorting.m_SortingOrder);
    const dynamic_array<Canvas*>& nestedList = canvas.GetNestedCanvases();
    CanvasListCopy nested(nestedList.begin(), nestedList.end(), kMemTempAlloc);
    size_t nestedCursor = 0;
    for (const auto& entry : canvas.GetBatchMeshes())
        for (size_t i = 0; i < entry.second.GetSubMeshCount(); ++i)
        {
            if (entry.second.nested[i] != 0 && nestedCursor < nested.size())
            {
                SubmitForCamera(*nested[nestedCursor++], camera, counter);
                continue;
            }
            // Raised before use, so the first batch of a pass gets 1. Batches of nested canvases
            // draw from the same count, which keeps them between their parent's batches.
            ++counter;
            MeshIntermediateRendererWithDistanceSortingOrder* renderer =
                AddMeshIntermediateRendererWithDistanceSortingOrder(matrix, entry.second.mesh, bounds,
                                                                    PPtr<Material>(entry.second.materials[i]),
                                                                    layer, 0, false, int(i), camera, counter);
            if (renderer == nullptr)
                continue;
            if (const MaterialPropertyBlock* block = entry.second.propertyBlocks[i])
            {
                // The renderer gets its own copy, since the canvas deletes its blocks on the next
                // rebuild. The hash is computed after the copy because it depends on the contents.
                renderer->GetInlinePropertyBlock() = *block;
                renderer->GetInlinePropertyBlock().ComputeHash();
                renderer->UseInlinePropertyBlock();
            }
            renderer->SetSortingKey(sortingKey);
        }
}

void DrawOverlayCanvases()
{
    if (GetCanvasManagerPtr() == nullptr)
        return;
    // Cameras may have left a smaller viewport behind; overlays cover the whole window.
    SetViewportFromRect(GetGfxDevice(), GetRenderManager().GetWindowRect());
    SetGUIZTestMode(8.0f);
    for (Canvas* canvas : RootCanvasesCopy())
        if (canvas->GetRenderMode() == ScreenSpaceOverlay)
            DrawOverlay(*canvas);
}

void SubmitWorldSpaceCanvases()
{
    if (GetCanvasManagerPtr() == nullptr)
        return;
    SetGUIZTestMode(4.0f);
    uint16_t counter = 0;
    // The null camera queues each canvas once for all cameras instead of once per camera.
    for (Canvas* canvas : RootCanvasesCopy())
        if (canvas->GetRenderMode() == WorldSpace)
            SubmitForCamera(*canvas, nullptr, counter);
}

void SubmitCameraSpaceCanvases()
{
    if (GetCanvasManagerPtr() == nullptr)
        return;
    SetGUIZTestMode(4.0f);
    uint16_t counter = 0;
    for (Canvas* canvas : RootCanvasesCopy())
        if (canvas->GetRenderMode() == ScreenSpaceCamera)
            SubmitForCamera(*canvas, canvas->GetRootCamera(), counter);
}

void SubmitCanvasesForCamera(Camera& camera)
{
    if (GetCanvasManagerPtr() == nullptr)
        return;
    SetGUIZTestMode(4.0f);
    uint16_t counter = 0;
    for (Canvas* canvas : RootCanvasesCopy())
    {
        const RenderMode mode = canvas->GetRenderMode();
        // World canvases are visible to whichever camera is rendering, while a camera canvas is
        // submitted only to the camera it is bound to.
        if (mode == WorldSpace || (mode == ScreenSpaceCamera && canvas->GetRootCamera() == &camera))
            SubmitForCamera(*canvas, &camera, counter);
    }
}

void InstallCanvasDrawingHooks()
{
    PlayerLoopHooks.CanvasPreRender3 = &CanvasPreRender3Hook;
    PlayerLoopHooks.CanvasPreRender4 = &CanvasPreRender4Hook;
    PlayerLoopHooks.CanvasAfterCameras = &CanvasAfterCamerasHook;
    CallbackArray<Camera&>& callbacks = GlobalCallbacks::Get().beforeCameraRender;
    // Installing twice must not register the callback twice, or each batch would be queued double.
    // The three pointers above can simply be overwritten.
    if (!callbacks.IsRegistered(&CanvasBeforeCameraRender))
        callbacks.Register(&CanvasBeforeCameraRender);
}

// The player loop's three pointers stay set; the functions behind them return early when there is
// no canvas manager.
void RemoveCanvasDrawingHooks()
{
    GlobalCallbacks::Get().beforeCameraRender.Unregister(&CanvasBeforeCameraRender);
}
} // namespace UI
