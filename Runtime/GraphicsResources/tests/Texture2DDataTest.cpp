// Texture2D's CPU data as others hold it: the device's reference outliving the texture's, and the
// atlas packer working on real textures (pixels copied in, compressed and unreadable sources
// decoded, the sources' sharers untouched, the atlas uploaded).
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/SharedTextureData.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/GraphicsResources/TextureAtlas.h"
#include "Runtime/GraphicsResources/tests/TextureTestSupport.h"
#include "Runtime/ObjectModel/Memory/MemoryLabels.h"
#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// The tests check the bytes behind Texture2D, both in the texture's own data and in what the
// recording device was given. NewTexture sets every byte of a texture to one value and lists it
// for TearDown to destroy, so a pixel's origin can be told from its value. Error messages arrive
// through a log callback in this shared list, which SetUp clears before it installs the callback.
std::vector<std::string>& TextureDataErrors()
{
    static std::vector<std::string> errors;
    return errors;
}

// Keeps errors only, so a warning or plain message doesn't upset the check for an empty list.
void RecordTextureDataError(const std::string& message, const std::string&, int logType)
{
    if (logType == kLogTypeError)
        TextureDataErrors().push_back(message);
}

class Texture2DDataTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTextureTestClasses();
        ResetGraphicsCaps();
        GetGraphicsCaps().maxTextureSize = 4096;
        TextureDataErrors().clear();
        SetLogCallback(&RecordTextureDataError, false);
    }
    void TearDown() override
    {
        // The textures are destroyed before the callback is removed and while the device member
        // still exists.
        for (Texture2D* texture : m_Textures)
            DestroySingleObject(texture);
        SetLogCallback(nullptr, false);
        ResetGraphicsCaps();
    }
    Texture2D* NewTexture(int width, int height, int format, uint8_t fill)
    {
        auto* texture = static_cast<Texture2D*>(ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        m_Textures.push_back(texture);
        EXPECT_TRUE(texture->InitTexture(width, height, format, 0, 1, 0));
        // The fill works on raw bytes over the whole image size, so for a compressed format it
        // sets block data, not pixel colours. The check covers a texture left without CPU data.
        if (texture->GetTextureData() != nullptr)
            std::fill(texture->GetTextureData()->GetData(),
                      texture->GetTextureData()->GetData() + texture->GetTextureData()->GetImageSize(), fill);
        return texture;
    }
    // Holds only for formats of four bytes per pixel with rows packed tightly. In an 8 pixel wide
    // image, pixel (7, 7) starts at byte (7 * 8 + 7) * 4 = 252.
    static const uint8_t* Texel(Texture2D& texture, int x, int y)
    {
        const SharedTextureData& data = *texture.GetTextureData();
        return data.GetData() + (size_t(y) * size_t(data.GetWidth()) + size_t(x)) * 4;
    }
    TextureRecordingGfxDevice m_Device;
    std::vector<Texture2D*> m_Textures;
};

TEST_F(Texture2DDataTest, TheDevicesReferenceOutlivesTheTexture)
{
    Texture2D* texture = NewTexture(4, 4, kTexFormatRGBA32, 77);
    SharedTextureData* held = texture->GetTextureData();
    held->AddRef(); // as the render thread does for an upload it was handed
    // Takes the texture off the fixture's list, or TearDown would destroy it a second time.
    m_Textures.clear();
    DestroySingleObject(texture);
    // The texture's own reference is gone and only the one added above is left.
    EXPECT_EQ(held->GetRefCount(), 1);
    // 4 * 4 pixels of 4 bytes make 64 bytes, so this is the last one.
    EXPECT_EQ(held->GetData()[63], 77);
    // Drops the last reference; held must not be used after this.
    held->Release(held->GetLabel());
}

TEST_F(Texture2DDataTest, PackerCopiesRealTexturesAndUploadsTheAtlas)
{
    Texture2D* red = NewTexture(8, 8, kTexFormatRGBA32, 200);
    Texture2D* green = NewTexture(8, 8, kTexFormatRGBA32, 50);
    Texture2D* sharer = NewTexture(1, 1, kTexFormatRGBA32, 0);
    // The sharer gives up its 1x1 image for the data of red, which now has two users while the
    // packer reads it.
    sharer->ShareTextureDataFrom(*red);
    Texture2D* atlas = NewTexture(1, 1, kTexFormatRGBA32, 0);
    AtlasTexture* sources[] = {red, green};
    Rectf rects[2];
    // Whatever is recorded from here on comes from the packing, not from setting up the textures.
    m_Device.m_Uploads.clear();
    ASSERT_TRUE(PackTextureAtlas(*atlas, 64, 2, sources, rects, 0, true, false));
    EXPECT_TRUE(TextureDataErrors().empty());
    ASSERT_EQ(atlas->GetTextureFormat(), kTexFormatARGB32);
    // Two 8x8 sources side by side, with no gap, give 16x8.
    EXPECT_EQ(atlas->GetDataWidth(), 16);
    EXPECT_EQ(atlas->GetDataHeight(), 8);
    // Each source lands where its rectangle says.
    for (int i = 0; i < 2; ++i)
    {
        // The rectangles are fractions of the atlas, so they are scaled by its size: an x of 0.5
        // becomes pixel 8. The test doesn't assume which source is placed first.
        const int x = int(rects[i].x * 16.0f), y = int(rects[i].y * 8.0f);
        // Byte 0 is alpha in ARGB32, so byte 1 is the first colour byte.
        EXPECT_EQ(Texel(*atlas, x, y)[1], i == 0 ? 200 : 50) << i;
    }
    EXPECT_EQ(Texel(*sharer, 7, 7)[0], 200); // a sharer of a source keeps its pixels
    ASSERT_FALSE(m_Device.m_Uploads.empty());
    EXPECT_EQ(m_Device.m_Uploads.back().texture, atlas->GetTextureID());
    EXPECT_TRUE(atlas->IsReadable());
}

TEST_F(Texture2DDataTest, CompressedAndUnreadableSourcesAreDecodedIntoTheAtlas)
{
    Texture2D* compressed = NewTexture(8, 8, kTexFormatETC2_RGB, 0); // zero blocks: (2, 2, 2), opaque
    Texture2D* hidden = NewTexture(8, 8, kTexFormatRGBA32, 90);
    // Done after the fill, so the pixels are in place before the texture stops being readable.
    hidden->SetIsReadable(false);
    Texture2D* atlas = NewTexture(1, 1, kTexFormatRGBA32, 0);
    AtlasTexture* sources[] = {compressed, hidden};
    Rectf rects[2];
    // The last argument is true here and false in the test above, and the atlas's readability
    // follows it.
    ASSERT_TRUE(PackTextureAtlas(*atlas, 64, 2, sources, rects, 0, true, true));
    EXPECT_FALSE(atlas->IsReadable());
    // Unreadable: uploaded without keeping its CPU data.
    EXPECT_EQ(atlas->GetTextureData(), nullptr);
    // The atlas keeps no CPU data, so the recorded upload is the one place where its pixels can be
    // checked.
    const RecordedUpload& upload = m_Device.m_Uploads.back();
    // The index below uses a row length of 16, so a different width has to stop the test here.
    ASSERT_EQ(upload.width, 16);
    for (int i = 0; i < 2; ++i)
    {
        const int x = int(rects[i].x * 16.0f), y = int(rects[i].y * 8.0f);
        const uint8_t* texel = upload.data.data() + (size_t(y) * 16 + size_t(x)) * 4;
        // ARGB32: alpha first.
        EXPECT_EQ(texel[0], i == 0 ? 255 : 90) << i;
        EXPECT_EQ(texel[1], i == 0 ? 2 : 90) << i;
    }
}
} // namespace
