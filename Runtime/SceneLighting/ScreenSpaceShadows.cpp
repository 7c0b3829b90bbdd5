#include "Runtime/SceneLighting/ScreenSpaceShadows.h"

#include "Runtime/GraphicsResources/TempBufferPool.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/SceneLighting/LightingCamera.h"
#include "Runtime/SceneLighting/ShadowKeywords.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"

Vector3f LightingCamera::ViewportToWorldPoint(const Vector3f& point) const
{
    Matrix4x4f clipToWorld;
    Matrix4x4f::Invert(GetWorldToClipMatrix(), clipToWorld);
    // The clip-space depth of the distance along the view: unproject the near and far points and
    // interpolate by distance.
    const Vector3f clip(point.x * 2.0f - 1.0f, point.y * 2.0f - 1.0f, -1.0f);
    Vector3f nearPoint, farPoint;
    clipToWorld.PerspectiveMultiplyPoint3(clip, nearPoint);
    clipToWorld.PerspectiveMultiplyPoint3(Vector3f(clip.x, clip.y, 1.0f), farPoint);
    const Vector3f eye = GetPosition();
    const Vector3f ray = nearPoint - eye;
    const float nearDistance = GetNear();
    return nearDistance > 0.0f ? eye + ray * (point.z / nearDistance) : farPoint;
}

RenderTexture* ScreenSpaceShadowCollect(const LightingCamera&, RenderTexture* shadowMap, int,
                                        GlobalShaderState& passContext)
{
    GetTempBufferPool().ReleaseTempBuffer(shadowMap);
    ClearShadowKeywords(passContext.keywords.keywords);
    return nullptr;
}

void CleanupScreenSpaceShadows() {}
