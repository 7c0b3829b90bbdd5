/*
 * Builds a camera with plain settable fields and runs light culling for it on lights the test has
 * placed. Cull refreshes the camera's matrices, makes six culling planes, fills the shadow cull
 * data and then begins and ends light culling, leaving the results in the fixture's members for
 * the test to read. A changed camera field reaches the matrices only through Refresh, which Cull
 * calls itself. TearDown syncs the culling fence before it drops the lights and the quality
 * settings.
 */
#include "Runtime/SceneLighting/tests/LightCullingTestSupport.h"

#include "Runtime/GraphicsDevice/DeviceMatrices.h"
#include "Runtime/GraphicsResources/Renderers/QualitySettings.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"

#include <cmath>

TestLightingCamera::TestLightingCamera()
{
    Refresh();
}

void TestLightingCamera::Refresh()
{
    // Camera space looks down -z: the view axis is world +z.
    m_CameraToWorld.SetTranslate(position);
    // For a camera at the origin, camera-space (0, 0, -2) becomes world (0, 0, 2).
    m_CameraToWorld.Scale(Vector3f(1.0f, 1.0f, -1.0f));
    Matrix4x4f::Invert(m_CameraToWorld, m_WorldToCamera);
    Matrix4x4f projection;
    // The custom projection reaches only the world-to-clip matrix; BuildProjectionMatrix keeps
    // answering from the camera's own fields.
    if (useCustomProjection)
        projection = customProjection;
    else
        BuildProjectionMatrix(nearClip, farClip, projection);
    MultiplyMatrices4x4(&projection, &m_WorldToCamera, &m_WorldToClip);
}

void TestLightingCamera::BuildProjectionMatrix(float nearPlane, float farPlane, Matrix4x4f& out) const
{
    const float aspect = pixelRect.width / pixelRect.height;
    // orthographicSize is half the view's height: size 5 with a 200 x 100 rect spans -10 to 10
    // across and -5 to 5 up.
    if (orthographic)
        out.SetOrtho(-orthographicSize * aspect, orthographicSize * aspect, -orthographicSize, orthographicSize,
                     nearPlane, farPlane);
    else
        out.SetPerspective(fieldOfView, aspect, nearPlane, farPlane);
}

void TestLightingCamera::CalculateShadowCullPlanes(const Matrix4x4f& worldToClip, float distance, Plane outPlanes[6],
                                                   float& outFarPlaneOffset) const
{
    // Fills all six planes, so it must run before entries 4 and 5 are replaced. The four side
    // planes stay those of the matrix.
    ExtractProjectionPlanes(worldToClip, outPlanes);
    const Vector3f forward(0.0f, 0.0f, 1.0f);
    const float along = Dot(forward, position);
    // With the camera at z = 10, near 0.3 and distance 100, the two planes keep z from 10.3 to
    // 110.
    outPlanes[4] = Plane(forward, -along - nearClip);
    outPlanes[5] = Plane(-forward, along + distance);
    outFarPlaneOffset = along;
}

void LightCullingTestBase::TearDown()
{
    m_Culling.fence.Sync();
    m_Lights.Clear();
    if (m_Quality != nullptr)
    {
        // The manager slot is emptied first so that it does not point at a destroyed object.
        SetManagerPtrByIndex(kManagerIndexQualitySettings, nullptr);
        DestroySingleObject(m_Quality);
        m_Quality = nullptr;
    }
    LightTestBase::TearDown();
}

namespace
{
void PlaceLight(Light& light, const Vector3f& position, const Vector3f& direction)
{
    Transform* transform = light.GetGameObjectPtr()->QueryComponent<Transform>();
    transform->SetLocalPosition(position);
    // The light shines along its +z axis: turn +z onto the direction.
    const Vector3f z(0.0f, 0.0f, 1.0f);
    const Vector3f axis = Cross(z, direction);
    const float c = Dot(z, Normalize(direction));
    // Along +z or -z the cross product vanishes and gives no axis: +z needs no turn, -z takes a
    // half turn about y. For (1, 0, 0) the axis is +y and the angle 90 degrees.
    if (Magnitude(axis) > 1e-6f)
        transform->SetLocalRotation(AxisAngleToQuaternion(Normalize(axis), std::acos(c)));
    else if (c < 0.0f)
        transform->SetLocalRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 3.14159265f));
}
} // namespace

Light* LightCullingTestBase::MakePointLight(const Vector3f& position, float range)
{
    Light* light = MakeLight(kLightPoint, "Point");
    light->SetRange(range);
    PlaceLight(*light, position, Vector3f(0.0f, 0.0f, 1.0f));
    return light;
}

Light* LightCullingTestBase::MakeSpotLight(const Vector3f& position, float range, const Vector3f& direction)
{
    Light* light = MakeLight(kLightSpot, "Spot");
    light->SetRange(range);
    PlaceLight(*light, position, direction);
    return light;
}

Light* LightCullingTestBase::MakeDirectionalLight(float intensity)
{
    Light* light = MakeLight(kLightDirectional, "Sun");
    light->SetIntensity(intensity);
    return light;
}

void LightCullingTestBase::InstallQuality(int shadowProjection, float shadowDistance)
{
    // A second call keeps the object and only rewrites its levels.
    if (m_Quality == nullptr)
    {
        m_Quality = static_cast<QualitySettings*>(
            Object::Produce(QualitySettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Quality->Reset();
        SetManagerPtrByIndex(kManagerIndexQualitySettings, m_Quality);
    }
    // Each level gets the same values, so the outcome does not depend on which level is current.
    for (QualitySetting& level : m_Quality->GetLevels())
    {
        level.shadowProjection = shadowProjection;
        level.shadowDistance = shadowDistance;
    }
}

void LightCullingTestBase::Cull(TestLightingCamera& camera)
{
    camera.Refresh();
    m_Parameters = SceneCullingParameters();
    // As the camera's culling makes them: near and far rebuilt along the view axis.
    float baseDistance = 0.0f;
    camera.CalculateShadowCullPlanes(camera.GetWorldToClipMatrix(), camera.farClip, m_Parameters.cullingPlanes,
                                     baseDistance);
    m_Parameters.cullingPlaneCount = 6;
    SetupShadowCullData(camera, camera.GetPosition(), nullptr, -1, m_Parameters, m_Data);
    BeginLightCulling(m_Data, m_Culling, m_Lights);
    EndLightCulling(m_Data, m_Culling, m_Lights);
}
