// The built-in textures and ReadPixels on the real OpenGL ES devices (Mesa): "OrvexWhite" is white
// in its GL texture, and a back buffer cleared to a colour reads back into an RGB24 texture as
// those bytes.
#include "Runtime/GraphicsDevice/GLES/GLESSurfaceStorage.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestDevice.h"
#include "Runtime/GraphicsResources/BuiltinTextures.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/SharedTextureData.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/GraphicsResources/tests/TextureTestSupport.h"
#include "Runtime/ObjectModel/Memory/MemoryLabels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Needs a live GL context for everything it does. The classes are registered before the base
// fixture starts its device, so they are known to whatever runs from then on.
class BuiltinTexturesGLTest : public GLESContextDeviceTest
{
protected:
    void SetUp() override
    {
        EnsureTextureTestClasses();
        GLESContextDeviceTest::SetUp();
    }
    void TearDown() override
    {
        // The built-in textures hold GL names, so they are released before the base fixture takes
        // the context down.
        BuiltinTextures::DestroyForTests();
        GLESContextDeviceTest::TearDown();
    }
};

TEST_P(BuiltinTexturesGLTest, WhiteReadsFullyWhiteFromItsGLTexture)
{
    BuiltinTextures::Create();
    Texture2D* white = GetWhiteTexture();
    ASSERT_NE(white, nullptr);
    const GLuint name = GetGLESTextureName(white->GetTextureID());
    ASSERT_NE(name, 0u);
    // OpenGL ES has no call that reads a texture back, so the texture is attached to a temporary
    // framebuffer and read through glReadPixels.
    auto& gl = GLESEntryPoints;
    GLuint framebuffer = 0;
    gl.glGenFramebuffers(1, &framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    ASSERT_EQ(gl.glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    // 4 x 4 texels of four bytes, 64 in all. They start at zero so that a read which writes
    // nothing cannot pass for white.
    std::vector<uint8_t> pixels(4 * 4 * 4, 0);
    gl.glReadPixels(0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glDeleteFramebuffers(1, &framebuffer);
    // The calls above went straight to GL, past the device, so whatever it remembers of the bound
    // framebuffer can no longer be relied on.
    m_Device->InvalidateState();
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint8_t b) { return b == 255; }));
}

TEST_P(BuiltinTexturesGLTest, ReadPixelsOfAClearedBackBufferGivesTheClearColour)
{
    auto* texture = static_cast<Texture2D*>(ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    ASSERT_TRUE(texture->InitTexture(16, 8, kTexFormatRGB24, 0, 1, 0));
    m_Device->BeginFrame();
    // Each component is a whole number of 255ths, so an 8-bit back buffer can hold it exactly and
    // the comparison below needs no tolerance.
    const float color[4] = {64 / 255.0f, 128 / 255.0f, 191 / 255.0f, 1.0f};
    m_Device->Clear(kGfxClearAll, color, 1.0f, 0);
    // Stays between Clear and EndFrame so that it reads the colour this frame has just written.
    texture->ReadPixels(0, 0, 0, 16, 8, 0, 0, false, false);
    m_Device->EndFrame();
    const uint8_t* bytes = texture->GetTextureData()->GetData();
    // RGB24 has three bytes a pixel and the rows follow each other without a gap: a row takes 48
    // bytes, and pixel 17, the second of row 1, starts at byte 51.
    for (int i = 0; i < 16 * 8; ++i)
    {
        ASSERT_EQ(bytes[i * 3 + 0], 64) << i;
        ASSERT_EQ(bytes[i * 3 + 1], 128) << i;
        ASSERT_EQ(bytes[i * 3 + 2], 191) << i;
    }
    DestroySingleObject(texture);
}

// Every test runs twice, once with each parameter, which the base fixture receives.
INSTANTIATE_TEST_SUITE_P(Api, BuiltinTexturesGLTest, ::testing::Values(2, 3));
} // namespace
