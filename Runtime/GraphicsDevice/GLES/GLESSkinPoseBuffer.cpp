/*
 * Packs bone matrices as three rows of four floats and hands them to the skinning shader through
 * plain uniforms, a uniform buffer or a float texture. Update rounds the bone count up, keeps or
 * replaces the transport, and fills the memory from Map before Commit passes it on. Bind belongs
 * before the draw and AfterDraw after it, because AfterDraw records which storage the GPU may
 * still be reading. The texture path also keeps the device's record of unit 0 in step with GL.
 */
#include "Runtime/GraphicsDevice/GLES/GLESSkinPoseBuffer.h"

#include "Runtime/GraphicsDevice/GLES/GLESBuffers.h"
#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GLESStates.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int kUniformBufferKind = 6;
constexpr int32_t kFloatsPerBone = 12;
// 48 bytes. The literal 48 in the block-size checks and the texture width of 3 texels rest on this
// same layout, so they must change together.
constexpr int32_t kBytesPerBone = kFloatsPerBone * int32_t(sizeof(float));

// Unit 0 through the device's shadow, so its texture records stay true.
void BindOnUnitZero(uint32_t texture)
{
    DeviceStateGLES* state = GetDeviceStateGLES();
    // Without a device state the active unit is unknown, so the unit is then selected on each
    // call.
    if (!state || state->activeTextureUnit != 0)
    {
        GLESEntryPoints.glActiveTexture(GL_TEXTURE0);
        if (state)
            state->activeTextureUnit = 0;
    }
    GLESEntryPoints.glBindTexture(GL_TEXTURE_2D, texture);
    if (state)
    {
        state->textures[0].texture = texture;
        state->textures[0].dimension = kTexDim2D;
        if (state->textureCount < 1)
            state->textureCount = 1;
    }
}
} // namespace

bool UniformTransportHoldsGLES(int32_t boneCount)
{
    // Four components make one vector and a bone takes three, with ten vectors held back. For 1024
    // components: 256 - 10 = 246, 246 / 3 = 82, and the strict comparison admits at most 81 bones.
    return boneCount < (gGraphicsCaps.gles.maxVertexUniforms / 4 - 10) / 3;
}

int ChooseSkinTransportGLES(int32_t boneCount)
{
    if (UniformTransportHoldsGLES(boneCount))
        return kSkinTransportUniform;
    // A 16384-byte block holds 16384 / 48 = 341 bones. The test must match
    // UniformBufferTFMethod::CanHold, or Update could drop a transport that this function would
    // pick again.
    if (gGraphicsCaps.gles.useGeneratedUniformBlocks && gGraphicsCaps.gles.maxUniformBlockSize / 48 >= boneCount)
        return kSkinTransportUniformBuffer;
    return kSkinTransportTexture;
}

// ---- uniforms ----

float* UniformTFMethod::Map(int32_t floatCount)
{
    m_Data.resize(size_t(std::max(floatCount, 0)));
    return m_Data.data();
}

void UniformTFMethod::Bind(int32_t location)
{
    // The count is in vec4s, not floats: 8 bones give 96 floats, so 24 vectors.
    if (!m_Data.empty())
        GLESEntryPoints.glUniform4fv(location, GLsizei(m_Data.size() / 4), m_Data.data());
}

bool UniformTFMethod::CanHold(int32_t boneCount) const
{
    return UniformTransportHoldsGLES(boneCount);
}

// ---- uniform buffer ----

UniformBufferTFMethod::~UniformBufferTFMethod()
{
    if (m_Buffer)
        GetBufferManagerGLES().Release(m_Buffer);
}

float* UniformBufferTFMethod::Map(int32_t floatCount)
{
    const int32_t bytes = std::max(floatCount, 0) * int32_t(sizeof(float));
    // a buffer the GPU may still read goes back to the pool rather than being written under it
    if (m_Buffer && (m_Buffer->InUse() || m_Buffer->GetSize() < bytes))
    {
        GetBufferManagerGLES().Release(m_Buffer);
        m_Buffer = nullptr;
    }
    if (!m_Buffer)
        m_Buffer = GetBufferManagerGLES().Acquire(bytes, kUniformBufferKind);
    // Recorded before the early return, so that Commit does nothing after a request for zero
    // floats.
    m_MappedBytes = bytes;
    m_Mapped = false;
    if (!m_Buffer || bytes == 0)
        return nullptr;
    if (gGraphicsCaps.gles.hasMapBufferRange)
    {
        // Invalidating discards the old contents, so the caller has to write the whole range,
        // padding included.
        void* mapped = m_Buffer->MapRange(0, bytes, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
        if (mapped)
        {
            m_Mapped = true;
            return static_cast<float*>(mapped);
        }
    }
    // Reached without range mapping or when it failed; bytes is nonzero here, so floatCount is
    // positive.
    m_Staging.resize(size_t(floatCount));
    return m_Staging.data();
}

void UniformBufferTFMethod::Commit()
{
    if (!m_Buffer || m_MappedBytes == 0)
        return;
    if (m_Mapped)
        m_Buffer->Unmap();
    else
        m_Buffer->Upload(0, m_MappedBytes, m_Staging.data());
    m_Mapped = false;
}

void UniformBufferTFMethod::Bind(int32_t)
{
    if (!m_Buffer)
        return;
    GLESEntryPoints.glBindBufferBase(GL_UNIFORM_BUFFER, 0, m_Buffer->GetName());
    NoteGLESBufferBaseBinding(GL_UNIFORM_BUFFER, m_Buffer->GetName());
}

void UniformBufferTFMethod::AfterDraw()
{
    // Map checks InUse, so this mark makes the next update take another buffer while the GPU still
    // reads this one.
    if (m_Buffer)
        m_Buffer->MarkUsed();
}

bool UniformBufferTFMethod::CanHold(int32_t boneCount) const
{
    return gGraphicsCaps.gles.useGeneratedUniformBlocks && gGraphicsCaps.gles.maxUniformBlockSize / 48 >= boneCount;
}

// ---- texture ----

TextureTFMethod::TextureTFMethod() : TFMethod(kSkinTransportTexture)
{
    GLESEntryPoints.glGenTextures(kRingSize, m_Textures);
}

TextureTFMethod::~TextureTFMethod()
{
    GLESEntryPoints.glDeleteTextures(kRingSize, m_Textures);
    // GL unbinds deleted textures; the shadow has to forget them too
    if (DeviceStateGLES* state = GetDeviceStateGLES())
        for (TextureUnitStateGLES& unit : state->textures)
            for (uint32_t texture : m_Textures)
                if (texture != 0 && unit.texture == texture)
                    ResetTextureUnitGLES(unit);
}

float* TextureTFMethod::Map(int32_t floatCount)
{
    m_Data.resize(size_t(std::max(floatCount, 0)));
    return m_Data.data();
}

void TextureTFMethod::Commit()
{
    const int32_t bones = int32_t(m_Data.size()) / kFloatsPerBone;
    if (bones <= 0)
        return;
    // m_Ring moves only in AfterDraw, so repeated commits without a draw rewrite the same texture.
    m_Current = m_Ring;
    BindOnUnitZero(m_Textures[m_Current]);
    auto& gl = GLESEntryPoints;
    // The shader addresses rows by the bone count it was made for, so the texture must be exactly
    // that high: a taller one left from more bones would shift every row it reads.
    if (m_Heights[m_Current] != bones)
    {
        // The texture has a single level, and 32-bit float formats are not filterable in core ES
        // 3.0; with GL's default mipmapped filter it would be incomplete and could not be sampled.
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        // One row per bone: 3 RGBA texels carry its 12 floats.
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 3, bones, 0, GL_RGBA, GL_FLOAT, m_Data.data());
        m_Heights[m_Current] = bones;
    }
    else
    {
        gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 3, bones, GL_RGBA, GL_FLOAT, m_Data.data());
    }
}

void TextureTFMethod::Bind(int32_t)
{
    BindOnUnitZero(m_Textures[m_Current]);
}

void TextureTFMethod::AfterDraw()
{
    BindOnUnitZero(0);
    // The next poses go into the texture after the one just drawn from, so they never overwrite
    // what the GPU may still read; draws before them keep reading the last poses written.
    m_Ring = (m_Current + 1) % kRingSize;
}

bool TextureTFMethod::CanHold(int32_t boneCount) const
{
    // Each bone takes one row, so the height limit is the bone limit.
    return gGraphicsCaps.maxTextureSize >= boneCount;
}

// ---- pose buffer ----

TransformFeedbackSkinPoseBuffer::~TransformFeedbackSkinPoseBuffer()
{
    ORVEX_DELETE(m_Transport, kMemGfxDevice);
    m_Transport = nullptr;
}

void TransformFeedbackSkinPoseBuffer::Update(const Matrix4x4f* poses, int32_t count)
{
    count = std::max(count, 0);
    // Rounds up to a multiple of eight: 13 becomes 20 & ~7 = 16, while 0 and 16 stay as they are.
    const int32_t n = (count + 7) & ~7;
    // A transport is replaced only when it cannot hold the new count. A texture therefore stays in
    // use after the count shrinks, even where uniforms would do.
    if (n != m_BoneCount && m_Transport && !m_Transport->CanHold(n))
    {
        ORVEX_DELETE(m_Transport, kMemGfxDevice);
        m_Transport = nullptr;
    }
    m_BoneCount = n;
    if (!m_Transport)
    {
        switch (ChooseSkinTransportGLES(n))
        {
        case kSkinTransportUniform: m_Transport = ORVEX_NEW(UniformTFMethod, kMemGfxDevice); break;
        case kSkinTransportUniformBuffer: m_Transport = ORVEX_NEW(UniformBufferTFMethod, kMemGfxDevice); break;
        default: m_Transport = ORVEX_NEW(TextureTFMethod, kMemGfxDevice); break;
        }
        if (!m_Transport)
            return;
    }
    float* out = m_Transport->Map(n * kFloatsPerBone);
    // Map can return null for zero bones; Commit is still called and handles that case itself.
    if (out)
    {
        // Null poses write no bone, so the memset below clears the whole range.
        const int32_t written = poses ? std::min(n, count) : 0;
        for (int32_t b = 0; b < written; ++b)
        {
            const float* m = poses[b].GetPtr();
            float* row = out + b * kFloatsPerBone;
            // the first three rows of the column-major matrix
            for (int r = 0; r < 3; ++r)
            {
                // Elements 0, 4, 8 and 12 form row 0, with the translation in its fourth float.
                // The bottom row is dropped, so the poses must be affine.
                row[r * 4 + 0] = m[r + 0];
                row[r * 4 + 1] = m[r + 4];
                row[r * 4 + 2] = m[r + 8];
                row[r * 4 + 3] = m[r + 12];
            }
        }
        // the padding bones read as zero rather than whatever the storage held
        std::memset(out + written * kFloatsPerBone, 0, size_t(n - written) * kBytesPerBone);
    }
    m_Transport->Commit();
}
