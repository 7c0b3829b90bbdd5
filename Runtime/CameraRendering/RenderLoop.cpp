/*
 * Turns one camera's culled scene into draw work and drives the drawing in a fixed order. Run
 * copies the camera state, fills an opaque and a transparent list of render objects, and hands
 * each to the loop that fits the rendering path, with the skybox and an image-effect step between
 * them. The draw loops get the RenderLoop itself and read the view matrix, queue range and cull
 * results back through it, so those members must be set before a loop starts. Built-in textures
 * stored during a run stay in a table until they are released to the temporary pool.
 */
#include "Runtime/CameraRendering/RenderLoop.h"

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/DeferredLightingLoop.h"
#include "Runtime/CameraRendering/DeferredShadingLoop.h"
#include "Runtime/CameraRendering/DepthTexturePasses.h"
#include "Runtime/CameraRendering/ForwardRenderLoop.h"
#include "Runtime/CameraRendering/ImageFilters.h"
#include "Runtime/CameraRendering/VertexLitRenderLoop.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/GraphicsResources/Renderers/BaseRenderer.h"
#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/GraphicsResources/TempBufferPool.h"
#include "Runtime/MeshRendering/BatchMeshInterfaces.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlayerAndLoading/PlayerSettings.h"
#include "Runtime/ShadersAndMaterials/CompiledShader.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/GrabPass.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Shader.h"

namespace
{
// Renderers in this cast-shadows mode draw only into shadow maps.
constexpr uint8_t kShadowsOnlyMode = 3;
// Stands in only when a material has neither a queue of its own nor a shader to ask.
constexpr int32_t kDefaultGeometryQueue = 2000;

// Without a player settings object the answer is false, so rendering goes on as non-linear.
bool RenderLoopUsesLinearColor()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->GetColorSpaceInUse() == 1;
}

} // namespace

// Matches by tag value: the object's shader supplies its value for the tag, and the replacement
// must have a subshader with the same value. outIndex stays untouched when the shader has no value
// and turns negative when no subshader matches, so use it only after a true result.
bool FindReplacementSubShader(const Shader& replacement, int32_t tagID, const Shader& shader, int& outIndex)
{
    if (tagID < 0)
    {
        outIndex = 0;
        return true;
    }
    const ShaderLab::CompiledShader* compiled = shader.GetCompiledShader();
    const int32_t value = compiled != nullptr ? compiled->GetTag(tagID, true) : -1;
    if (value < 0)
        return false;
    outIndex = replacement.FindSubShaderWithTagValue(tagID, value);
    return outIndex >= 0;
}

RenderLoop::RenderLoop(Camera& camera) : m_Camera(camera)
{
    m_WorldToCamera.SetIdentity();
    m_ImageFilters = new ImageFilters();
}

// Defined here because the header only forward-declares ImageFilters, and delete needs the
// complete type.
RenderLoop::~RenderLoop()
{
    delete m_ImageFilters;
}

// Must run before BuildRenderObjectLists, which reads the matrix, position and sort mode copied
// here and only appends to the lists.
void RenderLoop::Prepare()
{
    m_WorldToCamera = m_Camera.GetWorldToCameraMatrix();
    // the forward loop's light scissors are relative to what is being rendered into
    RenderTexture* current = m_Camera.GetCurrentTargetTexture();
    RenderTexture* target = DereferenceAs<RenderTexture>(m_Camera.GetTargetTexture().GetInstanceID());
    // A current target that differs from the camera's own target texture is an intermediate one,
    // drawn from its origin at full size. Otherwise the camera's pixel rectangle applies.
    if (current != nullptr && current != target)
        m_RenderRect = Rectf(0.0f, 0.0f, float(current->GetWidth()), float(current->GetHeight()));
    else
        m_RenderRect = m_Camera.ComputePixelRect();
    m_CameraPosition = m_Camera.GetPosition();
    switch (m_Camera.GetTransparencySortMode())
    {
    case 1:
        m_SortByViewDepth = false;
        break;
    case 2:
        m_SortByViewDepth = true;
        break;
    default:
        // Any other mode follows the projection: orthographic cameras sort by view depth, the rest
        // by squared distance from the camera.
        m_SortByViewDepth = m_Camera.GetOrthographic();
        break;
    }
    // Without this the previous run's records would be drawn again, with node pointers into
    // results that may be gone.
    m_OpaqueObjects.resize_uninitialized(0);
    m_TransparentObjects.resize_uninitialized(0);
    for (RenderTexture*& texture : m_BuiltinTextures)
        texture = nullptr;
}

void RenderLoop::BuildRenderObjectLists(CullResults& results)
{
    Shader* replacement = results.replacementShader;
    const int32_t tagID = results.replacementTagID;
    for (size_t n = 0; n < results.nodes.size(); ++n)
    {
        VisibleNode& node = results.nodes[n];
        BaseRenderer* renderer = node.renderer;
        if (renderer == nullptr || renderer->GetCastShadows() == kShadowsOnlyMode)
            continue;
        const Vector3f& center = node.worldAABB.GetCenter();
        const float viewZ = m_WorldToCamera.Get(2, 0) * center.x + m_WorldToCamera.Get(2, 1) * center.y +
                            m_WorldToCamera.Get(2, 2) * center.z + m_WorldToCamera.Get(2, 3);
        const Vector3f toCenter = center - m_CameraPosition;
        // Both measures fall as an object moves away, so ascending order is back to front. Centres
        // 10 and 5 units off give -100 and -25, and the farther one sorts first in the transparent
        // list.
        float distance = m_SortByViewDepth ? viewZ : -Dot(toCenter, toCenter);
        // A positive fudge makes the object count as farther: 80 turns -25 into -105, which now
        // sorts before -100.
        distance -= renderer->GetSortingFudge();

        // Packs two indices into one value, the first in the low half: 3 and 1 give 0x00010003.
        const uint32_t lightmapIndex =
            uint32_t(renderer->GetLightmapIndexRaw(0)) | (uint32_t(renderer->GetLightmapIndexRaw(1)) << 16);
        const uint16_t oddNegativeScale =
            (node.transformType & uint32_t(kItemOddNegativeScale)) != 0 ? kRenderObjectOddNegativeScale : 0;
        const int materialCount = renderer->GetMaterialCount();
        for (int slot = 0; slot < materialCount; ++slot)
        {
            Material* material = DereferenceAs<Material>(renderer->GetMaterial(slot).GetInstanceID());
            if (material == nullptr)
                material = Material::GetDefaultMaterial();
            if (material == nullptr)
                continue;
            // null while no error shader has loaded: the record stays, the loops skip it
            Shader* shader = material->GetShader();

            int subShader = -1;
            // Under a replacement shader, an object without a shader or without a matching
            // subshader is left out of both lists.
            if (replacement != nullptr &&
                (shader == nullptr || !FindReplacementSubShader(*replacement, tagID, *shader, subShader)))
                continue;

            // A queue set on the material wins even under a replacement shader; a negative one
            // means the shader decides. The result picks the list: 2500 is still opaque, 2501 is
            // transparent.
            int32_t queue = material->GetCustomRenderQueue();
            if (queue < 0)
            {
                const ShaderLab::CompiledShader* compiled =
                    replacement != nullptr ? replacement->GetCompiledShader() : nullptr;
                if (replacement != nullptr)
                    queue = compiled != nullptr ? compiled->GetSubShaderQueue(subShader)
                                                : replacement->GetRenderQueue();
                else
                    queue = shader != nullptr ? shader->GetRenderQueue() : kDefaultGeometryQueue;
            }

            RenderObjectData object;
            object.material = material;
            object.queueIndex = int16_t(queue);
            object.subsetIndex = int16_t(renderer->GetSubsetIndex(slot));
            // One field carries the subshader and the negative-scale bit. Without a replacement
            // the own-subshader marker is stored, and the pass walk later writes its choice while
            // keeping the bit.
            object.subShaderIndex = uint16_t(
                (subShader < 0 ? kRenderObjectOwnSubShader : (subShader & kRenderObjectSubShaderMask)) |
                oddNegativeScale);
            object.materialIndex = int16_t(slot);
            object.lightmapIndex = lightmapIndex;
            object.staticBatchIndex = renderer->GetStaticBatchKey();
            object.distance = distance;
            object.distanceAlongView = -viewZ;
            // Points into results.nodes, and the light lookup subtracts the array's start to get
            // the node index. The array must not grow or move while the lists are in use.
            object.visibleNode = &node;
            object.shader = replacement != nullptr ? replacement : shader;
            object.distanceSortingOrder = uint16_t(renderer->GetDistanceSortingOrder());
            object.sortingKey = renderer->GetSortingKey();
            (queue > kLastOpaqueQueue ? m_TransparentObjects : m_OpaqueObjects).push_back(object);
        }
    }
}

void RenderLoop::Run(int32_t renderingPath, CullResults& results, ShadowMapCache* shadowMapCache)
{
    m_CullResults = &results;
    m_ShadowCullData = results.shadowCullData;
    m_ShadowMapCache = shadowMapCache;
    GfxDevice& device = GetGfxDevice();
    // Read now and put back at the end, so a change made during the run does not outlast it.
    const bool wireframe = device.GetWireframe();

    Prepare();
    BuildRenderObjectLists(results);
    const bool linear = RenderLoopUsesLinearColor();

    // Any path other than forward (1) and the two deferred ones is the vertex-lit one.
    SetQueueRange(0, kOpaqueQueueRangeEnd);
    // The deferred loops hand back the camera's depth textures; the transparent list completes them.
    RenderTexture* depthTexture = nullptr;
    // Both textures stay null, and the ready flag false, on the forward and vertex-lit paths.
    RenderTexture* depthNormalsTexture = nullptr;
    bool depthTextureReady = false;
    if (renderingPath == kRenderPathDeferredLighting || renderingPath == kRenderPathDeferredShading)
    {
        // What the deferred loop cannot draw comes back and is drawn forward on top.
        RenderObjectList leftovers;
        if (renderingPath == kRenderPathDeferredLighting)
            DeferredLightingLoop::Run(*this, m_OpaqueObjects, leftovers, depthTexture, depthNormalsTexture,
                                      results.activeLights, linear, depthTextureReady);
        else
            DeferredShadingLoop::Run(*this, m_OpaqueObjects, leftovers, depthTexture, depthNormalsTexture,
                                     results.activeLights, linear, depthTextureReady);
        RenderDeferredLeftovers(renderingPath, results, linear, depthTextureReady, depthTexture,
                                depthNormalsTexture, leftovers);
    }
    else if (renderingPath == kRenderPathForward)
        ForwardRenderLoop::Run(*this, m_OpaqueObjects, true, false, results.activeLights, linear, true);
    else
        VertexLitRenderLoop::Run(*this, m_OpaqueObjects, true, results.activeLights, linear, true);

    // sRGB writes are switched on just for the skybox; the draw loops choose their own setting.
    if (linear)
        device.SetSRGBWrite(true);
    m_Camera.RenderSkybox();
    if (linear)
        device.SetSRGBWrite(false);
    RenderImageEffects(*this, DereferenceAs<RenderTexture>(m_Camera.GetTargetTexture().GetInstanceID()),
                       true);

    // Must change before the transparent loop starts: the range start selects the camera's command
    // buffer events and the first queue renderable. Left at 0, renderables already invoked with
    // the opaque list would run again.
    SetQueueRange(kOpaqueQueueRangeEnd, kQueueRangeEnd);
    // Transparent objects have no deferred route, so both deferred paths draw them with the
    // forward loop.
    if (renderingPath == kRenderPathVertexLit)
        VertexLitRenderLoop::Run(*this, m_TransparentObjects, false, results.activeLights, linear, false);
    else
        ForwardRenderLoop::Run(*this, m_TransparentObjects, false, false, results.activeLights, linear,
                               false);
    RenderCameraDepthTexturesFromList(m_Camera, depthTexture, depthNormalsTexture, m_TransparentObjects,
                                      results.replacementShader, results.replacementTagID, depthTextureReady,
                                      false, false, GetGlobalShaderState());

    // The results belong to the caller and may die right after this call, so no pointer to them is
    // kept.
    m_CullResults = nullptr;
    m_ShadowCullData = nullptr;
    m_ShadowMapCache = nullptr;
    device.SetWireframe(wireframe);
}

// The current-active type is asked of the device, never read from the table; a type outside 0 to
// 13 gives null.
RenderTexture* RenderLoop::GetBuiltinRenderTexture(int type) const
{
    if (type == kBuiltinRTCurrentActive)
        return GetActiveRenderTexture();
    return type >= 0 && type < kBuiltinRTCount ? m_BuiltinTextures[type] : nullptr;
}

// Ignores a type out of range. The entry replaced is not released here, so the caller must deal
// with it first.
void RenderLoop::SetBuiltinRenderTexture(int type, RenderTexture* texture)
{
    if (type >= 0 && type < kBuiltinRTCount)
        m_BuiltinTextures[type] = texture;
}

// Call this before the next Prepare, which nulls the table without returning anything to the pool.
// Whatever is stored must therefore be a pool texture.
void RenderLoop::ReleaseBuiltinRenderTextures()
{
    for (RenderTexture*& texture : m_BuiltinTextures)
    {
        if (texture != nullptr)
            GetTempBufferPool().ReleaseTempBuffer(texture);
        texture = nullptr;
    }
    ShaderLab::GrabPass::ReleaseFrameTextures();
}

// The caller owns the result and frees it with DeleteCameraRenderLoop. The loop holds a reference
// to the camera, so it must not be used after the camera is gone.
RenderLoop* CreateCameraRenderLoop(Camera& camera)
{
    return new RenderLoop(camera);
}

void DeleteCameraRenderLoop(RenderLoop* loop)
{
    delete loop;
}
