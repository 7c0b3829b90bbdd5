// LowerResBlitTexture: a Texture answering the base's class ID, sized by its producer, whose ID
// comes from the device on first use and which never applies or uploads anything.
#include "Runtime/GraphicsResources/LowerResBlitTexture.h"
#include "Runtime/GraphicsResources/tests/TextureTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The blit texture is one shared object, so it is reset on both sides of each test; otherwise a
// size or ID would carry over to the next one.
class LowerResBlitTextureTest : public testing::Test
{
protected:
    void SetUp() override { ResetLowerResBlitTexture(); }
    void TearDown() override { ResetLowerResBlitTexture(); }
};

TEST_F(LowerResBlitTextureTest, IsATextureOfTheBaseClassSizedByItsProducer)
{
    // Declared outside the device's scope so that the last check can compare addresses after the
    // device is gone.
    LowerResBlitTexture* blit = nullptr;
    {
        TextureRecordingGfxDevice device;
        blit = &GetLowerResBlitTexture();
        Texture& texture = *blit;
        EXPECT_EQ(texture.GetClassID(), Texture::kClassID);
        EXPECT_EQ(texture.GetDimension(), int(kTexDim2D));
        blit->SetSize(320, 180);
        blit->SetTexelSize(1.0f / 320.0f, 1.0f / 180.0f);
        EXPECT_EQ(texture.GetDataWidth(), 320);
        EXPECT_EQ(texture.GetGLHeight(), 180);
        EXPECT_FALSE(texture.HasMipMap());
        EXPECT_EQ(texture.CountMipmaps(), 1);
        EXPECT_FLOAT_EQ(texture.GetTexelSizeX(), 1.0f / 320.0f);
        ImageReference out;
        EXPECT_FALSE(texture.ExtractImage(&out, 0));
        // The ID is fetched before the three calls below, so they have a real texture to act on
        // and the empty records mean they chose to do nothing.
        EXPECT_NE(blit->GetTextureID(), 0);
        texture.ApplySettings();
        texture.UnloadFromGfxDevice(true);
        texture.UploadToGfxDevice();
        EXPECT_TRUE(device.m_Params.empty());
        EXPECT_TRUE(device.m_Uploads.empty());
        EXPECT_TRUE(device.m_Deleted.empty());
    }
    EXPECT_EQ(&GetLowerResBlitTexture(), blit);
}

TEST_F(LowerResBlitTextureTest, WithoutADeviceTheIDIsAskedForAgainLater)
{
    // Kept because the test runs with no device at all for a while; it is put back at the end.
    GfxDevice* previous = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
    SetGfxDevice(nullptr);
    LowerResBlitTexture& blit = GetLowerResBlitTexture();
    EXPECT_EQ(blit.GetTextureID(), 0);
    {
        // The same object gets an ID now, so the earlier 0 was not stored as a final answer.
        TextureRecordingGfxDevice device;
        EXPECT_NE(blit.GetTextureID(), 0);
    }
    SetGfxDevice(previous);
}
} // namespace
