#pragma once
// The OpenGL ES 3 pose buffer of transform-feedback skinning and the three ways its bone matrices
// reach the skinning shader: plain uniforms while they fit the vertex stage's uniform space, a
// uniform buffer where the driver takes generated uniform blocks, else a float texture. Each bone
// is three vec4 rows (the matrix's first three rows); the fourth is always (0, 0, 0, 1).

#include "Runtime/GraphicsDevice/GPUSkinPoseBuffer.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"

#include <cstdint>
#include <vector>

class DataBufferGLES;

// Transport kinds; they are part of the skinning program's key.
enum
{
    kSkinTransportUniform = 0,
    kSkinTransportUniformBuffer = 1,
    kSkinTransportTexture = 2,
};

class TFMethod
{
public:
    explicit TFMethod(int kind) : m_Kind(kind) {}
    virtual ~TFMethod() = default;
    TFMethod(const TFMethod&) = delete;
    TFMethod& operator=(const TFMethod&) = delete;

    // Room for floatCount floats to write; null when there is none.
    virtual float* Map(int32_t floatCount) = 0;
    virtual void Commit() = 0;
    // Binds the matrices for the skinning draw; location is that of "bones" (the block index for
    // the uniform buffer).
    virtual void Bind(int32_t location) = 0;
    virtual void AfterDraw() = 0;
    virtual bool CanHold(int32_t boneCount) const = 0;

    int GetKind() const { return m_Kind; }

private:
    int m_Kind;
};

class UniformTFMethod : public TFMethod
{
public:
    UniformTFMethod() : TFMethod(kSkinTransportUniform) {}
    float* Map(int32_t floatCount) override;
    void Commit() override {}
    void Bind(int32_t location) override;
    void AfterDraw() override {}
    bool CanHold(int32_t boneCount) const override;

private:
    std::vector<float> m_Data;
};

class UniformBufferTFMethod : public TFMethod
{
public:
    UniformBufferTFMethod() : TFMethod(kSkinTransportUniformBuffer) {}
    ~UniformBufferTFMethod() override;
    float* Map(int32_t floatCount) override;
    void Commit() override;
    void Bind(int32_t location) override;
    void AfterDraw() override;
    bool CanHold(int32_t boneCount) const override;

    DataBufferGLES* GetBuffer() const { return m_Buffer; }

private:
    DataBufferGLES* m_Buffer = nullptr;
    // Where the floats go when GL gives no mapping; uploaded at Commit.
    std::vector<float> m_Staging;
    int32_t m_MappedBytes = 0;
    bool m_Mapped = false;
};

class TextureTFMethod : public TFMethod
{
public:
    enum { kRingSize = 3 };
    TextureTFMethod();
    ~TextureTFMethod() override;
    float* Map(int32_t floatCount) override;
    void Commit() override;
    void Bind(int32_t location) override;
    void AfterDraw() override;
    bool CanHold(int32_t boneCount) const override;

    uint32_t GetTexture(int index) const { return m_Textures[index]; }
    // The texture the next Commit writes, and the one written last (what draws read).
    int GetRingIndex() const { return m_Ring; }
    int GetCurrentIndex() const { return m_Current; }

private:
    uint32_t m_Textures[kRingSize] = {};
    int32_t m_Heights[kRingSize] = {};
    int m_Ring = 0;
    int m_Current = 0;
    std::vector<float> m_Data;
};

class TransformFeedbackSkinPoseBuffer : public GPUSkinPoseBuffer
{
public:
    TransformFeedbackSkinPoseBuffer() = default;
    int32_t GetBoneCount() const override { return m_BoneCount; }
    ~TransformFeedbackSkinPoseBuffer() override;

    // Stores count matrices (the bone count becomes count rounded up to a multiple of 8), moving
    // to another transport when the current one cannot hold them.
    void Update(const Matrix4x4f* poses, int32_t count);

    TFMethod* GetTransport() const { return m_Transport; }

private:
    int32_t m_BoneCount = 0;
    TFMethod* m_Transport = nullptr;
};

// Whether the uniform transport holds boneCount bones (the vertex stage's uniform space less ten
// vectors for everything else).
bool UniformTransportHoldsGLES(int32_t boneCount);
// The transport a new pose buffer of boneCount bones gets.
int ChooseSkinTransportGLES(int32_t boneCount);
