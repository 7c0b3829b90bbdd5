// Render textures on the OpenGL ES device over Mesa: a texture cleared through the device holds
// the clear in its GL texture while the back buffer keeps its own, and an anti-aliased texture
// left for the back buffer is resolved into the texture.

#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GLESSurfaceStorage.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/Object.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace
{
// Each test runs once per OpenGL ES version, on a real context with a 32x32 back buffer. SetUp
// registers the object classes if needed, creates the context and then the device, and opens a
// frame that TearDown closes. Make hands out render textures that the fixture destroys, and
// ClearTo writes to whichever target is active, so a test switches targets with
// RenderTexture::SetActive between clears. Results are read back with direct GL calls, which lets
// the checks compare real pixels with the device's own bookkeeping.
class RenderTexturesGLTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        ObjectRegistryStaticInitialize();
        // The registry outlives a single test, so only the first SetUp in the process registers
        // the classes.
        if (ClassInfoById(RenderTexture::kClassID) == nullptr)
        {
            RegisterBuildClasses();
            RegisterAllClasses();
        }
        m_Context = std::make_unique<GLESTestContext>(GetParam(), 32, 32);
        if (!m_Context->IsValid())
            GTEST_SKIP() << "no OpenGL ES context";
        m_Device = CreateGLESTestDevice(*m_Context);
        if (m_Device == nullptr)
            GTEST_SKIP() << "the device did not start";
        m_Device->BeginFrame();
    }
    void TearDown() override
    {
        // Textures go first, while the device they were created on and its open frame still exist.
        for (RenderTexture* texture : m_Textures)
            DestroySingleObject(texture);
        // TearDown also runs after SetUp has skipped, and then there may be no device to close or
        // delete.
        if (m_Device != nullptr)
        {
            m_Device->EndFrame();
            delete m_Device;
        }
        ResetGfxDeviceGlobals();
        ResetGraphicsCaps();
        ResetGfxExtensionQuery();
        ResetGLESEntryPoints();
        SetDefaultGLESFunctionSource(nullptr);
        glesCaps = nullptr;
        // The context goes last, because deleting the device above may still need it to be
        // current.
        m_Context.reset();
    }

    RenderTexture* Make(int side, int antiAliasing)
    {
        auto* texture =
            static_cast<RenderTexture*>(ProduceObject(RenderTexture::kClassID, 0, kMemTexture, kCreateObjectDefault));
        texture->Reset();
        texture->SetWidth(side);
        texture->SetHeight(side);
        texture->SetAntiAliasing(antiAliasing);
        // Size and sample count are set before AfterLoad, so the object is completed with its
        // final description.
        texture->AfterLoad(0);
        m_Textures.push_back(texture);
        return texture;
    }

    void ClearTo(float r, float g, float b)
    {
        const float color[4] = {r, g, b, 1.0f};
        // The mask selects colour only; the depth of 1 and stencil of 0 are passed along but not
        // cleared.
        m_Device->Clear(kGfxClearColor, color, 1.0f, 0);
    }

    // The texture's GL texture read through a framebuffer of its own.
    static std::array<uint8_t, 4> ReadTexturePixel(const RenderTexture& texture, int x, int y)
    {
        // The read binds GL directly, past the device, so the earlier binding is put back to keep
        // the device's later draws on their target.
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               GetGLESTextureName(texture.GetTextureID()), 0);
        // An incomplete framebuffer leaves the pixel at zeros, which fails the comparisons because
        // they expect an alpha of 255.
        std::array<uint8_t, 4> pixel = {};
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
            glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        glDeleteFramebuffers(1, &framebuffer);
        return pixel;
    }

    std::unique_ptr<GLESTestContext> m_Context;
    GfxDevice* m_Device = nullptr;
    std::vector<RenderTexture*> m_Textures;
};

TEST_P(RenderTexturesGLTest, ATextureKeepsItsClearBesideTheBackBuffer)
{
    RenderTexture* texture = Make(64, 1);
    RenderTexture::SetActive(texture);
    ASSERT_TRUE(texture->IsCreated());
    EXPECT_EQ(GetActiveRenderTexture(), texture);
    ClearTo(0.25f, 0.5f, 0.75f);
    RenderTexture::SetActive(nullptr);
    ClearTo(1.0f, 0.0f, 0.0f);

    // Channels are rounded to 8 bits: 0.25 * 255 = 63.75 gives 64, 127.5 gives 128 and 191.25
    // gives 191.
    EXPECT_EQ(ReadTexturePixel(*texture, 10, 20), (std::array<uint8_t, 4>{64, 128, 191, 255}));
    EXPECT_EQ(m_Context->ReadBackBufferPixel(5, 5), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    // This is the only render texture alive, so the device's total must equal its share and drop
    // to 0 on release.
    EXPECT_EQ(m_Device->GetRenderTextureMemory(), texture->GetAccountedMemory());
    texture->Release();
    EXPECT_EQ(m_Device->GetRenderTextureMemory(), 0);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_P(RenderTexturesGLTest, AnAntiAliasedTextureIsResolvedWhenLeft)
{
    if (GetParam() != 3 || !GetGraphicsCaps().hasMultiSample)
        GTEST_SKIP() << "multisampled render textures need OpenGL ES 3";
    RenderTexture* texture = Make(64, 4);
    RenderTexture::SetActive(texture);
    ASSERT_TRUE(texture->IsCreated());
    // Without an implicit resolve the samples live in a renderbuffer and the texture is the resolve.
    EXPECT_EQ(texture->GetResolvedColorSurfaceHandle().IsValid(), !GetGraphicsCaps().hasMultiSampleAutoResolve);
    ClearTo(0.25f, 0.5f, 0.75f);
    // Leaving the texture is what triggers the resolve, so this must come before the pixel is
    // read.
    RenderTexture::SetActive(nullptr);
    ClearTo(0.0f, 1.0f, 0.0f);

    // The green clear came after the switch, so finding the first colour here also shows that it
    // did not reach the texture.
    EXPECT_EQ(ReadTexturePixel(*texture, 32, 32), (std::array<uint8_t, 4>{64, 128, 191, 255}));
    EXPECT_EQ(m_Context->ReadBackBufferPixel(5, 5), (std::array<uint8_t, 4>{0, 255, 0, 255}));
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

INSTANTIATE_TEST_SUITE_P(Renderers, RenderTexturesGLTest, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 3 ? "GLES30" : "GLES20";
                         });
} // namespace
