// The GLES device's uploads on the recording table: what each format turns into on a context like
// Mesa's (no PVRTC, ETC through OpenGL ES 3), immutable storage and the levels it leaves out, the
// warnings of decoded formats, cube faces, 3D and sub-rectangles, and that no level is read past
// the data.
#include "Runtime/GraphicsDevice/GLES/GLESTextureUpload.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESDeviceFixture.h"
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// One upload and what the last recorded call of it must look like; argument positions count from
// 0, in the order of the GL function's parameters.
struct GLESUploadCase
{
    const char* name;
    int renderer;
    int format;
    const char* call;    // the upload call of each level
    int levels;          // how many of the 4 levels of an 8 x 8 texture go up
    // The position depends on the call: 2 is the internal format of glTexImage2D, 6 the format of
    // glTexSubImage2D and glCompressedTexSubImage2D.
    size_t formatIndex;  // the argument that carries the GL format
    long long glFormat;  // its value
    long long glType;    // the type argument (index 7); 0 for compressed uploads
};

class GLESTextureUploadTest : public GLESDeviceFixture, public testing::WithParamInterface<GLESUploadCase>
{
protected:
    // The renderer is part of the row, so the device can be created only here, where GetParam() is
    // available.
    void SetUp() override { CreateDevice(GetParam().renderer); }
};

TEST_P(GLESTextureUploadTest, EachFormatReachesTheContextInAFormItSamples)
{
    const GLESUploadCase& c = GetParam();
    // The data covers the whole chain, so a missing level is the device's choice and not a lack of
    // bytes. For RGBA32 that is 64 + 16 + 4 + 1 pixels, 340 bytes.
    const int64_t size = ComputeTextureImageSizeWithMips(8, 8, c.format);
    std::vector<uint8_t> data(size_t(size), 0x5a);
    Device().UploadTexture2D(Device().CreateTextureID(), kTexDim2D, data.data(), int32_t(size), 8, 8, c.format, 4, 3, 0, 0);
    EXPECT_EQ(Count(c.call), c.levels) << "one call per uploaded level";
    const GLESRecordedCall* last = GL().FindLast(c.call);
    // Ends the test when nothing was recorded, since the lines below dereference the call.
    ASSERT_NE(last, nullptr);
    // Argument 1 is the mip level in all the calls used here. Levels go up from 0, so a row with 3
    // levels must end on level 2.
    EXPECT_EQ(last->Int(1), c.levels - 1) << "the last level";
    EXPECT_EQ(last->Int(c.formatIndex), c.glFormat);
    // glTexImage2D and glTexSubImage2D both carry the type at index 7. In
    // glCompressedTexSubImage2D the same position holds the byte count, so compressed rows skip
    // the check.
    if (c.glType != 0)
    {
        EXPECT_EQ(last->Int(7), c.glType);
    }
}

constexpr int kUploadES2 = kGfxRendererGLES20;
constexpr int kUploadES3 = kGfxRendererGLES30;
// For the 8 x 8 texture a smallest edge of 2 lets 8, 4 and 2 through (3 levels), and an edge of 4
// lets 8 and 4 through (2 levels). The row names become test names, so they must be unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, GLESTextureUploadTest,
    testing::Values(
        // Without immutable storage every level goes up, unsized.
        GLESUploadCase{"ES2RGBA32", kUploadES2, kTexFormatRGBA32, "glTexImage2D", 4, 2, GL_RGBA, GL_UNSIGNED_BYTE},
        GLESUploadCase{"ES2RGB565", kUploadES2, kTexFormatRGB565, "glTexImage2D", 4, 2, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
        GLESUploadCase{"ES2ETC2Decoded", kUploadES2, kTexFormatETC2_RGB, "glTexImage2D", 4, 2, GL_RGBA, GL_UNSIGNED_BYTE},
        GLESUploadCase{"ES2ARGB4444", kUploadES2, kTexFormatARGB4444, "glTexImage2D", 4, 2, GL_RGBA,
                       GL_UNSIGNED_SHORT_4_4_4_4},
        // Alpha formats never take immutable storage without the extension.
        GLESUploadCase{"ES3Alpha8", kUploadES3, kTexFormatAlpha8, "glTexImage2D", 4, 2, GL_ALPHA, GL_UNSIGNED_BYTE},
        // Under storage the 1 x 1 level is below the smallest uncompressed edge (2).
        GLESUploadCase{"ES3RGBA32", kUploadES3, kTexFormatRGBA32, "glTexSubImage2D", 3, 6, GL_RGBA, GL_UNSIGNED_BYTE},
        GLESUploadCase{"ES3ARGB32Converted", kUploadES3, kTexFormatARGB32, "glTexSubImage2D", 3, 6, GL_RGBA,
                       GL_UNSIGNED_BYTE},
        GLESUploadCase{"ES3ARGB4444AsRGBA4444", kUploadES3, kTexFormatARGB4444, "glTexSubImage2D", 3, 6, GL_RGBA,
                       GL_UNSIGNED_SHORT_4_4_4_4},
        GLESUploadCase{"ES3BGR24AsRGB24", kUploadES3, kTexFormatBGR24, "glTexSubImage2D", 3, 6, GL_RGB, GL_UNSIGNED_BYTE},
        GLESUploadCase{"ES3PVRTCDecoded", kUploadES3, kTexFormatPVRTC_RGB4, "glTexSubImage2D", 3, 6, GL_RGBA,
                       GL_UNSIGNED_BYTE},
        // Compressed levels stop at 4 x 4.
        GLESUploadCase{"ES3ETC2Compressed", kUploadES3, kTexFormatETC2_RGB, "glCompressedTexSubImage2D", 2, 6, 0x9274, 0},
        GLESUploadCase{"ES3ETC1AsETC2", kUploadES3, kTexFormatETC_RGB4, "glCompressedTexSubImage2D", 2, 6, 0x9274, 0}),
    [](const testing::TestParamInfo<GLESUploadCase>& info) { return std::string(info.param.name); });

// Runs on an OpenGL ES 3 device and gathers what is printed to the console, so that tests can
// count warnings.
class GLESTextureUploadRulesTest : public GLESDeviceFixture
{
protected:
    void SetUp() override
    {
        CreateDevice(kGfxRendererGLES30);
        // The string is static and keeps the text of the previous test until it is cleared. The
        // hook goes in after the device exists, so output from its creation is not counted.
        s_Console.clear();
        // The lambda captures nothing and reaches s_Console because it is static. A message is cut
        // at 511 characters, the buffer less its terminator.
        SetPrintConsoleHook([](int, const char* format, va_list args) {
            char text[512];
            std::vsnprintf(text, sizeof(text), format, args);
            s_Console += text;
            return 0;
        });
    }
    void TearDown() override
    {
        // Taken out before the base class tears down, so what that prints is not gathered.
        SetPrintConsoleHook(nullptr);
        GLESDeviceFixture::TearDown();
    }
    // Counts matches in all the text gathered since the last clear. The search resumes one
    // character after a match, not after its end, so overlapping matches would count too.
    static int Occurrences(const std::string& text)
    {
        int count = 0;
        for (size_t at = s_Console.find(text); at != std::string::npos; at = s_Console.find(text, at + 1))
            ++count;
        return count;
    }
    // Uploads a square texture of zeros. The buffer holds the full mip chain whatever the level
    // count, so asking for fewer levels leaves bytes over and never runs short.
    void Upload(TextureID texture, int format, int size, int levels, int colorSpace = 0)
    {
        std::vector<uint8_t> data(size_t(ComputeTextureImageSizeWithMips(size, size, format)), 0);
        Device().UploadTexture2D(texture, kTexDim2D, data.data(), int32_t(data.size()), size, size, format, levels, 3,
                                 colorSpace, 0);
    }
    static std::string s_Console;
};
std::string GLESTextureUploadRulesTest::s_Console;

// Uploads twice to the same texture and expects two warnings, which rules out a warning given once
// per texture or once per run.
TEST_F(GLESTextureUploadRulesTest, EachUnsupportedFamilyWarnsOnEveryUpload)
{
    struct Family
    {
        int format;
        const char* warning;
    };
    // The four texts differ, so the console need not be cleared between families: each count sees
    // its own two messages.
    const Family families[] = {
        {kTexFormatPVRTC_RGBA2, "WARNING: PVRTC texture format is not supported, decompressing texture\n"},
        {kTexFormatDXT5, "WARNING: DXT texture format is not supported, decompressing texture\n"},
        {kTexFormatETC_RGB4, "WARNING: ETC texture format is not supported, decompressing texture\n"},
        {kTexFormatATC_RGB4, "WARNING: ATC texture format is not supported, decompressing texture\n"},
    };
    for (const Family& family : families)
    {
        // Forces the decoding path for this format whatever the recording context reports.
        gGraphicsCaps.supportsTextureFormat[family.format] = false;
        const TextureID texture = Device().CreateTextureID();
        Upload(texture, family.format, 8, 1);
        Upload(texture, family.format, 8, 1);
        EXPECT_EQ(Occurrences(family.warning), 2) << family.format;
        EXPECT_EQ(GL().FindLast("glTexSubImage2D")->Int(6), GL_RGBA) << "decoded to RGBA32";
    }
    // EAC, ETC2 and ASTC are decoded quietly.
    s_Console.clear();
    // An ES 3 context takes ETC2 compressed, so support is switched off to make the upload decode.
    gGraphicsCaps.supportsTextureFormat[kTexFormatETC2_RGBA8] = false;
    Upload(Device().CreateTextureID(), kTexFormatETC2_RGBA8, 8, 1);
    EXPECT_EQ(s_Console.find("WARNING"), std::string::npos);
}

// Three levels are asked for, 16, 8 and 4 pixels wide. The upload has to go on after the refusal,
// and the error must not be repeated for the levels that follow.
TEST_F(GLESTextureUploadRulesTest, ALevelTheDecoderRefusesGoesUpBlackWithOneError)
{
    std::vector<std::string> errors;
    static std::vector<std::string>* s_Errors = &errors;
    SetLogCallback([](const std::string& message, const std::string&, int) { s_Errors->push_back(message); }, false);
    Upload(Device().CreateTextureID(), kTexFormatATC_RGBA8, 16, 3);
    // Removed before the checks and before the local vector goes away, so a later message cannot
    // be written into it.
    SetLogCallback(nullptr, false);
    EXPECT_EQ(errors.size(), 1u) << "one error per texture, not per level";
    // At least two calls show that the refused data did not stop the upload at its first level.
    EXPECT_GE(Count("glTexSubImage2D"), 2);
}

// Covers a first upload, which creates the storage and leaves out the small levels, and a second
// one to the same texture, which finds the storage in place.
TEST_F(GLESTextureUploadRulesTest, ImmutablePVRTCStopsAtItsSmallestEdgeUntilReuploaded)
{
    // The context of these tests lacks PVRTC; without this the data would be decoded to RGBA32 and
    // no compressed call recorded.
    gGraphicsCaps.supportsTextureFormat[kTexFormatPVRTC_RGB4] = true;
    const TextureID texture = Device().CreateTextureID();
    Upload(texture, kTexFormatPVRTC_RGB4, 256, 9);
    ASSERT_EQ(Count("glTexStorage2D"), 1);
    // Storage is still made for the full chain, 256 down to 1, which is 9 levels.
    EXPECT_EQ(GL().FindLast("glTexStorage2D")->Int(1), 9);
    EXPECT_EQ(GL().FindLast("glTexStorage2D")->Int(2), 0x8C00);
    // 256, 128, 64, 32, 16 and 8 go up; 4, 2 and 1 are below the smallest edge.
    EXPECT_EQ(Count("glCompressedTexSubImage2D"), 6) << "256 down to 8";
    const GLESRecordedCall* maxLevel = GL().FindLast("glTexParameteri");
    ASSERT_NE(maxLevel, nullptr);
    EXPECT_EQ(maxLevel->Int(1), GL_TEXTURE_MAX_LEVEL);
    // The last level sent is 6 - 1 = 5. With this limit sampling does not reach levels 6 to 8,
    // which have storage but no data.
    EXPECT_EQ(maxLevel->Int(2), 5);
    EXPECT_EQ(Occurrences("WARNING"), 0);

    GL().ClearCalls();
    // Makes the table report the texture as immutable, as a real context does after
    // glTexStorage2D. Such a texture cannot be given storage again, hence the 0 calls expected
    // below.
    GL().SetInteger(GL_TEXTURE_IMMUTABLE_FORMAT, 1);
    Upload(texture, kTexFormatPVRTC_RGB4, 256, 9);
    EXPECT_EQ(Count("glTexStorage2D"), 0);
    EXPECT_EQ(Count("glCompressedTexSubImage2D"), 9) << "a re-upload sends every level";
}

// Argument 2 of glTexStorage2D is the internal format. Colour spaces 1 and 2 are both expected to
// choose an sRGB format, and 0 the linear one.
TEST_F(GLESTextureUploadRulesTest, SRGBTexturesTakeTheSRGBFormats)
{
    Upload(Device().CreateTextureID(), kTexFormatRGB24, 4, 1, 1);
    EXPECT_EQ(GL().FindLast("glTexStorage2D")->Int(2), gGraphicsCaps.gles.srgbFormat);
    Upload(Device().CreateTextureID(), kTexFormatRGBA32, 4, 1, 2);
    EXPECT_EQ(GL().FindLast("glTexStorage2D")->Int(2), gGraphicsCaps.gles.srgbAlphaFormat);
    Upload(Device().CreateTextureID(), kTexFormatRGBA32, 4, 1, 0);
    EXPECT_EQ(GL().FindLast("glTexStorage2D")->Int(2), GL_RGBA8);
}

// The same device without immutable storage, where levels go up through glTexImage2D.
class GLESTextureUploadES2Test : public GLESDeviceFixture
{
protected:
    void SetUp() override { CreateDevice(kGfxRendererGLES20); }
};

TEST_F(GLESTextureUploadES2Test, SRGBRGB24WithTheExtensionUsesItsFormat)
{
    // Set after the device was created, so the test relies on the flag being read at upload time.
    gGraphicsCaps.gles.hasSRGB = true; // GL_EXT_sRGB
    // Tightly packed RGB24: 4 x 4 pixels of 3 bytes, 48 in all.
    std::vector<uint8_t> data(4 * 4 * 3, 0);
    Device().UploadTexture2D(Device().CreateTextureID(), kTexDim2D, data.data(), int32_t(data.size()), 4, 4,
                             kTexFormatRGB24, 1, 3, 1, 0);
    const GLESRecordedCall* call = GL().FindLast("glTexImage2D");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->Int(2), gGraphicsCaps.gles.srgbFormat);
    // OpenGL ES 2 wants the internal format (argument 2) and the format (argument 6) to be the
    // same, so the plain GL_RGB would not do here.
    EXPECT_EQ(call->Int(6), gGraphicsCaps.gles.srgbFormat) << "the extension's format names itself";
}

TEST_F(GLESTextureUploadES2Test, CubeFacesGoUpPositiveXToNegativeZ)
{
    // One face with its mips is 16 + 4 + 1 pixels of 4 bytes, 84 in all. The faces follow one
    // another, each with its own chain, so this is also the distance between them.
    const int faceBytes = int(ComputeTextureImageSizeWithMips(4, 4, kTexFormatRGBA32));
    std::vector<uint8_t> data(size_t(faceBytes) * 6, 0);
    Device().UploadTextureCube(Device().CreateTextureID(), data.data(), int32_t(data.size()), faceBytes, 4,
                               kTexFormatRGBA32, 3, 3, 0);
    std::vector<long long> targets;
    // Keeping level 0 alone leaves one target per face, in the order of the uploads.
    for (const GLESRecordedCall& call : GL().GetCalls())
        if (call.name == "glTexImage2D" && call.Int(1) == 0)
            targets.push_back(call.Int(0));
    ASSERT_EQ(targets.size(), 6u);
    // GL numbers the six face targets consecutively from positive X to negative Z, so the face
    // index can be added to the first.
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(targets[size_t(face)], GL_TEXTURE_CUBE_MAP_POSITIVE_X + face);
    // 6 faces of 3 levels; without immutable storage the 1 x 1 level goes up too.
    EXPECT_EQ(Count("glTexImage2D"), 18);
}

TEST_F(GLESTextureUploadRulesTest, ThreeDAndSubRectanglesUseTheirCalls)
{
    // Two slices of 4 x 4 RGBA32 pixels, 64 bytes each.
    const int bytes = int(ComputeTextureImageSize(4, 4, kTexFormatRGBA32)) * 2;
    std::vector<uint8_t> data(size_t(bytes), 0);
    Device().UploadTexture3D(Device().CreateTextureID(), data.data(), bytes, 4, 4, 2, kTexFormatRGBA32, 1, 3);
    ASSERT_EQ(Count("glTexStorage3D"), 1);
    ASSERT_EQ(Count("glTexSubImage3D"), 1);
    EXPECT_EQ(GL().FindLast("glTexSubImage3D")->Int(7), 2) << "depth";

    std::vector<uint8_t> argb(2 * 3 * 4, 0);
    // Level 1, offset (5, 6), size 2 x 3. The numbers all differ, so swapped arguments would show
    // in the comparison below.
    Device().UploadTextureSubData2D(Device().CreateTextureID(), argb.data(), int32_t(argb.size()), 1, 5, 6, 2, 3,
                                    kTexFormatARGB32, 0);
    const GLESRecordedCall* sub = GL().FindLast("glTexSubImage2D");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(std::vector<long long>({sub->Int(1), sub->Int(2), sub->Int(3), sub->Int(4), sub->Int(5), sub->Int(6)}),
              (std::vector<long long>{1, 5, 6, 2, 3, GL_RGBA}));
    // Blocks the context lacks are decoded rectangle by rectangle.
    const std::vector<uint8_t> pvrtc(size_t(ComputeTextureImageSize(8, 8, kTexFormatPVRTC_RGB4)), 0);
    Device().UploadTextureSubData2D(Device().CreateTextureID(), pvrtc.data(), int32_t(pvrtc.size()), 0, 8, 0, 8, 8,
                                    kTexFormatPVRTC_RGB4, 0);
    EXPECT_EQ(GL().FindLast("glTexSubImage2D")->Int(6), GL_RGBA);
    // Argument 2 is the y offset: the decoded rectangle must land where the compressed one was
    // meant to go, at (0, 8).
    EXPECT_EQ(GL().FindLast("glTexSubImage2D")->Int(2), 8);
    // Too little data: nothing is read.
    GL().ClearCalls();
    // A 2 x 3 rectangle of 4-byte pixels needs 24 bytes and is declared to have 8, so the upload
    // must be dropped whole.
    Device().UploadTextureSubData2D(Device().CreateTextureID(), argb.data(), 8, 0, 0, 0, 2, 3, kTexFormatARGB32, 0);
    EXPECT_EQ(Count("glTexSubImage2D"), 0);
}

// These edges explain the level counts in the tests above: 8 for 0x8C00 ends the 256 chain after 6
// levels, 4 for 0x9274 ends the ETC2 one at 4 x 4, and 2 for GL_RGBA8 drops the 1 x 1 level.
TEST_F(GLESTextureUploadRulesTest, MinMipEdgesPerFormat)
{
    EXPECT_EQ(MinMipEdgeForStorage(0x8C00, kTexDim2D), 8);
    EXPECT_EQ(MinMipEdgeForStorage(0x8A57, kTexDimCUBE), 16);
    EXPECT_EQ(MinMipEdgeForStorage(0x8C03, kTexDim2D), 16);
    EXPECT_EQ(MinMipEdgeForStorage(0x9274, kTexDim2D), 4);
    EXPECT_EQ(MinMipEdgeForStorage(GL_RGBA8, kTexDim2D), 2);
}

class GLESTextureUploadLimitTest : public GLESDeviceFixture
{
};

// The data is 8 x 8 x 4 = 256 bytes, exactly level 0. Level 1 would need bytes 256 to 319, so of
// the four levels asked for one goes up.
TEST_F(GLESTextureUploadLimitTest, LevelsPastTheDataAreNotUploaded)
{
    std::vector<uint8_t> data(size_t(ComputeTextureImageSize(8, 8, kTexFormatRGBA32)), 0);
    Device().UploadTexture2D(Device().CreateTextureID(), kTexDim2D, data.data(), int32_t(data.size()), 8, 8,
                             kTexFormatRGBA32, 4, 3, 0, 0);
    EXPECT_EQ(Count("glTexSubImage2D"), 1);
}
} // namespace

namespace
{
// One readback from a 128 x 4 image's point of view: its format, the width read and whether GL may
// write into its memory.
struct GLESReadbackCase
{
    const char* name;
    int imageFormat;
    int pixelSize;
    int readWidth;
    GLint readType; // the implementation's read type (format GL_RGBA)
    bool direct;    // read straight into the image
};

class GLESReadbackPathTest : public GLESDeviceFixture, public testing::WithParamInterface<GLESReadbackCase>
{
};

// Tells the two paths apart by the destination pointer, argument 6 of glReadPixels: it is the
// image's own memory on the direct path and some other buffer otherwise.
TEST_P(GLESReadbackPathTest, OnlyReadsAsWideAsTheImageGoStraightIn)
{
    const GLESReadbackCase& c = GetParam();
    GL().SetInteger(GL_IMPLEMENTATION_COLOR_READ_FORMAT, GL_RGBA);
    GL().SetInteger(GL_IMPLEMENTATION_COLOR_READ_TYPE, c.readType);
    std::vector<uint8_t> pixels(size_t(128 * 4 * c.pixelSize), 0);
    // The image only refers to the vector's memory, with rows of 128 pixels and no padding, so the
    // two addresses can be compared.
    ImageReference image(128, 4, 128 * c.pixelSize, c.imageFormat, pixels.data());
    ASSERT_TRUE(Device().ReadbackImage(image, 0, 0, c.readWidth, 4, 0, 0));
    const GLESRecordedCall* read = GL().FindLast("glReadPixels");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Int(6) == reinterpret_cast<intptr_t>(pixels.data()), c.direct);
}

// A read of 100 RGBA32 pixels packs rows of 400 bytes, while the image's rows are 512 apart. Half
// data fits into a float image of equal width, at 8 of its 16 bytes per pixel; float data does not
// fit into a half image, 1600 bytes for a row of 1024. ARGB32 has another channel order, so equal
// width is not enough.
INSTANTIATE_TEST_SUITE_P(
    Cases, GLESReadbackPathTest,
    testing::Values(GLESReadbackCase{"RGBA32Equal", kTexFormatRGBA32, 4, 128, GL_UNSIGNED_BYTE, true},
                    GLESReadbackCase{"RGBA32Narrower", kTexFormatRGBA32, 4, 100, GL_UNSIGNED_BYTE, false},
                    GLESReadbackCase{"ARGB32NeverDirect", kTexFormatARGB32, 4, 128, GL_UNSIGNED_BYTE, false},
                    GLESReadbackCase{"FloatFromHalfEqual", kTexFormatRGBAFloat, 16, 128, GL_HALF_FLOAT, true},
                    GLESReadbackCase{"FloatFromHalfNarrower", kTexFormatRGBAFloat, 16, 100, GL_HALF_FLOAT, false},
                    GLESReadbackCase{"HalfFromFloatNarrower", kTexFormatRGBAHalf, 8, 100, GL_FLOAT, false}),
    [](const testing::TestParamInfo<GLESReadbackCase>& info) { return std::string(info.param.name); });
} // namespace
