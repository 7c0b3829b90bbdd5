#include "Runtime/CameraRendering/CommandBuffer.h"

RenderingCommandBuffer::RenderingCommandBuffer(std::string name) : m_Name(std::move(name)) {}

RenderingCommandBuffer::~RenderingCommandBuffer()
{
    ReleaseTemporaryRTs();
}

void RenderingCommandBuffer::AddRef()
{
    m_RefCount.fetch_add(1);
}

void RenderingCommandBuffer::Release()
{
    if (m_RefCount.fetch_sub(1) == 1)
        delete this;
}

void RenderingCommandBuffer::DrawRenderer(int32_t, int32_t, int16_t, int16_t) {}
void RenderingCommandBuffer::DrawMesh(const Matrix4x4f&, int32_t, int32_t, int16_t, int16_t,
                                      const MaterialPropertyBlock*)
{
}
void RenderingCommandBuffer::SetRenderTarget(const RenderTargetIdentifier&) {}
void RenderingCommandBuffer::SetRenderTarget(int, const RenderTargetIdentifier*,
                                             const RenderTargetIdentifier&)
{
}
void RenderingCommandBuffer::Blit(const RenderTargetIdentifier&, const RenderTargetIdentifier&, int32_t,
                                  int16_t)
{
}
void RenderingCommandBuffer::ClearRenderTarget(bool, bool, const ColorRGBAf&, float, uint32_t) {}
void RenderingCommandBuffer::GetTemporaryRT(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                            int32_t)
{
}
void RenderingCommandBuffer::ReleaseTemporaryRT(int32_t) {}
void RenderingCommandBuffer::SetGlobalFloat(int32_t, float) {}
void RenderingCommandBuffer::SetGlobalVector(int32_t, const Vector4f&) {}
void RenderingCommandBuffer::SetGlobalMatrix(int32_t, const Matrix4x4f&) {}
void RenderingCommandBuffer::SetGlobalTexture(int32_t, const RenderTargetIdentifier&) {}
void RenderingCommandBuffer::AppendRaw(int32_t, const void*, size_t) {}
void RenderingCommandBuffer::Clear()
{
    m_Stream.clear();
}
void RenderingCommandBuffer::Execute(GlobalShaderState&) {}
bool RenderingCommandBuffer::FindTemporaryRT(int32_t, int32_t, const char*, RenderTexture*&)
{
    return false;
}
void RenderingCommandBuffer::ReleaseTemporaryRTs()
{
    m_TempRTs.clear();
}

void CameraCommandBuffers::Add(int event, RenderingCommandBuffer& buffer)
{
    if (event < 0 || event >= kCameraEventCount)
        return;
    buffer.AddRef();
    m_Lists[event].push_back(&buffer);
}

void CameraCommandBuffers::Remove(int event, RenderingCommandBuffer& buffer)
{
    if (event < 0 || event >= kCameraEventCount)
        return;
    std::vector<RenderingCommandBuffer*>& list = m_Lists[event];
    for (size_t i = 0; i < list.size();)
    {
        if (list[i] == &buffer)
        {
            list.erase(list.begin() + std::ptrdiff_t(i));
            buffer.Release();
        }
        else
            ++i;
    }
}

void CameraCommandBuffers::RemoveEvent(int event)
{
    if (event < 0 || event >= kCameraEventCount)
        return;
    std::vector<RenderingCommandBuffer*> list;
    list.swap(m_Lists[event]);
    for (RenderingCommandBuffer* buffer : list)
        buffer->Release();
}

void CameraCommandBuffers::RemoveAll()
{
    for (int event = 0; event < kCameraEventCount; ++event)
        RemoveEvent(event);
}

void CameraCommandBuffers::ReleaseTemporaryRTs()
{
    for (const std::vector<RenderingCommandBuffer*>& list : m_Lists)
        for (RenderingCommandBuffer* buffer : list)
            buffer->ReleaseTemporaryRTs();
}

bool CameraCommandBuffers::IsEmpty() const
{
    for (const std::vector<RenderingCommandBuffer*>& list : m_Lists)
        if (!list.empty())
            return false;
    return true;
}

void ExecuteCommandBuffers(const CameraCommandBuffers& buffers, int event, GlobalShaderState& passContext)
{
    if (event < 0 || event >= kCameraEventCount)
        return;
    for (RenderingCommandBuffer* buffer : buffers.Get(event))
        buffer->Execute(passContext);
}
