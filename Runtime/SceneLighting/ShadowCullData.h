#pragma once
// The per-camera shadow culling record: what light culling, per-object light culling and the
// shadow maps read of the camera's view and of the region that shadows can fall into. Set up once
// per lit camera (SetupShadowCullData) before its lights are culled; lives in the camera's culling
// results for its culling and rendering.

#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Plane.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstdint>

class LightingCamera;
class Shader;
struct SceneCullingParameters;

constexpr int kMaxShadowCascades = 4;

struct ShadowCullData
{
    const LightingCamera* camera = nullptr;
    // Inverse of worldToClip.
    Matrix4x4f clipToWorld{};
    // The camera's world-to-clip matrix, or one rebuilt from its near and far clip planes when the
    // camera's matrix fails the precision test.
    Matrix4x4f worldToClip{};
    // The camera's own world-to-clip matrix, unchanged.
    Matrix4x4f cameraWorldToClip{};
    Vector3f eyePos{0.0f, 0.0f, 0.0f};
    // Normalised forward direction; zero when degenerate.
    Vector3f viewDir{0.0f, 0.0f, 0.0f};
    float viewWidth = 0.0f;
    float viewHeight = 0.0f;
    // 0: no limit for that layer.
    float layerCullDistances[32] = {};
    uint8_t layerCullSpherical = 0;
    // Distance term of a far plane at distance 0 along the view direction.
    float farPlaneOffset = 0.0f;
    // Left, right, bottom, top, near, far: the far plane at the camera's far distance.
    Plane cameraCullPlanes[6] = {};
    // The same planes with the far plane at the shadow distance.
    Plane shadowCullPlanes[6] = {};
    // The stable-fit cull sphere; for close fit centre (0, 0, 0), radius 1e15, flag 0.
    Vector3f shadowCullCenter{0.0f, 0.0f, 0.0f};
    float shadowCullRadius = 0.0f;
    float shadowCullSquareRadius = 0.0f;
    uint8_t useSphereCulling = 0;
    float shadowDistance = 0.0f;
    // The camera's projection near and far distances.
    float projectionNear = 0.0f;
    float projectionFar = 0.0f;
    // shadowDistance / projectionFar: the fraction of the frustum that shadows cover.
    float farPlaneShadowFraction = 0.0f;
    // The camera's culling parameters (renderer lists, planes, masks).
    const SceneCullingParameters* sceneCullParameters = nullptr;
    // The camera's replacement shader (null: none) and tag ID (-1: none).
    Shader* replacementShader = nullptr;
    int32_t replacementTagID = -1;
    // Written by the shadow-map renderer.
    int32_t shadowCascadeCount = 0;
    float shadowCascadeDistances[kMaxShadowCascades + 1] = {};
    float shadowCascadeFractions[kMaxShadowCascades + 1] = {};
    // Centre xyz and squared radius; reset to (0, 0, 0, -infinity).
    float shadowCascadeSpheres[kMaxShadowCascades][4] = {};
    // 3 minus the light's resolution level.
    int32_t shadowResolutionShift = 0;
};

// Fills the record from the camera: the view, the matrices (rebuilt when the camera's projection
// is too imprecise), the camera and shadow cull planes, the stable-fit sphere, the layer distances,
// the culling parameters and the shader replacement.
void SetupShadowCullData(const LightingCamera& camera, const Vector3f& eyePos, Shader* replacementShader,
                         int32_t replacementTagID, const SceneCullingParameters& sceneCullParameters,
                         ShadowCullData& out);
// False for close fit (nothing written); for stable fit the sphere around the shadowed part of the
// view: centre ahead of the camera by k × shadow distance, radius (1 - k) × shadow distance.
bool CalculateStableFitCullSphere(const LightingCamera& camera, Vector3f& outCenter, float& outRadius);
// The stable-fit sphere's factor k: 0.4 orthographic, else 0.4 × (1 - field of view / 180) in [0, 0.4].
float ShadowSphereOffsetFactor(const LightingCamera& camera);
