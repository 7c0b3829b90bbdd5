// Texture2D: creation limits and refusals (old data kept), the 205 fill and spare bytes, copy on
// write between sharers, resizing, mip rebuilding, applying and uploading.
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/SharedTextureData.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/GraphicsResources/tests/TextureTestSupport.h"
#include "Runtime/ObjectModel/Memory/MemoryLabels.h"
#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Shared by the callback and the tests of this file. It keeps its content between tests until
// SetUp clears it.
std::vector<std::string>& Texture2DErrors()
{
    static std::vector<std::string> errors;
    return errors;
}

// Other log types are ignored, so the tests can compare the complete list.
void RecordTexture2DError(const std::string& message, const std::string&, int logType)
{
    if (logType == kLogTypeError)
        Texture2DErrors().push_back(message);
}

// Owns one texture for the length of a scope, so it is destroyed even when an ASSERT leaves the
// test early. Copying is off because two holders would destroy the same object twice.
class Texture2DHolder
{
public:
    Texture2DHolder()
    {
        EnsureTextureTestClasses();
        m_Texture = static_cast<Texture2D*>(ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Texture->Reset();
    }
    ~Texture2DHolder() { DestroySingleObject(m_Texture); }
    Texture2DHolder(const Texture2DHolder&) = delete;
    Texture2DHolder& operator=(const Texture2DHolder&) = delete;
    Texture2D* operator->() const { return m_Texture; }

private:
    Texture2D* m_Texture;
};

// Holders are locals of the test body, so their textures are gone before TearDown removes the
// callback and before the device is destroyed.
class Texture2DTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Texture2DErrors().clear();
        SetLogCallback(&RecordTexture2DError, false);
    }
    void TearDown() override { SetLogCallback(nullptr, false); }
    TextureRecordingGfxDevice m_Device;
};

// The outcome and the message are separate fields because a refusal can be silent, as the overflow
// case shows.
struct CreationCase
{
    const char* name;
    int width, height, format;
    bool succeeds;
    const char* error; // null: no report
};

// Adds the parameter to the existing fixture, so these cases share its SetUp, TearDown and device.
class Texture2DCreationTest : public Texture2DTest, public testing::WithParamInterface<CreationCase>
{
};

TEST_P(Texture2DCreationTest, InitTextureChecksSizeAndFormat)
{
    const CreationCase& c = GetParam();
    Texture2DHolder texture;
    // A valid texture comes first, so that a refusal has data and a size to keep.
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGB24, 0, 1, 0));
    SharedTextureData* before = texture->GetTextureData();
    // No fill, because the largest accepted case holds 16384 * 16384 * 4 bytes, a full gibibyte
    // that would otherwise be written.
    EXPECT_EQ(texture->InitTexture(c.width, c.height, c.format, kTextureCreateNoFill, 1, 0), c.succeeds);
    if (c.succeeds)
    {
        EXPECT_EQ(texture->GetDataWidth(), c.width);
        EXPECT_EQ(texture->GetDimension(), int(kTexDim2D));
    }
    else
    {
        // A refusal keeps the previous data and size.
        EXPECT_EQ(texture->GetTextureData(), before);
        EXPECT_EQ(texture->GetDataWidth(), 4);
    }
    if (c.error)
        EXPECT_EQ(Texture2DErrors(), std::vector<std::string>{c.error});
    else
        EXPECT_TRUE(Texture2DErrors().empty());
}

// The side limit is tested from both sides, 16384 accepted and 16385 refused, and a size of zero
// is valid. In the last case the sides are within the limit but the bytes are 2^14 * 2^14 * 2^4 =
// 2^32, one more than 32 bits can hold.
INSTANTIATE_TEST_SUITE_P(
    Cases, Texture2DCreationTest,
    testing::Values(CreationCase{"LargestRGBA32", 16384, 16384, kTexFormatRGBA32, true, nullptr},
                    CreationCase{"ZeroSize", 0, 0, kTexFormatRGBA32, true, nullptr},
                    CreationCase{"WidthTooBig", 16385, 4, kTexFormatRGBA32, false, "Texture has out of range width / height"},
                    CreationCase{"NegativeWidth", -1, 4, kTexFormatRGBA32, false, "Texture has out of range width / height"},
                    CreationCase{"NegativeHeight", 4, -1, kTexFormatRGBA32, false, "Texture has out of range width / height"},
                    CreationCase{"Format23", 4, 4, 23, false, "TextureFormat is invalid!"},
                    CreationCase{"Format37", 4, 4, 37, false, "TextureFormat is invalid!"},
                    // 16384 x 16384 x 16 bytes does not fit 32 bits: refused without a report.
                    CreationCase{"FloatOverflow", 16384, 16384, kTexFormatARGBFloat, false, nullptr}),
    [](const testing::TestParamInfo<CreationCase>& info) { return std::string(info.param.name); });

TEST_F(Texture2DTest, NewTextureIsFilledWith205PlusSpareBytes)
{
    Texture2DHolder texture;
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, 0));
    const SharedTextureData* data = texture->GetTextureData();
    // 2 * 2 * 4 = 16 bytes of texels and 4 spare bytes behind them. GetImageSize leaves the spare
    // ones out, so loops over the texels should use that and not GetDataSize.
    ASSERT_EQ(data->GetDataSize(), 20u);
    EXPECT_EQ(data->GetImageSize(), 16);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(data->GetData()[i], 205) << i;
    EXPECT_EQ(data->GetLabel(), kMemTexture);
    EXPECT_FLOAT_EQ(texture->GetTexelSizeX(), 0.5f);
}

TEST_F(Texture2DTest, SharersDoNotSeeEachOthersWrites)
{
    Texture2DHolder first, second;
    ASSERT_TRUE(first->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, 0));
    second->ShareTextureDataFrom(*first.operator->());
    ASSERT_EQ(first->GetTextureData(), second->GetTextureData());
    ImageReference pixels;
    // Asking for a writable image is what separates the sharers, before any byte changes. The
    // pointer has to come from this call: writing through the shared data would change both
    // textures.
    ASSERT_TRUE(second->GetWritableImageReference(&pixels, 0, 0));
    pixels.GetImageData()[0] = 7;
    EXPECT_NE(first->GetTextureData(), second->GetTextureData());
    EXPECT_EQ(first->GetTextureData()->GetData()[0], 205);
    EXPECT_EQ(second->GetTextureData()->GetData()[0], 7);
}

// A compressed texture may be resized into an uncompressed format, but not the other way round.
// The last two calls are the same and differ in their message, so readability is checked before
// the format.
TEST_F(Texture2DTest, ResizeRules)
{
    Texture2DHolder texture;
    ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatDXT1, 0, 1, 0));
    EXPECT_TRUE(texture->Resize(16, 8, kTexFormatRGBA32, false));
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGBA32);
    EXPECT_FALSE(texture->Resize(16, 8, kTexFormatDXT5, false));
    texture->SetIsReadable(false);
    EXPECT_FALSE(texture->Resize(16, 8, kTexFormatDXT5, false));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(Texture2DErrors(), (std::vector<std::string>{"Can't resize to a compressed texture format", "Texture is not readable."}));
}

TEST_F(Texture2DTest, ApplyRebuildsMipsOnlyForUncompressedData)
{
    Texture2DHolder compressed;
    ASSERT_TRUE(compressed->InitTexture(8, 8, kTexFormatETC_RGB4, kTextureCreateMipMaps, 1, 0));
    // Apply skips the rebuild for compressed data without a word, while the direct call to
    // RebuildMipMap below reports it.
    compressed->Apply(true, false);
    EXPECT_TRUE(Texture2DErrors().empty());
    compressed->RebuildMipMap();
    EXPECT_EQ(Texture2DErrors(), std::vector<std::string>{"Rebuilding mipmaps of compressed textures is not supported"});

    Texture2DHolder plain;
    ASSERT_TRUE(plain->InitTexture(2, 2, kTexFormatRGBA32, kTextureCreateMipMaps, 1, 0));
    ImageReference top;
    ASSERT_TRUE(plain->GetWritableImageReference(&top, 0, 0));
    for (int i = 0; i < 16; ++i)
        top.GetImageData()[i] = 10;
    // Removes the upload made by the compressed texture's Apply, so the count below belongs to
    // this one.
    m_Device.m_Uploads.clear();
    plain->Apply(true, false);
    ASSERT_EQ(m_Device.m_Uploads.size(), 1u);
    EXPECT_EQ(m_Device.m_Uploads[0].mipCount, 2);
    // Level 0 takes bytes 0 to 15, so byte 16 is the first of the 1 x 1 level. Averaging four
    // texels of 10 gives 10; without a rebuild it would still be the fill of 205.
    EXPECT_EQ(m_Device.m_Uploads[0].data[16], 10); // the rebuilt 1x1 level
}

TEST_F(Texture2DTest, ApplyNoLongerReadableDropsTheCpuData)
{
    Texture2DHolder texture;
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
    // The second argument gives up readability: the pixels go to the device first and the CPU copy
    // is released afterwards.
    texture->Apply(false, true);
    EXPECT_TRUE(texture->IsUploaded());
    EXPECT_TRUE(texture->IsUnreloadable());
    EXPECT_EQ(texture->GetTextureData(), nullptr);
    ImageReference out;
    EXPECT_FALSE(texture->ExtractImage(&out, 0));
    EXPECT_EQ(Texture2DErrors(), std::vector<std::string>{"Texture is not accessible."});
    // Nothing is left to send, so a further upload is reported. The last message is the one
    // checked, since the failed ExtractImage has already logged its own.
    texture->UploadTexture(false);
    EXPECT_EQ(Texture2DErrors().back(), "No texture data available to upload");
}

TEST_F(Texture2DTest, ExtractImageDecodesCompressedData)
{
    Texture2DHolder texture;
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatETC2_RGB, kTextureCreateNoFill, 1, 0));
    // A 4 x 4 ETC2 RGB level is a single block of 8 bytes. They are written here because the
    // texture was created without a fill.
    std::fill(texture->GetTextureData()->GetData(), texture->GetTextureData()->GetData() + 8, uint8_t(0));
    Image out(4, 4, kTexFormatRGBA32);
    ASSERT_TRUE(texture->ExtractImage(&out, 0));
    // Byte 3 is the alpha of the first texel. The source format stores no alpha, so the decoded
    // texel has to be opaque.
    EXPECT_EQ(out.GetImageData()[3], 255);
}
} // namespace
