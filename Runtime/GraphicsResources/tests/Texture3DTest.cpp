// Texture3D: creation checks and sizes, the 205 fill, upload flags, and the serialized form whose
// stored data size must be what the stored sizes need.
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Texture3D.h"
#include "Runtime/GraphicsResources/tests/TextureTestSupport.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The list is a function-local static because the log callback is a plain function with no object
// to reach. SetUp empties it, so a test sees only its own errors.
std::vector<std::string>& VolumeErrors()
{
    static std::vector<std::string> errors;
    return errors;
}

void RecordVolumeError(const std::string& message, const std::string&, int logType)
{
    if (logType == kLogTypeError)
        VolumeErrors().push_back(message);
}

class Texture3DTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // MakeVolume produces its object by class ID, so the classes come first. The callback is
        // set before the volume is made, so errors from its creation are caught too.
        EnsureTextureTestClasses();
        VolumeErrors().clear();
        SetLogCallback(&RecordVolumeError, false);
        m_Volume = MakeVolume();
    }
    void TearDown() override
    {
        // TearDown runs before the fixture's members are destroyed, so m_Device still exists while
        // the volume goes.
        DestroySingleObject(m_Volume);
        SetLogCallback(nullptr, false);
    }
    static Texture3D* MakeVolume()
    {
        auto* volume = static_cast<Texture3D*>(ProduceObject(Texture3D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        volume->Reset();
        return volume;
    }
    static std::vector<uint8_t> Write(Texture3D& volume)
    {
        BlockMemoryCacheWriter writer(kMemSerialization);
        StreamWriteTransfer transfer(0);
        transfer.SetupWrite(writer);
        volume.TransferStreamWrite(transfer);
        transfer.CompleteWriting();
        std::vector<uint8_t> bytes(writer.FileLength());
        // The writer keeps its output in blocks: byte i lies in block i / kBlockSize at offset i %
        // kBlockSize.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = writer.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
        return bytes;
    }
    static void Read(Texture3D& volume, const std::vector<uint8_t>& bytes)
    {
        std::vector<uint8_t> copy(bytes);
        uint8_t* block = copy.data();
        // The bytes are presented as one block as long as the whole data, so a single block
        // pointer is enough. EndRead must report that length even for content the volume refuses,
        // as in the corrupt case below.
        MemoryCacherReadBlocks cacher(&block, bytes.size(), copy.size());
        StreamReadTransfer transfer(0);
        transfer.SetupRead(cacher, 0, bytes.size());
        volume.TransferStreamRead(transfer);
        EXPECT_EQ(transfer.EndRead(), bytes.size());
    }
    TextureRecordingGfxDevice m_Device;
    Texture3D* m_Volume = nullptr;
};

struct VolumeCase
{
    const char* name;
    int width, height, depth, format;
    const char* error;
};

class Texture3DRefusalTest : public Texture3DTest, public testing::WithParamInterface<VolumeCase>
{
};

TEST_P(Texture3DRefusalTest, RefusedAndOldDataKept)
{
    const VolumeCase& c = GetParam();
    // Gives the volume 2 x 2 x 2 x 4 = 32 bytes to lose. The refused call must leave both this
    // size and the width in place.
    ASSERT_TRUE(m_Volume->InitTexture(2, 2, 2, kTexFormatRGBA32, false));
    EXPECT_FALSE(m_Volume->InitTexture(c.width, c.height, c.depth, c.format, false));
    EXPECT_EQ(VolumeErrors(), std::vector<std::string>{c.error});
    EXPECT_EQ(m_Volume->GetDataSize(), 32u);
    EXPECT_EQ(m_Volume->GetDataWidth(), 2);
}

// Each case breaks one rule. For instance 2048 is a power of two, so only the range check is left
// to refuse it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Texture3DRefusalTest,
    testing::Values(VolumeCase{"NonPowerOfTwo", 12, 16, 16, kTexFormatRGBA32, "Texture3D has non-power of two size"},
                    VolumeCase{"CompressedFormat", 16, 16, 16, kTexFormatDXT1, "Invalid texture format for Texture3D"},
                    VolumeCase{"UnknownFormat", 16, 16, 16, 0, "Invalid texture format for Texture3D"},
                    VolumeCase{"TooWide", 2048, 16, 16, kTexFormatRGBA32, "Texture3D has out of range width / height / depth"}),
    [](const testing::TestParamInfo<VolumeCase>& info) { return std::string(info.param.name); });

TEST_F(Texture3DTest, SizesWithAndWithoutMips)
{
    ASSERT_TRUE(m_Volume->InitTexture(16, 16, 16, kTexFormatRGBA32, false));
    // 16 x 16 x 16 texels of 4 bytes make 16384, and the buffer holds 4 bytes more. Index 16383 is
    // the last data byte.
    EXPECT_EQ(m_Volume->GetDataSize(), 16384u);
    EXPECT_EQ(m_Volume->GetBufferSize(), 16388u);
    EXPECT_EQ(m_Volume->GetData()[16383], 205);
    ASSERT_TRUE(m_Volume->InitTexture(16, 16, 16, kTexFormatRGBA32, true));
    // Levels of edge 16, 8, 4, 2 and 1 hold 4096 + 512 + 64 + 8 + 1 = 4681 texels, times 4 bytes.
    EXPECT_EQ(m_Volume->GetDataSize(), 18724u);
    EXPECT_EQ(m_Volume->CountMipmaps(), 5);
    EXPECT_FLOAT_EQ(m_Volume->GetTexelSizeX(), 1.0f / 16.0f);
}

TEST_F(Texture3DTest, RoundTripsAndRefusesAWrongStoredDataSize)
{
    ASSERT_TRUE(m_Volume->InitTexture(4, 4, 4, kTexFormatAlpha8, false));
    m_Volume->GetData()[5] = 9;
    std::vector<uint8_t> bytes = Write(*m_Volume);
    Texture3D* copy = MakeVolume();
    Read(*copy, bytes);
    ASSERT_NE(copy->GetData(), nullptr);
    EXPECT_EQ(copy->GetData()[5], 9);
    EXPECT_EQ(copy->GetDataSize(), 64u);

    // m_DataSize sits after the name length, four sizes, the mip flag and its padding.
    const uint32_t wrong = 4096;
    // The offset is 24. The value replaced is 64, from 4 x 4 x 4 texels of one byte.
    std::memcpy(bytes.data() + 4 + 16 + 4, &wrong, 4);
    // The copy still holds the data of the first read. A refused read must drop it, unlike a
    // refused InitTexture, which keeps the old data.
    Read(*copy, bytes);
    EXPECT_EQ(copy->GetData(), nullptr);
    ASSERT_EQ(VolumeErrors().size(), 1u);
    EXPECT_NE(VolumeErrors()[0].find("has corrupt stored data"), std::string::npos);
    DestroySingleObject(copy);
}

TEST_F(Texture3DTest, UploadsOnlyWhereTheDeviceHasVolumes)
{
    // The caps are global, so the old value is put back at the end. The ASSERT below comes before
    // the flag changes and cannot return early with it altered.
    const bool had = GetGraphicsCaps().has3DTextures;
    ASSERT_TRUE(m_Volume->InitTexture(4, 4, 4, kTexFormatRGBA32, false));
    GetGraphicsCaps().has3DTextures = false;
    m_Volume->Apply(false);
    EXPECT_TRUE(m_Device.m_Deleted.empty());
    GetGraphicsCaps().has3DTextures = true;
    m_Volume->Apply(false);
    m_Volume->UnloadFromGfxDevice(false);
    EXPECT_EQ(m_Device.m_Deleted.size(), 1u);
    GetGraphicsCaps().has3DTextures = had;
}
} // namespace
