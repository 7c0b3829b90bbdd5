// The OpenGL ES device's pose buffers and skinning on the GPU (GLESGpuSkinning.h).

#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES.h"

#include "Runtime/GraphicsDevice/GLES/GLESGpuSkinning.h"
#include "Runtime/GraphicsDevice/GLES/GLESSkinPoseBuffer.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

// Returns null when the hardware has no GPU skinning; the delete and update calls below accept
// that null and do nothing.
GPUSkinPoseBuffer* GfxDeviceGLES::CreateGPUSkinPoseBuffer()
{
    if (!gGraphicsCaps.hasGPUSkinning)
        return nullptr;
    return ORVEX_NEW(TransformFeedbackSkinPoseBuffer, kMemGfxDevice);
}

void GfxDeviceGLES::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer)
{
    if (!buffer)
        return;
    // The cast is unchecked, so the buffer has to be one that CreateGPUSkinPoseBuffer made.
    TransformFeedbackSkinPoseBuffer* poses = static_cast<TransformFeedbackSkinPoseBuffer*>(buffer);
    // a queued job must not reach the freed buffer at the next flush
    ForgetSkinningJobsOfGLES(poses);
    ORVEX_DELETE(poses, kMemGfxDevice);
}

void GfxDeviceGLES::UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* poses, int32_t count)
{
    if (buffer)
        static_cast<TransformFeedbackSkinPoseBuffer*>(buffer)->Update(poses, count);
}

// Unpacks the source struct and forwards the job. A job can stay queued after this returns, so its
// pose buffer must live until the flush or be freed through DeleteGPUSkinPoseBuffer, which drops
// the job first.
void GfxDeviceGLES::SkinOnGPU(const SkinSourceBuffers& source, int32_t vertexCount, GPUSkinPoseBuffer* poses,
                              VertexBuffer* destination, int32_t sourceStride, int32_t bonesPerVertex,
                              uint32_t sourceChannelMask, bool flush)
{
    SkinOnGPUGLES(source.vertexBuffer, source.skinBuffer, vertexCount,
                  static_cast<TransformFeedbackSkinPoseBuffer*>(poses), destination, sourceStride, bonesPerVertex,
                  sourceChannelMask, flush);
}
