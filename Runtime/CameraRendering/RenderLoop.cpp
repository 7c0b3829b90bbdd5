#include "Runtime/CameraRendering/RenderLoop.h"

#include "Runtime/CameraRendering/Camera.h"

void RenderLoop::Run(int32_t renderingPath, CullResults& results, ShadowMapCache* shadowMapCache)
{
    (void)renderingPath;
    (void)results;
    (void)shadowMapCache;
    // The render-object lists, the path's loop, the skybox and the transparent list come with the
    // render loops; until then the frame is the camera's clear.
    m_Camera.Clear(false);
}

RenderLoop* CreateCameraRenderLoop(Camera& camera)
{
    return new RenderLoop(camera);
}

void DeleteCameraRenderLoop(RenderLoop* loop)
{
    delete loop;
}
