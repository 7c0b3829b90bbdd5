// Cubemap: square power-of-two faces, six 205-filled images, the upload that stops without six
// faces, clamp after upload, and mip rebuilding refusals.
#include "Runtime/GraphicsResources/Cubemap.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/SharedTextureData.h"
#include "Runtime/GraphicsResources/tests/TextureTestSupport.h"
#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Shared between the log callback, which is a plain function, and the tests. It is emptied in
// SetUp because it lives as long as the process.
std::vector<std::string>& CubemapErrors()
{
    static std::vector<std::string> errors;
    return errors;
}

// Keeps errors only, so warnings and other messages cannot upset the exact lists that the tests
// compare.
void RecordCubemapError(const std::string& message, const std::string&, int logType)
{
    if (logType == kLogTypeError)
        CubemapErrors().push_back(message);
}

// Every test starts with a reset cube that has no faces yet. The device is a member, so it exists
// before SetUp and is destroyed after TearDown, when the cube is already gone.
class CubemapTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTextureTestClasses();
        CubemapErrors().clear();
        SetLogCallback(&RecordCubemapError, false);
        m_Cube = static_cast<Cubemap*>(ProduceObject(Cubemap::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Cube->Reset();
    }
    void TearDown() override
    {
        DestroySingleObject(m_Cube);
        SetLogCallback(nullptr, false);
    }
    TextureRecordingGfxDevice m_Device;
    Cubemap* m_Cube = nullptr;
};

TEST_F(CubemapTest, FacesMustBeSquarePowersOfTwo)
{
    // 64 x 32 fails on its shape. 48 x 48 is square and so gets as far as the power-of-two check.
    // Each call logs one message, and neither leaves any data behind.
    EXPECT_FALSE(m_Cube->InitTexture(64, 32, kTexFormatRGBA32, 0, 1, 0));
    EXPECT_FALSE(m_Cube->InitTexture(48, 48, kTexFormatRGBA32, 0, 1, 0));
    EXPECT_EQ(CubemapErrors(), (std::vector<std::string>{"Cubemap faces must be square", "Texture has non-power of two size"}));
    EXPECT_EQ(m_Cube->GetTextureData(), nullptr);
}

TEST_F(CubemapTest, NewCubeHoldsSixFilledFaces)
{
    ASSERT_TRUE(m_Cube->InitTexture(16, 16, kTexFormatRGB24, 0, 1, 0));
    const SharedTextureData* data = m_Cube->GetTextureData();
    EXPECT_EQ(data->GetImageCount(), 6);
    // A face takes 16 * 16 * 3 = 768 bytes, so six take 4608, and the buffer is 3 bytes longer,
    // 4611. The loop below checks the fill of the faces only.
    ASSERT_EQ(data->GetDataSize(), 6u * 768u + 3u);
    for (size_t i = 0; i < 6 * 768; ++i)
        ASSERT_EQ(data->GetData()[i], 205) << i;
    EXPECT_EQ(m_Cube->GetDimension(), int(kTexDimCUBE));
}

TEST_F(CubemapTest, UploadClampsAndSendsAllFaces)
{
    ASSERT_TRUE(m_Cube->InitTexture(16, 16, kTexFormatRGBA32, 0, 1, 0));
    m_Cube->UploadTexture(false);
    ASSERT_EQ(m_Device.m_CubeUploads.size(), 1u);
    // RGBA32 needs 16 * 16 * 4 = 1024 bytes a face, and the six faces go to the device in a single
    // upload.
    EXPECT_EQ(m_Device.m_CubeUploads[0].data.size(), 6u * 1024u);
    EXPECT_EQ(m_Device.m_CubeUploads[0].width, 16);
    EXPECT_EQ(m_Device.m_CubeUploads[0].flags, 3u);
    EXPECT_EQ(m_Cube->GetSettings().m_WrapMode, 1);
    m_Cube->UploadTexture(false);
    // The first upload carried flags 3. Repeating it on the same cube drops the bit of value 2 and
    // keeps the bit of value 1.
    EXPECT_EQ(m_Device.m_CubeUploads.back().flags, 1u);
}

// The base class's InitTexture, called by its qualified name, makes one 16 x 16 image instead of
// six. Width and height agree, so only the image count can trigger the message.
TEST_F(CubemapTest, UploadWithoutSixFacesStopsAfterTheReport)
{
    // Six faces' worth would be read from a one-image buffer: the upload must not go on.
    ASSERT_TRUE(m_Cube->Texture2D::InitTexture(16, 16, kTexFormatRGBA32, 0, 1, 0));
    m_Cube->UploadTexture(false);
    EXPECT_TRUE(m_Device.m_CubeUploads.empty());
    EXPECT_EQ(CubemapErrors(), std::vector<std::string>{"GetGLWidth() != GetGLHeight() || GetImageCount() != 6"});
}

// Each setup breaks one rule only: first six compressed faces, then a single uncompressed image
// made through the base class in the same object. The messages therefore come one per call, in
// that order.
TEST_F(CubemapTest, RebuildMipMapRefusals)
{
    ASSERT_TRUE(m_Cube->InitTexture(8, 8, kTexFormatPVRTC_RGB4, kTextureCreateMipMaps, 1, 0));
    m_Cube->RebuildMipMap();
    ASSERT_TRUE(m_Cube->Texture2D::InitTexture(8, 8, kTexFormatRGBA32, kTextureCreateMipMaps, 1, 0));
    m_Cube->RebuildMipMap();
    EXPECT_EQ(CubemapErrors(), (std::vector<std::string>{"Rebuilding mipmaps of compressed textures is not supported",
                                                         "Cubemap must have 6 faces"}));
}
} // namespace
