// Skinning by transform feedback on Mesa's OpenGL ES 3: each pose transport, picked by scripting
// the uniform space, generated uniform blocks and the texture size, skins 1, 2 and 4 bones per
// vertex into the destination buffer (positions moved by the bone, normals and tangents turned by
// it); a mesh with positions only captures only them; a texture transport whose bone count shrinks
// still reads the right rows; a program Mesa refuses prints the link message and writes nothing.

#include "Runtime/GraphicsDevice/GLES/GLESBuffers.h"
#include "Runtime/GraphicsDevice/GLES/GLESGpuSkinning.h"
#include "Runtime/GraphicsDevice/GLES/GLESSkinPoseBuffer.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESRecordingEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestContext.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestDevice.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int kSkinVertexCount = 5;
constexpr uint32_t kSkinAllChannels = 1u | kSkinChannelNormalBit | kSkinChannelTangentBit;

struct SkinSourceVertex
{
    float position[3];
    float normal[3];
    float tangent[4];
};
static_assert(sizeof(SkinSourceVertex) == 40, "position, normal, tangent");

// Bone 0 identity, bone 1 a quarter turn about z then (1, 2, 3), bone 2 only (1, 2, 3).
std::vector<Matrix4x4f> SkinBones(int count)
{
    std::vector<Matrix4x4f> bones(static_cast<size_t>(count));
    for (Matrix4x4f& m : bones)
        m.SetIdentity();
    bones[1].Get(0, 0) = 0;
    bones[1].Get(0, 1) = -1;
    bones[1].Get(1, 0) = 1;
    bones[1].Get(1, 1) = 0;
    for (int b = 1; b <= 2; ++b)
    {
        bones[size_t(b)].Get(0, 3) = 1;
        bones[size_t(b)].Get(1, 3) = 2;
        bones[size_t(b)].Get(2, 3) = 3;
    }
    return bones;
}

// The first floats of a buffer, mapped for reading.
std::vector<float> ReadSkinnedFloats(VertexBuffer* buffer, size_t count)
{
    std::vector<float> floats(count, -999.0f);
    // the copy-read target is outside the call filter's bindings
    glBindBuffer(GL_COPY_READ_BUFFER, static_cast<VertexBufferGLES*>(buffer)->GetGLName());
    const void* mapped = glMapBufferRange(GL_COPY_READ_BUFFER, 0, GLsizeiptr(count * sizeof(float)), GL_MAP_READ_BIT);
    if (mapped)
        std::memcpy(floats.data(), mapped, count * sizeof(float));
    glUnmapBuffer(GL_COPY_READ_BUFFER);
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    return floats;
}

class SkinningGLTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        m_Context = std::make_unique<GLESTestContext>(3);
        if (!m_Context->IsValid())
            GTEST_SKIP() << "no EGL context for OpenGL ES 3";
        m_Device = CreateGLESTestDevice(*m_Context);
        ASSERT_NE(m_Device, nullptr);
        ASSERT_TRUE(gGraphicsCaps.hasGPUSkinning);
        ASSERT_TRUE(gGraphicsCaps.gles.useGeneratedUniformBlocks) << "Mesa takes generated uniform blocks";
        UseTransport(GetParam());
        // GL draws, even with rasterisation off, only into a complete framebuffer: the skinning
        // runs inside a frame, once the back buffer is bound (a surfaceless context has none of
        // its own)
        m_Device->BeginFrame();
        const float black[4] = {0, 0, 0, 0};
        m_Device->Clear(kGfxClearColor, black, 1.0f, 0);
        for (int v = 0; v < kSkinVertexCount; ++v)
        {
            const float f = float(v);
            m_Source.push_back({{f, 2 * f - 1, 0.5f - f}, {1, 0, 0}, {0, 1, 0, -1}});
        }
    }

    void TearDown() override
    {
        if (m_Device)
        {
            for (VertexBuffer* buffer : m_Buffers)
                m_Device->DeleteVertexBuffer(buffer);
            for (GPUSkinPoseBuffer* poses : m_Poses)
                m_Device->DeleteGPUSkinPoseBuffer(poses);
            delete m_Device;
            m_Device = nullptr;
        }
        ResetGLESTestState();
        m_Context.reset();
    }

    // The caps that send the bones through one transport.
    static void UseTransport(int kind)
    {
        gGraphicsCaps.gles.maxVertexUniforms = kind == kSkinTransportUniform ? 1024 : 16;
        gGraphicsCaps.gles.useGeneratedUniformBlocks = kind == kSkinTransportUniformBuffer;
        gGraphicsCaps.gles.maxUniformBlockSize = 65536;
        gGraphicsCaps.maxTextureSize = 4096;
    }

    VertexBuffer* Buffer(int usage, const void* data, uint32_t size)
    {
        VertexBuffer* buffer = m_Device->CreateVertexBuffer();
        m_Device->UpdateVertexBuffer(buffer, usage, 0, size, data);
        m_Buffers.push_back(buffer);
        return buffer;
    }

    GPUSkinPoseBuffer* Poses(int count)
    {
        GPUSkinPoseBuffer* poses = m_Device->CreateGPUSkinPoseBuffer();
        const std::vector<Matrix4x4f> bones = SkinBones(count);
        m_Device->UpdateSkinPoseBuffer(poses, bones.data(), count);
        m_Poses.push_back(poses);
        return poses;
    }

    // Skin data of every vertex: all weight on bone `bone`, given as the last used influence for
    // 2 and 4 bones so the blend of the others (weight 0) is exercised.
    std::vector<uint8_t> SkinData(int bonesPerVertex, int bone) const
    {
        const uint32_t stride = bonesPerVertex == 4 ? 32 : (bonesPerVertex == 2 ? 16 : 4);
        std::vector<uint8_t> data(stride * kSkinVertexCount, 0);
        for (int v = 0; v < kSkinVertexCount; ++v)
        {
            uint8_t* at = data.data() + v * stride;
            if (bonesPerVertex == 1)
            {
                const uint32_t index = uint32_t(bone);
                std::memcpy(at, &index, 4);
                continue;
            }
            float weights[4] = {};
            uint32_t indices[4] = {};
            // two bones: a quarter and three quarters of the same bone add up to it
            if (bonesPerVertex == 2)
            {
                weights[0] = 0.25f;
                weights[1] = 0.75f;
                indices[0] = indices[1] = uint32_t(bone);
            }
            else
            {
                weights[1] = 1.0f;
                indices[1] = uint32_t(bone);
            }
            std::memcpy(at, weights, sizeof(float) * size_t(bonesPerVertex));
            std::memcpy(at + 4 * bonesPerVertex, indices, sizeof(uint32_t) * size_t(bonesPerVertex));
        }
        return data;
    }

    // Skins the source (all channels) with every vertex on bone; answers the destination.
    VertexBuffer* Skin(GPUSkinPoseBuffer* poses, int bonesPerVertex, int bone, uint32_t mask = kSkinAllChannels)
    {
        const int32_t stride = int32_t(sizeof(SkinSourceVertex));
        const std::vector<uint8_t> skin = SkinData(bonesPerVertex, bone);
        SkinSourceBuffers source;
        source.vertexBuffer = Buffer(0, m_Source.data(), uint32_t(m_Source.size() * sizeof(SkinSourceVertex)));
        source.skinBuffer = Buffer(0, skin.data(), uint32_t(skin.size()));
        VertexBuffer* destination = Buffer(3, nullptr, kSkinVertexCount * 40);
        m_Device->SkinOnGPU(source, kSkinVertexCount, poses, destination, stride, bonesPerVertex, mask, true);
        return destination;
    }

    std::unique_ptr<GLESTestContext> m_Context;
    GfxDevice* m_Device = nullptr;
    std::vector<SkinSourceVertex> m_Source;
    std::vector<VertexBuffer*> m_Buffers;
    std::vector<GPUSkinPoseBuffer*> m_Poses;
};

void ExpectSkinnedNear(const float* actual, const std::vector<float>& expected, const char* what, int vertex)
{
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR(actual[k], expected[k], 1e-5f) << what << " " << k << " of vertex " << vertex;
}

TEST_P(SkinningGLTest, EachTransportSkinsPositionsNormalsAndTangents)
{
    GPUSkinPoseBuffer* poses = Poses(3);
    ASSERT_EQ(static_cast<TransformFeedbackSkinPoseBuffer*>(poses)->GetTransport()->GetKind(), GetParam());
    // one update, three skins: later skins read the poses written last (for the texture ring too)
    for (int bonesPerVertex : {1, 2, 4})
    {
        // one bone per vertex reads the turning bone, the blends the moving one
        const bool turned = bonesPerVertex == 1;
        VertexBuffer* destination = Skin(poses, bonesPerVertex, turned ? 1 : 2);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << bonesPerVertex << " bones per vertex";
        const std::vector<float> out = ReadSkinnedFloats(destination, kSkinVertexCount * 10);
        for (int v = 0; v < kSkinVertexCount; ++v)
        {
            SCOPED_TRACE(::testing::Message() << bonesPerVertex << " bones per vertex");
            const float* p = m_Source[size_t(v)].position;
            const float* captured = out.data() + v * 10;
            if (turned)
            {
                ExpectSkinnedNear(captured, {-p[1] + 1, p[0] + 2, p[2] + 3}, "position", v);
                ExpectSkinnedNear(captured + 3, {0, 1, 0}, "normal", v);
                ExpectSkinnedNear(captured + 6, {-1, 0, 0, -1}, "tangent", v);
            }
            else
            {
                ExpectSkinnedNear(captured, {p[0] + 1, p[1] + 2, p[2] + 3}, "position", v);
                ExpectSkinnedNear(captured + 3, {1, 0, 0}, "normal", v);
                ExpectSkinnedNear(captured + 6, {0, 1, 0, -1}, "tangent", v);
            }
        }
    }
    EXPECT_EQ(SkinningProgramCountGLES(), 3);
}

TEST_P(SkinningGLTest, AMeshWithoutNormalsAndTangentsCapturesOnlyPositions)
{
    GPUSkinPoseBuffer* poses = Poses(3);
    VertexBuffer* destination = Skin(poses, 1, 2, 1u);
    const int kind = static_cast<TransformFeedbackSkinPoseBuffer*>(poses)->GetTransport()->GetKind();
    const GLuint program = SkinningProgramGLES(SkinningProgramKeyGLES(1u, 1, kind, poses->GetBoneCount()));
    ASSERT_NE(program, 0u);
    GLint varyings = 0;
    glGetProgramiv(program, GL_TRANSFORM_FEEDBACK_VARYINGS, &varyings);
    EXPECT_EQ(varyings, 1);
    char name[32] = {};
    GLsizei length = 0, size = 0;
    GLenum type = 0;
    glGetTransformFeedbackVarying(program, 0, sizeof(name), &length, &size, &type, name);
    EXPECT_STREQ(name, "out_pos");
    EXPECT_EQ(type, GLenum(GL_FLOAT_VEC3));

    // packed positions, three floats each
    const std::vector<float> out = ReadSkinnedFloats(destination, kSkinVertexCount * 3);
    for (int v = 0; v < kSkinVertexCount; ++v)
    {
        const float* p = m_Source[size_t(v)].position;
        ExpectSkinnedNear(out.data() + v * 3, {p[0] + 1, p[1] + 2, p[2] + 3}, "position", v);
    }
}

std::string SkinTransportName(const ::testing::TestParamInfo<int>& info)
{
    static const char* const kNames[] = {"Uniforms", "UniformBuffer", "Texture"};
    return kNames[info.param];
}

INSTANTIATE_TEST_SUITE_P(Transports, SkinningGLTest,
                         ::testing::Values(kSkinTransportUniform, kSkinTransportUniformBuffer, kSkinTransportTexture),
                         SkinTransportName);

class SkinningTextureGLTest : public SkinningGLTest
{
};

// Every texture of the ring was made for 96 bones; after the count drops to 64 the shader divides
// by 64, so a texture still 96 rows high would hand bone 2 the rows of another bone.
TEST_P(SkinningTextureGLTest, ATextureTransportWhoseBoneCountShrinksReadsTheRightRows)
{
    GPUSkinPoseBuffer* poses = Poses(96);
    ASSERT_EQ(static_cast<TransformFeedbackSkinPoseBuffer*>(poses)->GetTransport()->GetKind(), kSkinTransportTexture);
    for (int ring = 0; ring < TextureTFMethod::kRingSize; ++ring)
    {
        const std::vector<Matrix4x4f> bones = SkinBones(96);
        m_Device->UpdateSkinPoseBuffer(poses, bones.data(), 96);
        Skin(poses, 1, 2);
    }
    const std::vector<Matrix4x4f> bones = SkinBones(64);
    m_Device->UpdateSkinPoseBuffer(poses, bones.data(), 64);
    ASSERT_EQ(static_cast<TransformFeedbackSkinPoseBuffer*>(poses)->GetTransport()->GetKind(), kSkinTransportTexture);
    VertexBuffer* destination = Skin(poses, 1, 2);
    const std::vector<float> out = ReadSkinnedFloats(destination, kSkinVertexCount * 10);
    for (int v = 0; v < kSkinVertexCount; ++v)
    {
        const float* p = m_Source[size_t(v)].position;
        ExpectSkinnedNear(out.data() + v * 10, {p[0] + 1, p[1] + 2, p[2] + 3}, "position", v);
    }
}

INSTANTIATE_TEST_SUITE_P(Texture, SkinningTextureGLTest, ::testing::Values(kSkinTransportTexture));

class SkinningFailureGLTest : public SkinningGLTest
{
};

// More bones than Mesa's vertex uniform space, sent as uniforms because the caps say they fit.
TEST_P(SkinningFailureGLTest, AProgramMesaRefusesPrintsTheLinkMessageAndLeavesTheDestination)
{
    gGraphicsCaps.gles.maxVertexUniforms = 1 << 20;
    GPUSkinPoseBuffer* poses = Poses(2000);
    ASSERT_EQ(static_cast<TransformFeedbackSkinPoseBuffer*>(poses)->GetTransport()->GetKind(), kSkinTransportUniform);

    const std::vector<float> before(kSkinVertexCount * 10, 7.0f);
    const std::vector<uint8_t> skin = SkinData(1, 2);
    SkinSourceBuffers source;
    source.vertexBuffer = Buffer(0, m_Source.data(), uint32_t(m_Source.size() * sizeof(SkinSourceVertex)));
    source.skinBuffer = Buffer(0, skin.data(), uint32_t(skin.size()));
    VertexBuffer* destination = Buffer(3, before.data(), uint32_t(before.size() * sizeof(float)));

    GLESTest::s_Console.clear();
    SetPrintConsoleHook(&GLESTest::CaptureConsole);
    m_Device->SkinOnGPU(source, kSkinVertexCount, poses, destination, 40, 1, kSkinAllChannels, true);
    SetPrintConsoleHook(nullptr);
    const std::string console = GLESTest::s_Console;
    // Mesa compiles the shader and refuses the uniforms at link
    EXPECT_EQ(console.rfind("ERROR: Unable to link Transform Feedback shader! Error: \n", 0), 0u) << console;
    EXPECT_GT(console.size(), std::strlen("ERROR: Unable to link Transform Feedback shader! Error: \n")) << "with the log";
    EXPECT_EQ(SkinningProgramCountGLES(), 0);
    EXPECT_EQ(ReadSkinnedFloats(destination, before.size()), before);
}

INSTANTIATE_TEST_SUITE_P(Uniforms, SkinningFailureGLTest, ::testing::Values(kSkinTransportUniform));
} // namespace
