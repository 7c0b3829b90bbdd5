// Texture2D's pixel access on CPU data: bilinear samples (repeat and clamp, compressed levels),
// rectangle reads with their bound messages, whole levels (compressed minimum sizes, capacity),
// level writes, readability reports, and ReadPixels against a recording device (formats, clipping,
// the window origin, the frame test, flipping).
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureDecompression.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/RenderTargetHooks.h"
#include "Runtime/GraphicsResources/SharedTextureData.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/GraphicsResources/tests/TextureTestSupport.h"
#include "Runtime/ObjectModel/Memory/MemoryLabels.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/Color.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// The list is a function-local static, built on the first call, so the log callback and the tests
// reach the same one. It outlives a single test, which is why SetUp clears it and why tests clear
// it again before they count messages.
std::vector<std::string>& PixelErrors()
{
    static std::vector<std::string> errors;
    return errors;
}

// Keeps messages logged as errors and drops the rest, so a test may compare the whole list without
// other log output getting in the way.
void RecordPixelError(const std::string& message, const std::string&, int logType)
{
    if (logType == kLogTypeError)
        PixelErrors().push_back(message);
}

// The arguments of one device read-back, that is, the rectangle left after ReadPixels has checked
// and clipped it. The field order matters: the device and the case table both fill it by position.
struct RecordedReadback
{
    int x, y, width, height, destX, destY;
};

// Answers a read-back by writing each row's index into the red channel (green: column).
class ReadbackRecordingGfxDevice : public TextureRecordingGfxDevice
{
public:
    // Records the call before doing anything else and always answers true, so a missing record
    // means that ReadPixels refused the request without asking the device.
    bool ReadbackImage(ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height, int32_t destX,
                       int32_t destY) override
    {
        m_Readbacks.push_back({x, y, width, height, destX, destY});
        // The pattern is made in RGBA32 and converted by the blit, so one pattern serves whichever
        // format the target image has.
        Image rows(width, height, kTexFormatRGBA32);
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
            {
                uint8_t* p = rows.GetRowPtr(row) + column * 4;
                p[0] = uint8_t(row), p[1] = uint8_t(column), p[2] = 9, p[3] = 255;
            }
        // The view starts at the destination offset and has the size of the pattern, so texels
        // outside that rectangle keep what they held.
        image.ClipImage(destX, destY, width, height).BlitImage(rows, kImageBlitCopy);
        return true;
    }
    // Sets whether the device counts as inside a drawing frame. A test that leaves this alone gets
    // the error about reading the system frame buffer outside a frame.
    void SetInsideFrame(bool inside) { m_InsideFrame = inside ? 1 : 0; }
    std::vector<RecordedReadback> m_Readbacks;
};

class Texture2DPixelsTest : public testing::Test
{
protected:
    // The classes must be registered before ProduceObject can make a texture. The capabilities are
    // reset and then set to fixed values, so results do not depend on what an earlier test left
    // behind.
    void SetUp() override
    {
        EnsureTextureTestClasses();
        ResetGraphicsCaps();
        GetGraphicsCaps().maxTextureSize = 4096;
        GetGraphicsCaps().npotSupport = 2;
        PixelErrors().clear();
        SetLogCallback(&RecordPixelError, false);
    }
    // Textures go first, while the log callback and the capabilities they were made under are
    // still in place. The hooks must be cleared because the back buffer test registers a pointer
    // to its own local variable, which must not stay registered for the next test.
    void TearDown() override
    {
        for (Texture2D* texture : m_Textures)
            DestroySingleObject(texture);
        SetLogCallback(nullptr, false);
        SetRenderTargetHooks(nullptr);
        ResetGraphicsCaps();
    }
    // The fixture owns the result and destroys it in TearDown, so a test must not destroy it
    // itself. Without the no-fill flag the new bytes are all 205, which later tests use as the
    // sign of untouched data.
    Texture2D* NewTexture(int width, int height, int format, bool mips = false)
    {
        auto* texture = static_cast<Texture2D*>(ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        texture->SetName("pixels");
        m_Textures.push_back(texture);
        // EXPECT and not ASSERT, because a fatal gtest assertion returns without a value and
        // cannot be used in a function that returns a pointer.
        EXPECT_TRUE(texture->InitTexture(width, height, format, mips ? kTextureCreateMipMaps : 0, 1, 0));
        return texture;
    }
    // A 2 x 2 RGBA32 texture with four distinct texels.
    Texture2D* Quad()
    {
        Texture2D* texture = NewTexture(2, 2, kTexFormatRGBA32);
        // Row 0 is black then red, row 1 is green then blue, four bytes per texel. The bilinear
        // cases name these texels as (column, row).
        const uint8_t texels[16] = {0, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255};
        std::copy(texels, texels + 16, texture->GetTextureData()->GetData());
        return texture;
    }
    std::vector<Texture2D*> m_Textures;
    // As a member the device is built before SetUp and destroyed after TearDown, so it is there
    // for the whole life of the textures.
    ReadbackRecordingGfxDevice m_Device;
};

// The tolerance of 1e-5 is far below one 8-bit step (1 / 255, about 0.0039), so a channel that is
// off by a single byte value still fails.
void ExpectColor(const ColorRGBAf& actual, const ColorRGBAf& expected, const char* what)
{
    EXPECT_NEAR(actual.r, expected.r, 1e-5f) << what;
    EXPECT_NEAR(actual.g, expected.g, 1e-5f) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-5f) << what;
    EXPECT_NEAR(actual.a, expected.a, 1e-5f) << what;
}

TEST_F(Texture2DPixelsTest, BilinearSamplesSitOnTexelCornersAndWrapPerMode)
{
    Texture2D* texture = Quad();
    struct Case
    {
        const char* what;
        int wrap;
        float u, v;
        ColorRGBAf expected;
    };
    // With repeat (0), u = -0.5 gives column -1, which wraps to column 1, the red texel, and 1.0
    // gives column 2, which wraps to 0. With clamp (1), 1.0 stays on the last column and row, the
    // blue texel.
    const Case cases[] = {
        {"texel (0, 0)", 0, 0.0f, 0.0f, ColorRGBAf(0, 0, 0, 1)},
        {"halfway to (1, 0)", 0, 0.25f, 0.0f, ColorRGBAf(0.5f, 0, 0, 1)},
        {"(1, 1) repeats to (0, 0)", 0, 1.0f, 1.0f, ColorRGBAf(0, 0, 0, 1)},
        {"(1, 1) clamps to (1, 1)", 1, 1.0f, 1.0f, ColorRGBAf(0, 0, 1, 1)},
        {"(-0.5, 0) repeats to (1, 0)", 0, -0.5f, 0.0f, ColorRGBAf(1, 0, 0, 1)},
    };
    for (const Case& c : cases)
    {
        texture->SetWrapMode(c.wrap);
        ExpectColor(texture->GetPixelBilinear(0, c.u, c.v), c.expected, c.what);
    }
    // The list has to be empty here, or the count of one and the index 0 below would not speak for
    // the undefined image alone.
    EXPECT_TRUE(PixelErrors().empty());
    // The first argument is the image index. This texture has one image, so 1 is past the end: the
    // sample is reported and comes back white.
    ExpectColor(texture->GetPixelBilinear(1, 0, 0), ColorRGBAf(1, 1, 1, 1), "undefined image");
    ASSERT_EQ(PixelErrors().size(), 1u);
    EXPECT_EQ(PixelErrors()[0], "GetPixelBilinear called on an undefined image (valid values are 0 - 0");
}

TEST_F(Texture2DPixelsTest, CompressedBilinearSamplesMatchTheDecodedLevel)
{
    Texture2D* texture = NewTexture(8, 8, kTexFormatETC2_RGB);
    SharedTextureData& data = *texture->GetTextureData();
    // Gives the blocks varied bytes. The value wraps at 256: byte 7 is 7 * 37 + 11 = 270, stored
    // as 14.
    for (int i = 0; i < data.GetImageSize(); ++i)
        data.GetData()[i] = uint8_t(i * 37 + 11);
    // Reference result: the same blocks decoded directly, four bytes per texel, row after row.
    std::vector<uint8_t> decoded(8 * 8 * 4);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC2_RGB, 8, 8, data.GetData(), size_t(data.GetImageSize()), 8,
                                              8, decoded.data()));
    // Inside (the 2 x 2 read) and on the last row and column (the per-texel reads).
    for (const auto& [x, y] : {std::pair{0, 0}, {3, 5}, {7, 2}, {4, 7}, {7, 7}})
    {
        // Texel (3, 5) starts at byte (5 * 8 + 3) * 4 = 172. Sampling at x / 8 and y / 8 lands
        // exactly on that texel's corner, so its neighbours get no weight and the decoded value
        // must come back unchanged.
        const uint8_t* p = decoded.data() + (y * 8 + x) * 4;
        ExpectColor(texture->GetPixelBilinear(0, x / 8.0f, y / 8.0f),
                    ColorRGBAf(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f), "etc2 texel");
    }
    EXPECT_TRUE(PixelErrors().empty());
}

// Formats without a software decoder (DXT, and ETC1 with it) read nothing: whole levels and
// rectangles answer false and leave the output alone, a sample reports the format and is white.
TEST_F(Texture2DPixelsTest, CompressedFormatsWithoutADecoderReadNothing)
{
    for (int format : {int(kTexFormatDXT1), int(kTexFormatETC_RGB4)})
    {
        Texture2D* texture = NewTexture(8, 8, format);
        // The odd colour marks untouched output, so a partial write before the refusal would show.
        std::vector<ColorRGBA32> out(64, ColorRGBA32(1, 2, 3, 4));
        PixelErrors().clear();
        EXPECT_FALSE(texture->GetPixels32(0, out.data(), 64)) << format;
        EXPECT_FALSE(texture->GetPixels(0, 0, 4, 4, 0, out.data(), 0)) << format;
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](ColorRGBA32 p) { return p == ColorRGBA32(1, 2, 3, 4); }))
            << format;
        ExpectColor(texture->GetPixelBilinear(0, 0.5f, 0.5f), ColorRGBAf(1, 1, 1, 1), "no decoder");
        // The two refused reads may have logged something as well, so the check looks at the last
        // message, which belongs to the sample.
        ASSERT_FALSE(PixelErrors().empty()) << format;
        EXPECT_EQ(PixelErrors().back(), "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, "
                                        "Alpha8, RGBAFloat, RGBAHalf or one of supported compressed formats.")
            << format;
    }
}

TEST_F(Texture2DPixelsTest, RectangleReadsReportTheirBoundsAndLeaveTheOutputAlone)
{
    Texture2D* texture = NewTexture(4, 4, kTexFormatRGB24);
    struct Case
    {
        int x, y, width, height;
        bool ok;
        const char* message;
    };
    // An empty rectangle succeeds even though its height of 5 exceeds the texture. For x = -1 the
    // far edge decides the message: -1 + 6 = 5 is past 4 and reports the sum, while -1 + 2 = 1 is
    // not, so the negative start is reported. The last case ends exactly on the edge, 1 + 3 = 4.
    const Case cases[] = {
        {0, 0, 0, 5, true, nullptr},
        {-1, 0, 2, 2, false, "Texture rectangle is out of bounds (-1 < 0)"},
        {-1, 0, 6, 2, false, "Texture rectangle is out of bounds (-1 + 6 > 4)"},
        {0, 3, 2, 2, false, "Texture rectangle is out of bounds (3 + 2 > 4)"},
        {0, 0, -2, 2, false, "Width and height must be positive"},
        {1, 1, 3, 3, true, nullptr},
    };
    for (const Case& c : cases)
    {
        PixelErrors().clear();
        // Sixteen pixels cover the whole 4 x 4 texture, so they are enough for the accepted
        // rectangles in the table.
        std::vector<ColorRGBA32> out(16, ColorRGBA32(1, 2, 3, 4));
        EXPECT_EQ(texture->GetPixels(c.x, c.y, c.width, c.height, 0, out.data(), 0), c.ok) << c.x << "," << c.width;
        if (c.message)
        {
            ASSERT_EQ(PixelErrors().size(), 1u);
            EXPECT_EQ(PixelErrors()[0], c.message);
            EXPECT_EQ(out[0], ColorRGBA32(1, 2, 3, 4));
        }
        else
            EXPECT_TRUE(PixelErrors().empty());
    }
    // RGB24's 205 fill reads with opaque alpha.
    std::vector<ColorRGBA32> out(4);
    // This rectangle ends in the far corner, so out[3] is the very last texel of the level.
    ASSERT_TRUE(texture->GetPixels(2, 2, 2, 2, 0, out.data(), 0));
    EXPECT_EQ(out[3], ColorRGBA32(205, 205, 205, 255));

    // The fifth argument is the mip level and the last one the image index. Each is one past the
    // end here, and each has its own message.
    PixelErrors().clear();
    EXPECT_FALSE(texture->GetPixels(0, 0, 1, 1, 1, out.data(), 0));
    EXPECT_FALSE(texture->GetPixels(0, 0, 1, 1, 0, out.data(), 1));
    ASSERT_EQ(PixelErrors().size(), 2u);
    EXPECT_EQ(PixelErrors()[0], "Invalid mip level");
    EXPECT_EQ(PixelErrors()[1], "GetPixels called on an undefined image (valid values are 0 - 0");
}

TEST_F(Texture2DPixelsTest, WholeLevelsNeedTheirDecodedSizeOfPixels)
{
    struct Case
    {
        const char* what;
        int width, height, format, level, needed;
        const char* size;
    };
    // PVRTC 4 x 4 at level 2 is a single texel, yet it needs 8 * 8 = 64 pixels of output. The 6 x
    // 6 ETC2 level is rounded up to whole 4 x 4 blocks, 8 in each direction, so it needs 64 and
    // not 36.
    const Case cases[] = {
        {"PVRTC level 2 decodes the minimum 8 x 8", 4, 4, kTexFormatPVRTC_RGB4, 2, 64, "8 x 8"},
        {"RGBA32 level 0", 4, 2, kTexFormatRGBA32, 0, 8, "4 x 2"},
        {"ETC2 of 6 x 6 pads to 8 x 8", 6, 6, kTexFormatETC2_RGB, 0, 64, "8 x 8"},
    };
    for (const Case& c : cases)
    {
        // Mip levels are made just for the case that reads one: 4 x 4 has levels of 4, 2 and 1, so
        // level 2 is the last.
        Texture2D* texture = NewTexture(c.width, c.height, c.format, c.level > 0);
        std::vector<ColorRGBA32> out(c.needed, ColorRGBA32(1, 2, 3, 4));
        PixelErrors().clear();
        // One pixel short must be refused before anything is written, and the exact count must
        // succeed below. Together the two calls pin the limit from both sides.
        EXPECT_FALSE(texture->GetPixels32(c.level, out.data(), c.needed - 1)) << c.what;
        ASSERT_EQ(PixelErrors().size(), 1u) << c.what;
        EXPECT_EQ(PixelErrors()[0], "GetPixels32 failed: insufficent pixel buffer size (" +
                                        std::to_string(c.needed - 1) + "), must be at least " + c.size)
            << c.what;
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](ColorRGBA32 p) { return p == ColorRGBA32(1, 2, 3, 4); }))
            << c.what;
        EXPECT_TRUE(texture->GetPixels32(c.level, out.data(), c.needed)) << c.what;
    }
    // A level the data does not hold is refused, not read past its end.
    Texture2D* plain = NewTexture(4, 4, kTexFormatRGBA32);
    std::vector<ColorRGBA32> out(16);
    PixelErrors().clear();
    EXPECT_FALSE(plain->GetPixels32(1, out.data(), 16));
    EXPECT_EQ(PixelErrors(), std::vector<std::string>{"Invalid mip level"});
}

TEST_F(Texture2DPixelsTest, LevelWritesNeedTheExactCountAndLeaveSharersAlone)
{
    Texture2D* texture = NewTexture(2, 2, kTexFormatRGBA32);
    Texture2D* sharer = NewTexture(2, 2, kTexFormatRGBA32);
    // Both textures now point at the same data, so the write below has to separate them first.
    sharer->ShareTextureDataFrom(*texture);
    const std::vector<ColorRGBA32> colors(4, ColorRGBA32(10, 20, 30, 40));
    std::vector<ColorRGBA32> out(4);
    // Three colours for four texels: the write is dropped as a whole and not done in part, so the
    // fill is still there.
    texture->SetPixels32(0, colors.data(), 3);
    ASSERT_TRUE(texture->GetPixels32(0, out.data(), 4));
    EXPECT_EQ(out[3], ColorRGBA32(205, 205, 205, 205));
    // With the exact count the texture takes its own copy before writing. The sharer therefore
    // keeps the old bytes, as the read through it shows.
    texture->SetPixels32(0, colors.data(), 4);
    ASSERT_NE(texture->GetTextureData(), sharer->GetTextureData());
    ASSERT_TRUE(texture->GetPixels32(0, out.data(), 4));
    EXPECT_EQ(out, colors);
    ASSERT_TRUE(sharer->GetPixels32(0, out.data(), 4));
    EXPECT_EQ(out[0], ColorRGBA32(205, 205, 205, 205));
}

// The data is gone in both halves of the test. The readable flag decides which reason is given:
// still set, the texture has no data; cleared, it is not readable.
TEST_F(Texture2DPixelsTest, ATextureWithoutDataSaysWhyItCannotBeRead)
{
    Texture2D* texture = NewTexture(2, 2, kTexFormatRGBA32);
    texture->ReleaseData();
    EXPECT_FALSE(texture->CheckReadable());
    texture->SetIsReadable(false);
    ExpectColor(texture->GetPixelBilinear(0, 0, 0), ColorRGBAf(1, 1, 1, 1), "no data");
    // One message from CheckReadable and one from the sample, in the order of the calls.
    ASSERT_EQ(PixelErrors().size(), 2u);
    EXPECT_EQ(PixelErrors()[0], "Texture 'pixels' has no data");
    EXPECT_EQ(PixelErrors()[1], "Texture 'pixels' is not readable, the texture memory can not be accessed from "
                                "scripts. You can make the texture readable in the Texture Import Settings.");
}

TEST_F(Texture2DPixelsTest, ReadPixelsChecksFormatAndBoundsThenClipsToTheTexture)
{
    // Keeps the error about being outside a drawing frame from joining the messages compared
    // below.
    m_Device.SetInsideFrame(true);
    struct Case
    {
        const char* what;
        int format, x, y, width, height, destX, destY;
        const char* message;
        RecordedReadback expected;
    };
    // A negative x drops the columns left of 0, so -10 with width 100 leaves 90, and the
    // destination stays at 0. At destination (100, 120) of a 128 x 128 texture there is room for
    // 128 - 100 = 28 columns and 128 - 120 = 8 rows. Column 128 is one past the last and is
    // refused.
    const Case cases[] = {
        {"RGBA32 is refused", kTexFormatRGBA32, 0, 0, 4, 4, 0, 0,
         "Unsupported texture format for ReadPixels - needs to be ARGB32, RGB24, RGBAFloat or RGBAHalf", {}},
        {"Alpha8 reads", kTexFormatAlpha8, 0, 0, 4, 4, 0, 0, nullptr, {0, 0, 4, 4, 0, 0}},
        {"x -10 reads 90 columns from 0", kTexFormatRGB24, -10, 0, 100, 4, 0, 0, nullptr, {0, 0, 90, 4, 0, 0}},
        {"the destination clips the width", kTexFormatRGB24, 5, 6, 100, 100, 100, 120, nullptr, {5, 6, 28, 8, 100, 120}},
        {"destination outside", kTexFormatRGB24, 0, 0, 4, 4, 128, 0, "Trying to read pixels out of bounds", {}},
        {"negative height", kTexFormatRGB24, 0, 0, 4, -1, 0, 0, "Negative read pixels rectangle width|height", {}},
    };
    for (const Case& c : cases)
    {
        Texture2D* texture = NewTexture(128, 128, c.format);
        m_Device.m_Readbacks.clear();
        PixelErrors().clear();
        texture->ReadPixels(0, c.x, c.y, c.width, c.height, c.destX, c.destY, false, false);
        // A refused request must log exactly its one message and never reach the device.
        if (c.message)
        {
            EXPECT_EQ(PixelErrors(), std::vector<std::string>{c.message}) << c.what;
            EXPECT_TRUE(m_Device.m_Readbacks.empty()) << c.what;
            continue;
        }
        EXPECT_TRUE(PixelErrors().empty()) << c.what;
        ASSERT_EQ(m_Device.m_Readbacks.size(), 1u) << c.what;
        const RecordedReadback& r = m_Device.m_Readbacks[0];
        // Compared as plain lists of numbers, since the struct has no equality operator; a failure
        // then prints the values.
        EXPECT_EQ(std::vector<int>({r.x, r.y, r.width, r.height, r.destX, r.destY}),
                  std::vector<int>({c.expected.x, c.expected.y, c.expected.width, c.expected.height, c.expected.destX,
                                    c.expected.destY}))
            << c.what;
    }
    Texture2D* texture = NewTexture(4, 4, kTexFormatRGB24);
    m_Device.m_Readbacks.clear();
    PixelErrors().clear();
    // The first argument is the image index, and 1 is past the end for a texture with a single
    // image.
    texture->ReadPixels(1, 0, 0, 4, 4, 0, 0, false, false);
    EXPECT_EQ(PixelErrors(), std::vector<std::string>{"ReadPixels called on undefined image 1 (valid values are 0 - 0"});
}

TEST_F(Texture2DPixelsTest, ReadPixelsOfTheBackBufferOutsideAFrameWarnsAndReadsFromTheWindowOrigin)
{
    // Registered by address, so it has to stay alive while ReadPixels runs.
    RenderTargetHooks hooks;
    hooks.windowRect = [](int32_t out[4]) { out[0] = 3, out[1] = 5, out[2] = 60, out[3] = 40; };
    SetRenderTargetHooks(&hooks);
    // With mips, 8 x 8 has four levels (8, 4, 2, 1), so level 3, read at the end, is the single
    // last texel.
    Texture2D* texture = NewTexture(8, 8, kTexFormatARGB32, true);
    // The fixture has not entered a frame, so this logs an error, but the read still goes ahead.
    // The requested corner (0, 0) is moved by the window's origin to (3, 5).
    texture->ReadPixels(0, 0, 0, 8, 3, 0, 0, true, true);
    EXPECT_EQ(PixelErrors(), std::vector<std::string>{"ReadPixels was called to read pixels from system frame buffer, "
                                                      "while not inside drawing frame."});
    ASSERT_EQ(m_Device.m_Readbacks.size(), 1u);
    EXPECT_EQ(m_Device.m_Readbacks[0].x, 3);
    EXPECT_EQ(m_Device.m_Readbacks[0].y, 5);
    // Flipped: the device's row 2 lands in row 0 (ARGB32: red is byte 1).
    std::vector<ColorRGBA32> out(3);
    ASSERT_TRUE(texture->GetPixels(0, 0, 1, 3, 0, out.data(), 0));
    EXPECT_EQ(out[0].r, 2);
    EXPECT_EQ(out[2].r, 0);
    // The mip levels were rebuilt from the new rows.
    ASSERT_TRUE(texture->GetPixels(0, 0, 1, 1, 3, out.data(), 0));
    // An untouched level would still hold the 205 fill in all four channels.
    EXPECT_NE(out[0], ColorRGBA32(205, 205, 205, 205));
}
} // namespace
