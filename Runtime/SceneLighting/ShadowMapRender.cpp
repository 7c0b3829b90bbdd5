/*
 * Renders the shadow map of one light and works out the matrices and cascade data needed to sample
 * it. ShadowMapRender runs the numbered steps: it picks a size and format within the memory
 * budget, takes a texture from the temporary pool, gathers the casters, then draws one spot view,
 * six cube faces or up to four directional cascades. The directional path computes all cascade
 * set-ups first, because culling writes one bit per cascade into each caster before anything is
 * drawn. Results go into the caller's ShadowCullData and matrix array. Scissor, projection
 * inversion and pass byte state are restored at the end; the active target, viewport and view and
 * projection matrices are not.
 */
#include "Runtime/SceneLighting/ShadowMapRender.h"

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/DeviceMatrices.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/GraphicsResources/Renderers/BaseRenderer.h"
#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/GraphicsResources/Renderers/LODGroupManager.h"
#include "Runtime/GraphicsResources/Renderers/QualitySettings.h"
#include "Runtime/GraphicsResources/TempBufferPool.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/CullingUtility.h"
#include "Runtime/PlatformServices/Math/Frustum.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Plane.h"
#include "Runtime/PlatformServices/Math/ShadowCulling.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlatformServices/Math/Vector4.h"
#include "Runtime/SceneLighting/ActiveLights.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/SceneLighting/LightingCamera.h"
#include "Runtime/SceneLighting/RendererLightmapSetup.h"
#include "Runtime/SceneLighting/ShadowCasterCulling.h"
#include "Runtime/SceneLighting/ShadowCullData.h"
#include "Runtime/SceneLighting/ShadowKeywords.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Shader.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr int kShadowVecWorldSpaceLightPos0 = 33;
constexpr int kVecLightPositionRange = 40;
constexpr int kVecLightShadowBias = 48;
constexpr int kShadowFilterPoint = 0;
constexpr int kShadowFilterBilinear = 1;

// Null when there are no quality settings, so each caller brings its own fallback value.
const QualitySetting* MapQuality()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? &quality->GetCurrent() : nullptr;
}

// Rounds up, so 1000 gives 1024 and 1024 stays; zero and negative values give 1. The cap at 2^30
// keeps the shift from overflowing an int.
int NextPowerOfTwo(int value)
{
    int p = 1;
    while (p < value && p < (1 << 30))
        p <<= 1;
    return p;
}

// The light's axes in world space, without its scale.
struct ShadowLightFrame
{
    Vector3f right, up, forward, position;
};

ShadowLightFrame GetShadowLightFrame(const Light& light)
{
    // The rows of a world-to-local rotation are the local axes in world space. Scale divides each
    // row's length, so normalizing removes it.
    const Matrix4x4f& m = light.GetWorldToLocalMatrix();
    ShadowLightFrame frame;
    frame.right = NormalizeSafe(Vector3f(m.Get(0, 0), m.Get(0, 1), m.Get(0, 2)));
    frame.up = NormalizeSafe(Vector3f(m.Get(1, 0), m.Get(1, 1), m.Get(1, 2)));
    frame.forward = NormalizeSafe(Vector3f(m.Get(2, 0), m.Get(2, 1), m.Get(2, 2)));
    frame.position = light.GetWorldPosition();
    return frame;
}

// Rows right, up, -forward and the translation: the light's view looking along its forward axis.
Matrix4x4f ShadowViewMatrix(const Vector3f& right, const Vector3f& up, const Vector3f& forward,
                            const Vector3f& position)
{
    Matrix4x4f view;
    view.SetIdentity();
    const Vector3f rows[3] = {right, up, -forward};
    for (int r = 0; r < 3; ++r)
    {
        view.Get(r, 0) = rows[r].x;
        view.Get(r, 1) = rows[r].y;
        view.Get(r, 2) = rows[r].z;
        // Moves the light to the origin. A light at z = 5 facing +z sees a point at z = 8 at view
        // z = -8 + 5 = -3, so what lies ahead has negative z.
        view.Get(r, 3) = -Dot(rows[r], position);
    }
    return view;
}

// Maps clip space -1..1 to texture space 0..1 on all three axes: -1 * 0.5 + 0.5 = 0 and 1 * 0.5 +
// 0.5 = 1. It must be the leftmost factor, applied after the projection.
Matrix4x4f ShadowTextureBias()
{
    Matrix4x4f bias;
    bias.SetIdentity();
    for (int i = 0; i < 3; ++i)
    {
        bias.Get(i, i) = 0.5f;
        bias.Get(i, 3) = 0.5f;
    }
    return bias;
}

void SetShadowViewProjection(GfxDevice& device, const Matrix4x4f& view, const Matrix4x4f& projection)
{
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    // Comes last so that the planes follow both new matrices.
    UpdateDeviceFrustumPlanes(device);
}

void ClearShadowTarget(GfxDevice& device)
{
    // Colour and depth both start at 1, the far end of the range, so a texel that no caster covers
    // holds the farthest value, whether the map is a colour or a depth format.
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    device.Clear(kGfxClearAll, white, 1.0f, 0);
}

void SetShadowProjectionParams(GlobalShaderState& passContext, float nearPlane, float farPlane)
{
    const ShadowPropertyNames names = InitShadowPropertyNames();
    passContext.sheet.SetVector(names.shadowProjectionParams, Vector4f(0.0f, nearPlane, farPlane, 0.0f));
}

// The renderer's LOD fade from the camera's LOD results, as the camera's own draws take it.
float CasterLODFade(const SceneNode& node, const SceneCullingParameters& parameters)
{
    // Answers 0, the value of a fully faded-in renderer, when there is no LOD group or when either
    // index lies outside the camera's arrays; those checks must precede the lookups.
    if (node.lodMask == 0 || parameters.lodDataArrays == nullptr ||
        node.lodIndexTable >= parameters.lodDataArrayCount)
        return 0.0f;
    const LODDataArray& lod = parameters.lodDataArrays[node.lodIndexTable];
    if (node.lodGroupIndex >= lod.count)
        return 0.0f;
    return LODGroupManager::ComputeLODFade(node.lodGroupIndex, node.lodMask, lod.masks, lod.fades);
}

// Step 9: the casters of the light's lists with a shadow caster pass, and their bounds.
bool CollectShadowCasters(const ShadowCullData& data, const ActiveLight& light,
                          dynamic_array<ShadowCasterRecord>& casters,
                          dynamic_array<ShadowCasterPassRecord>& passes, MinMaxAABB& casterBounds)
{
    ShadowCullingEntry* entry = light.casterResults;
    if (entry == nullptr || data.sceneCullParameters == nullptr)
        return false;
    // The visible lists may only be read once the culling work behind this fence has finished.
    entry->cullingFence.Sync();
    const bool directional = light.light->GetType() == kLightDirectional;
    const SceneCullingParameters& parameters = *data.sceneCullParameters;
    for (int list = 0; list < kVisibleListCount; ++list)
    {
        const IndexList& indices = entry->visibleLists[list];
        const CullingNodeSource& source = parameters.renderers[list];
        for (int32_t k = 0; k < indices.size; ++k)
        {
            const int32_t index = indices.indices[k];
            const SceneNode& node = source.nodes[index];
            const AABB& bounds = source.bounds[index];
            BaseRenderer* renderer = node.renderer;
            if (renderer == nullptr)
                continue;
            // A directional caster outside the camera's view can still throw a shadow into it, so
            // it is recorded but does not stretch the bounds. All casters may be of that kind,
            // which leaves casterBounds invalid although the function answers true; step 10
            // handles that.
            const bool inView = !directional || IntersectAABBPlanes(bounds, data.cameraCullPlanes);
            // A caster's passes lie next to each other in the shared array as the range from
            // firstPass up to, not including, the size after the slot loop.
            const int32_t firstPass = int32_t(passes.size());
            for (int slot = 0; slot < renderer->GetMaterialCount(); ++slot)
            {
                Material* material = DereferenceAs<Material>(renderer->GetMaterial(slot).GetInstanceID());
                if (material == nullptr)
                    continue;
                Shader* shader = material->GetShader();
                if (shader == nullptr)
                    continue;
                int subShader = shader->GetActiveSubShaderIndex();
                Shader* drawShader = shader;
                // With a replacement shader, the material's own shader only selects the subshader,
                // and the replacement does the drawing. A negative index means no match, and the
                // slot casts nothing.
                if (data.replacementShader != nullptr)
                {
                    subShader =
                        GetReplacementSubShaderIndex(*shader, data.replacementShader, data.replacementTagID);
                    drawShader = data.replacementShader;
                }
                if (subShader < 0)
                    continue;
                int passIndex = 0;
                // Only the presence of a caster pass matters here; the index is not kept.
                if (drawShader->GetShadowCasterPassIndex(subShader, passIndex) == nullptr)
                    continue;
                passes.push_back(
                    ShadowCasterPassRecord{renderer->GetSubsetIndex(slot), subShader, drawShader, material});
            }
            // No material slot had a caster pass, so the renderer is left out and the pass ranges
            // stay non-empty.
            if (int32_t(passes.size()) == firstPass)
                continue;
            // A LOD level that is cross-fading casts with its fade, as it draws; without a LOD
            // group the renderer is fully faded in.
            casters.push_back(ShadowCasterRecord{&node, &bounds, firstPass, int32_t(passes.size()), 1u,
                                                 CasterLODFade(node, parameters)});
            if (inView)
            {
                casterBounds.Encapsulate(bounds.GetMin());
                casterBounds.Encapsulate(bounds.GetMax());
            }
        }
    }
    return !casters.empty();
}

// Everything one directional cascade needs between set-up, culling and drawing. Valid turns true
// only at the end of CalculateDirectionalCascade, so an early return marks a cascade that is
// neither culled against nor drawn. Without stable fit the radius keeps its default of -1e9, which
// ShadowMapRender squares to 1e18.
struct ShadowCascadeSetup
{
    bool valid = false;
    Matrix4x4f worldToView;
    Matrix4x4f projection;
    Matrix4x4f shadowMatrix;
    Vector3f sphereCenter{0.0f, 0.0f, 0.0f};
    float sphereRadius = -1000000000.0f;
    float texelX = 0.0f;
    float texelY = 0.0f;
    float splitNear = 0.0f;
    float splitFar = 0.0f;
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
};

// Step 14: one directional cascade.
void CalculateDirectionalCascade(ShadowCullData& data, const ShadowLightFrame& frame,
                                 const MinMaxAABB& casterBounds, const MinMaxAABB& receiverBounds,
                                 int cascade, int cascadeCount, int cellWidth, int cellHeight, bool stableFit,
                                 ShadowCascadeSetup& out)
{
    // Starts from defaults, so each early return below leaves an invalid set-up with an identity
    // shadow matrix.
    out = ShadowCascadeSetup();
    out.shadowMatrix.SetIdentity();
    const LightingCamera& camera = *data.camera;
    const float d = data.shadowDistance;
    const float n = data.projectionNear;
    const float f = data.projectionFar;
    // An empty depth range would divide by zero when the shadow distance is turned into a
    // fraction.
    if (f - n <= 0.0f)
        return;

    Matrix4x4f projection, inverseProjection;
    camera.BuildProjectionMatrix(n, f, projection);
    Matrix4x4f::Invert(projection, inverseProjection);
    float factor = 1.0f;
    if (stableFit)
    {
        Vector3f corner;
        inverseProjection.PerspectiveMultiplyPoint3(Vector3f(1.0f, 1.0f, 1.0f), corner);
        // r is the distance from the eye to a far corner per unit of depth, at least 1 for a
        // perspective view.
        const float r = f > 0.0f ? Magnitude(corner) / f : 0.0f;
        const float k = ShadowSphereOffsetFactor(camera);
        // The positive root of r²t² - 2kt - (1 - 2k) = 0. At depth t * d the frustum corners then
        // lie on a sphere centred k * d ahead of the camera that reaches exactly to depth d. With
        // k = 0 and r = 1.25, t = 1.25 / 1.5625 = 0.8, so the slices end at 80% of the shadow
        // distance.
        factor = r > 0.0f ? (k + std::sqrt(k * k + r * r * (1.0f - 2.0f * k))) / (r * r) : 1.0f;
    }
    // Turns the shadow distance into a fraction of the near-to-far range. With n = 1, f = 101, d =
    // 51 and factor 1 it is 50 / 100 = 0.5. A shadow distance at or before the near plane leaves
    // nothing to cover.
    const float s = (d * factor - n) / (f - n);
    if (s <= 0.00001f)
        return;

    Vector3f corners[8], slice[8];
    // The space differs by mode: stable fit gets view-space corners, close fit world-space ones.
    // That is why only the sphere centre is sent through the camera-to-world matrix further down,
    // while hull points are used directly.
    GetFrustumCorners(stableFit ? inverseProjection : data.clipToWorld, corners);
    const float f0 = s * data.shadowCascadeFractions[cascade];
    const float f1 = s * data.shadowCascadeFractions[cascade + 1];
    GetFrustumSlice(corners, f0, f1, slice);
    // Continuing the numbers above, a cascade starting at fraction 0.2 gets f0 = 0.5 * 0.2 = 0.1
    // and a split depth of 1 + 100 * 0.1 = 11.
    out.splitNear = n + (f - n) * f0;
    out.splitFar = n + (f - n) * f1;

    dynamic_array<Vector3f> hull(kMemTempAlloc);
    if (!stableFit)
    {
        ShadowCasterPoints(slice, frame.forward, receiverBounds, hull);
        // No points means nothing to fit a box to; the cascade stays invalid and its projection is
        // merely well-formed.
        if (hull.empty())
        {
            out.projection.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f);
            return;
        }
    }

    const Vector3f c = casterBounds.GetCenter();
    const float g = Magnitude(casterBounds.GetMax() - casterBounds.GetMin());
    // Origin for the measurements along the light's axes. It lies 0.6 of the box diagonal behind
    // the casters' centre, and no caster corner is more than 0.5 away from that centre, so caster
    // depths are not negative. Receivers may lie behind it.
    const Vector3f p = c - frame.forward * (0.5f * g * 1.2f);
    // The depth range spans receivers as well as casters, or receivers beyond the last caster
    // would fall outside the map's depth.
    MinMaxAABB both = casterBounds;
    both.Encapsulate(receiverBounds.GetMin());
    both.Encapsulate(receiverBounds.GetMax());
    Vector3f boxCorners[8];
    both.GetCorners(boxCorners);
    float zmin = std::numeric_limits<float>::infinity(), zmax = -zmin;
    for (const Vector3f& corner : boxCorners)
    {
        const float z = Dot(corner - p, frame.forward);
        zmin = std::min(zmin, z);
        zmax = std::max(zmax, z);
    }
    const float h = (zmax - zmin) * 0.5f;
    const float zCenter = (zmax + zmin) * 0.5f;

    float xmin = std::numeric_limits<float>::infinity(), xmax = -xmin, ymin = xmin, ymax = -xmin;
    if (stableFit)
    {
        Vector3f center;
        float radius;
        FrustumSliceBoundingSphere(slice, center, radius);
        // View space looks along -z, so radius - center.z is the depth of the sphere's far side,
        // capped at the shadow distance. A centre at z = -30 with radius 25 reaches 55, cut to 50
        // if that is the shadow distance.
        out.splitFar = std::min(radius - center.z, d);
        const Vector3f world = camera.GetCameraToWorldMatrix().MultiplyPoint3(center);
        out.sphereCenter = world;
        out.sphereRadius = radius;
        const float cx = Dot(world - p, frame.right);
        const float cy = Dot(world - p, frame.up);
        // The box is a square of the sphere's diameter. The radius depends on the slice's shape in
        // view space and not on where the camera looks, so the texel size stays constant while the
        // camera turns.
        xmin = cx - radius;
        xmax = cx + radius;
        ymin = cy - radius;
        ymax = cy + radius;
    }
    else
    {
        for (const Vector3f& point : hull)
        {
            const float x = Dot(point - p, frame.right);
            const float y = Dot(point - p, frame.up);
            xmin = std::min(xmin, x);
            xmax = std::max(xmax, x);
            ymin = std::min(ymin, y);
            ymax = std::max(ymax, y);
        }
    }
    float X = xmax - xmin;
    float Y = ymax - ymin;
    // Cascades share one texture, so each gets ten texels of extra width and height, about five
    // per side, to keep its area off the neighbouring cell. A width of 100 over 1024 texels grows
    // by 1000 / 1024, about 0.98. A single cascade gets its border from the viewport instead.
    if (cascadeCount > 1)
    {
        X += 10.0f * X / float(cellWidth);
        Y += 10.0f * Y / float(cellHeight);
    }
    // World size of one texel, taken after the widening so that it matches the final projection.
    // Snapping below and the normal bias in step 15 both use it.
    out.texelX = X / float(cellWidth);
    out.texelY = Y / float(cellHeight);
    Vector3f center = p + frame.right * ((xmin + xmax) * 0.5f) + frame.up * ((ymin + ymax) * 0.5f) +
                      frame.forward * zCenter;
    // Texel snapping keeps the map's grid fixed in the world while the camera moves.
    if (out.texelX > 0.0f && out.texelY > 0.0f)
    {
        // The remainder is what the centre has moved past the last whole texel: at 10.3 with
        // texels of 0.25 it is 0.05, and the centre goes back to 10.25. Snapping runs along the
        // light's right and up axes only, so the depth fit is untouched.
        const double sx = std::fmod(double(Dot(center, frame.right)), double(out.texelX));
        const double sy = std::fmod(double(Dot(center, frame.up)), double(out.texelY));
        center = center - frame.right * float(sx) - frame.up * float(sy);
    }
    // The view sits 1.1h behind the centre of a box that is 2h deep, so the box spans depths 0.1h
    // to 2.1h between planes at 0.1h and 2.2h. With h = 50 that is 5 to 105 between planes at 5
    // and 110.
    const Vector3f position = center - frame.forward * (h * 1.1f);
    out.nearPlane = 0.1f * h;
    out.farPlane = 2.2f * h;
    out.projection.SetOrtho(-X * 0.5f, X * 0.5f, -Y * 0.5f, Y * 0.5f, out.nearPlane, out.farPlane);
    out.worldToView = ShadowViewMatrix(frame.right, frame.up, frame.forward, position);
    // Read right to left: world to light view, to clip space, to 0..1 over a whole map. The move
    // into the cascade's own cell is added when it is drawn.
    out.shadowMatrix = ShadowTextureBias() * out.projection * out.worldToView;
    out.valid = true;
}

// Step 16.
void CullShadowCastersPerCascadeImpl(dynamic_array<ShadowCasterRecord>& casters,
                                     const ShadowCascadeSetup* setups, int setupCount,
                                     const ShadowLightFrame& frame, const ShadowCullData& data,
                                     bool stableFit, int cascadeCount)
{
    // A single close-fit cascade needs no further culling; the casters keep the mask of 1 they
    // were collected with, which is cascade 0.
    if (!stableFit && cascadeCount == 1)
        return;
    // One bit per cascade, so four cascades give 15. Each caster starts in all of them and the
    // tests below only clear bits.
    const uint32_t all = (1u << cascadeCount) - 1u;
    for (ShadowCasterRecord& caster : casters)
        caster.cascadeMask = all;
    for (int i = 0; i < setupCount; ++i)
    {
        const ShadowCascadeSetup& setup = setups[i];
        if (!setup.valid)
            continue;
        Plane planes[kMaxShadowCasterPlanes];
        int planeCount = 0;
        if (cascadeCount > 1)
        {
            Plane shifted[6];
            for (int k = 0; k < 6; ++k)
                shifted[k] = data.shadowCullPlanes[k];
            shifted[4].d += setup.splitNear - data.camera->GetNear();
            shifted[5].d += setup.splitFar - data.shadowDistance;
            // The four side planes are excluded for every cascade, plane 4 also for the first and
            // plane 5 for the last, as those ends do not border another cascade.
            const bool excluded[6] = {true, true, true, true, i == 0, i == cascadeCount - 1};
            CalculateShadowCasterCullPlanes(data.camera->GetOrthographic(), shifted, data.clipToWorld,
                                            data.eyePos, setup.splitNear / data.projectionNear,
                                            setup.splitFar / data.projectionFar, kLightDirectional,
                                            frame.forward, planes, planeCount, excluded);
        }
        for (ShadowCasterRecord& caster : casters)
        {
            bool outside = false;
            if (stableFit)
            {
                // Measures the distance across the light's direction only, because a caster
                // anywhere along that direction can shadow the sphere. The half diagonal of its
                // box counts as its radius: with a sphere of radius 20 and a half diagonal of 5, a
                // caster 24 off the axis stays and one 26 off goes.
                const Vector3f delta = caster.bounds->GetCenter() - setup.sphereCenter;
                const float dx = Dot(delta, frame.right);
                const float dy = Dot(delta, frame.up);
                outside =
                    std::sqrt(dx * dx + dy * dy) > setup.sphereRadius + Magnitude(caster.bounds->GetExtent());
            }
            if (!outside && cascadeCount > 1)
                outside = !IntersectAABBPlaneCount(*caster.bounds, planes, planeCount);
            if (outside)
                caster.cascadeMask &= ~(1u << i);
        }
    }
}

// Only the native shadow map format is ever filtered. Forced filtering wins over the capability
// that forbids it; otherwise the device must have cascaded shadow maps or the light must have
// shadow type 2.
bool ShadowMapFiltered(int format, int shadowType)
{
    if (format != kRTFormatShadowmap)
        return false;
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (caps.forceFilteredShadowMaps)
        return true;
    return !caps.noFilteredShadowMaps && (caps.hasCascadedShadowMaps || shadowType == 2);
}
} // namespace

// Fills entries 0 to cascadeCount, so the count must not exceed 4. Splits lie linearly between the
// planes: with near 1, far 151 and the fallback fractions for four cascades, the distances are 1,
// 11, 31, 71 and 151. Any count other than 2 or 4 gets its two ends only.
void CalculateShadowSplitDistances(float nearPlane, float farPlane, int cascadeCount, float outDistances[5],
                                   float outFractions[5])
{
    outDistances[0] = nearPlane;
    outDistances[cascadeCount] = farPlane;
    outFractions[0] = 0.0f;
    outFractions[cascadeCount] = 1.0f;
    const QualitySetting* quality = MapQuality();
    if (cascadeCount == 4)
    {
        const Vector3f split =
            quality != nullptr ? quality->shadowCascade4Split : Vector3f(1.0f / 15.0f, 0.2f, 7.0f / 15.0f);
        outFractions[1] = split.x;
        outFractions[2] = split.y;
        outFractions[3] = split.z;
    }
    else if (cascadeCount == 2)
        outFractions[1] = quality != nullptr ? quality->shadowCascade2Split : 1.0f / 3.0f;
    else
        return;
    for (int i = 1; i < cascadeCount; ++i)
        outDistances[i] = nearPlane + (farPlane - nearPlane) * outFractions[i];
}

// Answers a side length in texels from the screen area the light covers; the rectangle is in
// fractions of the view. A full-screen spot light at 1920 x 1080 asks for 2 * 1920 = 3840, rounded
// up to 4096. Directional lights ignore the rectangle and use the longer side of the view.
int CalculateShadowMapSize(int lightType, int resolutionShift, float pixelWidth, float pixelHeight,
                           float rectWidth, float rectHeight)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool large = caps.videoMemoryMB >= 480.0f;
    int maximum, size, minimum;
    switch (lightType)
    {
    case kLightSpot:
        maximum = std::min(large ? 2048 : 1024, caps.maxRenderTextureSize);
        size = NextPowerOfTwo(int(2.0f * std::max(rectWidth * pixelWidth, rectHeight * pixelHeight)));
        minimum = 16;
        break;
    case kLightDirectional:
        maximum = std::min(large ? 4096 : 2048, caps.maxRenderTextureSize);
        size = NextPowerOfTwo(int(float(int(std::max(pixelWidth, pixelHeight))) * 3.8f));
        minimum = 32;
        break;
    case kLightPoint:
        maximum = std::min(large ? 1024 : 512, caps.maxCubeMapSize);
        size = NextPowerOfTwo(int(std::max(rectWidth * pixelWidth, rectHeight * pixelHeight)));
        minimum = 16;
        break;
    default:
        return 128;
    }
    // Quality is applied before the limits, so neighbouring levels can end up equal. A directional
    // light at 1920 wants 7296, rounded to 8192; shifts 0 and 1 both give 4096 when that is the
    // maximum, and shift 2 gives 2048. The maximum is applied last and wins over the minimum.
    size >>= std::clamp(resolutionShift, 0, 30);
    return std::min(std::max(size, minimum), maximum);
}

int ShadowMapMemoryBudgetKB()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int64_t used = GetGfxDevice().GetRenderTextureMemory() / 1024;
    // Three tenths of the video memory not yet used by render textures: 1024 MB with 200 MB in use
    // leaves 843776 KB and a budget of 253132 KB. It can turn negative, in which case no map fits.
    return int(double(int64_t(caps.videoMemoryMB * 1024.0f) - used) * 0.3);
}

// Halves both sides until the estimate drops below the budget, which keeps the 2:1 shape of a
// two-cascade map. The sizes are written back even when the answer is false.
bool FitShadowMapToMemoryBudget(int& width, int& height, int colorFormat, bool cube, int budgetKB)
{
    while (
        EstimateRenderTextureMemory(width, height, 1, colorFormat, 1, cube ? kTexDimCUBE : kTexDim2D, false) /
            1024 >=
        budgetKB)
    {
        // Halving a side under 10 leaves at most 4, which the final check refuses, so the loop can
        // stop here. A budget of zero or less ends this way too.
        const bool last = width < 10 || height < 10;
        width /= 2;
        height /= 2;
        if (last || width == 0 || height == 0)
            break;
    }
    return width >= 5 && height >= 5;
}

// False means the device cannot hold this light's shadow and the caller renders none. Only point
// lights can fail; the others take the native shadow map format or fall back to a plain depth
// texture.
bool ChooseShadowMapFormat(int lightType, int& outFormat)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (lightType == kLightPoint)
    {
        if (!caps.hasRenderToCubemap)
            return false;
        if (caps.pointShadowsInRGBA8)
        {
            outFormat = kRTFormatARGB32;
            return caps.supportsRenderTextureFormat[kRTFormatARGB32];
        }
        // Tried in order of preference; the first format the device supports is taken.
        for (int format : {int(kRTFormatRFloat), int(kRTFormatRGFloat), int(kRTFormatRHalf)})
            if (caps.supportsRenderTextureFormat[format])
            {
                outFormat = format;
                return true;
            }
        return false;
    }
    outFormat = caps.hasNativeShadowMap ? kRTFormatShadowmap : kRTFormatDepth;
    return true;
}

// On success the caller holds a texture from the temporary pool and must see that it is released.
// Null means no shadow map and nothing to release, though the cascade data and matrices may
// already have been changed by then.
RenderTexture* ShadowMapRender(ShadowCullData& data, const ActiveLight& activeLight,
                               const MinMaxAABB& receiverBounds, GlobalShaderState& passContext,
                               Matrix4x4f outMatrices[4])
{
    // 1.
    const Vector3f& rmin = receiverBounds.GetMin();
    const Vector3f& rmax = receiverBounds.GetMax();
    const float inf = std::numeric_limits<float>::infinity();
    // Bounds that never took in a receiver still hold their infinite starting values. With nothing
    // to receive a shadow the work is skipped.
    if ((rmin.x == inf && rmin.y == inf && rmin.z == inf) ||
        (rmax.x == -inf && rmax.y == -inf && rmax.z == -inf))
        return nullptr;
    if (activeLight.light == nullptr || data.camera == nullptr)
        return nullptr;
    const Light& light = *activeLight.light;
    const LightingCamera& camera = *data.camera;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const QualitySetting* quality = MapQuality();
    const int lightType = int(light.GetType());

    // 2.
    int level = light.GetShadows().m_Resolution;
    // A light set to -1 follows the quality level.
    if (level == -1)
        level = quality != nullptr ? quality->shadowResolution : 0;
    // A higher level means a smaller shift: level 3 keeps the full size, while level 0 shifts by 3
    // and divides it by 8.
    const int shift = 3 - std::clamp(level, 0, 3);
    data.shadowResolutionShift = shift;

    // 3.
    int cascades = 1;
    if (lightType == kLightDirectional && !camera.GetOrthographic())
    {
        cascades = caps.hasCascadedShadowMaps && quality != nullptr ? quality->shadowCascades : 1;
        // Limits the count to 1, 2 or 4, the only layouts the split fractions and the cell grid
        // know.
        if (cascades != 2 && cascades != 4)
            cascades = 1;
        CalculateShadowSplitDistances(camera.GetNear(), data.shadowDistance, cascades,
                                      data.shadowCascadeDistances, data.shadowCascadeFractions);
    }
    else
    {
        data.shadowCascadeDistances[0] = camera.GetNear();
        data.shadowCascadeDistances[1] = data.shadowDistance;
        data.shadowCascadeFractions[0] = 0.0f;
        data.shadowCascadeFractions[1] = 1.0f;
    }
    data.shadowCascadeCount = cascades;
    // Fills the unused tail with values that keep growing by 1%, so the splits stay in ascending
    // order past the shadow distance. One cascade ending at 100 is followed by 101, 102.01 and
    // about 103.03.
    for (int i = cascades + 1; i <= kMaxShadowCascades; ++i)
    {
        data.shadowCascadeDistances[i] = data.shadowCascadeDistances[i - 1] * 1.01f;
        data.shadowCascadeFractions[i] = data.shadowCascadeFractions[i - 1] * 1.01f;
    }

    // 4.
    for (auto& sphere : data.shadowCascadeSpheres)
    {
        sphere[0] = sphere[1] = sphere[2] = 0.0f;
        // No squared distance is below minus infinity, so a point never tests as inside the sphere
        // of an unused cascade.
        sphere[3] = -inf;
    }
    Matrix4x4f zero;
    std::fill(zero.GetPtr(), zero.GetPtr() + 16, 0.0f);
    for (int i = cascades; i < 4; ++i)
        outMatrices[i] = zero;

    // 5, 6.
    int size = CalculateShadowMapSize(lightType, shift, data.viewWidth, data.viewHeight,
                                      activeLight.screenRect.width, activeLight.screenRect.height);
    int format = kRTFormatDepth;
    if (!ChooseShadowMapFormat(lightType, format))
        return nullptr;
    const bool cube = lightType == kLightPoint;
    int width = size;
    // Two cascades use a map half as high, which keeps the cells square: 2048 x 1024 holds two
    // cells of 1024.
    int height = cascades == 2 ? size / 2 : size;

    // 7.
    if (!FitShadowMapToMemoryBudget(width, height, format, cube, ShadowMapMemoryBudgetKB()))
        return nullptr;

    // 8.
    RenderTexture* map = GetTempBufferPool().GetTempBuffer(
        width, height, 1, format, cube ? kTempBufferCubeMap : 0u, kRTReadWriteLinear, 1);
    if (map == nullptr)
        return nullptr;
    map->SetName("Shadowmap");
    map->SetFilterMode(ShadowMapFiltered(format, light.GetShadowType()) ? kShadowFilterBilinear
                                                                        : kShadowFilterPoint);
    map->ApplySettings();
    if (!map->Create())
    {
        GetTempBufferPool().ReleaseTempBuffer(map);
        return nullptr;
    }

    // 9.
    dynamic_array<ShadowCasterRecord> casters(kMemTempAlloc);
    dynamic_array<ShadowCasterPassRecord> passes(kMemTempAlloc);
    casters.reserve(64);
    passes.reserve(64);
    MinMaxAABB casterBounds;
    // The texture is already taken at this point, so it has to go back to the pool when nothing
    // casts.
    if (!CollectShadowCasters(data, activeLight, casters, passes, casterBounds))
    {
        GetTempBufferPool().ReleaseTempBuffer(map);
        return nullptr;
    }

    // 10.
    GfxDevice& device = GetGfxDevice();
    // Device state changes from here on and is put back only at the end. A new early return below
    // this line would have to restore it as well.
    const uint8_t savedByteState = device.GetShadowPassByteState();
    device.SetShadowPassByteState(0);
    // Happens when every directional caster lies outside the camera's view; the cascades are then
    // fitted around the receivers.
    if (!casterBounds.IsValid())
        casterBounds = receiverBounds;
    const ShadowLightFrame frame = GetShadowLightFrame(light);
    const bool savedInvert = device.GetInvertProjectionMatrix();
    device.SetInvertProjectionMatrix(lightType == kLightPoint);
    // A camera's scissor would cut the map: it covers the whole texture.
    const bool savedScissorEnabled = device.IsScissorEnabled();
    int32_t savedScissor[4] = {0, 0, 0, 0};
    device.GetScissorRect(savedScissor);
    device.DisableScissor();
    BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
    const ShadowLightFrame& lf = frame;

    if (lightType == kLightSpot)
    {
        // 11.
        builtins.GetVector(kShadowVecWorldSpaceLightPos0) = Vector4f(lf.position, 1.0f);
        RenderTexture::SetActive(map);
        ClearShadowTarget(device);
        const Matrix4x4f view = ShadowViewMatrix(lf.right, lf.up, lf.forward, lf.position);
        // The near plane scales with the range, so a range of 25 puts it at 1 and the depth ratio
        // is always 25 to 1.
        const float nearPlane = 0.04f * light.GetRange();
        const float farPlane = light.GetRange();
        Matrix4x4f projection;
        projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), nearPlane, farPlane);
        SetShadowViewProjection(device, view, projection);
        builtins.GetVector(kVecLightShadowBias) =
            Vector4f(2.0f * light.GetShadows().m_Bias, 0.0f, 0.0f, 0.0f);
        outMatrices[0] = ShadowTextureBias() * projection * view;
        SetShadowProjectionParams(passContext, nearPlane, farPlane);
        // Index 0 matches the mask of 1 from collection, so every collected caster is offered to
        // the one spot view.
        RenderShadowCasters(0, casters, passes, data, passContext);
    }
    else if (lightType == kLightPoint)
    {
        // 12.
        builtins.GetVector(kVecLightPositionRange) = Vector4f(lf.position, 1.0f / light.GetRange());
        builtins.GetVector(kShadowVecWorldSpaceLightPos0) = Vector4f(lf.position, 1.0f);
        // Each face holds the x, y and z rows of its view. The view looks along minus z, so the
        // faces run +X, -X, +Y, -Y, +Z, -Z, the usual cube map order.
        static const float kFaces[6][3][3] = {
            {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
            {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},   {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
            {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
        };
        const float nearPlane = std::min(0.01f, 0.01f * light.GetRange());
        // The far plane lies 1% beyond the range, so casters right at the range are not clipped: a
        // range of 10 gives 10.1.
        const float farPlane = 1.01f * light.GetRange();
        Matrix4x4f projection;
        projection.SetPerspective(90.0f, 1.0f, nearPlane, farPlane);
        for (int face = 0; face < 6; ++face)
        {
            RenderTexture::SetActive(map, 0, face);
            ClearShadowTarget(device);
            const Vector3f x(kFaces[face][0][0], kFaces[face][0][1], kFaces[face][0][2]);
            const Vector3f y(kFaces[face][1][0], kFaces[face][1][1], kFaces[face][1][2]);
            const Vector3f z(kFaces[face][2][0], kFaces[face][2][1], kFaces[face][2][2]);
            // The view's z row is the face basis' third row; ShadowViewMatrix negates its forward.
            const Matrix4x4f view = ShadowViewMatrix(x, y, -z, lf.position);
            SetShadowViewProjection(device, view, projection);
            Plane planes[6];
            ExtractProjectionPlanes(projection * view, planes);
            // The mask is rebuilt for each face, as bit 0 stands for the face being drawn. The
            // value 15 tests planes 0 to 3 only. A caster that crosses a face edge is drawn into
            // each face it touches.
            for (ShadowCasterRecord& caster : casters)
                caster.cascadeMask = IntersectAABBPlanesMasked(*caster.bounds, planes, 15u) ? 1u : 0u;
            SetShadowProjectionParams(passContext, nearPlane, farPlane);
            RenderShadowCasters(0, casters, passes, data, passContext);
        }
    }
    else
    {
        // 13.
        builtins.GetVector(kShadowVecWorldSpaceLightPos0) = Vector4f(lf.forward, 0.0f);
        RenderTexture::SetActive(map);
        ClearShadowTarget(device);
        int columns = 1, rows = 1;
        if (cascades == 2)
            columns = 2;
        else if (cascades == 4)
            columns = rows = 2;
        // One, two side by side or two by two cells; cascade i goes to column i % columns and row
        // i / columns.
        const int cellWidth = width / columns;
        const int cellHeight = height / rows;
        const bool stableFit = quality != nullptr && quality->shadowProjection == 1;
        ShadowCascadeSetup setups[kMaxShadowCascades];
        const int cells = columns * rows;
        // All set-ups must exist before the culling call after this loop, which clears caster bits
        // cascade by cascade.
        for (int i = 0; i < cells; ++i)
        {
            CalculateDirectionalCascade(data, frame, casterBounds, receiverBounds, i, cascades, cellWidth,
                                        cellHeight, stableFit, setups[i]);
            outMatrices[i] = setups[i].shadowMatrix;
            data.shadowCascadeSpheres[i][0] = setups[i].sphereCenter.x;
            data.shadowCascadeSpheres[i][1] = setups[i].sphereCenter.y;
            data.shadowCascadeSpheres[i][2] = setups[i].sphereCenter.z;
            // Stored squared, so that a lookup can compare squared distances without a root.
            data.shadowCascadeSpheres[i][3] = setups[i].sphereRadius * setups[i].sphereRadius;
        }
        CullShadowCastersPerCascadeImpl(casters, setups, cells, frame, data, stableFit, cascades);

        // 15.
        const float softScale = light.GetShadowType() == 2 && caps.shaderLevel >= 30 &&
                                        caps.hasCascadedShadowMaps && SoftShadowsEnabled()
                                    ? 2.5f
                                    : 1.0f;
        int lowestDrawn = -1;
        bool drawn[4] = {false, false, false, false};
        for (int i = 0; i < cells; ++i)
        {
            // The identity set for a skipped cascade is temporary; the fallback loop after the
            // draws replaces it.
            const ShadowCascadeSetup& setup = setups[i];
            if (!setup.valid)
            {
                outMatrices[i].SetIdentity();
                continue;
            }
            SetShadowViewProjection(device, setup.worldToView, setup.projection);
            // Depth change per world unit, which turns the light's bias into map depth. It is read
            // back from the device after the projection is set, so it includes any change the
            // device makes to the matrix.
            const float element = device.GetProjectionMatrix().Get(2, 2);
            // The normal bias is counted in texels and converted to world units here: 0.4 with a
            // soft scale of 2.5 and texels of 0.1 gives 0.1. Coarser cascades therefore get a
            // larger offset.
            builtins.GetVector(kVecLightShadowBias) = Vector4f(
                -(light.GetShadows().m_Bias * element), 1.0f,
                light.GetShadows().m_NormalBias * softScale * std::max(setup.texelX, setup.texelY), 0.0f);
            SetShadowProjectionParams(passContext, setup.nearPlane, setup.farPlane);
            const int column = i % columns;
            const int row = i / columns;
            // Shrinks 0..1 into the cascade's cell. For cascade 3 of 4 both scales and both
            // offsets are 0.5, so a coordinate of 0.2 lands at 0.6.
            Matrix4x4f cell;
            cell.SetIdentity();
            cell.Get(0, 0) = 1.0f / float(columns);
            cell.Get(1, 1) = 1.0f / float(rows);
            cell.Get(0, 3) = float(column) / float(columns);
            cell.Get(1, 3) = float(row) / float(rows);
            outMatrices[i] = cell * setup.shadowMatrix;
            drawn[i] = true;
            if (lowestDrawn < 0)
                lowestDrawn = i;
            int32_t viewport[4] = {column * cellWidth, row * cellHeight, cellWidth, cellHeight};
            // Leaves a border of one texel at its cleared value, so samples clamped to the edge
            // find no caster there. A 2048 map draws into 2046 texels.
            if (cascades == 1)
            {
                viewport[0] += 1;
                viewport[1] += 1;
                viewport[2] -= 2;
                viewport[3] -= 2;
            }
            device.SetViewport(viewport);
            RenderShadowCasters(i, casters, passes, data, passContext);
        }
        // Cascades that were not drawn share the matrix of the lowest one that was, so a lookup by
        // any index still lands in a rendered cell. With a single cascade all four matrices become
        // equal. If none was drawn, entry 3 is the identity for four cells and the zero matrix
        // otherwise.
        const Matrix4x4f fallback = outMatrices[lowestDrawn >= 0 ? lowestDrawn : 3];
        for (int i = 0; i < 4; ++i)
            if (!drawn[i])
                outMatrices[i] = fallback;
    }

    // 17.
    if (savedScissorEnabled)
        device.SetScissorRect(savedScissor);
    device.SetInvertProjectionMatrix(savedInvert);
    device.SetShadowPassByteState(savedByteState);
    return map;
}
