// Uploads of the GLES device on Mesa, which has no PVRTC or ATC: a PVRTC texture is decoded on the
// CPU and samples as its colour, an ATC one goes up black; ETC2 blocks go to OpenGL ES 3 as they
// are; converted formats, cube faces, 3D slices and sub-rectangles land where they belong.
#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GLESSurfaceStorage.h"
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GraphicsDevice/GLES/GraphicsCapsGLES.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESRecordingEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestContext.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/Images/TextureDecompression.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdarg>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Runs each test once per OpenGL ES major version, which GetParam() returns. A test uploads
// through m_Device, checks the GL error and then reads texels back through a temporary
// framebuffer, so it sees what GL really stored.
class TextureUploadGLTest : public GLESContextDeviceTest
{
protected:
    // Level 0 of the texture, read through a framebuffer it is attached to.
    std::array<uint8_t, 4> ReadTexel(TextureID texture)
    {
        auto& gl = GLESEntryPoints;
        GLuint framebuffer = 0;
        gl.glGenFramebuffers(1, &framebuffer);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, GetGLESTextureName(texture), 0);
        // EXPECT is used because ASSERT returns without a value and does not compile in a function
        // that returns one. The check matters to tests that expect zeros, since a failed read
        // would leave the zeroed texel as it was.
        EXPECT_EQ(gl.glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        std::array<uint8_t, 4> texel{
};
        // The texel is fixed at (3, 5), so textures read this way must be larger than that. The
        // unequal coordinates also reveal swapped axes, and tests below compute offsets and
        // rectangles from this position.
        gl.glReadPixels(3, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texel.data());
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.glDeleteFramebuffers(1, &framebuffer);
        return texel;
    }

    // A texel of a cube face (target) or 3D slice (layer >= 0) of level 0.
    static std::array<uint8_t, 4> ReadFrom(GLenum target, GLuint name, int layer, int x, int y)
    {
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        // A layer of 0 or more selects a 3D slice and ignores target; -1 attaches target itself, a
        // cube face or a plain 2D texture. The layer call exists only from OpenGL ES 3, so callers
        // on version 2 must pass -1.
        if (layer >= 0)
            glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, name, 0, layer);
        else
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, name, 0);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        std::array<uint8_t, 4> texel{};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texel.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        return texel;
    }
    // Repeats the four bytes in the order given, with no notion of channels; the format passed to
    // the upload decides whether they mean RGBA or ARGB.
    static std::vector<uint8_t> Filled(size_t pixels, std::array<uint8_t, 4> value)
    {
        std::vector<uint8_t> data;
        for (size_t i = 0; i < pixels; ++i)
            data.insert(data.end(), value.begin(), value.end());
        return data;
    }
};

TEST_P(TextureUploadGLTest, PVRTCIsDecodedAndSamplesAsItsColour)
{
    // With native support the blocks would not need decoding, and the test would no longer
    // exercise the CPU path.
    ASSERT_FALSE(GetGraphicsCaps().supportsTextureFormat[kTexFormatPVRTC_RGB4]) << "Mesa has no PVRTC";
    // Four 4 bpp blocks of opaque red (both colours red, modulation 0).
    std::vector<uint8_t> blocks;
    // An 8x8 image at 4 bits per pixel takes 32 bytes, which is four blocks of 8. They are
    // identical, so the order in which blocks are stored does not affect the result.
    for (int i = 0; i < 4; ++i)
        blocks.insert(blocks.end(), {0, 0, 0, 0, 0x00, 0xfc, 0x00, 0xfc});
    const TextureID texture = m_Device->CreateTextureID();
    m_Device->UploadTexture2D(texture, kTexDim2D, blocks.data(), int32_t(blocks.size()), 8, 8, kTexFormatPVRTC_RGB4, 1,
                              3, 0, 0);
    // The error is read before ReadTexel makes GL calls of its own, so a failure here points to
    // the upload.
    EXPECT_EQ(GLESEntryPoints.glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(ReadTexel(texture), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    m_Device->DeleteTexture(texture);
}

TEST_P(TextureUploadGLTest, UncompressedAndETC2UploadWithoutAnError)
{
    const TextureID plain = m_Device->CreateTextureID();
    std::vector<uint8_t> rgb565(8 * 8 * 2, 0);
    // Pixels are 16-bit little-endian words, so the second byte is the high one: 0xf800 sets all
    // five red bits, and 31 of 31 reads back as 255.
    for (size_t i = 0; i < rgb565.size(); i += 2)
        rgb565[i + 1] = 0xf8; // red
    m_Device->UploadTexture2D(plain, kTexDim2D, rgb565.data(), int32_t(rgb565.size()), 8, 8, kTexFormatRGB565, 1, 3, 0, 0);
    EXPECT_EQ(GLESEntryPoints.glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(ReadTexel(plain)[0], 255);
    m_Device->DeleteTexture(plain);
    if (!GetGraphicsCaps().supportsTextureFormat[kTexFormatETC2_RGB])
        return;
    const TextureID etc = m_Device->CreateTextureID();
    // Four 8-byte blocks cover 8x8. Only the GL error is checked, because compressed formats are
    // not colour-renderable and cannot be read through a framebuffer.
    const std::vector<uint8_t> block(8 * 4, 0);
    m_Device->UploadTexture2D(etc, kTexDim2D, block.data(), int32_t(block.size()), 8, 8, kTexFormatETC2_RGB, 1, 3, 0, 0);
    EXPECT_EQ(GLESEntryPoints.glGetError(), GLenum(GL_NO_ERROR));
    m_Device->DeleteTexture(etc);
}

TEST_P(TextureUploadGLTest, ARGB32IsConvertedToRGBA)
{
    // All four bytes differ, so any wrong channel order shows. Alpha comes first in the source
    // (0x80) and must end up last.
    const std::vector<uint8_t> argb = Filled(8 * 8, {0x80, 0x10, 0x20, 0x30});
    const TextureID texture = m_Device->CreateTextureID();
    m_Device->UploadTexture2D(texture, kTexDim2D, argb.data(), int32_t(argb.size()), 8, 8, kTexFormatARGB32, 1, 3, 0, 0);
    EXPECT_EQ(ReadTexel(texture), (std::array<uint8_t, 4>{0x10, 0x20, 0x30, 0x80}));
    m_Device->DeleteTexture(texture);
}

TEST_P(TextureUploadGLTest, ETC2UnderRenderer8ReadsAsTheDecodersPixels)
{
    if (GetParam() != 2)
        GTEST_SKIP() << "OpenGL ES 3 takes ETC2 as it is";
    ASSERT_FALSE(GetGraphicsCaps().supportsTextureFormat[kTexFormatETC2_RGB]);
    // Individual mode, both base colours (0xf0, 0x80, 0x10), codeword 0, every modifier index 0.
    std::vector<uint8_t> blocks;
    for (int i = 0; i < 4; ++i)
        blocks.insert(blocks.end(), {0xf8, 0x88, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00});
    std::vector<uint8_t> expected(8 * 8 * 4, 0);
    // The expected pixels come from the CPU decoder itself, so this test compares the upload path
    // with that decoder and not with literal colours.
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC2_RGB, 8, 8, blocks.data(), blocks.size(), 8, 8,
                                              expected.data()));
    const TextureID texture = m_Device->CreateTextureID();
    m_Device->UploadTexture2D(texture, kTexDim2D, blocks.data(), int32_t(blocks.size()), 8, 8, kTexFormatETC2_RGB, 1,
                              3, 0, 0);
    // Byte offset of the texel ReadTexel reads: row 5, column 3 of an 8-wide RGBA image, (5 * 8 +
    // 3) * 4 = 172. It must change together with the coordinates there.
    const size_t at = (5 * 8 + 3) * 4;
    EXPECT_EQ(ReadTexel(texture), (std::array<uint8_t, 4>{expected[at], expected[at + 1], expected[at + 2], 255}));
    m_Device->DeleteTexture(texture);
}

TEST_P(TextureUploadGLTest, ATCLevelsReadZero)
{
    ASSERT_FALSE(GetGraphicsCaps().supportsTextureFormat[kTexFormatATC_RGBA8]);
    // Log output is swallowed only around the upload. Both hooks are reset before the checks, or
    // they would stay installed for later tests.
    SetLogCallback([](const std::string&, const std::string&, int) {}, false);
    SetPrintConsoleHook([](int, const char*, va_list) { return 0; });
    // Four 16-byte blocks of 0xff: the source holds no zero byte, so a zero texel cannot be upload
    // data passed through.
    const std::vector<uint8_t> blocks(4 * 16, 0xff);
    const TextureID texture = m_Device->CreateTextureID();
    m_Device->UploadTexture2D(texture, kTexDim2D, blocks.data(), int32_t(blocks.size()), 8, 8, kTexFormatATC_RGBA8, 1,
                              3, 0, 0);
    SetPrintConsoleHook(nullptr);
    SetLogCallback(nullptr, false);
    EXPECT_EQ(ReadTexel(texture), (std::array<uint8_t, 4>{0, 0, 0, 0}));
    m_Device->DeleteTexture(texture);
}

TEST_P(TextureUploadGLTest, CubeFacesLandPositiveXToNegativeZ)
{
    std::vector<uint8_t> faces;
    for (uint8_t face = 0; face < 6; ++face)
    {
        // Each face gets its own red value, 0, 40, 80 up to 200, which fits a byte and tells
        // exactly which face landed where.
        const std::vector<uint8_t> one = Filled(4 * 4, {uint8_t(40 * face), 0, 0, 255});
        faces.insert(faces.end(), one.begin(), one.end());
    }
    const TextureID texture = m_Device->CreateTextureID();
    // The fourth argument is the size of one face, 4 * 4 pixels of 4 bytes = 64; the six faces
    // follow each other without gaps, 384 bytes in all.
    m_Device->UploadTextureCube(texture, faces.data(), int32_t(faces.size()), 4 * 4 * 4, 4, kTexFormatRGBA32, 1, 3, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // The GL face targets are consecutive values from positive X to negative Z, so adding the
    // index walks them in upload order.
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(ReadFrom(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, GetGLESTextureName(texture), -1, 1, 1)[0], 40 * face)
            << "face " << face;
    m_Device->DeleteTexture(texture);
}

TEST_P(TextureUploadGLTest, ThreeDSlicesAndSubRectanglesReadBack)
{
    const TextureID sub = m_Device->CreateTextureID();
    const std::vector<uint8_t> black = Filled(8 * 8, {0, 0, 0, 255});
    m_Device->UploadTexture2D(sub, kTexDim2D, black.data(), int32_t(black.size()), 8, 8, kTexFormatRGBA32, 1, 3, 0, 0);
    const std::vector<uint8_t> green = Filled(2 * 3, {0x7f, 0x00, 0x20, 0x40}); // ARGB: green 0x20
    // The 2x3 rectangle starts at (3, 5) and covers x 3 to 4 and y 5 to 7, ending at the last row.
    // Its data is ARGB while the texture was uploaded as RGBA, so the partial upload has to
    // convert as well.
    m_Device->UploadTextureSubData2D(sub, green.data(), int32_t(green.size()), 0, 3, 5, 2, 3, kTexFormatARGB32, 0);
    EXPECT_EQ(ReadTexel(sub), (std::array<uint8_t, 4>{0x00, 0x20, 0x40, 0x7f}));
    // (2, 5) is just left of the rectangle and must keep the black of the full upload.
    EXPECT_EQ(ReadFrom(GL_TEXTURE_2D, GetGLESTextureName(sub), -1, 2, 5), (std::array<uint8_t, 4>{0, 0, 0, 255}));
    m_Device->DeleteTexture(sub);
    if (GetParam() != 3)
        return; // no 3D textures on OpenGL ES 2
    // The slices differ in both channel and value, so swapped or repeated slices are caught.
    std::vector<uint8_t> slices = Filled(4 * 4, {10, 0, 0, 255});
    const std::vector<uint8_t> second = Filled(4 * 4, {0, 200, 0, 255});
    slices.insert(slices.end(), second.begin(), second.end());
    const TextureID volume = m_Device->CreateTextureID();
    m_Device->UploadTexture3D(volume, slices.data(), int32_t(slices.size()), 4, 4, 2, kTexFormatRGBA32, 1, 3);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(ReadFrom(0, GetGLESTextureName(volume), 1, 2, 2), (std::array<uint8_t, 4>{0, 200, 0, 255}));
    EXPECT_EQ(ReadFrom(0, GetGLESTextureName(volume), 0, 2, 2), (std::array<uint8_t, 4>{10, 0, 0, 255}));
    m_Device->DeleteTexture(volume);
}

// The parameter becomes the test suffix, ES2 or ES3. Tests above compare GetParam() with exactly 2
// or 3, so adding another version means revisiting those branches.
INSTANTIATE_TEST_SUITE_P(APIs, TextureUploadGLTest, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& info) { return "ES" + std::to_string(info.param); });
} // namespace
