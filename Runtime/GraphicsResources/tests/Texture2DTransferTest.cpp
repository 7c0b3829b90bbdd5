// The Texture2D serialized form: round trips in both byte orders and through the converting read,
// and stored sizes from outside refused before any byte is read into a buffer too small for them,
// or any buffer is made larger than the stored bytes can fill.
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/SharedTextureData.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/GraphicsResources/tests/TextureTestSupport.h"
#include "Runtime/ObjectModel/Memory/tests/MainThreadAllocatorsEnvironment.h"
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

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Writes textures into byte vectors, reads them into a target texture, and checks both the result
// and the errors logged on the way. WriteTexture makes the bytes, Poke damages chosen fields, and
// ReadTexture or ReadTextureConverting feeds them to the target. The fixture routes error logs
// into the list returned here, which the tests share, so it is cleared before each test and again
// inside loops that expect errors. A refusal shows as null texture data plus an error, and a
// TextureLabelRecorder bounds what a bad size may allocate.
std::vector<std::string>& TransferErrors()
{
    static std::vector<std::string> errors;
    return errors;
}

void RecordTransferError(const std::string& message, const std::string&, int logType)
{
    // Other log types are dropped, so a test that expects an empty list is checking for errors
    // alone.
    if (logType == kLogTypeError)
        TransferErrors().push_back(message);
}

// Owns one Texture2D for the length of a scope. The destructor hands it to DestroySingleObject, so
// copying is deleted: two owners would destroy the same texture twice.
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

// Joins the writer's fixed-size blocks into one vector. Byte i lies in block i / kBlockSize at
// offset i % kBlockSize, and FileLength sets the end, so unused room in the last block is left
// out.
std::vector<uint8_t> CollectTextureBlocks(BlockMemoryCacheWriter& writer)
{
    std::vector<uint8_t> bytes(writer.FileLength());
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = writer.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
    return bytes;
}

// Serializes the texture in the host's byte order or the opposite one. The writer is declared
// outside both branches because its blocks are read after the transfer has been completed and
// destroyed.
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
    // The cacher takes an array of block pointers. The object is passed as one block of its own
    // size, so the array is this single pointer; it and the copy must outlive the read.
    uint8_t* block = copy.data();
    MemoryCacherReadBlocks cacher(&block, bytes.size(), copy.size());
    if (swapped)
    {
        StreamReadSwappedTransfer transfer(kSwapEndianess);
        transfer.SetupRead(cacher, 0, bytes.size());
        texture.TransferStreamReadSwapped(transfer);
        // Callers compare this count with the input's size, which shows that the read ended where
        // the object ends, even after data was refused or skipped.
        return transfer.EndRead();
    }
    StreamReadTransfer transfer(0);
    transfer.SetupRead(cacher, 0, bytes.size());
    texture.TransferStreamRead(transfer);
    return transfer.EndRead();
}

// The converting read of the bytes, over the tree of the texture that wrote them.
void ReadTextureConverting(Texture2D& texture, Texture2D& writer, const std::vector<uint8_t>& bytes)
{
    // The tree describes the layout the bytes were written with, so it is built from the writer
    // and not from the texture being read. It has to be filled before its root goes to
    // SetupReadObject.
    TypeTree tree;
    TypeTreeTransfer treeTransfer(tree, 0, &writer, sizeof(Texture2D));
    writer.TransferTypeTree(treeTransfer);
    std::vector<uint8_t> copy(bytes);
    uint8_t* block = copy.data();
    MemoryCacherReadBlocks cacher(&block, bytes.size(), copy.size());
    SafeReadTransfer transfer;
    transfer.SetupReadObject(cacher, tree.Root(), 0, bytes.size(), 0);
    texture.TransferSafeRead(transfer);
    transfer.EndReadObject();
}

// Offsets of the stored fields of a texture with an empty name (its 4-byte length first).
constexpr size_t kWidthAt = 4, kHeightAt = 8, kImageSizeAt = 12, kFormatAt = 16, kImageCountAt = 24;

// Overwrites four bytes in the host's byte order, so it suits the output of an unswapped write.
// There is no range check: at + 4 must not exceed the vector's size. memcpy keeps the store valid
// at any alignment.
void Poke(std::vector<uint8_t>& bytes, size_t at, int32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

// Catches logged errors for the length of one test and supplies the recording device. The device
// is a member, so textures local to a test body are destroyed while it still exists.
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
            // The two bytes of a texel differ (0x12 and 0x34 in the first), so a missing swap
            // changes the data.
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
        // 4 x 4 texels of 2 bytes make 32. In the swapped pass the texels are swapped once on
        // writing and once on reading, so the target must match the source in host order.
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
    // The streamed text is evaluated only when the check fails, and then the list holds at least
    // one error to index.
    EXPECT_TRUE(TransferErrors().empty()) << TransferErrors()[0];
}

TEST_F(Texture2DTransferTest, BigEndianFileStoresSwappedTexels)
{
    TransferTexture source;
    Fill565(*source);
    const std::vector<uint8_t> native = WriteTexture(*source, false);
    const std::vector<uint8_t> big = WriteTexture(*source, true);
    ASSERT_EQ(native.size(), big.size());
    // The image is the last thing stored, so its 16 texels of 2 bytes fill the final 32 bytes.
    const size_t imageAt = native.size() - 32;
    // The first texel is 0x1234. A little-endian host stores 0x34 first, the swapped file 0x12.
    EXPECT_EQ(native[imageAt], 0x34);
    EXPECT_EQ(big[imageAt], 0x12);
}

// One damaged field of an otherwise valid 4x4 RGB565 object. The offset assumes an empty name; the
// test adds the characters of the real one.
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
    // The field offsets already count the 4-byte name length, so just the padded characters are
    // added: the width of "Stone" lies at 4 + 8 = 12.
    Poke(bytes, nameCharacters + c.at, c.value);
    EXPECT_EQ(ReadTexture(*target, bytes, false), bytes.size());
    EXPECT_EQ(target->GetTextureData(), nullptr);
    ASSERT_EQ(TransferErrors().size(), 1u);
    EXPECT_NE(TransferErrors()[0].find("Texture 'Stone' has corrupt stored data"), std::string::npos) << TransferErrors()[0];
}

// The undamaged object has one image of 32 bytes. An image size of 8 is less than the 4 x 4 x 2 =
// 32 that these edges need. A count of 0x10000000 gives 32 x 268435456 bytes = 8 GiB, which does
// not fit 32 bits. The width of 16385 is one more than the 16384 used by the huge claims below.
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
    // 2 x 2 texels of 2 bytes make 8, so the three size fields agree with each other and 24 of the
    // 32 stored bytes are left over.
    Poke(bytes, kImageSizeAt, 8);
    EXPECT_EQ(ReadTexture(*target, bytes, false), bytes.size());
    ASSERT_NE(target->GetTextureData(), nullptr);
    // 8 bytes of image and 2 of padding: the buffer is sized from the fields, not from the 32
    // stored bytes.
    EXPECT_EQ(target->GetTextureData()->GetDataSize(), 8u + 2u);
    EXPECT_TRUE(TransferErrors().empty());
}

// No images but stored bytes: the texture holds no pixels (a compressed format pads none) and the
// bytes are passed over.
TEST_F(Texture2DTransferTest, StoredBytesOfATextureWithoutImagesArePassedOver)
{
    TransferTexture source, target;
    // ETC2 RGB packs 4x4 texels into 8 bytes, so 8x8 is four blocks, or 32 stored bytes that no
    // image claims once the count is 0.
    ASSERT_TRUE(source->InitTexture(8, 8, kTexFormatETC2_RGB, 0, 1, 0));
    std::vector<uint8_t> bytes = WriteTexture(*source, false);
    Poke(bytes, kImageCountAt, 0);
    EXPECT_EQ(ReadTexture(*target, bytes, false), bytes.size());
    // The record exists but is empty. That sets this accepted case apart from a refused one, which
    // leaves a null pointer.
    ASSERT_NE(target->GetTextureData(), nullptr);
    EXPECT_EQ(target->GetTextureData()->GetImageCount(), 0);
    EXPECT_EQ(target->GetTextureData()->GetDataSize(), 0u);
    EXPECT_TRUE(TransferErrors().empty()) << TransferErrors()[0];
}

// A zero height stores no bytes for the rows, yet each level is at least one row: a wide texture of
// 0 rows gives no reference (nor an extracted image) past the bytes it holds.
TEST_F(Texture2DTransferTest, AZeroEdgeGivesNoImageReferencePastItsData)
{
    TransferTexture source, target;
    Fill565(*source);
    std::vector<uint8_t> bytes = WriteTexture(*source, false);
    // One row of 126 RGB565 texels takes 252 bytes, while the object stores 32. With a height of 0
    // the sizes need no bytes, so the read accepts them; a reference that took the level as one
    // row would reach far past the buffer.
    Poke(bytes, kWidthAt, 126);
    Poke(bytes, kHeightAt, 0);
    EXPECT_EQ(ReadTexture(*target, bytes, false), bytes.size());
    ASSERT_NE(target->GetTextureData(), nullptr);
    ImageReference level;
    EXPECT_FALSE(target->GetTextureData()->GetImageReference(&level, 0, 0));
    Image out(8, 8, kTexFormatRGBA32);
    EXPECT_FALSE(target->ExtractImage(&out, 0));
}

// Writer and reader agree on the layout here, so the read driven by the tree has to give the same
// pixels that the stream read gives.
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

// Whether one of the errors logged is exactly this text (the reader's own report may come first).
testing::AssertionResult Logged(const std::string& message)
{
    if (std::find(TransferErrors().begin(), TransferErrors().end(), message) != TransferErrors().end())
        return testing::AssertionSuccess();
    // The failure lists what was logged, so a changed wording can be told from a missing report.
    testing::AssertionResult result = testing::AssertionFailure() << "not logged; logged were:";
    for (const std::string& error : TransferErrors())
        result << "\n  " << error;
    return result;
}

// What a read may allocate beyond its input: the data record itself and its format's padding.
constexpr size_t kReaderFixedOverhead = sizeof(SharedTextureData) + 64;

// The serialized form of a 4x2 RGB565 texture named "Stone": 16 stored bytes.
std::vector<uint8_t> SixteenByteStone(Texture2D& texture)
{
    // The function returns a value, so ASSERT cannot be used here. The size is 4 x 2 texels x 2
    // bytes = 16.
    EXPECT_TRUE(texture.InitTexture(4, 2, kTexFormatRGB565, 0, 1, 0));
    texture.SetName("Stone");
    return WriteTexture(texture, false);
}
constexpr size_t kStoneNameCharacters = 8; // "Stone" padded to 4

// Size fields written over those of the 16-byte object, which keeps its real payload and stored
// count. The message is the full expected error, so it also fixes which check refuses the claim.
struct HugeClaimCase
{
    const char* name;
    int32_t width, height, imageSize, format, imageCount;
    const char* message;
};

class Texture2DHugeClaimTest : public Texture2DTransferTest, public testing::WithParamInterface<HugeClaimCase>
{
};

TEST_P(Texture2DHugeClaimTest, RefusedBeforeAnythingIsAllocated)
{
    const HugeClaimCase& c = GetParam();
    TransferTexture source, target;
    std::vector<uint8_t> bytes = SixteenByteStone(*source);
    Poke(bytes, kStoneNameCharacters + kWidthAt, c.width);
    Poke(bytes, kStoneNameCharacters + kHeightAt, c.height);
    Poke(bytes, kStoneNameCharacters + kImageSizeAt, c.imageSize);
    Poke(bytes, kStoneNameCharacters + kFormatAt, c.format);
    Poke(bytes, kStoneNameCharacters + kImageCountAt, c.imageCount);
    for (bool converting : {false, true})
    {
        SCOPED_TRACE(converting ? "converting read" : "stream read");
        // Both passes share the target and the error list, and each must log exactly one error of
        // its own.
        TransferErrors().clear();
        {
            TextureLabelRecorder recorder;
            recorder.Mark();
            if (converting)
                ReadTextureConverting(*target, *source, bytes);
            else
                EXPECT_EQ(ReadTexture(*target, bytes, false), bytes.size());
            // The peak is checked, not the final level, so a buffer allocated for the claimed size
            // and then freed would still fail the test.
            EXPECT_LE(recorder.PeakRiseSinceMark(), bytes.size() + kReaderFixedOverhead);
        }
        EXPECT_EQ(target->GetTextureData(), nullptr);
        // The claimed width must not stay in the target either: a refused object reads as having
        // no size.
        EXPECT_EQ(target->GetDataWidth(), 0);
        ASSERT_EQ(TransferErrors().size(), 1u);
        EXPECT_EQ(TransferErrors()[0], c.message);
    }
}

// 16 x 0x08000000 and 0x40000000 x 2 are both 2^31, which fits an unsigned 32-bit size, so these
// claims fail against the 16 stored bytes. 0x40000000 x 4 is 2^32 and fails the 32-bit check
// instead. The float texture needs 16384 x 16384 x 16 bytes = 2^32 for a single image, so its
// message is about the size itself.
INSTANTIATE_TEST_SUITE_P(
    SixteenStoredBytes, Texture2DHugeClaimTest,
    testing::Values(
        HugeClaimCase{
            "TwoGiBOfImages", 4, 2, 16, kTexFormatRGB565, 0x08000000,
            "Texture 'Stone' has corrupt stored data (image data of 16 bytes too short: 4x2, format 7, 16 "
            "bytes x 134217728)"},
        HugeClaimCase{
            "TwoGiBImage", 4, 2, 0x7FFFFFF0, kTexFormatRGB565, 1,
            "Texture 'Stone' has corrupt stored data (image data of 16 bytes too short: 4x2, format 7, "
            "2147483632 bytes x 1)"},
        HugeClaimCase{
            "TwoGiBOfLargestEdges", 16384, 16384, 0x40000000, kTexFormatRGBA32, 2,
            "Texture 'Stone' has corrupt stored data (image data of 16 bytes too short: 16384x16384, "
            "format 4, 1073741824 bytes x 2)"},
        HugeClaimCase{
            "FourGiBOfImages", 4, 2, 0x40000000, kTexFormatRGB565, 4,
            "Texture 'Stone' has corrupt stored data (image data does not fit 32 bits: 4x2, format 7, "
            "1073741824 bytes x 4)"},
        HugeClaimCase{
            "FourGiBOfLargestFloatEdges", 16384, 16384, 0x7FFFFFFF, kTexFormatARGBFloat, 1,
            "Texture 'Stone' has corrupt stored data (size does not fit 32 bits: 16384x16384, format 6, "
            "2147483647 bytes x 1)"}),
    [](const testing::TestParamInfo<HugeClaimCase>& info) { return std::string(info.param.name); });

// Honest sizes whose stored byte count runs past the object's end: the reader reports the count,
// the texture refuses the data it did not get.
TEST_F(Texture2DTransferTest, AStoredCountPastTheObjectsEndIsRefused)
{
    TransferTexture source, target;
    std::vector<uint8_t> bytes = SixteenByteStone(*source);
    // The object ends with a 4-byte count and the 16 bytes it counts, so the count starts 20 bytes
    // before the end.
    const size_t countAt = bytes.size() - 16 - 4;
    // Confirms the position: on a little-endian host the low byte of the count comes first and
    // holds 16.
    ASSERT_EQ(bytes[countAt], 16);
    // 17 is one byte more than the object holds. 0xFFFFFFF0 is -16 as a signed value and nearly 4
    // GiB as an unsigned one, so both readings of the count are covered.
    for (bool converting : {false, true})
        for (int32_t stored : {17, 0x7FFFFFFF, int32_t(0xFFFFFFF0)})
        {
            SCOPED_TRACE(testing::Message()
                         << (converting ? "converting read, " : "stream read, ") << stored);
            TransferErrors().clear();
            Poke(bytes, countAt, stored);
            {
                TextureLabelRecorder recorder;
                recorder.Mark();
                if (converting)
                    ReadTextureConverting(*target, *source, bytes);
                else
                    ReadTexture(*target, bytes, false);
                EXPECT_LE(recorder.PeakRiseSinceMark(), bytes.size() + kReaderFixedOverhead);
            }
            EXPECT_EQ(target->GetTextureData(), nullptr);
            EXPECT_TRUE(Logged(
                "Texture 'Stone' has corrupt stored data (image data past the object's end: 4x2, format 7, "
                "16 bytes x 1)"));
        }
}

// Fewer stored bytes than the sizes need, all of them in the object: refused, not padded out.
TEST_F(Texture2DTransferTest, FewerStoredBytesThanTheSizesNeedAreRefused)
{
    TransferTexture source, target;
    std::vector<uint8_t> bytes = SixteenByteStone(*source);
    const size_t countAt = bytes.size() - 16 - 4;
    Poke(bytes, countAt, 8);
    // The payload is cut to match the lowered count, so the object ends right after its 8 bytes.
    // The count is then truthful, and the refusal comes from the sizes, which need 16.
    bytes.resize(bytes.size() - 8);
    EXPECT_EQ(ReadTexture(*target, bytes, false), bytes.size());
    EXPECT_EQ(target->GetTextureData(), nullptr);
    ASSERT_EQ(TransferErrors().size(), 1u);
    EXPECT_EQ(TransferErrors()[0], "Texture 'Stone' has corrupt stored data (image data of 8 bytes too "
                                   "short: 4x2, format 7, 16 bytes x 1)");
}

// The fuzzer's input (a big-endian object after its first byte): 64 bytes x 33554433 images, and
// an image data count of 64 with one byte left. It once asked for 2 GiB filled with 205.
TEST_F(Texture2DTransferTest, TheFuzzersTwoGiBInputIsRefused)
{
    const std::vector<uint8_t> input = {
        0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00,
        0x40, 0x00, 0x00, 0x00, 0x07, 0x00, 0x01, 0x01, 0x00, 0x02, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
        0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0xcd};
    ASSERT_EQ(input.size(), 62u);
    const std::vector<uint8_t> object(input.begin() + 1, input.end());
    TransferTexture target;
    {
        TextureLabelRecorder recorder;
        recorder.Mark();
        // The claim is 64 x 33554433 = 2147483712 bytes, which still fits an unsigned 32-bit
        // value, so a check for overflow alone would let it through.
        ReadTexture(*target, object, true);
        EXPECT_LE(recorder.PeakRiseSinceMark(), input.size() + kReaderFixedOverhead);
    }
    EXPECT_EQ(target->GetTextureData(), nullptr);
    EXPECT_TRUE(
        Logged("Texture '' has corrupt stored data (image data past the object's end: 8x4, format 7, 64 "
               "bytes x 33554433)"));
}

struct TransferFormatCase
{
    int format;
    bool mipMaps;
    bool swapped;
};

// Builds names such as Format7MipsSwapped. GoogleTest needs them unique; the format and both flags
// go in, so no two cases share one.
std::string TransferFormatCaseName(const testing::TestParamInfo<TransferFormatCase>& info)
{
    return "Format" + std::to_string(info.param.format) + (info.param.mipMaps ? "Mips" : "") +
           (info.param.swapped ? "Swapped" : "Native");
}

// Probes the numbers 0 to 63 and keeps the valid formats, so gaps in the numbering are skipped and
// each format kept yields four cases. A format numbered 64 or higher would not be covered.
// GoogleTest calls this while registering tests, before a fixture exists, so it must not rely on
// the device.
std::vector<TransferFormatCase> EveryValidTransferFormat()
{
    std::vector<TransferFormatCase> cases;
    for (int format = 0; format < 64; ++format)
        if (IsValidTextureFormat(format))
            for (bool mipMaps : {false, true})
                for (bool swapped : {false, true})
                    cases.push_back(TransferFormatCase{format, mipMaps, swapped});
    return cases;
}

class Texture2DEveryFormatTest : public Texture2DTransferTest,
                                 public testing::WithParamInterface<TransferFormatCase>
{
};

// Each valid texture still reads whole, holding exactly its stored bytes, quietly, and what the read
// allocates is its own data (the recorder sees it, so the refusals above are measured, not missed).
TEST_P(Texture2DEveryFormatTest, ReadsWholeAsWritten)
{
    const TransferFormatCase& c = GetParam();
    TransferTexture source, target;
    ASSERT_TRUE(source->InitTexture(8, 8, c.format, c.mipMaps ? kTextureCreateMipMaps : 0, 1, 0));
    SharedTextureData& written = *source->GetTextureData();
    // Image size times image count leaves out the padding that GetDataSize includes. Widening
    // first keeps the product from overflowing an int.
    const size_t stored = size_t(written.GetImageSize()) * size_t(written.GetImageCount());
    // Since 7 is odd, the pattern 3, 10, 17 and so on takes 256 bytes to repeat, so shifted or
    // swapped bytes show up in the comparison.
    for (size_t i = 0; i < stored; ++i)
        written.GetData()[i] = uint8_t(i * 7 + 3);
    const std::vector<uint8_t> bytes = WriteTexture(*source, c.swapped);
    {
        TextureLabelRecorder recorder;
        recorder.Mark();
        EXPECT_EQ(ReadTexture(*target, bytes, c.swapped), bytes.size());
        EXPECT_GE(recorder.PeakRiseSinceMark(), stored);
        EXPECT_LE(recorder.PeakRiseSinceMark(), bytes.size() + kReaderFixedOverhead);
        ASSERT_NE(target->GetTextureData(), nullptr);
        const SharedTextureData& read = *target->GetTextureData();
        EXPECT_EQ(read.GetFormat(), c.format);
        EXPECT_EQ(read.GetWidth(), 8);
        EXPECT_EQ(read.GetHeight(), 8);
        EXPECT_EQ(read.HasMipMap(), c.mipMaps);
        EXPECT_EQ(read.GetImageSize(), written.GetImageSize());
        EXPECT_EQ(read.GetDataSize(), written.GetDataSize());
        // With nothing stored there is nothing to compare, and GetData need not give a pointer fit
        // for memcmp.
        if (stored > 0)
        {
            EXPECT_EQ(std::memcmp(read.GetData(), written.GetData(), stored), 0);
        }
        EXPECT_TRUE(TransferErrors().empty()) << TransferErrors()[0];
        target->ReleaseData(); // under the recorder, which frees only its own blocks
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, Texture2DEveryFormatTest, testing::ValuesIn(EveryValidTransferFormat()),
                         TransferFormatCaseName);
} // namespace
