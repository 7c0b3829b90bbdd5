#pragma once
// The light-culling tests' camera: a LightingCamera at a position looking along world +z, with a
// perspective or orthographic projection (or a custom world-to-clip matrix), and a fixture that
// culls the active lights for it.

#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/SceneLighting/LightCulling.h"
#include "Runtime/SceneLighting/LightingCamera.h"
#include "Runtime/SceneLighting/tests/LightTestSupport.h"

class QualitySettings;

class TestLightingCamera final : public LightingCamera
{
public:
    TestLightingCamera();
    // Recomputes the matrices from the fields below.
    void Refresh();

    float GetNear() const override { return nearClip; }
    float GetFar() const override { return farClip; }
    float GetProjectionNear() const override { return nearClip; }
    float GetProjectionFar() const override { return farClip; }
    uint32_t GetCullingMask() const override { return cullingMask; }
    Rectf ComputePixelRect() const override { return pixelRect; }
    Vector3f GetPosition() const override { return position; }
    const Matrix4x4f& GetWorldToClipMatrix() const override { return m_WorldToClip; }
    const Matrix4x4f& GetWorldToCameraMatrix() const override { return m_WorldToCamera; }
    Matrix4x4f GetCameraToWorldMatrix() const override { return m_CameraToWorld; }
    float GetFov() const override { return fieldOfView; }
    bool GetOrthographic() const override { return orthographic; }
    const float* GetLayerCullDistances() const override { return layerCullDistances; }
    bool GetLayerCullSpherical() const override { return layerCullSpherical; }
    void BuildProjectionMatrix(float nearPlane, float farPlane, Matrix4x4f& out) const override;
    float GetShadowDistanceForCamera() const override { return shadowDistance < farClip ? shadowDistance : farClip; }
    void CalculateShadowCullPlanes(const Matrix4x4f& worldToClip, float distance, Plane outPlanes[6],
                                   float& outFarPlaneOffset) const override;

    Vector3f position{0.0f, 0.0f, 0.0f};
    float nearClip = 0.3f;
    float farClip = 100.0f;
    float fieldOfView = 60.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;
    uint32_t cullingMask = 0xFFFFFFFFu;
    Rectf pixelRect{0.0f, 0.0f, 100.0f, 100.0f};
    float shadowDistance = 15.0f;
    float layerCullDistances[32] = {};
    bool layerCullSpherical = false;
    // When set, Refresh takes this projection in place of the camera's own.
    bool useCustomProjection = false;
    Matrix4x4f customProjection{};

private:
    Matrix4x4f m_WorldToCamera{};
    Matrix4x4f m_CameraToWorld{};
    Matrix4x4f m_WorldToClip{};
};

class LightCullingTestBase : public LightTestBase
{
public:
    // Lights placed in the world; spots point along `direction` (world axis, +z by default).
    Light* MakePointLight(const Vector3f& position, float range);
    Light* MakeSpotLight(const Vector3f& position, float range, const Vector3f& direction = Vector3f(0.0f, 0.0f, 1.0f));
    Light* MakeDirectionalLight(float intensity);
    // Quality settings with one level of that shadow projection (0 close fit, 1 stable fit).
    void InstallQuality(int shadowProjection, float shadowDistance);

protected:
    void TearDown() override;

    // The camera's culling parameters (its six planes), shadow cull data and light records, with
    // whatever job scheduler exists.
    void Cull(TestLightingCamera& camera);

    SceneCullingParameters m_Parameters;
    ShadowCullData m_Data;
    ActiveLights m_Lights;
    CameraLightCulling m_Culling;
    QualitySettings* m_Quality = nullptr;
};
