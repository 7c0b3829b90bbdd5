// Camera rendering. Stand-in bodies until rendering lands: a render does nothing.

#include "Runtime/CameraRendering/Camera.h"

void Camera::Render(CullResults& results, GlobalShaderState& passContext, uint32_t renderFlags)
{
    (void)results;
    (void)passContext;
    (void)renderFlags;
}

void Camera::DoRender(CullResults& results, PerformRenderFunction callback, uint32_t renderFlags)
{
    (void)results;
    (void)callback;
    (void)renderFlags;
}

void Camera::SetupRenderState(GlobalShaderState& passContext, uint32_t renderFlags)
{
    (void)passContext;
    (void)renderFlags;
}

void Camera::SetupRenderStateAsCurrent(GlobalShaderState& passContext)
{
    SetupRenderState(passContext, kRenderFlagExplicitRender | kRenderFlagSetRenderTarget);
}

void Camera::SetCameraShaderProps(GlobalShaderState& passContext)
{
    (void)passContext;
}

void Camera::Clear(bool colorOnly)
{
    (void)colorOnly;
}

void Camera::RenderSkybox() {}

int32_t Camera::CalculateRenderingPath() const
{
    return m_RenderingPath < 0 ? kRenderPathForward : m_RenderingPath;
}

bool Camera::GetRenderingWithHDR() const
{
    return false;
}

bool Camera::NeedsImageEffectTarget() const
{
    return false;
}

int Camera::GetTargetAntiAliasing() const
{
    return 1;
}

bool Camera::RendersDirectly(bool needsImageEffectTarget) const
{
    return !needsImageEffectTarget;
}

RenderTexture* Camera::GetBuiltinRenderTexture(int type) const
{
    return type == 2 ? m_CurrentTargetTexture : nullptr;
}

void Camera::DisplayHDRWarnings() const {}

void Camera::CleanupAfterRendering() {}

RenderLoop* CreateCameraRenderLoop(Camera& camera)
{
    (void)camera;
    return nullptr;
}

void DeleteCameraRenderLoop(RenderLoop* loop)
{
    (void)loop;
}
