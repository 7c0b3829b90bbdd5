// Texture2D uploads on a recording device with scripted caps: what reaches the device for each
// size, NPOT level, format and usage mode; the quality limit and the device's maximum size; the
// upload flags; and the references the device is handed.
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/SharedTextureData.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/GraphicsResources/tests/TextureTestSupport.h"
#include "Runtime/ObjectModel/Memory/MemoryLabels.h"
#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Uploads textures to a device that records what it receives, then checks the sizes, formats,
// flags and bytes. A test sets up scripted caps, creates a texture, clears the recordings where
// earlier calls could mix in, and uploads. When a source has to be scaled or decoded, the main
// upload comes first and a padded copy may follow under a second texture ID, so tests address the
// recordings by index. Logged errors are collected in the list returned here, which is cleared
// before each test.
std::vector<std::string>& UploadErrors()
{
    static std::vector<std::string> errors;
    return errors;
}

void RecordUploadError(const std::string& message, const std::string&, int logType)
{
    if (logType == kLogTypeError)
        UploadErrors().push_back(message);
}

// Owns one texture object for the length of a scope and can fill it with predictable content.
// Copying is deleted because a copy would destroy the same object again.
class UploadTexture
{
public:
    UploadTexture()
    {
        EnsureTextureTestClasses();
        m_Texture = static_cast<Texture2D*>(ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Texture->Reset();
    }
    ~UploadTexture() { DestroySingleObject(m_Texture); }
    UploadTexture(const UploadTexture&) = delete;
    UploadTexture& operator=(const UploadTexture&) = delete;
    Texture2D* operator->() const { return m_Texture; }
    Texture2D& operator*() const { return *m_Texture; }

    // Created with a byte pattern (uncompressed) or zero blocks (compressed).
    bool Create(int width, int height, int format, bool mips, int flags = 0)
    {
        // Returns before the texture data is touched, since a failed InitTexture may leave none.
        if (!m_Texture->InitTexture(width, height, format, (mips ? kTextureCreateMipMaps : 0) | flags, 1, 0))
            return false;
        SharedTextureData* data = m_Texture->GetTextureData();
        // The i / 251 term breaks the 256-byte period of i * 7: byte 0 is 0 and byte 256 is 1, so
        // rows 256 bytes apart still differ. Compressed data stays at zero because its decoded
        // colour is then known.
        for (int32_t i = 0; i < data->GetImageSize(); ++i)
            data->GetData()[i] = IsCompressedTextureFormat(format) ? 0 : uint8_t(i * 7 + i / 251);
        return true;
    }

private:
    Texture2D* m_Texture;
};

class Texture2DUploadTest : public testing::Test
{
protected:
    void SetUp() override
    {
        UploadErrors().clear();
        SetLogCallback(&RecordUploadError, false);
    }
    void TearDown() override
    {
        SetLogCallback(nullptr, false);
        // The master texture limit is set through a static function and outlives the texture, so
        // without this reset it would shrink uploads in later tests.
        Texture::ResetQualityState();
    }
    TextureRecordingGfxDevice m_Device;
};

struct UploadTableCase
{
    const char* name;
    // 0 for none, 1 for restricted and 2 for full support of sizes that are not powers of two.
    int npotSupport;
    int width, height, format;
    bool mips;
    int usageMode;
    // the main upload
    int mainWidth, mainHeight, mainFormat, mainMips;
    // the unscaled (padded) upload; 0: none
    int paddedWidth, paddedHeight, paddedFormat;
    int wrapMode;
    // One over the uploaded size, not the source size: a 100-wide texture scaled to 128 gives 1 /
    // 128.
    float texelX, texelY;
};

class Texture2DUploadTableTest : public Texture2DUploadTest, public testing::WithParamInterface<UploadTableCase>
{
};

TEST_P(Texture2DUploadTableTest, UploadsWhatTheDeviceCanTake)
{
    const UploadTableCase& c = GetParam();
    // The caps have to be in place before the upload, since they decide which path it takes.
    ScriptedGraphicsCaps caps(c.npotSupport, 4096);
    UploadTexture texture;
    ASSERT_TRUE(texture.Create(c.width, c.height, c.format, c.mips));
    texture->SetUsageMode(c.usageMode);
    const SharedTextureData* data = texture->GetTextureData();
    const std::vector<uint8_t> cpu(data->GetData(), data->GetData() + data->GetImageSize());
    // Anything recorded while the texture was created is dropped, so index 0 is the main upload
    // and index 1 the padded one.
    m_Device.m_Uploads.clear();
    m_Device.m_Params.clear();
    texture->UploadTexture(false);

    ASSERT_EQ(m_Device.m_Uploads.size(), c.paddedWidth ? 2u : 1u);
    const RecordedUpload& main = m_Device.m_Uploads[0];
    EXPECT_EQ(main.texture, texture->GetTextureID());
    EXPECT_EQ(main.width, c.mainWidth);
    EXPECT_EQ(main.height, c.mainHeight);
    EXPECT_EQ(main.format, c.mainFormat);
    EXPECT_EQ(main.mipCount, c.mainMips);
    EXPECT_EQ(main.usage, c.usageMode);
    // The GL width follows the padded copy when there is one. In usage mode 6 the padded image is
    // itself the main upload, so the main width applies.
    EXPECT_EQ(texture->GetGLWidth(), c.usageMode == 6 ? c.mainWidth : (c.paddedWidth ? c.paddedWidth : c.mainWidth));
    EXPECT_FLOAT_EQ(texture->GetTexelSizeX(), c.texelX);
    EXPECT_FLOAT_EQ(texture->GetTexelSizeY(), c.texelY);
    if (c.mainWidth == c.width && c.mainHeight == c.height && c.mainFormat == c.format)
    {
        EXPECT_EQ(main.data, cpu) << "the CPU data goes as it is";
    }
    if (c.paddedWidth)
    {
        const RecordedUpload& padded = m_Device.m_Uploads[1];
        EXPECT_EQ(padded.texture, texture->GetUnscaledTextureID());
        EXPECT_NE(padded.texture, texture->GetTextureID());
        EXPECT_EQ(padded.width, c.paddedWidth);
        EXPECT_EQ(padded.height, c.paddedHeight);
        EXPECT_EQ(padded.format, c.paddedFormat);
        EXPECT_EQ(padded.flags & 16u, 0u) << "only the main texture says it keeps its CPU data";
        if (IsCompressedTextureFormat(c.paddedFormat))
        {
            for (size_t i = 0; i < size_t(ComputeTextureImageSize(c.paddedWidth, c.paddedHeight, c.paddedFormat)); ++i)
                ASSERT_EQ(padded.data[i], 0) << "zero blocks at " << i;
        }
        else
        {
            // Level 0 holds the data at the origin, the last column and row repeated.
            const size_t bpp = size_t(TextureFormatBytesPerPixel(c.format));
            // Rows are tightly packed: 100 RGBA32 texels take 400 bytes in the source, against 512
            // in a padded row of 128.
            const size_t sourceRow = size_t(c.width) * bpp, row = size_t(c.paddedWidth) * bpp;
            for (int y = 0; y < c.paddedHeight; ++y)
                for (int x = 0; x < c.paddedWidth; ++x)
                {
                    // Coordinates past the source clamp to its edge. With 100x60 padded to 128x64,
                    // x = 120 reads column 99 and y = 63 reads row 59.
                    const size_t from = size_t(std::min(y, c.height - 1)) * sourceRow + size_t(std::min(x, c.width - 1)) * bpp;
                    ASSERT_EQ(std::memcmp(&padded.data[size_t(y) * row + size_t(x) * bpp], &cpu[from], bpp), 0)
                        << x << ", " << y;
                }
        }
    }
    ASSERT_FALSE(m_Device.m_Params.empty());
    EXPECT_EQ(m_Device.m_Params[0].wrap, c.wrapMode);
    EXPECT_EQ(texture->GetSettings().m_WrapMode, c.wrapMode);
    // The device let go of everything it was handed: only the texture's own reference is left.
    EXPECT_EQ(texture->GetTextureData()->GetRefCount(), 1);
    EXPECT_TRUE(UploadErrors().empty());
}

// 100x60 goes up to 128x64, whose longer edge gives 8 levels (128 down to 1). Restricted support
// leaves the size alone when there are no mips and changes the wrap mode to 1. The 6x6 ETC2
// texture is scaled even with full NPOT support: its main copy is decoded to RGBA32 at 8x8, and
// the padded copy stays compressed.
INSTANTIATE_TEST_SUITE_P(
    Cases, Texture2DUploadTableTest,
    testing::Values(
        UploadTableCase{"FullNPOTKeepsItsSize", 2, 100, 60, kTexFormatRGBA32, false, 0, 100, 60, kTexFormatRGBA32, 1, 0, 0, 0,
                        0, 1.0f / 100, 1.0f / 60},
        UploadTableCase{"RestrictedNPOTWithoutMipsClamps", 1, 100, 60, kTexFormatRGBA32, false, 0, 100, 60,
                        kTexFormatRGBA32, 1, 0, 0, 0, 1, 1.0f / 100, 1.0f / 60},
        UploadTableCase{"RestrictedNPOTWithMipsScalesAndPads", 1, 100, 60, kTexFormatRGBA32, true, 0, 128, 64,
                        kTexFormatRGBA32, 8, 128, 64, kTexFormatRGBA32, 0, 1.0f / 128, 1.0f / 64},
        UploadTableCase{"RGB24RampWithoutNPOT", 0, 100, 60, kTexFormatRGB24, false, 0, 128, 64, kTexFormatRGB24, 1, 128, 64,
                        kTexFormatRGB24, 0, 1.0f / 128, 1.0f / 64},
        UploadTableCase{"Etc6x6DecodesToRGBA32", 2, 6, 6, kTexFormatETC2_RGB, false, 0, 8, 8, kTexFormatRGBA32, 1, 8, 8,
                        kTexFormatETC2_RGB, 0, 1.0f / 8, 1.0f / 8},
        UploadTableCase{"UsageMode6UploadsThePaddedCopy", 1, 100, 60, kTexFormatRGBA32, true, 6, 128, 64,
                        kTexFormatRGBA32, 8, 0, 0, 0, 0, 1.0f / 128, 1.0f / 64}),
    [](const testing::TestParamInfo<UploadTableCase>& info) { return std::string(info.param.name); });

TEST_F(Texture2DUploadTest, TheDecodedEtcCopyHoldsTheBlocksColours)
{
    ScriptedGraphicsCaps caps(2, 4096);
    UploadTexture texture;
    ASSERT_TRUE(texture.Create(6, 6, kTexFormatETC2_RGB, false));
    texture->UploadTexture(false);
    ASSERT_EQ(m_Device.m_Uploads.size(), 2u);
    // A zero block: base 0, table 0, index 0 adds 2 to every channel; opaque.
    const std::vector<uint8_t>& pixels = m_Device.m_Uploads[0].data;
    ASSERT_EQ(pixels.size(), 8u * 8u * 4u);
    // The colour is uniform, so scaling from 6x6 to 8x8 cannot change it. Steps of 4 visit the red
    // byte at i and alpha at i + 3.
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        ASSERT_EQ(pixels[i], 2) << i;
        ASSERT_EQ(pixels[i + 3], 255) << i;
    }
}

TEST_F(Texture2DUploadTest, AFormatThatCannotBeDecodedIsReported)
{
    // DXT and ETC1 have no software decoder: the scaled copy is reported and the upload goes on.
    for (int format : {int(kTexFormatDXT1), int(kTexFormatETC_RGB4)})
    {
        ScriptedGraphicsCaps caps(2, 4096);
        UploadTexture texture;
        ASSERT_TRUE(texture.Create(6, 6, format, false));
        m_Device.m_Uploads.clear();
        UploadErrors().clear();
        texture->UploadTexture(false);
        // Comparing the whole list also shows that the failure is reported once. The quotes are
        // empty because the texture was given no name.
        EXPECT_EQ(UploadErrors(), std::vector<std::string>{"Texture '' could not be decoded for upload (format " +
                                                           std::to_string(format) + ")"});
        ASSERT_EQ(m_Device.m_Uploads.size(), 2u) << "the upload still goes on with the fill, format " << format;
        // The sizes and formats stay those of a decoded upload: an 8 x 8 RGBA32 main copy (the
        // fill) and the padded copy in the source format.
        EXPECT_EQ(m_Device.m_Uploads[0].width, 8) << format;
        EXPECT_EQ(m_Device.m_Uploads[0].height, 8) << format;
        EXPECT_EQ(m_Device.m_Uploads[0].format, int(kTexFormatRGBA32)) << format;
        EXPECT_EQ(m_Device.m_Uploads[1].width, 8) << format;
        EXPECT_EQ(m_Device.m_Uploads[1].format, format);
    }
}

struct LimitCase
{
    const char* name;
    int masterLimit, maxTextureSize;
    int width, height;
    bool mips;
    int uploadWidth, uploadHeight, uploadMips, uploadFormat;
};

class Texture2DLimitTest : public Texture2DUploadTest, public testing::WithParamInterface<LimitCase>
{
};

TEST_P(Texture2DLimitTest, StepsOverTopLevels)
{
    const LimitCase& c = GetParam();
    ScriptedGraphicsCaps caps(2, c.maxTextureSize);
    // Set before the upload, which uses it to choose the first level.
    Texture::SetMasterTextureLimit(c.masterLimit, false);
    UploadTexture texture;
    ASSERT_TRUE(texture->InitTexture(c.width, c.height, kTexFormatRGBA32, c.mips ? kTextureCreateMipMaps : 0, 1, 0));
    texture->UploadTexture(false);
    ASSERT_EQ(m_Device.m_Uploads.size(), 1u);
    const RecordedUpload& upload = m_Device.m_Uploads[0];
    EXPECT_EQ(upload.width, c.uploadWidth);
    EXPECT_EQ(upload.height, c.uploadHeight);
    EXPECT_EQ(upload.mipCount, c.uploadMips);
    EXPECT_EQ(upload.format, c.uploadFormat);
    // When no level fits the device, a single ARGB32 texel with fixed bytes goes up in place of
    // the image, so it is compared exactly. Otherwise the length is checked: from 128x128 down to
    // 1x1 there are 21845 texels, or 87380 bytes.
    if (c.uploadFormat == kTexFormatARGB32)
    {
        EXPECT_EQ(upload.data, (std::vector<uint8_t>{255, 128, 128, 255}));
    }
    else
        EXPECT_EQ(int64_t(upload.data.size()), ComputeTextureImageSizeWithMips(c.uploadWidth, c.uploadHeight, kTexFormatRGBA32))
            << "the data from the first level kept to the end of the image";
}

// A limit of 1 halves 256 to 128, leaving 8 levels. For 16x8 the same step would give an edge of
// 4, below 8, so all 5 levels stay. A 4096 texture on a 2048 device drops its top level if it has
// mips, leaving 12, and without them has no smaller level to use.
INSTANTIATE_TEST_SUITE_P(
    Cases, Texture2DLimitTest,
    testing::Values(LimitCase{"MasterLimitHalves", 1, 4096, 256, 256, true, 128, 128, 8, kTexFormatRGBA32},
                    LimitCase{"MasterLimitNeverGoesBelow8", 1, 4096, 16, 8, true, 16, 8, 5, kTexFormatRGBA32},
                    LimitCase{"TooLargeWithoutMipsIsOneTexel", 0, 2048, 4096, 4096, false, 1, 1, 1, kTexFormatARGB32},
                    LimitCase{"TooLargeWithMipsSkipsALevel", 0, 2048, 4096, 4096, true, 2048, 2048, 12, kTexFormatRGBA32}),
    [](const testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

// The flag of value 2 is set on a texture's first upload and when UploadTexture is passed true, so
// the second plain upload shows 1 and the third 3 again. The flag of value 16 appears while the
// texture is readable, and 4 comes with kTextureCreateUploadFlag.
TEST_F(Texture2DUploadTest, UploadFlags)
{
    ScriptedGraphicsCaps caps(2, 4096);
    UploadTexture readable;
    ASSERT_TRUE(readable.Create(4, 4, kTexFormatRGBA32, false));
    readable->UploadTexture(false);
    readable->UploadTexture(false);
    readable->UploadTexture(true);
    UploadTexture flagged;
    ASSERT_TRUE(flagged.Create(4, 4, kTexFormatRGBA32, false, kTextureCreateUploadFlag));
    // Has to come before the upload, because that is when a texture that is not readable gives up
    // its CPU data.
    flagged->SetIsReadable(false);
    flagged->UploadTexture(false);
    ASSERT_EQ(m_Device.m_Uploads.size(), 4u);
    EXPECT_EQ(m_Device.m_Uploads[0].flags, 3u | 16u);
    EXPECT_EQ(m_Device.m_Uploads[1].flags, 1u | 16u);
    EXPECT_EQ(m_Device.m_Uploads[2].flags, 3u | 16u);
    EXPECT_EQ(m_Device.m_Uploads[3].flags, 3u | 4u);
    // Not readable: the CPU data went with the upload, and the texture got its name.
    EXPECT_EQ(flagged->GetTextureData(), nullptr);
    EXPECT_EQ(m_Device.m_Named.back(), flagged->GetTextureID());
}

TEST_F(Texture2DUploadTest, TheDeviceReleasesWhatItWasHandedWithItsLabel)
{
    ScriptedGraphicsCaps caps(1, 4096);
    UploadTexture texture;
    ASSERT_TRUE(texture.Create(100, 60, kTexFormatRGBA32, true));
    texture->UploadTexture(false);
    EXPECT_EQ(m_Device.m_Releases, 2) << "the scaled and the padded copy";
    // The texture's own record was not among those released: it keeps one reference and its label.
    EXPECT_EQ(texture->GetTextureData()->GetRefCount(), 1);
    EXPECT_EQ(texture->GetTextureData()->GetLabel(), kMemTexture);
}

TEST_F(Texture2DUploadTest, UnloadAndReload)
{
    ScriptedGraphicsCaps caps(1, 4096);
    UploadTexture texture;
    ASSERT_TRUE(texture.Create(100, 60, kTexFormatRGBA32, true));
    texture->UploadTexture(false);
    // Saved before the unload, in the order in which the device should be asked to delete them:
    // main, then unscaled.
    const std::vector<TextureID> both{texture->GetTextureID(), texture->GetUnscaledTextureID()};
    texture->UnloadFromGfxDevice(false);
    EXPECT_EQ(m_Device.m_Deleted, both);
    EXPECT_FALSE(texture->IsUploaded());
    m_Device.m_Uploads.clear();
    texture->UploadToGfxDevice();
    ASSERT_EQ(m_Device.m_Uploads.size(), 2u);
    // The flag of value 2 is back, so an upload after an unload counts as a first one.
    EXPECT_EQ(m_Device.m_Uploads[0].flags, 3u | 16u);

    // An unreloadable texture is unloaded only by force and never reloaded.
    texture->Apply(false, true);
    m_Device.m_Deleted.clear();
    m_Device.m_Uploads.clear();
    texture->UnloadFromGfxDevice(false);
    EXPECT_TRUE(m_Device.m_Deleted.empty());
    texture->UnloadFromGfxDevice(true);
    EXPECT_EQ(m_Device.m_Deleted.size(), 2u);
    texture->UploadToGfxDevice();
    EXPECT_TRUE(m_Device.m_Uploads.empty());
}
} // namespace
