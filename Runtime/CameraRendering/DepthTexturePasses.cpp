/*
 * Fills the camera's depth and depth-normals textures and draws objects with a replacement shader.
 * The entry points turn culled nodes or a render object list into DepthRenderItems, one for a
 * material slot that passes the filters, then sort and draw them. The depth path keeps opaque
 * materials with a shadow-caster pass and batches neighbours of equal state; the replacement path
 * draws item by item. Items point at the caller's nodes, which must outlive the call. The view
 * matrix comes from the render manager's current camera.
 */
#include "Runtime/CameraRendering/DepthTexturePasses.h"

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/RenderLoop.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/GraphicsResources/Renderers/BaseRenderer.h"
#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/MeshRendering/BatchRenderer.h"
#include "Runtime/MeshRendering/ObjectShaderParams.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/SceneLighting/ShadowKeywords.h"
#include "Runtime/SceneLighting/ShadowSettings.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/MaterialPropertyBlock.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderTagNames.h"

#include <algorithm>
#include <cstring>

namespace
{
// Renderers in this cast-shadows mode draw only into shadow maps.
constexpr uint8_t kDepthShadowsOnlyMode = 3;
// The highest queue still taken as opaque: the test is a greater-than, so 2500 passes and 2501 is
// dropped.
constexpr int32_t kDepthLastOpaqueQueue = 2500;
// Fixed order stored by the depth path, which sorts on sortKey alone; replacement items carry the
// renderer's own order instead.
constexpr uint16_t kDepthItemDistanceOrder = 0x8000;

using DepthItems = std::vector<DepthRenderItem>;

// The built-in "orvex_LightShadowBias" slot: the caster passes draw camera depth too.
constexpr int kDepthPassVecLightShadowBias = 48;

// Goes from the manager's current camera to a Camera through its instance ID. Gives null when
// there is no manager or no current camera, so callers have to test the result.
Camera* DepthPassCurrentCamera()
{
    RenderManager* manager = GetRenderManagerPtr();
    RenderManagerCamera* current = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    return current != nullptr ? DereferenceAs<Camera>(current->GetInstanceID()) : nullptr;
}

// Falls back to the identity when no camera is current, which makes view space equal to world
// space.
Matrix4x4f DepthPassViewMatrix()
{
    Camera* camera = DepthPassCurrentCamera();
    Matrix4x4f view;
    view.SetIdentity();
    return camera != nullptr ? camera->GetWorldToCameraMatrix() : view;
}

// Multiplies the view matrix's third row with the box centre, taking w as 1, and so gets
// view-space z without working out x and y. With a row of 0, 0, -1, 5 and a centre at z = 8 the
// result is -3.
float DepthOfNode(const Matrix4x4f& view, const VisibleNode& node)
{
    const Vector3f center = node.worldAABB.GetCenter();
    return view.Get(2, 0) * center.x + view.Get(2, 1) * center.y + view.Get(2, 2) * center.z + view.Get(2, 3);
}

// Reduces a property block to a number that draw states can compare. Setting bit 0 keeps a real
// block away from 0, the value for no block: a hash of 0 gives 1.
int32_t DepthBlockIdentity(const BaseRenderer& renderer)
{
    const MaterialPropertyBlock* block = renderer.GetPropertyBlock();
    return block != nullptr ? int32_t(block->GetHash() | 1u) : 0;
}

// Adds an item for one material slot, or nothing when a filter rejects it. The draw step can
// therefore use an item's material, shader and subshader index without testing them again.
void AddDepthItem(DepthItems& items, Material* material, VisibleNode& node, Shader* replacement,
                  int32_t tagID, int materialIndex, float depth, uint32_t staticBatchKey, uint32_t sortingKey)
{
    if (material == nullptr)
        return;
    Shader* own = material->GetShader();
    if (own == nullptr)
        return;
    // A custom queue of 0 or more on the material overrides the shader's. With a custom queue of
    // 3000 over a shader queue of 2000 the slot counts as 3000 and is left out.
    const int32_t queue =
        material->GetCustomRenderQueue() >= 0 ? material->GetCustomRenderQueue() : own->GetRenderQueue();
    // only opaque queues reach the depth texture
    if (queue > kDepthLastOpaqueQueue)
        return;
    int subShader = -1;
    if (replacement != nullptr)
    {
        // The material's own shader is matched against the replacement by tag; without a matching
        // subshader the slot is left out of the depth texture.
        if (!FindReplacementSubShader(*replacement, tagID, *own, subShader))
            return;
    }
    else
        subShader = own->GetActiveSubShaderIndex();
    if (subShader < 0)
        return;
    Shader* shader = replacement != nullptr ? replacement : own;
    int passIndex = -1;
    // Tested on the shader that will draw, which is the replacement when there is one. Without a
    // shadow-caster pass there is nothing to write the depth with.
    if (shader->GetShadowCasterPassIndex(subShader, passIndex) == nullptr)
        return;
    DepthRenderItem item;
    item.sortKey = MakeDepthItemSortKey(subShader, staticBatchKey, depth, material->GetInstanceID());
    item.subShaderIndex = subShader;
    item.material = material;
    // Points at the caller's node, which must not move or be freed before the items are drawn.
    item.node = &node;
    item.shader = shader;
    item.materialIndex = materialIndex;
    item.sortingKey = sortingKey;
    item.distanceSortingOrder = kDepthItemDistanceOrder;
    item.padding = kDepthItemDistanceOrder;
    items.push_back(item);
}

// Unlike AddDepthItem this tests neither the queue nor for a caster pass, so transparent materials
// are drawn too when a subshader matches.
void AddReplacementItem(DepthItems& items, Material* material, VisibleNode& node, Shader& replacement,
                        int32_t tagID, int materialIndex, float depth, uint32_t staticBatchKey,
                        uint32_t sortingKey, uint16_t distanceSortingOrder)
{
    // An empty slot is drawn with the default material, where the depth path would skip it.
    if (material == nullptr)
        material = Material::GetDefaultMaterial();
    Shader* own = material != nullptr ? material->GetShader() : nullptr;
    int subShader = -1;
    // A non-null own shader implies a non-null material, which is what lets the lines below use
    // the material untested.
    if (own == nullptr || !FindReplacementSubShader(replacement, tagID, *own, subShader))
        return;
    DepthRenderItem item;
    item.sortKey = MakeDepthItemSortKey(subShader, staticBatchKey, depth, material->GetInstanceID());
    item.subShaderIndex = subShader;
    item.material = material;
    item.node = &node;
    item.shader = &replacement;
    item.materialIndex = materialIndex;
    item.sortingKey = sortingKey;
    item.distanceSortingOrder = distanceSortingOrder;
    item.padding = kDepthItemDistanceOrder;
    items.push_back(item);
}

// Sorts the items so that similar states lie next to each other, then feeds them to one batch that
// is flushed when the state changes. The sort reorders the caller's vector.
void RenderDepthItems(const Matrix4x4f& view, DepthItems& items, bool staticBatchesOnly,
                      GlobalShaderState& passContext)
{
    // The key keeps a few bits of its inputs, so items with equal keys may still differ in state;
    // the DrawState comparison below decides whether they share a set-up.
    std::sort(items.begin(), items.end(),
              [](const DepthRenderItem& a, const DepthRenderItem& b) { return a.sortKey < b.sortKey; });
    GfxDevice& device = GetGfxDevice();
    BatchRenderer batch(device);
    device.SetViewMatrix(view);
    // The caster passes draw this depth: a light's caster bias left in the built-in slot by the last
    // shadow map would push every surface away from the camera, and its shadow collection would then
    // shadow lit faces. The slot is the device's, so the property sheet cannot clear it.
    Vector4f& casterBias = device.GetBuiltinParamValues().GetVector(kDepthPassVecLightShadowBias);
    // casterBias refers to the device's own value, so a copy is needed to put the old bias back at
    // the end.
    const Vector4f savedCasterBias = casterBias;
    casterBias = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    // Caster passes are compiled per shadow variant: draw the directional hard-shadow one.
    SetShadowKeywords(passContext.keywords.keywords, kLightDirectional, ShadowSettings::kShadowHard, false,
                      false);
    DrawState previous;
    bool havePrevious = false;
    const VertexChannelBindings* channels = nullptr;
    for (const DepthRenderItem& item : items)
    {
        BaseRenderer* renderer = item.node->renderer;
        DrawState state;
        state.material = item.material;
        state.shader = item.shader;
        state.subShaderIndex = item.subShaderIndex;
        state.propertyBlockID = DepthBlockIdentity(*renderer);
        state.lodFade = item.node->lodFade;
        // havePrevious makes the first item set its pass up, since previous holds no drawn state
        // yet.
        if (!havePrevious || DrawState::Differs(previous, state))
        {
            // Queued draws belong to the pass that is still set, so they have to go out before the
            // next set-up replaces it.
            batch.Flush();
            previous = state;
            havePrevious = true;
            SetupObjectLODFade(device, passContext.keywords, state.lodFade);
            // A null result leaves the items of this state undrawn until a differing state sets up
            // another pass.
            channels = item.material->SetShadowCasterPass(item.shader, passContext, item.subShaderIndex);
        }
        else if (staticBatchesOnly && renderer->GetStaticBatchKey() == 0)
            batch.Flush();
        if (channels != nullptr)
            batch.Add(renderer, *item.node, renderer->GetSubsetIndex(item.materialIndex), channels);
    }
    // The last batch is still pending here. It must be drawn before the old caster bias returns,
    // or it would be drawn with that bias.
    batch.Flush();
    casterBias = savedCasterBias;
}

// Draws without batching: an item runs through its subshader's passes before the next item starts,
// so the sorted order is also the drawing order.
void RenderReplacementItems(const Matrix4x4f& view, DepthItems& items, GlobalShaderState& passContext)
{
    std::sort(items.begin(), items.end(),
              [](const DepthRenderItem& a, const DepthRenderItem& b)
              {
                  // The renderer's sorting key outranks the packed key, so it wins over grouping
                  // by state; the distance order settles what is still equal.
                  if (a.sortingKey != b.sortingKey)
                      return a.sortingKey < b.sortingKey;
                  if (a.sortKey != b.sortKey)
                      return a.sortKey < b.sortKey;
                  return a.distanceSortingOrder < b.distanceSortingOrder;
              });
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(view);
    for (const DepthRenderItem& item : items)
    {
        BaseRenderer* renderer = item.node->renderer;
        SetupObjectLODFade(device, passContext.keywords, item.node->lodFade);
        const int passCount = item.shader->GetPassCount(item.subShaderIndex);
        for (int pass = 0; pass < passCount; ++pass)
        {
            // A pass without channels is skipped, and the item's remaining passes still get their
            // turn.
            const VertexChannelBindings* channels =
                item.material->SetPassWithShader(pass, item.shader, passContext, item.subShaderIndex);
            if (channels == nullptr)
                continue;
            device.SetWorldMatrixAndType(item.node->worldMatrix, item.node->transformType);
            renderer->Render(renderer->GetSubsetIndex(item.materialIndex), *channels);
        }
    }
}

// For a null result AddDepthItem drops the slot, while AddReplacementItem takes the default
// material.
Material* DepthSlotMaterial(const BaseRenderer& renderer, int slot)
{
    return DereferenceAs<Material>(renderer.GetMaterial(slot).GetInstanceID());
}

// Takes the distance and static batch index stored in the list, where the culling path computes
// the depth from the node's box and asks the renderer for its batch key.
void FillDepthItemsFromList(DepthItems& items, RenderObjectList& list, Shader* replacement, int32_t tagID)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        RenderObjectData& object = list[i];
        BaseRenderer* renderer = object.visibleNode->renderer;
        AddDepthItem(items, DepthSlotMaterial(*renderer, object.materialIndex), *object.visibleNode,
                     replacement, tagID, object.materialIndex, object.distance,
                     uint32_t(object.staticBatchIndex), renderer->GetSortingKey());
    }
}

// Pairs the texture's colour surface with a depth surface chosen by the caller, so a pass can
// share depth that lives outside the texture. The texture is created first because its colour
// handle is read right after.
void SetDepthPassTarget(RenderTexture& texture, RenderSurfaceHandle depth)
{
    RenderTexture::EnsureCreated(&texture);
    RenderSurfaceHandle color = texture.GetColorSurfaceHandle();
    RenderTexture::SetActiveSurfaces(1, &color, depth, &texture, 0, -1, 0);
}

// Prefers the depth of the texture the camera is currently drawing into and falls back to the
// camera's target depth buffer.
RenderSurfaceHandle CameraCurrentDepthSurface(const Camera& camera)
{
    RenderTexture* current = camera.GetCurrentTargetTexture();
    return current != nullptr ? current->GetDepthSurfaceHandle() : camera.GetTargetDepthBuffer();
}
// Visits every material slot of every culled renderer with the node's view depth; the depth texture
// leaves out renderers that only cast shadows.
template <typename VisitFn>
void ForEachNodeMaterialSlot(dynamic_array<VisibleNode>& nodes, const Matrix4x4f& view, bool skipShadowsOnly,
                             VisitFn&& visit)
{
    for (size_t n = 0; n < nodes.size(); ++n)
    {
        VisibleNode& node = nodes[n];
        BaseRenderer* renderer = node.renderer;
        if (renderer == nullptr || (skipShadowsOnly && renderer->GetCastShadows() == kDepthShadowsOnlyMode))
            continue;
        // Computed once per node, so the slots of one renderer share a depth.
        const float depth = DepthOfNode(view, node);
        for (int slot = 0; slot < renderer->GetMaterialCount(); ++slot)
            visit(node, *renderer, slot, depth);
    }
}
} // namespace

// Packs the fields from bit 31 down, so the subshader weighs most and the material least.
// Subshader 1, batch key 0x102, depth -1.0 and material ID 7 give 0x08000000 + 0x00100000 +
// 0x0005FC00 + 0x30 = 0x0815FC30. The low four bits stay 0.
uint32_t MakeDepthItemSortKey(int subShader, uint32_t staticBatchKey, float depth, int32_t materialID)
{
    uint32_t depthBits;
    // The float's bits are compared as an unsigned number: positive depths sort by size, and
    // negative ones come after them by growing magnitude. Ten bits are kept, so 1.0 and 1.4 both
    // give 254, 1.5 gives 255 and 2.0 gives 256.
    std::memcpy(&depthBits, &depth, sizeof(depthBits));
    return (uint32_t(subShader & 0x1F) << 27) | ((staticBatchKey & 0xFFu) << 19) | ((depthBits >> 22) << 9) |
           (((uint32_t(materialID) >> 1) & 0x1Fu) << 4);
}

// Draws into whichever target is active when it is called; setting that target is up to the
// caller.
void RenderDepthTextureFromCulling(dynamic_array<VisibleNode>& nodes, Shader* replacement, int32_t tagID,
                                   bool staticBatchesOnly, GlobalShaderState& passContext)
{
    DepthItems items;
    // A starting guess for the capacity; the vector grows when more slots pass the filters.
    items.reserve(nodes.size() / 2);
    // One matrix serves both the depths in the sort keys and the drawing, so the two agree.
    const Matrix4x4f view = DepthPassViewMatrix();
    ForEachNodeMaterialSlot(nodes, view, true,
                            [&](VisibleNode& node, BaseRenderer& renderer, int slot, float depth)
                            {
                                AddDepthItem(items, DepthSlotMaterial(renderer, slot), node, replacement,
                                             tagID, slot, depth, uint32_t(renderer.GetStaticBatchKey()),
                                             renderer.GetSortingKey());
                            });
    RenderDepthItems(view, items, staticBatchesOnly, passContext);
}

void RenderDepthTextureFromList(RenderObjectList& list, Shader* replacement, int32_t tagID,
                                bool staticBatchesOnly, GlobalShaderState& passContext)
{
    DepthItems items;
    items.reserve(list.size() / 2);
    FillDepthItemsFromList(items, list, replacement, tagID);
    RenderDepthItems(DepthPassViewMatrix(), items, staticBatchesOnly, passContext);
}

void RenderReplacementFromCulling(dynamic_array<VisibleNode>& nodes, Shader& replacement,
                                  const std::string& tag, GlobalShaderState& passContext)
{
    // An empty tag is passed on as -1 in place of an interned tag ID.
    const int32_t tagID = tag.empty() ? -1 : ShaderLab::InternTagName(tag.c_str());
    DepthItems items;
    items.reserve(nodes.size() / 4);
    const Matrix4x4f view = DepthPassViewMatrix();
    ForEachNodeMaterialSlot(nodes, view, false,
                            [&](VisibleNode& node, BaseRenderer& renderer, int slot, float depth)
                            {
                                AddReplacementItem(
                                    items, DepthSlotMaterial(renderer, slot), node, replacement, tagID, slot,
                                    depth, uint32_t(renderer.GetStaticBatchKey()), renderer.GetSortingKey(),
                                    uint16_t(renderer.GetDistanceSortingOrder()));
                            });
    RenderReplacementItems(view, items, passContext);
}

// Both parts switch to another render target, so each ends with SetupRenderState to bring the
// camera's own state back before anything else draws.
void RenderCameraDepthTexturesFromList(Camera& camera, RenderTexture* depthTexture,
                                       RenderTexture* depthNormalsTexture, RenderObjectList& list,
                                       Shader* replacement, int32_t tagID, bool depthTextureReady,
                                       bool depthAlreadyDrawn, bool restoreWithTargetOnly,
                                       GlobalShaderState& passContext)
{
    // A missing depth texture or an empty list ends the call for the depth-normals texture too,
    // with the camera's state untouched.
    if (depthTexture == nullptr || list.size() == 0)
        return;
    const uint32_t restoreFlags =
        restoreWithTargetOnly ? uint32_t(kRenderFlagSetRenderTarget)
                              : uint32_t(kRenderFlagSetRenderTarget | kRenderFlagSecondImageFilterTexture);
    if (!depthAlreadyDrawn && GetGraphicsCaps().hasStencilInDepthTexture &&
        (camera.GetDepthTextureMode() & kDepthTexDepthBit) != 0)
    {
        // A ready texture is made active as it is; otherwise its colour surface is paired with the
        // depth surface the camera is using.
        if (depthTextureReady)
            RenderTexture::SetActive(depthTexture);
        else
            SetDepthPassTarget(*depthTexture, CameraCurrentDepthSurface(camera));
        DepthItems items;
        items.reserve(list.size() / 2);
        FillDepthItemsFromList(items, list, replacement, tagID);
        RenderDepthItems(DepthPassViewMatrix(), items, false, passContext);
        camera.SetupRenderState(passContext, restoreFlags);
    }
    if (depthNormalsTexture != nullptr && (camera.GetDepthTextureMode() & kDepthTexDepthNormalsBit) != 0)
    {
        // Without this shader the call ends here, after the depth part has been drawn and the
        // camera restored.
        Shader* shader = Camera::GetCameraDepthNormalsShader();
        if (shader == nullptr)
            return;
        SetDepthPassTarget(*depthNormalsTexture, CameraCurrentDepthSurface(camera));
        // Subshaders are matched by RenderType against the depth-normals shader; the caller's
        // replacement and tagID apply to the depth part alone.
        const int32_t renderTypeTag = ShaderLab::InternTagName("RenderType");
        DepthItems items;
        items.reserve(list.size() / 4);
        for (size_t i = 0; i < list.size(); ++i)
        {
            RenderObjectData& object = list[i];
            BaseRenderer* renderer = object.visibleNode->renderer;
            AddReplacementItem(items, DepthSlotMaterial(*renderer, object.materialIndex), *object.visibleNode,
                               *shader, renderTypeTag, object.materialIndex, object.distance,
                               uint32_t(object.staticBatchIndex), renderer->GetSortingKey(),
                               uint16_t(renderer->GetDistanceSortingOrder()));
        }
        RenderReplacementItems(DepthPassViewMatrix(), items, passContext);
        camera.SetupRenderState(passContext, restoreFlags);
    }
}
