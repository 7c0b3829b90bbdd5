// The camera's renders outside the ordinary per-frame road: its depth textures, stand-alone renders,
// cubemap faces and the two-eye render; and its image-effect and command-buffer lists.

#include "Runtime/CameraRendering/Camera.h"

#include "Runtime/CameraRendering/CommandBuffer.h"
#include "Runtime/CameraRendering/ImageFilters.h"
#include "Runtime/CameraRendering/RenderLoop.h"
#include "Runtime/Mono/MonoBehaviour.h"

void Camera::RenderDepthTextures(CullResults&, GlobalShaderState&) {}

void Camera::StandaloneRender(uint32_t, Shader*, const std::string&) {}

bool Camera::RenderToCubemap(Texture*, int, CubemapCullCallback, void*)
{
    return false;
}

void Camera::RenderStereo(GlobalShaderState&, uint32_t) {}

Shader* Camera::GetCameraDepthNormalsShader()
{
    return nullptr;
}

ImageFilters& Camera::GetImageFilters() const
{
    return m_RenderLoop->GetImageFilters();
}

void Camera::AddImageEffect(MonoBehaviour&, bool, bool) {}

void Camera::RemoveImageEffect(MonoBehaviour&) {}

// The list takes a reference of its own for each entry; an event outside the valid range is
// ignored and takes none.
void Camera::AddCommandBuffer(int event, RenderingCommandBuffer& buffer)
{
    m_CommandBuffers->Add(event, buffer);
}

// Drops each entry of this buffer at the event, so a buffer added twice is gone after one call.
void Camera::RemoveCommandBuffer(int event, RenderingCommandBuffer& buffer)
{
    m_CommandBuffers->Remove(event, buffer);
}

void Camera::RemoveCommandBuffers(int event)
{
    m_CommandBuffers->RemoveEvent(event);
}

void Camera::RemoveAllCommandBuffers()
{
    m_CommandBuffers->RemoveAll();
}

// Buffers run in the order they were added. The leading :: in the body is needed because the plain
// name would find this member, which hides the free function.
void Camera::ExecuteCommandBuffers(int event, GlobalShaderState& passContext) const
{
    ::ExecuteCommandBuffers(*m_CommandBuffers, event, passContext);
}
