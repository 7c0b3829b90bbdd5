// The Texture2D serialized form: round trips in both byte orders and through the converting read,
// and stored sizes from outside refused before any byte is read into a buffer too small for them.
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/SharedTextureData.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/GraphicsResources/tests/TextureTestSupport.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeTransfer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
std::vector<std::string>& TransferErrors()
{
    static std::vector<std::string> errors;
    return errors;
}

void RecordTransferError(const std::string& message, const std::string&, int logType)
{
    if (logType == kLogTypeError)
        TransferErrors().push_back(message);
}

class TransferTexture
{
public:
    TransferTexture()
    {
        EnsureTextureTestClasses();
        m_Texture = static_cast<Texture2D*>(ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Texture->Reset();
    }
    ~TransferTexture() { DestroySingleObject(m_Texture); }
    TransferTexture(const TransferTexture&) = delete;
    TransferTexture& operator=(const TransferTexture&) = delete;
    Texture2D& operator*() const { return *m_Texture; }
    Texture2D* operator->() const { return m_Texture; }

private:
    Texture2D* m_Texture;
};

std::vector<uint8_t> CollectTextureBlocks(BlockMemoryCacheWriter& writer)
{
    std::vector<uint8_t> bytes(writer.FileLength());
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = writer.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
    return bytes;
}

std::vector<uint8_t> WriteTexture(Texture2D& texture, bool swapped)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    if (swapped)
    {
        StreamWriteSwappedTransfer transfer(kSwapEndianess);
        transfer.SetupWrite(writer);
        texture.Transfer(transfer);
        transfer.CompleteWriting();
    }
    else
    {
        StreamWriteTransfer transfer(0);
        transfer.SetupWrite(writer);
        texture.TransferStreamWrite(transfer);
        transfer.CompleteWriting();
    }
    return CollectTextureBlocks(writer);
}

// Reads exactly the given bytes (a copy of that size, so ASan sees any over-read).
size_t ReadTexture(Texture2D& texture, const std::vector<uint8_t>& bytes, bool swapped)
{
    std::vector<uint8_t> copy(bytes);
    uint8_t* block = copy.data();
    MemoryCacherReadBlocks cacher(&block, bytes.size(), copy.size());
    if (swapped)
    {
        StreamReadSwappedTransfer transfer(kSwapEndianess);
        transfer.SetupRead(cacher, 0, bytes.size());
        texture.TransferStreamReadSwapped(transfer);
        return transfer.EndRead();
    }
    StreamReadTransfer transfer(0);
    transfer.SetupRead(cacher, 0, bytes.size());
    texture.TransferStreamRead(transfer);
    return transfer.EndRead();
}

// Offsets of the stored fields of a texture with an empty name (its 4-byte length first).
constexpr size_t kWidthAt = 4, kHeightAt = 8, kImageSizeAt = 12, kFormatAt = 16, kImageCountAt = 24;

void Poke(std::vector<uint8_t>& bytes, size_t at, int32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

class Texture2DTransferTest : public testing::Test
{
protected:
    void SetUp() override
    {
        TransferErrors().clear();
        SetLogCallback(&RecordTransferError, false);
    }
    void TearDown() override { SetLogCallback(nullptr, false); }

    // A 4x4 RGB565 texture with texels 0x1234 + i.
    void Fill565(Texture2D& texture)
    {
        ASSERT_TRUE(texture.InitTexture(4, 4, kTexFormatRGB565, 0, 1, 0));
        uint8_t* data = texture.GetTextureData()->GetData();
        for (int i = 0; i < 16; ++i)
        {
            const uint16_t texel = uint16_t(0x1234 + i);
            std::memcpy(data + i * 2, &texel, 2);
        }
    }
    TextureRecordingGfxDevice m_Device;
};

TEST_F(Texture2DTransferTest, RoundTripsInBothByteOrders)
{
    for (bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped ? "big-endian" : "native");
        TransferTexture source, target;
        Fill565(*source);
        source->SetFilterMode(2);
        const std::vector<uint8_t> bytes = WriteTexture(*source, swapped);
        EXPECT_EQ(ReadTexture(*target, bytes, swapped), bytes.size());
        ASSERT_NE(target->GetTextureData(), nullptr);
        EXPECT_EQ(target->GetDataWidth(), 4);
        EXPECT_EQ(target->GetTextureFormat(), kTexFormatRGB565);
        EXPECT_EQ(target->GetSettings().m_FilterMode, 2);
        EXPECT_EQ(std::memcmp(target->GetTextureData()->GetData(), source->GetTextureData()->GetData(), 32), 0);
        EXPECT_TRUE(TransferErrors().empty());
    }
}

// A texture never given pixels writes zero sizes and format 0; it reads back the same, quietly.
TEST_F(Texture2DTransferTest, ATextureWithoutPixelsRoundTripsQuietly)
{
    TransferTexture source, target;
    source->SetName("Empty");
    const std::vector<uint8_t> bytes = WriteTexture(*source, false);
    EXPECT_EQ(ReadTexture(*target, bytes, false), bytes.size());
    EXPECT_EQ(target->GetTextureData(), nullptr);
    EXPECT_TRUE(TransferErrors().empty()) << TransferErrors()[0];
}

TEST_F(Texture2DTransferTest, BigEndianFileStoresSwappedTexels)
{
    TransferTexture source;
    Fill565(*source);
    const std::vector<uint8_t> native = WriteTexture(*source, false);
    const std::vector<uint8_t> big = WriteTexture(*source, true);
    ASSERT_EQ(native.size(), big.size());
    const size_t imageAt = native.size() - 32;
    EXPECT_EQ(native[imageAt], 0x34);
    EXPECT_EQ(big[imageAt], 0x12);
}

struct RefusedStoredCase
{
    const char* name;
    size_t at;
    int32_t value;
};

class Texture2DRefusedStoredTest : public Texture2DTransferTest, public testing::WithParamInterface<RefusedStoredCase>
{
};

TEST_P(Texture2DRefusedStoredTest, RefusedWithoutCpuDataAndNoOverRead)
{
    const RefusedStoredCase& c = GetParam();
    TransferTexture source, target;
    Fill565(*source);
    source->SetName("Stone");
    std::vector<uint8_t> bytes = WriteTexture(*source, false);
    const size_t nameCharacters = 8; // "Stone" padded to 4
    Poke(bytes, nameCharacters + c.at, c.value);
    EXPECT_EQ(ReadTexture(*target, bytes, false), bytes.size());
    EXPECT_EQ(target->GetTextureData(), nullptr);
    ASSERT_EQ(TransferErrors().size(), 1u);
    EXPECT_NE(TransferErrors()[0].find("Texture 'Stone' has corrupt stored data"), std::string::npos) << TransferErrors()[0];
}

INSTANTIATE_TEST_SUITE_P(Fields, Texture2DRefusedStoredTest,
                         testing::Values(RefusedStoredCase{"BadFormat", kFormatAt, 23},
                                         RefusedStoredCase{"WidthTooLarge", kWidthAt, 16385},
                                         RefusedStoredCase{"NegativeHeight", kHeightAt, -4},
                                         RefusedStoredCase{"ShortImageSize", kImageSizeAt, 8},
                                         RefusedStoredCase{"NegativeImageCount", kImageCountAt, -1},
                                         RefusedStoredCase{"ImageDataOverflows", kImageCountAt, 0x10000000}),
                         [](const testing::TestParamInfo<RefusedStoredCase>& info) { return std::string(info.param.name); });

TEST_F(Texture2DTransferTest, MoreStoredBytesThanTheSizesNeedAreSkipped)
{
    TransferTexture source, target;
    Fill565(*source);
    std::vector<uint8_t> bytes = WriteTexture(*source, false);
    // Lower the stored image size to what a 2x2 image needs: the 32 stored bytes stay in the stream.
    Poke(bytes, kWidthAt, 2);
    Poke(bytes, kHeightAt, 2);
    Poke(bytes, kImageSizeAt, 8);
    EXPECT_EQ(ReadTexture(*target, bytes, false), bytes.size());
    ASSERT_NE(target->GetTextureData(), nullptr);
    EXPECT_EQ(target->GetTextureData()->GetDataSize(), 8u + 2u);
    EXPECT_TRUE(TransferErrors().empty());
}

TEST_F(Texture2DTransferTest, ConvertingReadOfItsOwnTree)
{
    TransferTexture source, target;
    Fill565(*source);
    TypeTree tree;
    TypeTreeTransfer treeTransfer(tree, 0, &*source, sizeof(Texture2D));
    source->TransferTypeTree(treeTransfer);
    const std::vector<uint8_t> bytes = WriteTexture(*source, false);
    std::vector<uint8_t> copy(bytes);
    uint8_t* block = copy.data();
    MemoryCacherReadBlocks cacher(&block, bytes.size(), copy.size());
    SafeReadTransfer transfer;
    transfer.SetupReadObject(cacher, tree.Root(), 0, bytes.size(), 0);
    target->TransferSafeRead(transfer);
    transfer.EndReadObject();
    ASSERT_NE(target->GetTextureData(), nullptr);
    EXPECT_EQ(std::memcmp(target->GetTextureData()->GetData(), source->GetTextureData()->GetData(), 32), 0);
}
} // namespace
