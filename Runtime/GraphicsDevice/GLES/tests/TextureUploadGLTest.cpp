// 2D uploads of the GLES device on Mesa, which has no PVRTC: a PVRTC texture is decoded on the CPU
// and samples as its colour; ETC2 blocks go to the context as they are, without an error.
#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GLESSurfaceStorage.h"
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GraphicsDevice/GLES/GraphicsCapsGLES.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestContext.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdarg>
#include <memory>
#include <vector>

namespace
{
class TextureUploadGLTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        m_Context = std::make_unique<GLESTestContext>(GetParam());
        if (!m_Context->IsValid())
            GTEST_SKIP() << "no EGL context for API " << GetParam();
        m_Device = CreateGLESTestDevice(*m_Context);
        ASSERT_NE(m_Device, nullptr);
    }
    void TearDown() override
    {
        delete m_Device;
        m_Device = nullptr;
        ResetGLESTestState();
        m_Context.reset();
    }

    // Level 0 of the texture, read through a framebuffer it is attached to.
    std::array<uint8_t, 4> ReadTexel(TextureID texture)
    {
        auto& gl = GLESEntryPoints;
        GLuint framebuffer = 0;
        gl.glGenFramebuffers(1, &framebuffer);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, GetGLESTextureName(texture), 0);
        EXPECT_EQ(gl.glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        std::array<uint8_t, 4> texel{};
        gl.glReadPixels(3, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texel.data());
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.glDeleteFramebuffers(1, &framebuffer);
        return texel;
    }

    std::unique_ptr<GLESTestContext> m_Context;
    GfxDevice* m_Device = nullptr;
};

TEST_P(TextureUploadGLTest, PVRTCIsDecodedAndSamplesAsItsColour)
{
    ASSERT_FALSE(GetGraphicsCaps().supportsTextureFormat[kTexFormatPVRTC_RGB4]) << "Mesa has no PVRTC";
    // Four 4 bpp blocks of opaque red (both colours red, modulation 0).
    std::vector<uint8_t> blocks;
    for (int i = 0; i < 4; ++i)
        blocks.insert(blocks.end(), {0, 0, 0, 0, 0x00, 0xfc, 0x00, 0xfc});
    const TextureID texture = m_Device->CreateTextureID();
    m_Device->UploadTexture2D(texture, kTexDim2D, blocks.data(), int32_t(blocks.size()), 8, 8, kTexFormatPVRTC_RGB4, 1,
                              3, 0, 0);
    EXPECT_EQ(GLESEntryPoints.glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(ReadTexel(texture), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    m_Device->DeleteTexture(texture);
}

TEST_P(TextureUploadGLTest, UncompressedAndETC2UploadWithoutAnError)
{
    const TextureID plain = m_Device->CreateTextureID();
    std::vector<uint8_t> rgb565(8 * 8 * 2, 0);
    for (size_t i = 0; i < rgb565.size(); i += 2)
        rgb565[i + 1] = 0xf8; // red
    m_Device->UploadTexture2D(plain, kTexDim2D, rgb565.data(), int32_t(rgb565.size()), 8, 8, kTexFormatRGB565, 1, 3, 0, 0);
    EXPECT_EQ(GLESEntryPoints.glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(ReadTexel(plain)[0], 255);
    m_Device->DeleteTexture(plain);
    if (!GetGraphicsCaps().supportsTextureFormat[kTexFormatETC2_RGB])
        return;
    const TextureID etc = m_Device->CreateTextureID();
    const std::vector<uint8_t> block(8 * 4, 0);
    m_Device->UploadTexture2D(etc, kTexDim2D, block.data(), int32_t(block.size()), 8, 8, kTexFormatETC2_RGB, 1, 3, 0, 0);
    EXPECT_EQ(GLESEntryPoints.glGetError(), GLenum(GL_NO_ERROR));
    m_Device->DeleteTexture(etc);
}

INSTANTIATE_TEST_SUITE_P(APIs, TextureUploadGLTest, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& info) { return "ES" + std::to_string(info.param); });
} // namespace
