// A procedural texture on the real OpenGL ES devices (Mesa): its GL texture holds the one-pixel
// placeholder (opaque blue) before the first result, the generated red once the generation is
// complete, and green after an input change and a rebuild.
#include "Runtime/GraphicsDevice/GLES/GLESSurfaceStorage.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestDevice.h"
#include "Runtime/GraphicsResources/Procedural/tests/ProceduralTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace
{
// Runs each test once per API number in the parameter. The context and device enclose the base
// fixture's lifetime: both exist before its SetUp and outlast its TearDown.
class ProceduralMaterialGLTest : public ProceduralTest, public testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        m_Context = std::make_unique<GLESTestContext>(GetParam());
        // The skip returns from SetUp with m_Device still null, but the framework calls TearDown
        // all the same.
        if (!m_Context->IsValid())
            GTEST_SKIP() << "no EGL context for API " << GetParam();
        m_Device = CreateGLESTestDevice(*m_Context);
        ASSERT_NE(m_Device, nullptr);
        ProceduralTest::SetUp();
    }
    void TearDown() override
    {
        // A null device means that the base SetUp never ran, so its TearDown must not run either.
        if (m_Device == nullptr)
            return;
        ProceduralTest::TearDown();
        // The device goes while its GL context still exists, and the context is released last.
        delete m_Device;
        m_Device = nullptr;
        ResetGLESDeviceProcessState();
        m_Context.reset();
    }
    // The texel at the probe (the texture's first texel), RGBA, read through a framebuffer.
    std::array<uint8_t, 4> Probe(const ProceduralTexture* texture)
    {
        // Raw GL calls read the texture itself, not the CPU copy, so the result proves what was
        // uploaded.
        const GLuint name = GetGLESTextureName(texture->GetTextureID());
        EXPECT_NE(name, 0u);
        auto& gl = GLESEntryPoints;
        GLuint framebuffer = 0;
        gl.glGenFramebuffers(1, &framebuffer);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
        EXPECT_EQ(gl.glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        std::array<uint8_t, 4> texel{};
        gl.glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texel.data());
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.glDeleteFramebuffers(1, &framebuffer);
        // The calls above changed GL bindings without the device knowing, so its idea of the
        // current state has to be dropped before it draws or uploads again.
        m_Device->InvalidateState();
        return texel;
    }

    std::unique_ptr<GLESTestContext> m_Context;
    GfxDevice* m_Device = nullptr;
};

TEST_P(ProceduralMaterialGLTest, PlaceholderThenGeneratedColourThenTheChangedInput)
{
    ProceduralMaterialSpec desc; // Format 1 (RAW), loading behaviour 1, colour (1, 0, 0, 1)
    ProceduralMaterial* material = MakeMaterial(MakeArchive(ProceduralTestPackage()), desc);
    ProceduralTexture* texture = material->GetTextures()[0];
    EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kPlaceholderUploaded);
    EXPECT_EQ(Probe(texture), (std::array<uint8_t, 4>{0, 0, 255, 255}));
    EXPECT_FALSE(System().IsGenerationComplete());

    // Generation goes on elsewhere while this thread keeps calling Update, with a short sleep
    // between calls so that it does not spin.
    while (!System().IsGenerationComplete())
    {
        System().Update(0);
        Thread::Sleep(0.001);
    }
    EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kGeneratedUploaded);
    EXPECT_EQ(texture->GetDataWidth(), 4);
    EXPECT_EQ(Probe(texture), (std::array<uint8_t, 4>{255, 0, 0, 255}));

    SubstanceValue green;
    // Red and blue keep their initial 0, so the value is (0, 1, 0, 1) and the probe expects 0,
    // 255, 0, 255.
    green.scalar[1] = green.scalar[3] = 1.0f;
    material->QueueInputValue("color", green);
    // The rebuild comes after the value is queued, so that it generates with the new colour.
    material->RebuildTextures();
    System().WaitUntilIdle();
    EXPECT_EQ(Probe(texture), (std::array<uint8_t, 4>{0, 255, 0, 255}));
}

INSTANTIATE_TEST_SUITE_P(Api, ProceduralMaterialGLTest, ::testing::Values(2, 3));
} // namespace
