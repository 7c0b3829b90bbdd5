#include "Runtime/CameraRendering/RenderLoop.h"

#include "Runtime/CameraRendering/Camera.h"

RenderLoop::RenderLoop(Camera& camera) : m_Camera(camera)
{
    m_WorldToCamera.SetIdentity();
}

RenderLoop::~RenderLoop() = default;

void RenderLoop::Run(int32_t renderingPath, CullResults& results, ShadowMapCache* shadowMapCache)
{
    (void)renderingPath;
    (void)results;
    (void)shadowMapCache;
    m_Camera.Clear(false);
}

void RenderLoop::Prepare() {}
void RenderLoop::BuildRenderObjectLists(CullResults&) {}

RenderTexture* RenderLoop::GetBuiltinRenderTexture(int type) const
{
    return type > 0 && type < kBuiltinRTCount ? m_BuiltinTextures[type] : nullptr;
}

void RenderLoop::SetBuiltinRenderTexture(int type, RenderTexture* texture)
{
    if (type > 0 && type < kBuiltinRTCount)
        m_BuiltinTextures[type] = texture;
}

void RenderLoop::ReleaseBuiltinRenderTextures() {}

RenderLoop* CreateCameraRenderLoop(Camera& camera)
{
    return new RenderLoop(camera);
}

void DeleteCameraRenderLoop(RenderLoop* loop)
{
    delete loop;
}
