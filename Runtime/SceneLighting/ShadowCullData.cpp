/*
 * Derives from one camera the matrices, planes and sphere that bound where shadows can fall. The
 * order matters: the matrix is tested and perhaps rebuilt first, because the shadow planes are
 * computed from it. Camera and shadow planes differ only in how far the far plane lies. The record
 * keeps pointers to the camera and the culling parameters, so both must outlive its use.
 */
#include "Runtime/SceneLighting/ShadowCullData.h"

#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/GraphicsResources/Renderers/QualitySettings.h"
#include "Runtime/PlatformServices/Math/Frustum.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/SceneLighting/LightingCamera.h"

#include <cstring>
#include <limits>

namespace
{
// Large enough to act as no limit, while its square, 1e30, still fits a float.
constexpr float kCloseFitCullRadius = 1e15f;

// The camera looks down its negative Z axis, hence the sign.
Vector3f CameraForward(const LightingCamera& camera)
{
    return NormalizeSafe(-camera.GetCameraToWorldMatrix().GetAxisZ());
}

// Whether the frustum's far corners lie where its near corners predict them, moved away from the
// eye by far / near: far-away or huge-range projections lose that precision in single floats.
bool IsFrustumPrecise(const Matrix4x4f& clipToWorld, const Vector3f& eyePos, float nearPlane, float farPlane)
{
    Vector3f corners[8];
    GetFrustumCorners(clipToWorld, corners);
    const float scale = farPlane / nearPlane;
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f& nearCorner = corners[i];
        const Vector3f& farCorner = corners[i + 4];
        const Vector3f predicted = eyePos + (nearCorner - eyePos) * scale;
        const float error = SqrMagnitude(predicted - farCorner);
        // Both sides are squared, so 0.01 allows an error of a tenth of the near-to-far edge: 10
        // units on an edge of 100.
        if (error > 0.01f * SqrMagnitude(farCorner - nearCorner))
            return false;
    }
    return true;
}
} // namespace

float ShadowSphereOffsetFactor(const LightingCamera& camera)
{
    if (camera.GetOrthographic())
        return 0.4f;
    // A wider view pulls the sphere's centre back towards the eye: 60 degrees gives k = 0.267, 90
    // degrees gives 0.2.
    const float t = 1.0f - camera.GetFov() / 180.0f;
    if (t < 0.0f)
        return 0.0f;
    if (t > 1.0f)
        return 0.4f;
    return 0.4f * t;
}

// On false the outputs stay untouched, and callers rely on that by presetting their close-fit
// values.
bool CalculateStableFitCullSphere(const LightingCamera& camera, Vector3f& outCenter, float& outRadius)
{
    // Without quality settings the default level's stable fit holds.
    const QualitySettings* quality = GetQualitySettingsPtr();
    const int projection = quality != nullptr && !quality->GetLevels().empty() ? quality->GetCurrent().shadowProjection
                                                                                : QualitySetting().shadowProjection;
    if (projection == 0)
        return false;
    const float distance = camera.GetShadowDistanceForCamera();
    const float k = ShadowSphereOffsetFactor(camera);
    // The sphere's front always touches the shadow distance: with k = 0.2 and distance 100 the
    // centre lies 20 ahead and the radius is 80.
    outCenter = camera.GetPosition() + CameraForward(camera) * (k * distance);
    outRadius = (1.0f - k) * distance;
    return true;
}

void SetupShadowCullData(const LightingCamera& camera, const Vector3f& eyePos, Shader* replacementShader,
                         int32_t replacementTagID, const SceneCullingParameters& sceneCullParameters,
                         ShadowCullData& out)
{
    out.camera = &camera;
    const Rectf pixelRect = camera.ComputePixelRect();
    const float shadowDistance = camera.GetShadowDistanceForCamera();

    out.viewDir = CameraForward(camera);
    out.eyePos = eyePos;

    out.shadowDistance = shadowDistance;
    out.projectionNear = camera.GetProjectionNear();
    out.projectionFar = camera.GetProjectionFar();
    out.farPlaneShadowFraction = shadowDistance / out.projectionFar;
    out.viewWidth = pixelRect.width;
    out.viewHeight = pixelRect.height;

    out.cameraWorldToClip = camera.GetWorldToClipMatrix();
    out.worldToClip = out.cameraWorldToClip;
    Matrix4x4f::Invert(out.worldToClip, out.clipToWorld);
    // The rebuilt matrix uses the clip plane distances instead of the projection's. The inverse is
    // taken again so that the pair still matches, and cameraWorldToClip keeps the camera's own
    // matrix.
    if (!IsFrustumPrecise(out.clipToWorld, eyePos, out.projectionNear, out.projectionFar))
    {
        Matrix4x4f projection;
        camera.BuildProjectionMatrix(camera.GetNear(), camera.GetFar(), projection);
        MultiplyMatrices4x4(&projection, &camera.GetWorldToCameraMatrix(), &out.worldToClip);
        Matrix4x4f::Invert(out.worldToClip, out.clipToWorld);
    }

    camera.CalculateShadowCullPlanes(out.worldToClip, shadowDistance, out.shadowCullPlanes, out.farPlaneOffset);
    for (int i = 0; i < 6; ++i)
        out.cameraCullPlanes[i] = out.shadowCullPlanes[i];
    // The far planes are parallel, so only the distance term changes: offset 5 and far 1000 give
    // 1005.
    out.cameraCullPlanes[5].d = out.farPlaneOffset + camera.GetFar();

    // These values stand when the camera uses close fit.
    Vector3f center(0.0f, 0.0f, 0.0f);
    float radius = kCloseFitCullRadius;
    const bool stableFit = CalculateStableFitCullSphere(camera, center, radius);
    out.shadowCullCenter = center;
    out.shadowCullRadius = radius;
    out.shadowCullSquareRadius = radius * radius;
    out.useSphereCulling = stableFit ? 1 : 0;

    // Copies 32 floats, so the camera's array must hold at least that many.
    std::memcpy(out.layerCullDistances, camera.GetLayerCullDistances(), sizeof(out.layerCullDistances));
    out.layerCullSpherical = camera.GetLayerCullSpherical() ? 1 : 0;
    out.sceneCullParameters = &sceneCullParameters;
    out.replacementShader = replacementShader;
    out.replacementTagID = replacementTagID;

    out.shadowCascadeCount = 0;
    for (float& distance : out.shadowCascadeDistances)
        distance = 0.0f;
    for (float& fraction : out.shadowCascadeFractions)
        fraction = 0.0f;
    for (float* sphere : out.shadowCascadeSpheres)
    {
        sphere[0] = sphere[1] = sphere[2] = 0.0f;
        // No squared distance is below minus infinity, so a cascade that is not filled in later
        // contains no point.
        sphere[3] = -std::numeric_limits<float>::infinity();
    }
}
