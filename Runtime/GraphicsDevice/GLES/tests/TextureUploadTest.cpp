// The GLES device's 2D uploads on the recording table: what each format turns into on a context
// like Mesa's (no PVRTC, ETC through OpenGL ES 3), and that no level is read past the data.
#include "Runtime/GraphicsDevice/GLES/tests/GLESDeviceFixture.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct GLESUploadCase
{
    const char* name;
    int format;
    const char* call; // the upload call of each level
    long long glFormat; // its internal-format argument
    long long glType;   // glTexImage2D's type; 0 for compressed uploads
};

class GLESTextureUploadTest : public GLESDeviceFixture, public testing::WithParamInterface<GLESUploadCase>
{
};

TEST_P(GLESTextureUploadTest, EachFormatReachesTheContextInAFormItSamples)
{
    const GLESUploadCase& c = GetParam();
    const int64_t size = ComputeTextureImageSizeWithMips(8, 8, c.format);
    std::vector<uint8_t> data(size_t(size), 0x5a);
    Device().UploadTexture2D(Device().CreateTextureID(), kTexDim2D, data.data(), int32_t(size), 8, 8, c.format, 4, 3, 0, 0);
    EXPECT_EQ(Count(c.call), 4) << "one call per level";
    const GLESRecordedCall* last = GL().FindLast(c.call);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->Int(1), 3) << "the last level";
    EXPECT_EQ(last->Int(2), c.glFormat);
    if (c.glType != 0)
    {
        EXPECT_EQ(last->Int(7), c.glType);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GLESTextureUploadTest,
    testing::Values(GLESUploadCase{"RGBA32", kTexFormatRGBA32, "glTexImage2D", GL_RGBA, GL_UNSIGNED_BYTE},
                    GLESUploadCase{"RGB565", kTexFormatRGB565, "glTexImage2D", GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
                    GLESUploadCase{"Alpha8", kTexFormatAlpha8, "glTexImage2D", GL_ALPHA, GL_UNSIGNED_BYTE},
                    GLESUploadCase{"ARGB32Converted", kTexFormatARGB32, "glTexImage2D", GL_RGBA, GL_UNSIGNED_BYTE},
                    GLESUploadCase{"PVRTCDecoded", kTexFormatPVRTC_RGB4, "glTexImage2D", GL_RGBA, GL_UNSIGNED_BYTE},
                    GLESUploadCase{"ETC2Compressed", kTexFormatETC2_RGB, "glCompressedTexImage2D", 0x9274, 0},
                    GLESUploadCase{"ETC1AsETC2", kTexFormatETC_RGB4, "glCompressedTexImage2D", 0x9274, 0}),
    [](const testing::TestParamInfo<GLESUploadCase>& info) { return std::string(info.param.name); });

class GLESTextureUploadLimitTest : public GLESDeviceFixture
{
};

TEST_F(GLESTextureUploadLimitTest, LevelsPastTheDataAreNotUploaded)
{
    std::vector<uint8_t> data(size_t(ComputeTextureImageSize(8, 8, kTexFormatRGBA32)), 0);
    Device().UploadTexture2D(Device().CreateTextureID(), kTexDim2D, data.data(), int32_t(data.size()), 8, 8,
                             kTexFormatRGBA32, 4, 3, 0, 0);
    EXPECT_EQ(Count("glTexImage2D"), 1);
}
} // namespace
