// Render targets on Mesa with a real context: what lands in which framebuffer.

#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESRecordingEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GLESRenderTargets.h"
#include "Runtime/GraphicsDevice/GLES/GLESSurfaceStorage.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestContext.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
// Binds textures straight through the table; the base keeps the texture map.
class BindingDevice : public GfxDevice
{
public:
    // Any dimension other than cube is bound as a 2D texture, which covers the surfaces made here.
    void SetTexture(ShaderType, int32_t unit, int32_t, TextureID texture, TextureDimension dim, float) override
    {
        GLESEntryPoints.glActiveTexture(GL_TEXTURE0 + unit);
        GLESEntryPoints.glBindTexture(dim == kTexDimCUBE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D,
                                      GetGLESTextureName(texture));
    }
    void DeleteTexture(TextureID texture) override
    {
        // The GL name has to be fetched before the texture is unregistered, because the map is
        // what leads from the ID to the name. Zero means there is nothing to delete in GL.
        const GLuint name = GetGLESTextureName(texture);
        if (name != 0)
            GLESEntryPoints.glDeleteTextures(1, &name);
        UnregisterNativeTexture(texture);
    }
};

// Runs each test once for each renderer, on a context of the matching OpenGL ES version.
class RenderTargetsGLTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        m_Context = new GLESTestContext(GetParam() == kGfxRendererGLES30 ? 3 : 2, 32, 32);
        // A skip here leaves the rest of the set-up undone, yet TearDown still runs, which is why
        // it asks again whether the context is valid.
        if (!m_Context->IsValid())
            GTEST_SKIP() << "no OpenGL ES context";
        ResetGraphicsCaps();
        // The entry points are loaded after the context exists and before any call that goes
        // through the table.
        GLESExtensionEntryPoints(GetParam(), gGraphicsCaps);
        SetGfxDevice(&m_Device);
        InitializeRenderTargetsGLES();
        m_Context->HandBackBufferToDevice();
    }
    void TearDown() override
    {
        // Surfaces and framebuffers are GL objects, so they go first and the context is deleted
        // last.
        if (m_Offscreen.IsValid())
            DestroyRenderSurfaceGLES(m_Offscreen);
        if (m_Context->IsValid())
        {
            ClearFramebufferMapGLES(true);
            InitializeRenderTargetsGLES();
        }
        ResetGLESTestState();
        delete m_Context;
    }

    static void ClearTo(float r, float g, float b)
    {
        // Setting targets only requests them; without this the clear would land in the framebuffer
        // bound before.
        ActivateRenderTargetsGLES();
        GLESEntryPoints.glClearColor(r, g, b, 1.0f);
        GLESEntryPoints.glClear(GL_COLOR_BUFFER_BIT);
    }
    static RenderTargetSetup Setup(RenderSurfaceBase* color, RenderSurfaceBase* depth)
    {
        RenderTargetSetup setup;
        setup.color[0] = color;
        setup.depth = depth;
        return setup;
    }

    GLESTestContext* m_Context = nullptr;
    BindingDevice m_Device;
    RenderSurfaceHandle m_Offscreen;
};

TEST_P(RenderTargetsGLTest, OffscreenSurfaceKeepsItsOwnClear)
{
    SurfaceSizeGLES size;
    size.width = 16;
    size.height = 16;
    RenderSurfaceGLES* offscreen = CreateColorSurfaceStorage(0, m_Device.CreateTextureID(), 0, kTexDim2D, 0, size);
    // Handing the surface to the fixture makes TearDown destroy it.
    m_Offscreen = RenderSurfaceHandle(offscreen);

    SetRenderTargetsGLES(Setup(offscreen, nullptr));
    ClearTo(1.0f, 0.0f, 0.0f);
    SetRenderTargetsGLES(GetBackBufferRenderTargetsGLES());
    ClearTo(0.25f, 0.5f, 0.75f);

    // Eight-bit channels round to nearest: 0.25 * 255 = 63.75 gives 64, 0.5 gives 128 and 0.75
    // gives 191.
    EXPECT_EQ(m_Context->ReadBackBufferPixel(5, 5), (std::array<uint8_t, 4>{64, 128, 191, 255}));
    SetRenderTargetsGLES(Setup(offscreen, nullptr));
    ActivateRenderTargetsGLES();
    EXPECT_EQ(GLESTestContext::ReadBoundPixel(5, 5), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(GLESEntryPoints.glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_P(RenderTargetsGLTest, DestroyingTheBoundSurfaceDrawsIntoTheBackBufferAgain)
{
    SurfaceSizeGLES size;
    size.width = 16;
    size.height = 16;
    RenderSurfaceGLES* offscreen = CreateColorSurfaceStorage(0, m_Device.CreateTextureID(), 0, kTexDim2D, 0, size);
    // A local handle, not m_Offscreen, since the test destroys the surface itself.
    RenderSurfaceHandle handle(offscreen);
    SetRenderTargetsGLES(Setup(offscreen, nullptr));
    ActivateRenderTargetsGLES();
    DestroyRenderSurfaceGLES(handle);
    // No targets are set after the destruction, so only the device's own fallback can bring this
    // clear to the back buffer.
    ClearTo(0.0f, 1.0f, 0.0f);
    EXPECT_EQ(m_Context->ReadBackBufferPixel(1, 1), (std::array<uint8_t, 4>{0, 255, 0, 255}));
    EXPECT_EQ(GLESEntryPoints.glGetError(), (GLenum)GL_NO_ERROR);
}

INSTANTIATE_TEST_SUITE_P(Renderers, RenderTargetsGLTest, ::testing::Values(kGfxRendererGLES20, kGfxRendererGLES30),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == kGfxRendererGLES30 ? "GLES30" : "GLES20";
                         });
} // namespace
